#pragma once
// cUI_Ani: the base of every timed action of an event's timeline. An action
// has a start and an end time on its timeline (signed 16-bit clock steps), a
// kind code and a category, and runs while the timeline's window reaches
// into [t_start, t_end). Each kind derives from it (ani_kinds.h).

#include <cstdint>

#include "base/byte_io.h"

namespace varnok {
class R2Block;
class R2Tree;
}  // namespace varnok

namespace varnok::ui {

class cUI_AniList;
class cUI_Element;
class cUI_Event;
class cUI_Scene;

// Results of Update, as the timeline treats them.
inline constexpr std::int32_t kAniHold = 0;
inline constexpr std::int32_t kAniContinue = 1;
inline constexpr std::int32_t kAniRewindEnd = 2;
inline constexpr std::int32_t kAniEnd = 3;
inline constexpr std::int32_t kAniBreak = 4;

// The action kind that plays a sample of the sound bank.
inline constexpr std::int32_t kAniKindSound = 32;

// The event log: one line per action that targets a given element, with the
// acting element's id word in file form. It is the second entry of the
// debug-output hooks; initially a hook that does nothing.
using EventLogHook = void (*)(const char* line, std::uint32_t fileIdWord);
extern EventLogHook g_event_log_hook;

class cUI_Ani {
public:
    cUI_Ani() = default;
    virtual ~cUI_Ani() = default;
    cUI_Ani(const cUI_Ani&) = delete;
    cUI_Ani& operator=(const cUI_Ani&) = delete;

    // Copies category, kind and both times; clears bit 10. Nothing for the same object.
    static void CopyBase(const cUI_Ani& source, cUI_Ani& destination);
    // A new action of the same kind equal to this one in every stored field
    // (run-time state not copied); null for the base.
    virtual cUI_Ani* Clone() const { return nullptr; }
    // Reset, then the base fields of source. Nothing for the same object.
    void Assign(const cUI_Ani& source);
    // Bit 10 cleared, t_start 0, t_end 1; the kinds restore their own defaults.
    virtual void Reset();
    // Two reserved queries of the action interface; no kind gives them a
    // meaning of its own, so every kind answers false and 1.
    virtual bool ReservedQueryA() const { return false; }
    virtual std::int32_t ReservedQueryB() const { return 1; }
    // Runs the action for clock value `now` and step `dt`; a result code above.
    virtual std::int32_t Update(float /*now*/, float /*dt*/) { return kAniContinue; }
    // Called after every visit of the action in a pass; 1.
    virtual std::int32_t PostUpdate(float /*now*/) { return 1; }
    // Stops the sound the action started; only sound-sample actions (kind
    // kAniKindSound) have one, so for every other kind there is nothing to do.
    virtual void StopSound() {}
    // Replaces the target word (memory form) when it equals oldWord.
    virtual void ReplaceTarget(std::uint32_t /*oldWord*/, std::uint32_t /*newWord*/) {}
    // Writes an event-log line when the action's target word is `word`; 1
    // when it did, else 0.
    virtual std::int32_t LogIfTargets(std::uint32_t /*word*/) const { return 0; }
    // Stored fields of source (of the same kind) into destination: the base
    // fields and the kind's own. Nothing for different kinds.
    virtual void CopyTo(const cUI_Ani& source, cUI_Ani& destination) const { CopyBase(source, destination); }
    // Reset, then CopyTo(source, this). Nothing for the same object.
    void AssignFrom(const cUI_Ani& source);

    // Text form: an "[ani]" block with "event_type" and an "[ani_base]" block
    // of the four base keys, then the kind's keys.
    std::int32_t WriteText(R2Tree& writer) const;
    // Reads the base keys from the "[ani_base]" child of `ani` (defaults for
    // missing keys), then the kind's keys from `ani`.
    void ReadText(R2Block& ani);
    // Binary form: the 8-byte header (t_start, t_end, category | kind << 4),
    // then the kind's data.
    virtual void WriteBinary(ByteWriter& out) const;
    // Takes the base fields from the header and the kind's fields from
    // `data` (exactly the kind's data length).
    void ReadBinary(std::int16_t start, std::int16_t end, std::uint32_t bits, ByteReader& data);

    std::int16_t GetStart() const { return tStart_; }
    void SetStart(std::int16_t t) { tStart_ = t; }
    std::int16_t GetEnd() const { return tEnd_; }
    void SetEnd(std::int16_t t) { tEnd_ = t; }
    void SetTimes(std::int16_t start, std::int16_t end) {
        SetStart(start);
        SetEnd(end);
    }
    std::int32_t GetDuration() const { return tEnd_ - tStart_; }
    // The clock time elapsed since t_start on the owner's timeline (negative
    // before the action's window); 0 for an action in no timeline.
    float GetSceneTimeOffset() const;
    std::int32_t Kind() const { return static_cast<std::int32_t>((bits_ >> 4) & 0x3Fu); }
    std::int32_t Category() const { return static_cast<std::int32_t>(bits_ & 0xFu); }
    void SetKind(std::int32_t kind, std::int32_t category) {
        bits_ = (bits_ & ~0x3FFu) | ((static_cast<std::uint32_t>(kind) & 0x3Fu) << 4) |
                (static_cast<std::uint32_t>(category) & 0xFu);
    }
    void SetCategory(std::int32_t category) { SetKind(Kind(), category); }

    cUI_AniList* owner = nullptr;

protected:
    // The kind's own keys inside "[ani]".
    virtual void WriteKeys(R2Tree& /*writer*/) const {}
    virtual void ReadKeys(R2Block& /*ani*/) {}
    // The kind's own binary data after the header.
    virtual void WriteData(ByteWriter& /*out*/) const {}
    virtual void ReadData(ByteReader& /*data*/) {}
    // Writes the header with the given kind and category.
    void WriteHeader(ByteWriter& out, std::int32_t kind, std::int32_t category) const;

    // The element that owns the action's event, or null.
    cUI_Element* Element() const;
    // The action's event, or null.
    cUI_Event* OwnEvent() const;
    // Sets the own event's clock (current and previous) to t.
    void SetClock(float t) const;
    // The own clock to 0 and the own event stopped.
    void EndOwnEvent() const;
    // Writes one event-log line for the own element.
    void LogLine(const char* what, const std::int32_t* message) const;

    // The UI's current scene, or null; live means mode 3.
    static cUI_Scene* CurrentScene();
    static bool SceneIsLive();

private:
    std::int16_t tStart_ = 0;
    std::int16_t tEnd_ = 1;
    std::uint32_t bits_ = 0;
};

// The data length of each action kind's binary record after its header; -1
// for a code that names no kind.
std::int32_t AniDataLength(std::int32_t kind);

}  // namespace varnok::ui
