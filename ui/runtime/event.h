#pragma once
// Events: an element's event system holds its events, each keyed by a
// trigger code (trigger_codes.h: On Create, On Focus, the input actions ...).
// Every event owns a timeline of timed actions that run while the
// timeline's own time passes through their windows; the scene steps every
// running event once per clock step.

#include <cstddef>
#include <cstdint>

#include "base/byte_io.h"
#include "base/ptr_list.h"
#include "ui/runtime/ani.h"

namespace varnok {
class R2Block;
class R2Tree;
}  // namespace varnok

namespace varnok::ui {

class cUI_Element;
class cUI_Event;
class cUI_Event_Sys;

// Writes the name of a trigger code into out (capacity bytes, terminated);
// out is left unchanged for a code without a name. Returns out.
char* GetTriggerName(std::int32_t code, char* out, std::size_t capacity);

class cUI_AniList {
public:
    cUI_AniList() = default;
    virtual ~cUI_AniList() = default;
    cUI_AniList(const cUI_AniList&) = delete;
    cUI_AniList& operator=(const cUI_AniList&) = delete;

    // Times, end time and a clone of every action (owned by destination).
    static void CopyFrom(const cUI_AniList& source, cUI_AniList& destination);
    // Deletes the actions; both times and the end time 0.
    virtual void Clear();
    // Advances the timeline by dt from its own time and runs the actions
    // whose windows the step reaches; the result of the pass.
    virtual std::int32_t Step(float t, float dt);
    std::uint16_t GetEndTime() const { return endTime_; }
    void SetEndTime(std::uint16_t t) { endTime_ = t; }
    // The largest t_end of the actions, compared as unsigned 16-bit values.
    std::uint16_t ComputeEndTime();
    // Current and previous time both t.
    void SetTime(float t) {
        current = t;
        previous = t;
    }
    // Appends an action and makes this timeline its owner.
    void AddAction(cUI_Ani* action);
    // A new action of the kind with its defaults; null for a code that names
    // no kind.
    static cUI_Ani* CreateAction(std::int32_t kind);
    // A new action of the header's kind read from the kind's data, which is
    // taken from `in` (exactly the kind's length); null for a code that
    // names no kind or when the bytes run out.
    static cUI_Ani* CreateActionBinary(std::int16_t start, std::int16_t end, std::uint32_t bits,
                                       ByteReader& in);
    // Text form: the "[ani]" blocks of an "[ani_sys]" block. With reload only
    // the picture and text-setting kinds are created. False (the actions read
    // so far kept) when a block names no action kind.
    bool ReadText(R2Block& aniSys, bool reload);
    // Binary form: `count` action records. False when the bytes run out or a
    // record names no action kind (its length is then unknown).
    bool ReadBinary(ByteReader& in, std::int32_t count);
    // Every sound-sample action stops its sound.
    void StopSoundActions();
    const PtrList<cUI_Ani>& Actions() const { return actions_; }

    float current = 0;
    float previous = 0;
    cUI_Event* event = nullptr;
    cUI_Element* element = nullptr;

private:
    PtrList<cUI_Ani> actions_;
    std::uint16_t endTime_ = 0;
};

class cUI_Event {
public:
    static constexpr std::uint32_t kRunning = 1u << 1;
    static constexpr std::uint32_t kDisabled = 1u << 2;
    static constexpr std::uint32_t kTakesParameters = 1u << 3;

    cUI_Event() { Reset(); }
    virtual ~cUI_Event() = default;
    cUI_Event(const cUI_Event&) = delete;
    cUI_Event& operator=(const cUI_Event&) = delete;

    static void CopyFrom(const cUI_Event& source, cUI_Event& destination);
    // Trigger code 0, timeline cleared, flags: only "takes parameters";
    // starter and message parameters 0, 0, -1.
    virtual void Reset();
    // Starts (on) or stops the event and stores the starter; nothing for a
    // disabled event. Returns the flags before the call.
    std::uint32_t SetActive(bool on, std::uint32_t starter);
    bool IsRunning() const { return (flags & kRunning) != 0; }
    // Rewinds the timeline to 0 and steps it once with (0, 1.0) without
    // starting the event.
    void Prime();

    std::uint32_t flags = 0;
    std::int32_t triggerCode = 0;
    cUI_AniList timeline;
    cUI_Event* self = nullptr;
    cUI_Element* element = nullptr;
    cUI_Event_Sys* system = nullptr;
    std::uint32_t starter = 0;
    std::int32_t parameters[3] = {0, 0, -1};
};

class cUI_Event_Sys {
public:
    static constexpr std::uint32_t kHalted = 1u;

    explicit cUI_Event_Sys(cUI_Element* owner = nullptr) : owner_(owner) {}
    virtual ~cUI_Event_Sys() = default;
    cUI_Event_Sys(const cUI_Event_Sys&) = delete;
    cUI_Event_Sys& operator=(const cUI_Event_Sys&) = delete;

    // A copy of every event of source added to destination.
    static void CopyFrom(const cUI_Event_Sys& source, cUI_Event_Sys& destination);
    // Deletes every event and clears the halted flag.
    virtual void Clear();

    // The first event with that code; null for 0 or 1000 and above.
    PtrListNode<cUI_Event>* FindEvent(std::int32_t code) const;
    cUI_Event* Find(std::int32_t code) const {
        PtrListNode<cUI_Event>* n = FindEvent(code);
        return n ? n->item : nullptr;
    }
    // Appends the event (taking it) and binds it to this system and element;
    // 0 (event not taken) when an event with its code 1..999 is present.
    std::int32_t AddEvent(cUI_Event* event, cUI_Element* element);
    // Every event's sound-sample actions stop their sounds.
    void StopSoundActions();
    // Steps every running event once; 4 when halted.
    std::int32_t Run(float t, float dt, bool first);
    std::int32_t Count() const { return events_.Count(); }
    const PtrList<cUI_Event>& Events() const { return events_; }
    cUI_Element* Owner() const { return owner_; }
    void SetOwner(cUI_Element* owner);

    // Text form: "[ev_sys]" holding one "[event]" block per event. ReadText
    // is given the "[ev_sys]" block; false when an action of an event cannot
    // be read.
    bool ReadText(R2Block& block, bool reload);
    bool WriteText(R2Tree& writer) const;
    // Binary form: per event a 16-bit trigger code and a 16-bit action count,
    // then the actions. False when the bytes run out or an action cannot be read.
    bool ReadBinary(ByteReader& in, std::int32_t count);
    void WriteBinary(ByteWriter& out) const;

    std::uint32_t flags = 0;

private:
    PtrList<cUI_Event> events_;
    cUI_Element* owner_ = nullptr;
};

}  // namespace varnok::ui
