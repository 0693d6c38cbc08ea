#pragma once
// cUI_Ani: the base of every timed action of an event's timeline. An action
// has a start and an end time on its timeline (signed 16-bit clock steps), a
// kind code and a category, and runs while the timeline's window reaches
// into [t_start, t_end). Each kind derives from it.

#include <cstdint>

#include "base/byte_io.h"

namespace varnok {
class R2Tree;
}

namespace varnok::ui {

class cUI_AniList;

// Results of Update, as the timeline treats them.
inline constexpr std::int32_t kAniHold = 0;
inline constexpr std::int32_t kAniContinue = 1;
inline constexpr std::int32_t kAniRewindEnd = 2;
inline constexpr std::int32_t kAniEnd = 3;
inline constexpr std::int32_t kAniBreak = 4;

// The action kind that plays a sample of the sound bank.
inline constexpr std::int32_t kAniKindSound = 32;

class cUI_Ani {
public:
    cUI_Ani() = default;
    virtual ~cUI_Ani() = default;
    cUI_Ani(const cUI_Ani&) = delete;
    cUI_Ani& operator=(const cUI_Ani&) = delete;

    // Copies category, kind and both times; clears bit 10. Nothing for the same object.
    static void CopyBase(const cUI_Ani& source, cUI_Ani& destination);
    // A new action of the same kind equal to this one; null for the base.
    virtual cUI_Ani* Clone() const { return nullptr; }
    // Bit 10 cleared, t_start 0, t_end 1.
    virtual void Reset();
    // Runs the action for clock value `now` and step `dt`; a result code above.
    virtual std::int32_t Update(float /*now*/, float /*dt*/) { return kAniContinue; }
    // Called after every visit of the action in a pass; 1.
    virtual std::int32_t PostUpdate(float /*now*/) { return 1; }
    // Stops the sound the action started; only sound-sample actions (kind
    // kAniKindSound) have one, so for every other kind there is nothing to do.
    virtual void StopSound() {}

    // Text form: an "[ani]" block with "event_type" and an "[ani_base]" block
    // of the four base keys, then the kind's keys.
    virtual std::int32_t WriteText(R2Tree& writer) const;
    // Binary form: the 8-byte header (t_start, t_end, category | kind << 4),
    // then the kind's data.
    virtual void WriteBinary(ByteWriter& out) const;

    std::int16_t GetStart() const { return tStart_; }
    void SetStart(std::int16_t t) { tStart_ = t; }
    std::int16_t GetEnd() const { return tEnd_; }
    void SetEnd(std::int16_t t) { tEnd_ = t; }
    void SetTimes(std::int16_t start, std::int16_t end) {
        SetStart(start);
        SetEnd(end);
    }
    std::int32_t GetDuration() const { return tEnd_ - tStart_; }
    std::int32_t Kind() const { return static_cast<std::int32_t>((bits_ >> 4) & 0x3Fu); }
    std::int32_t Category() const { return static_cast<std::int32_t>(bits_ & 0xFu); }
    void SetKind(std::int32_t kind, std::int32_t category) {
        bits_ = (bits_ & ~0x3FFu) | ((static_cast<std::uint32_t>(kind) & 0x3Fu) << 4) |
                (static_cast<std::uint32_t>(category) & 0xFu);
    }

    cUI_AniList* owner = nullptr;

private:
    std::int16_t tStart_ = 0;
    std::int16_t tEnd_ = 1;
    std::uint32_t bits_ = 0;
};

}  // namespace varnok::ui
