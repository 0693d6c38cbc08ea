#pragma once
// One club's row of a league table: the club and its counters, packed into
// two 32-bit words. Every counter wraps within its width (points and goals at
// 256, won, drawn and lost at 64).
//
//   word 0: bits 0-10 club id, 11-18 points, 19-24 won, 25-30 lost
//   word 1: bits 0-7 goals for, 8-15 goals against, 16-21 drawn, 22-23 group

#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_field.h"

namespace varnok {

class CompetitionTableRow {
public:
    using ClubField = PackedField<0, 11>;
    using PointsField = PackedField<11, 8>;
    using WonField = PackedField<19, 6>;
    using LostField = PackedField<25, 6>;
    using GoalsForField = PackedField<0, 8>;
    using GoalsAgainstField = PackedField<8, 8>;
    using DrawnField = PackedField<16, 6>;
    using GroupField = PackedField<22, 2>;

    // Group values: 0 none, 1 upper half, 2 lower half.
    static constexpr std::uint32_t kGroupUpper = 1;
    static constexpr std::uint32_t kGroupLower = 2;

    std::uint32_t ClubId() const { return ClubField::Get(w0_); }
    std::uint32_t Points() const { return PointsField::Get(w0_); }
    std::uint32_t Won() const { return WonField::Get(w0_); }
    std::uint32_t Lost() const { return LostField::Get(w0_); }
    std::uint32_t GoalsFor() const { return GoalsForField::Get(w1_); }
    std::uint32_t GoalsAgainst() const { return GoalsAgainstField::Get(w1_); }
    std::uint32_t Drawn() const { return DrawnField::Get(w1_); }
    std::uint32_t Group() const { return GroupField::Get(w1_); }
    // Won + drawn + lost.
    std::uint32_t GamesPlayed() const { return Won() + Drawn() + Lost(); }
    // Goals for minus goals against, signed.
    std::int32_t GoalDifference() const {
        return static_cast<std::int32_t>(GoalsFor()) - static_cast<std::int32_t>(GoalsAgainst());
    }
    // The club's reference (type 15); null when the club id is 0.
    ObjectRef Club() const { return ClubRefFromPackedId(w0_); }

    void SetClubId(std::uint32_t v) { w0_ = ClubField::Set(w0_, v); }
    void SetPoints(std::uint32_t v) { w0_ = PointsField::Set(w0_, v); }
    void SetWon(std::uint32_t v) { w0_ = WonField::Set(w0_, v); }
    void SetLost(std::uint32_t v) { w0_ = LostField::Set(w0_, v); }
    void SetGoalsFor(std::uint32_t v) { w1_ = GoalsForField::Set(w1_, v); }
    void SetGoalsAgainst(std::uint32_t v) { w1_ = GoalsAgainstField::Set(w1_, v); }
    void SetDrawn(std::uint32_t v) { w1_ = DrawnField::Set(w1_, v); }
    void SetGroup(std::uint32_t v) { w1_ = GroupField::Set(w1_, v); }

    void AddPoints(std::int32_t d) { w0_ = PointsField::Add(w0_, d); }
    void AddWon(std::int32_t d) { w0_ = WonField::Add(w0_, d); }
    void AddLost(std::int32_t d) { w0_ = LostField::Add(w0_, d); }
    void AddGoalsFor(std::int32_t d) { w1_ = GoalsForField::Add(w1_, d); }
    void AddGoalsAgainst(std::int32_t d) { w1_ = GoalsAgainstField::Add(w1_, d); }
    void AddDrawn(std::int32_t d) { w1_ = DrawnField::Add(w1_, d); }

    // A row from its two packed words (as a copied table keeps them).
    static CompetitionTableRow FromWords(std::uint32_t w0, std::uint32_t w1) {
        CompetitionTableRow row;
        row.w0_ = w0;
        row.w1_ = w1;
        return row;
    }
    std::uint32_t Word0() const { return w0_; }
    std::uint32_t Word1() const { return w1_; }

private:
    std::uint32_t w0_ = 0;
    std::uint32_t w1_ = 0;
};

}  // namespace varnok
