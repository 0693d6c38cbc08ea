/*
 * Loads save records full of random bits into a player and checks that the packed fields come out
 * of the right record words. A table pairs a getter of the player with a reader of the record, and
 * each round compares both sides of each row after one load. The player's own words are filled
 * with unrelated random bits before the load, so a field the load failed to write would keep stale
 * bits and show up as a mismatch. Checks on whole words then cover the bits a load must leave
 * alone and the transfer word.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "base/random.h"
#include "people/player.h"
#include "people/player_record_io.h"

using namespace varnok;

namespace {

using R = PlayerSaveRecord;
using P = Player;

// One packed field of the player: his getter, and where the record keeps it
// (the record word and the field's place in it), cut to the player's width.
struct FieldCase {
    // Printed with the round number on a mismatch, since all rows share one assertion.
    const char* name;
    std::function<std::int32_t(const Player&)> get;
    // Reads the expected value straight from the record word, without going through the load, so
    // the two sides of the comparison are reached independently.
    std::function<std::uint32_t(const R&)> stored;
};

// Keeps the low bits that fit the player's field, for rows whose record field may be wider. This
// works as a mask only while kMax is a run of ones from bit 0: with a kMax of 7, a stored 13
// (binary 1101) becomes 5 (101).
template <typename Field>
std::uint32_t Cut(std::uint32_t value) {
    return value & Field::kMax;
}

// Every packed field a loaded player answers is the one his record holds,
// over records whose packed words are seeded random bits; the state word's
// bits the record does not hold and the spare counter word's upper bits stay
// as they were before the load.
TEST(PlayerLoadRecord, PackedFieldsComeFromTheirRecordWordsAtRandom) {
    // Only the first three rows cut the stored value; the others expect the player to hold the
    // record's field in full. A packed field without a row here is not compared by the loop below.
    const FieldCase cases[] = {
        {"spare_counter", [](const P& p) { return p.GetSpareCounter(); },
         [](const R& r) { return Cut<P::SpareCounterWord::Counter>(R::SpareCounter::Get(r.word212)); }},
        {"morale", [](const P& p) { return p.GetMorale(); },
         [](const R& r) { return Cut<P::SeasonWord::Morale>(R::Morale::Get(r.word212)); }},
        {"contract_flags", [](const P& p) { return p.GetContractFlags(); },
         [](const R& r) { return Cut<P::ValueWord::ContractFlags>(R::ContractFlags::Get(r.word212)); }},
        {"over_fourteen", [](const P& p) { return p.GetOverFourteenAppearances(); },
         [](const R& r) { return R::OverFourteen::Get(r.word212); }},
        {"played_two", [](const P& p) { return p.GetPlayedTwoLastMonth(); },
         [](const R& r) { return R::PlayedTwoLastMonth::Get(r.word212); }},
        {"not_selectable", [](const P& p) { return p.GetNotSelectable(); },
         [](const R& r) { return R::NotSelectable::Get(r.word212); }},
        {"european_appearances", [](const P& p) { return p.GetEuropeanAppearances(); },
         [](const R& r) { return R::EuropeanAppearances::Get(r.word212); }},
        {"european_goals", [](const P& p) { return p.GetEuropeanGoals(); },
         [](const R& r) { return R::EuropeanGoals::Get(r.word212); }},
        {"age_factor", [](const P& p) { return p.GetAgeFactor(); },
         [](const R& r) { return R::AgeFactor::Get(r.word216); }},
        {"squad_status", [](const P& p) { return p.GetSquadStatus(); },
         [](const R& r) { return R::SquadStatus::Get(r.word216); }},
        {"european_rating_sum", [](const P& p) { return p.GetEuropeanRatingSum(); },
         [](const R& r) { return R::EuropeanRatingSum::Get(r.word216); }},
        {"agent", [](const P& p) { return p.GetAgent(); },
         [](const R& r) { return R::Agent::Get(r.word220); }},
        {"seed_byte", [](const P& p) { return p.GetSeedByte(); },
         [](const R& r) { return R::SeedByte::Get(r.word220); }},
        {"generated", [](const P& p) { return p.IsGenerated() ? 1 : 0; },
         [](const R& r) { return R::Generated::Get(r.word220); }},
        {"domestic_appearances", [](const P& p) { return p.GetDomesticAppearances(); },
         [](const R& r) { return R::DomesticAppearances::Get(r.word220); }},
        {"domestic_goals", [](const P& p) { return p.GetDomesticGoals(); },
         [](const R& r) { return R::DomesticGoals::Get(r.word220); }},
        {"better_than_team", [](const P& p) { return p.GetBetterThanTeam(); },
         [](const R& r) { return R::BetterThanTeam::Get(r.word224); }},
        {"database_flag_f", [](const P& p) { return p.GetDatabaseFlagF(); },
         [](const R& r) { return R::DatabaseFlagF::Get(r.word224); }},
        {"cached_value", [](const P& p) { return p.GetCachedValue(); },
         [](const R& r) { return R::CachedValue::Get(r.word228); }},
        {"loyalty_payments", [](const P& p) { return p.GetLoyaltyPayments(); },
         [](const R& r) { return R::LoyaltyPayments::Get(r.word228); }},
        {"hold_months", [](const P& p) { return p.GetHoldMonths(); },
         [](const R& r) { return R::HoldMonths::Get(r.word228); }},
        {"month_countdown", [](const P& p) { return p.GetMonthCountdown(); },
         [](const R& r) { return R::MonthCountdown::Get(r.word228); }},
        // The two match counts are read from their second copies.
        {"week_match_count", [](const P& p) { return p.GetWeekMatchCount(); },
         [](const R& r) { return R::WeekMatchCountCopy::Get(r.word228); }},
        {"month_domestic_matches", [](const P& p) { return p.GetMonthDomesticMatches(); },
         [](const R& r) { return R::MonthDomesticMatchesCopy::Get(r.word228); }},
        {"settling_months", [](const P& p) { return p.GetSettlingMonths(); },
         [](const R& r) { return R::SettlingMonths::Get(r.word232); }},
    };
    // The fixed seed gives repeated runs of one build the same words, so a reported round can be
    // replayed. An extra draw anywhere in the loop shifts the data of everything after it.
    MinStdRandom random(70);
    // The shifts bind tighter than the exclusive or. A draw has 31 bits, so the left shift reaches
    // bit 31 but leaves bit 0 empty, and the top bits of the other draw are mixed into the low 16.
    // Draws of 3 and 65536 give 6 ^ 2 = 4.
    auto bits = [&random] { return random.Next() << 1 ^ random.Next() >> 15; };
    for (int round = 0; round < 400; ++round) {
        R record;
        record.word212 = bits();
        record.word216 = bits();
        record.word220 = bits();
        record.word224 = bits();
        record.word228 = bits();
        record.word232 = bits();
        Player player;
        // This word and the next are kept because the load preserves part of them; the other three
        // presets are noise that is not looked at again.
        const std::uint32_t stateBefore = bits();
        const std::uint32_t spareBefore = bits();
        player.SetStateWord(stateBefore);
        player.SetSpareCounterWord(spareBefore);
        player.SetSeasonWord(bits());
        player.SetFormWord(bits());
        player.SetValueWord(bits());
        player.LoadRecord(record);
        for (const FieldCase& c : cases) {
            // A mismatch ends the whole test here, so one wrong field does not repeat its failure
            // over the remaining rounds.
            ASSERT_EQ(static_cast<std::uint32_t>(c.get(player)), c.stored(record))
                << c.name << " round " << round;
        }
        EXPECT_EQ(player.GetStateWord() & ~P::StateWord::kResetBits, stateBefore & ~P::StateWord::kResetBits);
        // Only the bits outside the counter are compared; the counter itself is covered by the
        // spare_counter row.
        EXPECT_EQ(player.GetSpareCounterWord() & ~P::SpareCounterWord::Counter::kMask,
                  spareBefore & ~P::SpareCounterWord::Counter::kMask);
        EXPECT_EQ(player.GetTransferWord(), R::TransferWord::Get(record.word232));
    }
}

}  // namespace
