#pragma once
// The human manager's weekly training plan: a grid of 7 days x 6 slots of
// training sessions, five training-balance figures that a weekly review
// moves according to how much of each kind of training the grid holds, a
// flag byte and the owner (the user manager, reference type 23).
//
// Session kinds are 0..11 (0 = no session) and fall into categories:
// kind 0 -> 0; 1, 2 -> 3; 3..5 -> 1; 6..8 -> 2; 9..11 -> 4; other -> 5.
// Figures 1..4 belong to categories 1..4 and stay within -1.0..1.0; figure
// 0 is never moved.
//
// The schedule's 196-byte image in the user's save record:
//      0 i32[7][6] sessions, day-major
//    168 u16 owner index, u8 owner type, u8 0
//    172 f32[5]  balance figures
//    192 u8  flags (bit 0 the coach plans the training; bits 1-6 kept;
//            bit 7 is not stored)
//    193 3 zero bytes

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class Coach;
class MinStdRandom;

class TrainingSchedule {
public:
    static constexpr std::int32_t kDays = 7;
    static constexpr std::int32_t kSlots = 6;
    static constexpr std::int32_t kCells = kDays * kSlots;
    static constexpr std::int32_t kFigures = 5;
    static constexpr std::int32_t kCategories = 6;
    static constexpr std::size_t kImageSize = 196;
    static constexpr std::uint8_t kCoachPlans = 0x01;
    // Flag bits the image carries (bit 7 is not stored).
    static constexpr std::uint8_t kStoredFlags = 0x7F;

    TrainingSchedule() { Reset(); }

    // All sessions 0, all figures 0.0, no owner, flags 1 (the coach plans).
    void Reset();

    // The kind in the cell; 0 for a day outside 0..6 or a slot outside
    // 0..5 (both taken as signed bytes).
    std::int32_t GetSession(std::int32_t day, std::int32_t slot) const;
    // Stores the kind only for day 0..6 and slot 0..5.
    void SetSession(std::int32_t day, std::int32_t slot, std::int32_t kind);
    // The category 0..5 of a session kind (table above).
    static std::int32_t SessionCategory(std::int32_t kind);

    // Always 1.
    std::int32_t SetOwner(ObjectRef owner);
    ObjectRef GetOwner() const { return owner_; }

    // The coach who plans: none when the owner is not a user manager or has
    // no club; else his club's first-team coach, else its best coach.
    Coach* GetCoach() const;
    // The coach fills the grid: nothing changes without a coach.
    void AutoFill();
    // The grid as the coach plans it (see the source); nothing changes for
    // a null coach.
    void PlanBy(const Coach* coach);

    // The first-team coach's context entry: toggles whether the coach plans
    // the training; switching it on lets him fill the grid at once.
    void ToggleCoachPlanning();
    // The coach is asked to take the training over: planning on, grid filled.
    void HandOverToCoach();
    bool CoachPlans() const { return (flags_ & kCoachPlans) != 0; }
    std::uint8_t Flags() const { return flags_; }

    // The balance figure i (0..4); 0 outside.
    float Figure(std::int32_t i) const;

    // Moves figures 1..4 by how many sessions of their category the grid
    // holds and keeps only flag bit 0. Always 0.
    std::int32_t WeeklyReview();

    // A base value adjusted by the balance figures and the owner's training
    // centre, for attribute index k.
    std::int32_t TrainedValue(std::int32_t k, std::int32_t base) const;

    // The 196-byte image.
    void WriteImage(ByteWriter& out) const;
    // Reads a 196-byte image. False, with the schedule unchanged, when fewer
    // than 196 bytes remain or a figure is not a number within -1.0..1.0.
    bool ReadImage(ByteReader& in);

    // The wrapping sum of the sessions, each figure truncated toward zero,
    // (owner type << 24 | owner index) and each of the eight flag bits.
    std::int32_t Checksum() const;

    // A session kind of the group (1..4; anything else gives 0). The global
    // generator advances once; the local generator, when given, supplies
    // the value instead.
    static std::int32_t RandomSessionKind(std::int32_t group, MinStdRandom* local);

private:
    std::array<std::int32_t, kCells> sessions_{};
    ObjectRef owner_;
    std::array<float, kFigures> figures_{};
    std::uint8_t flags_ = kCoachPlans;
};

}  // namespace varnok
