// Reads the events of an element, with their timed actions, from arbitrary
// bytes: the first byte is the event count, the rest the binary records as a
// scene file holds them; the same bytes are also tried as an r2 document
// whose root holds an "[ev_sys]" block. Events that read must write back to
// records that read into the same records again, and every action must run
// (without a scene) and clone without trouble.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_scratch_tree.h"
#include "base/r2_tree.h"
#include "ui/elements/poly.h"
#include "ui/runtime/ani.h"
#include "ui/runtime/event.h"

namespace {

using namespace varnok;
using namespace varnok::ui;

void Exercise(cUI_Poly& element) {
    cUI_Event_Sys* events = element.EventSystem();
    for (auto* e = events->Events().First(); e; e = e->next) {
        for (auto* a = e->item->timeline.Actions().First(); a; a = a->next) {
            cUI_Ani* copy = a->item->Clone();
            if (copy == nullptr) __builtin_trap();
            copy->LogIfTargets(element.IdWord());
            delete copy;
        }
        e->item->SetActive(true, 0);
    }
    for (int step = 0; step < 8; ++step) events->Run(static_cast<float>(step), 1.0f, step == 0);
    events->StopSoundActions();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    {
        cUI_Poly element;
        cUI_Event_Sys& events = element.EnsureEventSystem();
        ByteReader in(data + 1, size - 1);
        if (events.ReadBinary(in, data[0])) {
            ByteWriter out;
            events.WriteBinary(out);
            cUI_Poly again;
            ByteReader back(out.data().data(), out.size());
            if (!again.EnsureEventSystem().ReadBinary(back, events.Count())) __builtin_trap();
            ByteWriter second;
            again.EventSystem()->WriteBinary(second);
            if (second.data() != out.data()) __builtin_trap();
            Exercise(element);
        }
    }
    static const bool ready = InitScratchR2Tree() == 1;
    (void)ready;
    R2Tree& tree = ScratchR2Tree();
    if (tree.LoadFromMemory(data, size, "fuzz") == 0) return 0;
    R2Block root;
    root.SetToRoot(tree);
    R2Block evSys;
    root.FindBlock(2, evSys, "[ev_sys]");
    if (!evSys.found) return 0;
    cUI_Poly element;
    if (element.EnsureEventSystem().ReadText(evSys, false)) Exercise(element);
    return 0;
}
