// Loads question descriptors and a data table from arbitrary bytes and reads
// every result back by name.

#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/runtime/question_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnok::ui;
    const std::span<const std::uint8_t> image(data, size);
    varnok::PtrList<cUI_Question> list;
    if (LoadQuestionsImage(list, image)) {
        for (auto* q = list.First(); q; q = q->next) {
            for (auto* r = q->item->Results().First(); r; r = r->next)
                q->item->FindResultByName(r->item->name);
        }
    }
    cUI_DataTable table;
    table.LoadFromMemory(image, "fuzz.tab");
    return 0;
}
