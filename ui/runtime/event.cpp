/*
 * Runs the events of an element. The event system steps the timeline of each running event, and
 * the timeline updates the actions whose windows the step touches; their result codes decide
 * whether time moves on, holds, or the event or the whole system stops. Events own their timelines
 * and timelines their actions, while pointers back to the owner are set again on adding and
 * copying. Events come from text blocks or binary records, and the end time must be computed after
 * loading because Step uses it to finish an event.
 */
#include "ui/runtime/event.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/runtime/ani_kinds.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// A name longer than the buffer is cut to capacity - 1 characters and still terminated.
void CopyName(char* out, std::size_t capacity, const char* name) {
    if (out == nullptr || capacity == 0) return;
    std::snprintf(out, capacity, "%s", name);
}

bool SceneIsLive() {
    cUI_System* system = cUI_System::Instance();
    return system && system->CurrentScene() && system->CurrentScene()->mode == cUI_Scene::kModeLive;
}

void StopEvent(cUI_Event* event) {
    // SetActive overwrites the starter, so the present one is passed back in to keep it.
    if (event) event->SetActive(false, event->starter);
}

// Withdraws the current scene's queued messages that started this event.
void WithdrawMessages(const cUI_Event* event) {
    if (!event || !event->element) return;
    cUI_System* system = cUI_System::Instance();
    if (system && system->CurrentScene()) {
        system->CurrentScene()->Messages().Release(event->triggerCode, event->element->IdWord());
    }
}

// Visits the child blocks of `parent` named `name`, in order.
template <typename Visit>
bool ForEachChildBlock(R2Block& parent, const char* name, Visit&& visit) {
    R2Block child;
    parent.FindBlock(2, child, name);
    // A visitor that returns false ends the walk and makes the whole call false; finding no
    // matching block counts as success. The guard bounds the walk at 65536 blocks.
    for (int guard = 0; child.found != 0 && guard < 65536; ++guard) {
        if (!visit(child)) return false;
        R2Block next;
        // The search starts from child, so its result goes into a separate block before child is
        // replaced.
        child.FindBlock(1, next, name);
        if (next.atEnd != 0 || next.endReached != 0 || next.found == 0) break;
        child = next;
    }
    return true;
}

}  // namespace

char* GetTriggerName(std::int32_t code, char* out, std::size_t capacity) {
    // Indexed by code - kTriggerFocus, so the order must match the codes from kTriggerFocus to
    // kTriggerRightButtonReleased.
    static constexpr const char* kMouse[] = {"On Focus",
                                             "On Focus Loss",
                                             "On Mouse Hover",
                                             "On Mouse On Me",
                                             "On Mouse Lbutton Down",
                                             "On Mouse Lbutton Pressed",
                                             "On Mouse Lbutton Released",
                                             "On Mouse Rbutton Down",
                                             "On Mouse Rbutton Pressed",
                                             "On Mouse Rbutton Released"};
    // For an input action an odd code is the press and an even code the release. A code without an
    // action in the input map falls through to the switch.
    if (code >= kTriggerInputBase) {
        cUI_System* system = cUI_System::Instance();
        const cUI_InputMap::Action* action = system ? system->InputMap().FindAction(code) : nullptr;
        if (action) {
            if (out && capacity)
                std::snprintf(out, capacity, "%s %s", action->name.data(),
                              (code & 1) ? "Pressed" : "Released");
            return out;
        }
    }
    switch (code) {
        case kTriggerCreate:
            CopyName(out, capacity, "On Create");
            break;
        case kTriggerDestroy:
            CopyName(out, capacity, "On Destroy");
            break;
        case kTriggerPrime:
            CopyName(out, capacity, "On Prime");
            break;
        case kTriggerDataCommit:
            CopyName(out, capacity, "On Data Commit");
            break;
        case kTriggerReEntry:
            CopyName(out, capacity, "On Re-Entry");
            break;
        default:
            if (code >= kTriggerFocus && code <= kTriggerRightButtonReleased) {
                CopyName(out, capacity, kMouse[code - kTriggerFocus]);
            } else if (code >= kTriggerUserFirst && code <= kTriggerUserLast && out && capacity) {
                // User triggers are numbered from one: kTriggerUserFirst gives "On User 1".
                std::snprintf(out, capacity, "On User %d", static_cast<int>(code - kTriggerUserFirst + 1));
            }
            break;
    }
    return out;
}

// ---- timeline ----

void cUI_AniList::Clear() {
    actions_.Clear();
    current = 0;
    previous = 0;
    endTime_ = 0;
}

void cUI_AniList::CopyFrom(const cUI_AniList& source, cUI_AniList& destination) {
    // Copying onto itself would delete the source's actions before they could be cloned.
    if (&source == &destination) return;
    destination.actions_.Clear();
    destination.current = source.current;
    destination.previous = source.previous;
    destination.endTime_ = source.endTime_;
    for (PtrListNode<cUI_Ani>* n = source.actions_.First(); n; n = n->next) {
        // Each action is cloned, so the two timelines share none. The event and element pointers
        // are not copied; cUI_Event::CopyFrom sets them.
        if (cUI_Ani* copy = n->item->Clone()) destination.AddAction(copy);
    }
}

void cUI_AniList::AddAction(cUI_Ani* action) {
    if (action == nullptr) return;
    action->owner = this;
    actions_.Append(action);
}

cUI_Ani* cUI_AniList::CreateAction(std::int32_t kind) {
    return CreateAniOfKind(kind);
}

cUI_Ani* cUI_AniList::CreateActionBinary(std::int16_t start, std::int16_t end, std::uint32_t bits,
                                         ByteReader& in) {
    // The kind sits in bits 4-9 of the header word: bits of 0xC0 give kind 12.
    const std::int32_t kind = static_cast<std::int32_t>((bits >> 4) & 0x3Fu);
    const std::int32_t length = AniDataLength(kind);
    if (length < 0) return nullptr;
    const std::span<const std::uint8_t> bytes = in.view(static_cast<std::size_t>(length));
    if (!in.ok()) return nullptr;
    std::unique_ptr<cUI_Ani> action(CreateAction(kind));
    if (!action) return nullptr;
    // The action reads from a reader limited to its own record, while `in` already stands at the
    // next record whatever the action consumes.
    ByteReader data(bytes);
    action->ReadBinary(start, end, bits, data);
    return action.release();
}

bool cUI_AniList::ReadText(R2Block& aniSys, bool reload) {
    bool known = true;
    ForEachChildBlock(aniSys, "[ani]", [&](R2Block& ani) {
        const std::int32_t kind = R2Int(ani, "event_type", 0);
        // Returning true skips this block and lets the walk go on to the next.
        if (reload && kind != 12 && kind != 15) return true;
        cUI_Ani* action = CreateAction(kind);
        if (action == nullptr) {
            known = false;
            return false;
        }
        // Set before ReadText so that the action already has its timeline while reading; AddAction
        // sets it again.
        action->owner = this;
        action->ReadText(ani);
        AddAction(action);
        return true;
    });
    // Also runs after an unknown kind, so the end time fits the actions that were kept.
    ComputeEndTime();
    return known;
}

bool cUI_AniList::ReadBinary(ByteReader& in, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int16_t start = in.i16();
        const std::int16_t end = in.i16();
        const std::uint32_t bits = in.u32();
        if (!in.ok()) return false;
        cUI_Ani* action = CreateActionBinary(start, end, bits, in);
        if (action == nullptr) return false;
        AddAction(action);
    }
    // Reached only when every record was read; a failed read keeps the actions added so far but
    // leaves the end time as it was.
    ComputeEndTime();
    return true;
}

void cUI_AniList::StopSoundActions() {
    for (PtrListNode<cUI_Ani>* n = actions_.First(); n; n = n->next) {
        if (n->item->Kind() == kAniKindSound) n->item->StopSound();
    }
}

std::uint16_t cUI_AniList::ComputeEndTime() {
    std::uint16_t end = 0;
    for (PtrListNode<cUI_Ani>* n = actions_.First(); n; n = n->next) {
        // The cast makes a t_end of -1 count as 65535, which outranks every positive 16-bit end.
        end = std::max(end, static_cast<std::uint16_t>(n->item->GetEnd()));
    }
    endTime_ = end;
    return end;
}

std::int32_t cUI_AniList::Step(float /*t*/, float dt) {
    // Follow the scene clock when it wrapped in this tick.
    if (cUI_System* system = cUI_System::Instance(); system && system->Clock().Wrapped()) {
        const float c = system->Clock().time;
        // Moves both times to the scene clock and keeps the width of the step: previous 99 and
        // current 100 with the clock at 2 become 1 and 2.
        previous = c - (current - previous);
        current = c;
    }
    // Actions can change current during the pass; kAniRewindEnd returns to this value.
    const float saved = current;
    std::int32_t result = kAniContinue;
    float a = previous;
    float b = current;
    for (PtrListNode<cUI_Ani>* n = actions_.First(); n; n = n->next) {
        cUI_Ani* action = n->item;
        // If an action sets the time back from 10 to 3, later actions are tested against 3. After
        // a jump forward they are still tested against the old window, though Update receives the
        // new time.
        if (b > current) {  // an earlier action moved the time back
            a = previous;
            b = current;
        }
        // The step must reach the start and must not begin at or after the end. A step from 4 to 6
        // runs an action with window 5..8 but not one with 1..4, and a step from 0 to 10 does not
        // miss a short 3..5.
        if (b >= static_cast<float>(action->GetStart()) && a < static_cast<float>(action->GetEnd())) {
            const std::int32_t r = action->Update(current, dt);
            // The last result other than kAniContinue wins, so later actions that continue do not
            // erase a hold or an end.
            if (r != kAniContinue) result = r;
            // Leaves before PostUpdate, so neither this action nor the ones after it get that
            // call.
            if (r == kAniBreak) break;
        }
        // Runs for actions outside their window too.
        action->PostUpdate(current);
    }
    // A break ends the pass only in a live scene; an event that ends in a
    // live scene withdraws the messages that started it.
    const bool live = SceneIsLive();
    // Returning here leaves both times as the actions left them, so time does not advance. Outside
    // a live scene a break goes on below, and the timeline moves on or ends.
    if (result == kAniHold || (result == kAniBreak && live)) return result;
    if (result == kAniRewindEnd || result == kAniEnd) {
        if (result == kAniRewindEnd) SetTime(saved);
        if (live) WithdrawMessages(event);
        StopEvent(event);
        return result;
    }
    // The comparison is strict and comes before the advance: with an end time of 10 the step at 10
    // still runs normally, and the event stops on the first step whose time lies beyond 10.
    // Messages are withdrawn here whether or not the scene is live.
    if (current > static_cast<float>(endTime_)) {
        SetTime(0);
        WithdrawMessages(event);
        StopEvent(event);
    } else {
        // The next window begins where this one ended, so no action between two steps is skipped.
        // A negative dt cannot take current below 0.
        previous = current;
        current += dt;
        if (current <= 0) current = 0;
    }
    return result;
}

// ---- event ----

void cUI_Event::Reset() {
    triggerCode = 0;
    timeline.Clear();
    // Clears bits 0-2 and sets bit 3; higher bits stay, as do the element and system pointers.
    flags = (flags & ~0x7u) | kTakesParameters;
    self = this;
    starter = 0;
    parameters[0] = 0;
    parameters[1] = 0;
    parameters[2] = -1;
}

std::uint32_t cUI_Event::SetActive(bool on, std::uint32_t newStarter) {
    const std::uint32_t before = flags;
    // A disabled event keeps its old starter as well as its flags.
    if (flags & kDisabled) return before;
    starter = newStarter;
    flags = on ? (flags | kRunning) : (flags & ~kRunning);
    return before;
}

void cUI_Event::Prime() {
    timeline.SetTime(0);
    // With both times at 0, an action runs only if it starts at or before 0 and ends after 0, so a
    // 0..0 action is passed over. The clock-wrap rule of Step still applies.
    timeline.Step(0, 1.0f);
}

void cUI_Event::CopyFrom(const cUI_Event& source, cUI_Event& d) {
    if (&source == &d) return;
    d.triggerCode = source.triggerCode;
    d.flags = (d.flags & ~kDisabled) | (source.flags & kDisabled);
    // A source that is both running and disabled yields a copy that is disabled and not running.
    const bool running = (source.flags & kRunning) && !(source.flags & kDisabled);
    d.flags &= ~kDisabled;  // so that SetActive takes effect
    d.SetActive(running, source.starter);
    d.flags |= source.flags & kDisabled;
    d.self = &d;
    // The element comes from the destination's system, not from the source, so system must be set
    // before the call.
    d.element = d.system ? d.system->Owner() : nullptr;
    cUI_AniList::CopyFrom(source.timeline, d.timeline);
    d.timeline.event = &d;
    d.timeline.element = d.element;
    d.flags &= ~1u;
    d.starter = source.starter;
    std::copy(std::begin(source.parameters), std::end(source.parameters), std::begin(d.parameters));
    d.flags = (d.flags & ~kTakesParameters) | (source.flags & kTakesParameters);
}

// ---- event system ----

void cUI_Event_Sys::Clear() {
    events_.Clear();
    flags &= ~kHalted;
}

void cUI_Event_Sys::SetOwner(cUI_Element* owner) {
    owner_ = owner;
    // Event and timeline each hold their own element pointer, and both must follow the owner.
    for (PtrListNode<cUI_Event>* n = events_.First(); n; n = n->next) {
        n->item->element = owner;
        n->item->timeline.element = owner;
    }
}

void cUI_Event_Sys::CopyFrom(const cUI_Event_Sys& source, cUI_Event_Sys& destination) {
    if (&source == &destination) return;
    for (PtrListNode<cUI_Event>* n = source.events_.First(); n; n = n->next) {
        auto copy = std::make_unique<cUI_Event>();
        // Set first because cUI_Event::CopyFrom looks up the new element through it.
        copy->system = &destination;
        cUI_Event::CopyFrom(*n->item, *copy);
        // Events are added to those already in the destination. One whose code 1..999 is taken
        // there is refused, and the unique_ptr then deletes the copy.
        if (destination.AddEvent(copy.get(), destination.owner_)) copy.release();
    }
}

PtrListNode<cUI_Event>* cUI_Event_Sys::FindEvent(std::int32_t code) const {
    if (code == 0 || code >= 1000) return nullptr;
    for (PtrListNode<cUI_Event>* n = events_.First(); n; n = n->next) {
        if (n->item->triggerCode == code) return n;
    }
    return nullptr;
}

std::int32_t cUI_Event_Sys::AddEvent(cUI_Event* event, cUI_Element* element) {
    if (event == nullptr) return 0;
    // Only codes 1..999 are unique within a system; 0 and codes from 1000 up may occur several
    // times.
    if (event->triggerCode >= 1 && event->triggerCode <= 999 && FindEvent(event->triggerCode)) return 0;
    events_.Append(event);
    event->system = this;
    event->element = element;
    event->self = event;
    event->timeline.event = event;
    event->timeline.element = element;
    return 1;
}

void cUI_Event_Sys::StopSoundActions() {
    for (PtrListNode<cUI_Event>* n = events_.First(); n; n = n->next) n->item->timeline.StopSoundActions();
}

std::int32_t cUI_Event_Sys::Run(float t, float dt, bool first) {
    // A halt lasts across calls until one arrives with first set, or Clear is called.
    if (first) {
        flags &= ~kHalted;
    } else if (flags & kHalted) {
        return kAniBreak;
    }
    std::int32_t result = kAniContinue;
    for (PtrListNode<cUI_Event>* n = events_.First(); n; n = n->next) {
        if (!n->item->IsRunning()) continue;
        result = n->item->timeline.Step(t, dt);
        if (result == kAniBreak) {
            // The events after this one are not stepped in this call.
            flags |= kHalted;
            return result;
        }
    }
    // The result of the last running event, not a combination of all; kAniContinue when none ran.
    return result;
}

bool cUI_Event_Sys::ReadText(R2Block& block, bool reload) {
    return ForEachChildBlock(block, "[event]", [this, reload](R2Block& eventBlock) {
        auto event = std::make_unique<cUI_Event>();
        event->triggerCode = R2Int(eventBlock, "e_type", 0);
        R2Block aniSys;
        eventBlock.FindBlock(2, aniSys, "[ani_sys]");
        // An event without an "[ani_sys]" block is kept with an empty timeline. An unreadable one
        // is dropped and ends the read, while events added earlier stay.
        if (aniSys.found && !event->timeline.ReadText(aniSys, reload)) return false;
        event->timeline.ComputeEndTime();
        if (AddEvent(event.get(), owner_)) event.release();
        return true;
    });
}

bool cUI_Event_Sys::WriteText(R2Tree& w) const {
    if (!w.BeginBlock("[ev_sys]")) return false;
    for (PtrListNode<cUI_Event>* n = events_.First(); n; n = n->next) {
        const cUI_Event& e = *n->item;
        w.BeginBlock("[event]");
        w.Nodes().AddInt("e_type", e.triggerCode, 0);
        // ReadText does not use this number; it walks the "[ani]" blocks instead.
        w.Nodes().AddInt("ani_amount", e.timeline.Actions().Count(), 0);
        w.BeginBlock("[ani_sys]");
        for (PtrListNode<cUI_Ani>* a = e.timeline.Actions().First(); a; a = a->next) a->item->WriteText(w);
        w.EndBlock("[ani_sys]");
        w.EndBlock("[event]");
    }
    return w.EndBlock("[ev_sys]") != 0;
}

bool cUI_Event_Sys::ReadBinary(ByteReader& in, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t word = in.u32();
        if (!in.ok()) return false;
        auto event = std::make_unique<cUI_Event>();
        // The low half is the trigger code, sign-extended, and the high half the action count:
        // 0x00030005 means code 5 with three actions.
        event->triggerCode = static_cast<std::int16_t>(word & 0xFFFFu);
        const std::int16_t actions = static_cast<std::int16_t>(word >> 16);
        // An action's data length depends on its kind: a record that names no
        // kind leaves the rest of the entry unreadable.
        if (actions > 0 && !event->timeline.ReadBinary(in, actions)) return false;
        event->timeline.ComputeEndTime();
        // A duplicate is dropped only after its actions have been read, which keeps the reader at
        // the start of the next event.
        if (AddEvent(event.get(), owner_)) event.release();
    }
    return true;
}

void cUI_Event_Sys::WriteBinary(ByteWriter& out) const {
    // The number of events is not written, yet ReadBinary needs it, so the caller has to store it
    // separately.
    for (PtrListNode<cUI_Event>* n = events_.First(); n; n = n->next) {
        const cUI_Event& e = *n->item;
        out.i16(static_cast<std::int16_t>(e.triggerCode));
        out.u16(static_cast<std::uint16_t>(e.timeline.Actions().Count()));
        for (PtrListNode<cUI_Ani>* a = e.timeline.Actions().First(); a; a = a->next)
            a->item->WriteBinary(out);
    }
}

}  // namespace varnok::ui
