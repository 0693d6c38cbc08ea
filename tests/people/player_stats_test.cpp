/*
 * Checks how a player's figures are collected, read and cleared in PlayerStats. AddLiveMatch and
 * AddQuickMatch choose a bucket from the fixture's kind and add to its packed counters; the
 * getters and ClearKind then reach one bucket or a group of them through a StatsSelector. A fake
 * fixture supplies the match, and fake services supply the competition definitions, clubs and
 * quick-match ratings. The test player's reference and club must agree with the fake fixture, or a
 * match adds nothing. The global random state is put back after each PlayerStatsTest case.
 */
#include "people/player_stats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "base/random.h"
#include "people/player.h"
#include "tests/people/fake_player_services.h"

namespace varnok {
namespace {

using test::FakePlayerServices;

// The first number is the index, the second the type. References of types 21 and 38 can be
// resolved to a competition's kind; type 15 is used for clubs and never selects a bucket.
const ObjectRef kHome(1, 15);
const ObjectRef kAway(2, 15);
const ObjectRef kPlayerRef(40, 3);
const ObjectRef kLeagueDef(3, 21);
const ObjectRef kCupDef(12, 38);

// A fixture that answers from public fields. The defaults describe a league match that counts for
// the player, so a test changes only the fact it is about.
class FakeFixture : public StatsFixture {
public:
    bool IsPlayed() const override { return played; }
    ObjectRef HomeClub() const override { return kHome; }
    ObjectRef AwayClub() const override { return kAway; }
    std::int32_t GetStatsKind() const override { return kind; }
    bool FindLine(ObjectRef player, MatchLineFigures* out) const override {
        // Only kPlayerRef can have a line. On false the output is left as it was.
        if (!hasLine || player != kPlayerRef) return false;
        *out = line;
        return true;
    }
    float RatePlayer(std::int32_t side, ObjectRef) const override {
        // Remembers which side was asked for, 0 for home and 1 for away; -1 means no rating was
        // requested. The method is const, so the field has to be mutable.
        ratedSide = side;
        return rating;
    }

    bool played = true;
    std::int32_t kind = StatsKind::kLeague;
    bool hasLine = true;
    // The last two values are figure 1 (5) and figure 2 (3): byte 6 adds figure 2, and byte 7 adds
    // figure 1 minus figure 2, here 2.
    MatchLineFigures line{90, 3, 87, 1, 2, 2, 5, 3};
    float rating = 6.9f;
    mutable std::int32_t ratedSide = -1;
};

// Every word of the record, to see that nothing else changed.
std::vector<std::uint32_t> Words(const PlayerStats& s) {
    std::vector<std::uint32_t> words;
    for (int b = 0; b < PlayerStats::kBucketCount; ++b) {
        for (std::uint32_t w : s.Bucket(b).words) words.push_back(w);
    }
    return words;
}

class PlayerStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reference has to equal the one FindLine answers to, and the club decides the side:
        // kHome gives 0, kAway 1.
        player_.SetRef(kPlayerRef);
        player_.SetActive(1);
        player_.SetClub(kHome);
        services_.AddDefinition(kLeagueDef, StatsKind::kLeague);
        services_.AddDefinition(kCupDef, StatsKind::kDomesticCup);
    }
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }

    // Puts appearances and goals into every bucket: bucket b holds b + 1 of each.
    void FillBuckets() {
        // Different amounts per bucket let a sum reveal which buckets went into it: 11 can be
        // buckets 4 and 5. Both words are overwritten whole, so a refill also restores buckets
        // that a clear has emptied.
        for (int b = 0; b < PlayerStats::kBucketCount; ++b) {
            StatsBucket& bucket = stats_.Bucket(b);
            bucket.words[0] = StatsBucket::Appearances::Set(0, b + 1u);
            bucket.words[1] = StatsBucket::Goals::Set(0, b + 1u);
        }
    }

    FakePlayerServices services_;
    Player player_;
    PlayerStats stats_;
    FakeFixture fixture_;
};

TEST_F(PlayerStatsTest, LiveMatchAddsHisLineToTheFixturesBucket) {
    stats_.AddLiveMatch(&fixture_, &player_);
    const StatsSelector league(StatsKind::kLeague);
    EXPECT_EQ(stats_.GetAppearances(league), 1);
    EXPECT_EQ(stats_.GetCount11(league), 3);
    EXPECT_EQ(stats_.GetSuccessSum(league), 8);  // 87 % in whole tens
    EXPECT_EQ(stats_.GetRatingSum(league), 6);   // 6.9 truncated
    EXPECT_EQ(stats_.GetCount5(league), 1);
    EXPECT_EQ(stats_.GetCount6(league), 2);
    EXPECT_EQ(stats_.GetGoals(league), 2);
    EXPECT_EQ(stats_.GetByte6(league), 3);
    EXPECT_EQ(stats_.GetByte7(league), 2);
    // The total is byte 6 plus byte 7, 3 + 2.
    EXPECT_EQ(stats_.GetByteTotal(league), 5);
    EXPECT_EQ(fixture_.ratedSide, 0);

    // The same player for the away side; figure 1 below figure 2 wraps byte 7.
    player_.SetClub(kAway);
    fixture_.line.figure1 = 1;
    fixture_.line.figure2 = 4;
    stats_.AddLiveMatch(&fixture_, &player_);
    EXPECT_EQ(fixture_.ratedSide, 1);
    EXPECT_EQ(stats_.GetAppearances(league), 2);
    EXPECT_EQ(stats_.GetByte6(league), 7);
    // 2 + (1 - 4) is -1, which one byte holds as 255. Byte 6 has gone from 3 to 3 + 4 = 7.
    EXPECT_EQ(stats_.GetByte7(league), 255);
    for (int other : {0, 2, 3, 4, 5}) EXPECT_EQ(stats_.GetAppearances(other), 0) << other;
}

TEST_F(PlayerStatsTest, LiveMatchWithoutAPartForHimChangesNothing) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*arrange)(FakeFixture&, Player&);
        bool nullFixture, nullPlayer;
    } cases[] = {
        {"not played", [](FakeFixture& f, Player&) { f.played = false; }, false, false},
        {"neither club", [](FakeFixture&, Player& p) { p.SetClub(ObjectRef(3, 15)); }, false, false},
        {"no club", [](FakeFixture&, Player& p) { p.SetClub(ObjectRef()); }, false, false},
        {"no line", [](FakeFixture& f, Player&) { f.hasLine = false; }, false, false},
        {"no minutes", [](FakeFixture& f, Player&) { f.line.minutesPlayed = 0; }, false, false},
        {"no competition", [](FakeFixture& f, Player&) { f.kind = -1; }, false, false},
        {"null fixture", [](FakeFixture&, Player&) {}, true, false},
        {"null player", [](FakeFixture&, Player&) {}, false, true},
    };
    for (const Case& c : cases) {
        FakeFixture fixture;
        // The player is shared by all rows and two of them change his club, so he is put back
        // before each arrangement; the fixture and the record are new every round.
        player_.SetClub(kHome);
        c.arrange(fixture, player_);
        PlayerStats stats;
        stats.Clear();
        stats.AddLiveMatch(c.nullFixture ? nullptr : &fixture, c.nullPlayer ? nullptr : &player_);
        // The record is six buckets of three words, 18 in all, and each must still be 0.
        EXPECT_EQ(Words(stats), std::vector<std::uint32_t>(18, 0u)) << c.name;
    }
}

TEST_F(PlayerStatsTest, QuickMatchReadsItsResultWordsAndRoundsTheRating) {
    using R = QuickMatchPlayerResult;
    QuickMatchPlayerResult result;
    result.words[0] = R::SuccessPercent::Set(0, 74);
    // Each Set returns the word it was given with one field replaced, so the calls nest: figure 2
    // is 6, figure 1 is 2, figure 6 is 9, and the flag is 1.
    result.words[1] = R::TookPart::Set(R::Figure6::Set(R::Figure1::Set(R::Figure2::Set(0, 6), 2), 9), 1);
    result.words[2] = R::Goals::Set(R::Cautions::Set(0, 1), 3);
    // Bits 3 to 5 start clear and all others set. A read that did not mask its neighbours would
    // not come out as the 1 expected from GetCount6.
    result.words[3] = R::Dismissals::Set(0xFFFFFFC7u, 1);  // neighbours of the field ignored
    services_.quickMatchHeld = true;
    services_.quickRating = 6.9f;
    fixture_.kind = StatsKind::kSecondEuropean;
    player_.SetClub(kAway);

    stats_.AddQuickMatch(&fixture_, &result, &player_);
    const StatsSelector bucket(StatsKind::kSecondEuropean);
    EXPECT_EQ(stats_.GetAppearances(bucket), 1);
    EXPECT_EQ(stats_.GetCount11(bucket), 9);
    EXPECT_EQ(stats_.GetSuccessSum(bucket), 7);
    EXPECT_EQ(stats_.GetRatingSum(bucket), 7);  // 6.9 + 0.5, where a live match adds 6
    EXPECT_EQ(services_.lastQuickSide, 1);
    EXPECT_EQ(stats_.GetCount5(bucket), 1);
    EXPECT_EQ(stats_.GetCount6(bucket), 1);
    EXPECT_EQ(stats_.GetGoals(bucket), 3);
    EXPECT_EQ(stats_.GetByte6(bucket), 6);
    EXPECT_EQ(stats_.GetByte7(bucket), 252);  // 2 - 6 modulo 256

    // A half goes up; without a held quick match no rating is added.
    services_.quickRating = 6.5f;
    stats_.AddQuickMatch(&fixture_, &result, &player_);
    EXPECT_EQ(stats_.GetRatingSum(bucket), 14);
    services_.quickMatchHeld = false;
    // The match still counts without a rating: appearances reach 3 while the rating sum stays at
    // 14.
    stats_.AddQuickMatch(&fixture_, &result, &player_);
    EXPECT_EQ(stats_.GetRatingSum(bucket), 14);
    EXPECT_EQ(stats_.GetAppearances(bucket), 3);

    // Not taking part, or a missing result or player, adds nothing.
    std::vector<std::uint32_t> before = Words(stats_);
    // Only the flag is cleared. The goals and other figures stay in the result, so an add that
    // ignored the flag would change the record.
    result.words[1] = R::TookPart::Set(result.words[1], 0);
    stats_.AddQuickMatch(&fixture_, &result, &player_);
    stats_.AddQuickMatch(&fixture_, nullptr, &player_);
    stats_.AddQuickMatch(&fixture_, &result, nullptr);
    EXPECT_EQ(Words(stats_), before);
}

TEST_F(PlayerStatsTest, SelectorsPickABucketOrSumAGroup) {
    FillBuckets();
    struct Case {
        StatsSelector selector;
        std::int32_t expected;
    } cases[] = {
        {0, 1},
        {1, 2},
        {5, 6},
        {6, 5 + 6},
        {7, 3 + 4},
        {8, 2 + 3 + 4},
        {9, 2 + 3 + 4 + 5 + 6},  // bucket 0 is in no group
        {{kCupDef, 9}, 3},       // a definition's kind wins over the number
        {{kLeagueDef, 0}, 2},
        {{ObjectRef(99, 21), 4}, 5},  // no such definition: the number
        {{ObjectRef(3, 15), 4}, 5},   // not a definition type: the number
        {10, 0},
        {-1, 0},  // no such kind
    };
    for (const Case& c : cases) {
        // Appearances and goals sit in different words of a bucket, so both are read to show that
        // they follow the same selection.
        EXPECT_EQ(stats_.GetAppearances(c.selector), c.expected) << c.selector.kind;
        EXPECT_EQ(stats_.GetGoals(c.selector), c.expected) << c.selector.kind;
    }
}

TEST_F(PlayerStatsTest, ClearKindClearsABucketOrAGroup) {
    struct Case {
        StatsSelector selector;
        std::uint32_t clearedMask;  // bit per bucket
    } cases[] = {
        {0, 0b000001},
        {3, 0b001000},
        {6, 0b110000},
        {7, 0b001100},
        {8, 0b001110},
        {9, 0b111110},
        {{kCupDef, 9}, 0b000100},
        {12, 0},
    };
    for (const Case& c : cases) {
        // Refilled each round, since the previous row emptied some buckets.
        FillBuckets();
        stats_.ClearKind(c.selector);
        for (int b = 0; b < PlayerStats::kBucketCount; ++b) {
            // Takes bucket b's bit from the mask: 0b001100 shifted by 2 ends in 1, so bucket 2
            // must be 0, while bucket 1 keeps its 2. Reading buckets singly keeps the group sums
            // out of the check.
            bool cleared = (c.clearedMask >> b) & 1u;
            EXPECT_EQ(stats_.GetAppearances(b), cleared ? 0 : b + 1) << c.selector.kind << " bucket " << b;
        }
    }
}

TEST_F(PlayerStatsTest, AClubChangeClearsOnlyTheCompetitionsItLeaves) {
    // The old club's league, cup, trophy and European entries. Each "other" row changes exactly
    // one; the European entry governs two buckets, 4 and 5.
    const ClubCompetitionEntries base{kLeagueDef, 12, 30, 31};
    struct Case {
        const char* name;
        ClubCompetitionEntries to;
        bool newClubExists;
        std::uint32_t clearedMask;
    } cases[] = {
        {"same competitions", base, true, 0},
        {"other league", {ObjectRef(4, 21), 12, 30, 31}, true, 0b000010},
        {"other cup", {kLeagueDef, 13, 30, 31}, true, 0b000100},
        {"other trophy", {kLeagueDef, 12, 64, 31}, true, 0b001000},
        {"other european", {kLeagueDef, 12, 30, 0}, true, 0b110000},
        {"unknown club", base, false, 0b111110},
    };
    for (const Case& c : cases) {
        // Without this the new club of an earlier row would still be known, and the "unknown club"
        // row would find it.
        services_.clubs.clear();
        services_.AddClub(kHome, base);
        if (c.newClubExists) services_.AddClub(kAway, c.to);
        FillBuckets();
        stats_.OnClubChange(kHome, kAway);
        for (int b = 0; b < PlayerStats::kBucketCount; ++b) {
            bool cleared = (c.clearedMask >> b) & 1u;
            EXPECT_EQ(stats_.GetAppearances(b), cleared ? 0 : b + 1) << c.name << " bucket " << b;
        }
    }
    // A move to or from no club clears buckets 1 to 5 as well.
    FillBuckets();
    stats_.OnClubChange(kHome, ObjectRef());
    // Kind 9 sums buckets 1 to 5, and no count is negative, so 0 means that all five were cleared.
    EXPECT_EQ(stats_.GetAppearances(9), 0);
    EXPECT_EQ(stats_.GetAppearances(0), 1);
}

TEST_F(PlayerStatsTest, AveragesAndRegularPlaces) {
    EXPECT_EQ(stats_.AverageA(9), 0.0f);  // a new record: no division
    StatsBucket& league = stats_.Bucket(StatsKind::kLeague);
    league.words[0] = StatsBucket::RatingSum::Set(0, 20);
    league.words[1] = StatsBucket::SuccessSum::Set(0, 19);
    EXPECT_EQ(stats_.AverageA(1), 20.0f);  // no appearances: the sum itself
    EXPECT_EQ(stats_.AverageB(1), 19.0f);
    // The rating sum shares this word. Setting the field in the existing word keeps the 20, which
    // the next average divides by 3.
    league.words[0] = StatsBucket::Appearances::Set(league.words[0], 3);
    // Compared exactly, so the average has to be a single-precision quotient of the two counters.
    EXPECT_EQ(stats_.AverageA(1), 20.0f / 3.0f);
    EXPECT_EQ(stats_.AverageB({kLeagueDef, 0}), 19.0f / 3.0f);

    struct Case {
        ObjectRef competition;
        std::int32_t bucket;
        std::uint32_t appearances;
        bool regular;
    } cases[] = {
        {kLeagueDef, 1, 15, false}, {kLeagueDef, 1, 16, true},         {kCupDef, 2, 6, false},
        {kCupDef, 2, 7, true},      {ObjectRef(99, 21), 1, 40, false}, {ObjectRef(), 1, 40, false},
    };
    // A regular place takes more than 15 league appearances or more than 6 in the cup. A
    // competition that cannot be resolved gives false even with 40.
    for (const Case& c : cases) {
        stats_.Clear();
        stats_.Bucket(c.bucket).words[0] = StatsBucket::Appearances::Set(0, c.appearances);
        EXPECT_EQ(stats_.HasRegularPlace(c.competition), c.regular)
            << c.competition.index << "/" << c.appearances;
    }
}

TEST_F(PlayerStatsTest, CountersWrapInsideTheirWidths) {
    // A full match with one goal and every other figure 0, so any other counter that moves must
    // have been hit by a carry.
    fixture_.line = MatchLineFigures{90, 0, 0, 0, 0, 1, 0, 0};
    for (int i = 0; i < 64; ++i) stats_.AddLiveMatch(&fixture_, &player_);
    EXPECT_EQ(stats_.GetAppearances(1), 0);  // 64 wraps the 6-bit counter
    EXPECT_EQ(stats_.GetGoals(1), 0);
    // 64 x 6 = 384 stays below 1024, so this sum does not wrap itself; the exact value also shows
    // that the overflowing appearances did not spill into it.
    EXPECT_EQ(stats_.GetRatingSum(1), (64 * 6) % 1024);
    EXPECT_EQ(stats_.GetByte6(1), 0);  // no carry out of the goals
    EXPECT_EQ(stats_.GetCount5(1), 0);
}

}  // namespace
}  // namespace varnok
