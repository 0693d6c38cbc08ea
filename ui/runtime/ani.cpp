/*
 * Holds what timed actions have in common: their window, their packed kind and category, and the
 * saving, loading and logging built on these. The text and binary routines handle the base fields
 * themselves and then call virtual hooks for the data of the derived kind. An action reaches its
 * element, event and clock through its owner list, and the helpers that do so accept an action
 * without an owner.
 */
#include "ui/runtime/ani.h"

#include <cstdio>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/element.h"
#include "ui/elements/element_id.h"
#include "ui/runtime/event.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

void NoEventLog(const char* /*line*/, std::uint32_t /*fileIdWord*/) {}

}  // namespace

EventLogHook g_event_log_hook = NoEventLog;

void cUI_Ani::CopyBase(const cUI_Ani& source, cUI_Ani& destination) {
    if (&source == &destination) return;
    // The mask keeps category (bits 0 to 3) and kind (bits 4 to 9); everything above them in the
    // destination becomes 0.
    destination.bits_ = source.bits_ & 0x3FFu;
    destination.SetStart(source.GetStart());
    destination.SetEnd(source.GetEnd());
}

// Copies base fields alone, leaving the derived kind's fields as its Reset made them; AssignFrom
// goes through the virtual CopyTo and so brings those along too.
void cUI_Ani::Assign(const cUI_Ani& source) {
    if (&source == this) return;
    Reset();
    CopyBase(source, *this);
}

void cUI_Ani::AssignFrom(const cUI_Ani& source) {
    if (&source == this) return;
    Reset();
    CopyTo(source, *this);
}

void cUI_Ani::Reset() {
    // Kind and category survive a reset, so the object still knows what it is.
    bits_ &= ~(1u << 10);
    tStart_ = 0;
    tEnd_ = 1;
}

float cUI_Ani::GetSceneTimeOffset() const {
    // With the clock at 130 and a start of 100 the offset is 30.
    return owner ? owner->current - static_cast<float>(tStart_) : 0.0f;
}

std::int32_t cUI_Ani::WriteText(R2Tree& w) const {
    if (!w.BeginBlock("[ani]")) return 0;
    w.Nodes().AddInt("event_type", Kind(), 0);
    w.BeginBlock("[ani_base]");
    w.Nodes().AddInt("event_type", Kind(), 0);
    w.Nodes().AddInt("trans_type", Category(), 0);
    w.Nodes().AddInt("t_start", GetStart(), 0);
    w.Nodes().AddInt("t_end", GetEnd(), 1);
    w.EndBlock("[ani_base]");
    WriteKeys(w);
    return w.EndBlock("[ani]");
}

void cUI_Ani::ReadText(R2Block& ani) {
    R2Block base;
    ani.FindBlock(2, base, "[ani_base]");
    // The kind comes from the object, not from the "event_type" key, so the caller must already
    // have built an action of the right class.
    const std::int32_t kind = Kind();
    if (base.found) {
        SetKind(kind, R2Int(base, "trans_type", 0));
        SetStart(static_cast<std::int16_t>(R2Int(base, "t_start", 0)));
        SetEnd(static_cast<std::int16_t>(R2Int(base, "t_end", 1)));
    } else {
        SetKind(kind, 0);
        SetTimes(0, 1);
    }
    ReadKeys(ani);
}

// Kind and category are parameters so that an action can save itself under another kind's code.
// Kind 32 with category 3 packs to 0x203.
void cUI_Ani::WriteHeader(ByteWriter& out, std::int32_t kind, std::int32_t category) const {
    out.i16(GetStart());
    out.i16(GetEnd());
    out.u32((static_cast<std::uint32_t>(category) & 0xFu) |
            ((static_cast<std::uint32_t>(kind) & 0x3Fu) << 4));
}

void cUI_Ani::WriteBinary(ByteWriter& out) const {
    WriteHeader(out, Kind(), Category());
    WriteData(out);
}

void cUI_Ani::ReadBinary(std::int16_t start, std::int16_t end, std::uint32_t bits, ByteReader& data) {
    SetTimes(start, end);
    // Undoes the packing of WriteHeader: 0x203 gives kind 32 and category 3. The kind must be set
    // before ReadData runs, as the header fields belong to the base.
    SetKind(static_cast<std::int32_t>((bits >> 4) & 0x3Fu), static_cast<std::int32_t>(bits & 0xFu));
    ReadData(data);
}

cUI_Element* cUI_Ani::Element() const {
    return owner ? owner->element : nullptr;
}

cUI_Event* cUI_Ani::OwnEvent() const {
    return owner ? owner->event : nullptr;
}

void cUI_Ani::SetClock(float t) const {
    if (owner) owner->SetTime(t);
}

void cUI_Ani::EndOwnEvent() const {
    // The clock is rewound before the event is stopped, and without an owner both steps do
    // nothing.
    SetClock(0);
    if (cUI_Event* event = OwnEvent()) event->SetActive(false, event->starter);
}

void cUI_Ani::LogLine(const char* what, const std::int32_t* message) const {
    const cUI_Element* element = Element();
    const cUI_Event* event = OwnEvent();
    char trigger[64] = "";
    GetTriggerName(event ? event->triggerCode : 0, trigger, sizeof trigger);
    const std::uint32_t word = element ? element->IdWord() : 0;
    const char* name = element && element->HasName() ? element->Name().c_str() : "Not Defined";
    // snprintf cuts a longer line to 511 characters and still terminates it.
    char line[512];
    if (message) {
        std::snprintf(line, sizeof line,
                      "Event [%s] -- Item: [%s][%s][%d] - Ani: %s - Time[%d] - Message [%d]", trigger,
                      GetKindName(word), name, static_cast<int>(IdWordId(word)), what,
                      static_cast<int>(GetStart()), static_cast<int>(*message));
    } else {
        std::snprintf(line, sizeof line, "Event [%s] -- Item: [%s][%s][%d] - Ani: %s - Time[%d]", trigger,
                      GetKindName(word), name, static_cast<int>(IdWordId(word)), what,
                      static_cast<int>(GetStart()));
    }
    // A hook set to null falls back to the one that does nothing, so logging can be switched off
    // either way.
    EventLogHook hook = g_event_log_hook ? g_event_log_hook : NoEventLog;
    hook(line, IdWordToFile(word));
}

cUI_Scene* cUI_Ani::CurrentScene() {
    cUI_System* system = cUI_System::Instance();
    return system ? system->CurrentScene() : nullptr;
}

bool cUI_Ani::SceneIsLive() {
    cUI_Scene* scene = CurrentScene();
    return scene && scene->mode == cUI_Scene::kModeLive;
}

// 0 means a known kind whose record ends with its header, while -1 means an unknown code, so test
// for a negative result before using the value as a size.
std::int32_t AniDataLength(std::int32_t kind) {
    switch (kind) {
        case 1:
        case 3:
        case 6:
            return 28;
        case 2:
        case 4:
        case 7:
            return 12;
        case 5:
        case 16:
        case 27:
        case 28:
        case 34:
            return 0;
        case 8:
            return 32;
        case 9:
            return 20;
        case 10:
            return 36;
        case 11:
        case 13:
        case 19:
        case 20:
            return 4;
        case 12:
        case 23:
            return 16;
        case 14:
        case 24:
        case 29:
        case 32:
            return 8;
        case 15:
            return 76;
        case 17:
        case 18:
        case 30:
        case 33:
            return 12;
        case 26:
            return 40;
        default:
            return -1;
    }
}

}  // namespace varnok::ui
