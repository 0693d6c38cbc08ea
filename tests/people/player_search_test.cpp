/*
 * Exercises the player search: matching against criteria and names, rating order, list building
 * and removal, and the rule for reusing players as youth candidates. Each SearchTest case starts
 * from a world with a small name table, a fixed date and new club and player tables, then adds the
 * clubs and players it needs and queries the search functions with them. Ages are worked out from
 * the game clock, so the clock must be set before a player is added. The character map belongs to
 * the shared base system, not to the fixture, so the test that loads one clears it at its end.
 */
#include "people/player_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/byte_io.h"
#include "base/char_map.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/country.h"

namespace varnok {
namespace {

constexpr std::uint32_t kYear = kMinutesPerYear;
// Position codes as stored on a player. The searches below rely on 5 counting as goalkeeper, 1 as
// a left-sided defender, 11 as a central midfielder and 6 as an attacker.
constexpr std::uint8_t kGoalkeeper = 5;
constexpr std::uint8_t kLeftBack = 1;
constexpr std::uint8_t kMidfield = 11;
constexpr std::uint8_t kForward = 6;

// Names 1 "Anna", 2 "Borrow", 3 "Kestrow", 4 "Carl", 5 "Dunmore".
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock comes first because AddPlayer subtracts from the current minutes. A table that
        // cannot be created ends the test here instead of failing later inside a lookup.
        world_.SetNow(PackedDate::Make(2007, 3, 6).ToMinutes());
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
    }

    GameWorld& W() { return world_.World(); }

    Club& AddClub(std::uint16_t index) { return test::AddTestClub(W(), index); }

    // Aged `age` and a month; rated `rating`.
    Player& AddPlayer(std::uint16_t index, std::uint8_t position, std::int32_t rating, std::uint32_t age,
                      Club* club) {
        Player& p = test::AddTestPlayer(W(), index, position, rating);
        // The extra 30 days (43200 minutes) keep the player clear of his birthday, so an age at
        // the edge of a band, such as 16 or 36, cannot round into the year before.
        p.Person::SetBirthDate(CurrentGameMinutes() - age * kYear - 30u * 1440u);
        // Joining the roster is what ties the player to the club for the status and name searches;
        // with a null club he stays a free agent.
        if (club) club->GetRoster()->AddMember(p.GetRef());
        return p;
    }

    // Names are looked up by these ids. In the last one the hex escape ends at the l, which is no
    // hex digit; a letter from a to f there would be read as part of the byte.
    test::PeopleWorld world_{
        {{1, "Anna"}, {2, "Borrow"}, {3, "Kestrow"}, {4, "Carl"}, {5, "Dunmore"}, {6, "M\xFCller"}}, {}};
};

TEST_F(SearchTest, AgeBandsOverlapAtSixteenAndThirty) {
    struct Case {
        std::uint32_t age;
        std::int32_t code;
        bool match;
    };
    // Code 2 takes 16 but not 17, code 3 runs to 20, code 4 takes over at 21, code 6 covers 30 to
    // 35 and code 7 starts at 36. A 30-year-old therefore matches both 5 and 6.
    const Case cases[] = {{16, 2, true}, {16, 3, true}, {17, 2, false}, {20, 3, true}, {21, 3, false},
                          {21, 4, true}, {30, 5, true}, {30, 6, true},  {35, 6, true}, {36, 6, false},
                          {36, 7, true}, {25, 1, true}, {25, 8, true}};
    for (const Case& c : cases) {
        Player& p = AddPlayer(1, kMidfield, 50, c.age, nullptr);
        PlayerSearchCriteria criteria;
        criteria.flags = PlayerSearchCriteria::kAge;
        criteria.ageCode = c.code;
        EXPECT_EQ(PlayerMatchesCriteria(criteria, p, ObjectRef()), c.match) << c.age << " code " << c.code;
        // Each round adds its player at index 1 again, so the table is emptied first. The
        // reference p must not be used after this.
        W().Players().DeleteAll();
    }
}

TEST_F(SearchTest, PositionSideStatusAndNationality) {
    Player& keeper = AddPlayer(1, kGoalkeeper, 50, 25, nullptr);
    Player& left = AddPlayer(2, kLeftBack, 50, 25, nullptr);
    Player& mid = AddPlayer(3, kMidfield, 50, 25, nullptr);
    Player& forward = AddPlayer(4, kForward, 50, 25, nullptr);
    forward.SetCountryRef(ObjectRef(7, Country::kType));
    // Writes the code into all four code fields; the single flag decides which of them is tested.
    // With kNationality and 7, for example, the position code is 7 as well but plays no part.
    auto with = [](std::uint8_t flag, std::int32_t code) {
        PlayerSearchCriteria c;
        c.flags = flag;
        c.positionCode = c.sideCode = c.statusCode = code;
        c.nationality = static_cast<std::uint16_t>(code);
        return c;
    };
    EXPECT_TRUE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kPosition, kSearchGoalkeepers), keeper, {}));
    EXPECT_FALSE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kPosition, kSearchGoalkeepers), mid, {}));
    EXPECT_TRUE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kPosition, kSearchDefenders), left, {}));
    EXPECT_TRUE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kPosition, kSearchMidfielders), mid, {}));
    EXPECT_TRUE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kPosition, kSearchAttackers), forward, {}));
    // The left back is left sided: the screen's "Left sided" (16) finds him,
    // its "Right sided" (15) does not.
    EXPECT_TRUE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kSide, kSearchLeftSided), left, {}));
    EXPECT_FALSE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kSide, kSearchRightSided), left, {}));
    EXPECT_TRUE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kSide, kSearchCentral), mid, {}));
    EXPECT_TRUE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kNationality, 7), forward, {}));
    EXPECT_FALSE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kNationality, 7), mid, {}));
    // Without a club he is a free agent, so not "available".
    EXPECT_TRUE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kStatus, kSearchFreeAgent), mid, {}));
    EXPECT_FALSE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kStatus, kSearchStatusNone), mid, {}));
    Club& club = AddClub(3);
    // Membership ends his free agency, so with a normal transfer status he now matches
    // kSearchStatusNone, which refused him above.
    club.GetRoster()->AddMember(mid.GetRef());
    mid.StoreTransferStatus(kStatusNormal);
    EXPECT_TRUE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kStatus, kSearchStatusNone), mid, {}));
    // Two status bits at once: he is found under either search, and no longer under
    // kSearchStatusNone.
    mid.StoreTransferStatus(kStatusUnsettledPlayingTime | kStatusListedByClub);
    EXPECT_TRUE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kStatus, kSearchTransferListed), mid, {}));
    EXPECT_TRUE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kStatus, kSearchUnsettled), mid, {}));
    EXPECT_FALSE(PlayerMatchesCriteria(with(PlayerSearchCriteria::kStatus, kSearchStatusNone), mid, {}));
    // Generated players, inactive ones and players of a human club are never listed.
    mid.SetGenerated(1);
    // The criteria set no flag, so the refusal comes from the player's own state and not from a
    // criterion.
    EXPECT_FALSE(PlayerMatchesCriteria(PlayerSearchCriteria{}, mid, {}));
    // Cleared again so that the next refusal can only come from the club's human-managed bit.
    mid.SetGenerated(0);
    club.m_second_kit_word = Club::HumanManaged::Set(club.m_second_kit_word, 1);
    EXPECT_FALSE(PlayerMatchesCriteria(PlayerSearchCriteria{}, mid, {}));
    RefList list;
    ASSERT_EQ(list.Resize(4), 1);
    EXPECT_EQ(MatchesSearch(nullptr, keeper, {}, list), 0);
    const PlayerSearchCriteria keepers = with(PlayerSearchCriteria::kPosition, 9);
    // A match also appends the player to the list. The final count of 1 shows that the null
    // criteria and the midfielder added nothing.
    EXPECT_EQ(MatchesSearch(&keepers, keeper, {}, list), 1);
    EXPECT_EQ(MatchesSearch(&keepers, mid, {}, list), 0);
    EXPECT_EQ(list.Count(), 1);
}

// A join-chance criterion lists nobody without a user's club or with a code
// other than the three.
TEST_F(SearchTest, JoinChanceNeedsAUserClubAndAKnownCode) {
    Player& p = AddPlayer(1, kMidfield, 50, 25, nullptr);
    PlayerSearchCriteria c;
    c.flags = PlayerSearchCriteria::kJoinChance;
    c.joinChanceCode = ')';
    // The default reference names no club, which stands for a search without a user's club.
    EXPECT_FALSE(PlayerMatchesCriteria(c, p, ObjectRef()));
    c.joinChanceCode = 'x';
    EXPECT_FALSE(PlayerMatchesCriteria(c, p, ObjectRef(3, ObjectType::kClub)));
    // '(' asks for band 1, which the band rule never gives.
    c.joinChanceCode = '(';
    EXPECT_FALSE(PlayerMatchesCriteria(c, p, ObjectRef(3, ObjectType::kClub)));
}

TEST_F(SearchTest, NamesMatchInAnyCaseAndThroughTheClubsName) {
    Club& club = AddClub(3);
    club.m_name = 3;  // "Kestrow"
    Player& p = AddPlayer(1, kMidfield, 50, 25, &club);
    p.SetFirstNameId(1);
    p.SetSurnameId(2);  // "A Borrow"
    // The text may start anywhere in the short name "A Borrow": "borr" begins at its third
    // character, and "A BOR" runs across the space.
    EXPECT_TRUE(MatchesName("borr", p));
    EXPECT_TRUE(MatchesName("A BOR", p));
    EXPECT_FALSE(MatchesName("Anna", p));  // the short name holds only the initial
    EXPECT_FALSE(MatchesName("", p));
    // The short name does contain a space, yet blank text is refused; otherwise a lone space would
    // find every player whose name has one.
    EXPECT_FALSE(MatchesName(" ", p));
    EXPECT_FALSE(MatchesName(nullptr, p));
    // Every player of a club whose name holds the text.
    EXPECT_TRUE(MatchesName("kest", p));
    Player& loose = AddPlayer(2, kMidfield, 50, 25, nullptr);
    loose.SetFirstNameId(4);
    loose.SetSurnameId(5);
    EXPECT_FALSE(MatchesName("kest", loose));
    // Spans the initial of "Carl" and the start of "Dunmore" in "C Dunmore". Having no club, he is
    // out of reach of "kest" above.
    EXPECT_TRUE(MatchesName("c dun", loose));
}

// A character map of the 128 ASCII codes that folds the byte 0xFC onto the
// index of 'U' and knows no other byte above 127.
std::vector<std::uint8_t> AsciiMapFoldingUUmlaut() {
    constexpr std::int32_t kCount = 128;
    // The order and widths of these writes are the layout LoadFromBytes reads: four header words,
    // 256 bytes, the code table, the fold entry and two case tables. Moving or resizing one shifts
    // everything after it.
    ByteWriter out;
    out.i32(2);
    out.i32(kCount);
    out.i32(1);
    out.i32(0);
    out.zeros(256);
    // Index i stands for code i, so an index equals its ASCII code. That is why the fold target
    // below can be written simply as 'U'.
    for (std::int32_t i = 0; i < kCount; ++i) out.u16(static_cast<std::uint16_t>(i));
    out.u16(0xFC);
    out.u8('U');
    out.u8(0);
    // The first case table leads to capitals, 'a' (97) to 65; the second leads back, 'A' (65) to
    // 97. Other indexes map to themselves.
    for (std::int32_t i = 0; i < kCount; ++i)
        out.u8(static_cast<std::uint8_t>(i >= 'a' && i <= 'z' ? i - 32 : i));
    for (std::int32_t i = 0; i < kCount; ++i)
        out.u8(static_cast<std::uint8_t>(i >= 'A' && i <= 'Z' ? i + 32 : i));
    return out.take();
}

// The name search compares character-map indexes: a byte the map folds onto a
// letter matches that letter, and a byte the map does not know reads as the
// unknown character, which matches no letter. Without a map the bytes are
// compared as they stand.
TEST_F(SearchTest, NameSearchComparesCharacterMapIndexes) {
    Player& p = AddPlayer(1, kMidfield, 50, 25, nullptr);
    p.SetFirstNameId(1);
    p.SetSurnameId(6);  // "A M\xFCller"
    struct Case {
        const char* text;
        bool withMap;
        bool match;
    };
    // With the map, 0xFC becomes U in both text and name, while 0xF6 is unknown and fails. Without
    // it, 0xFC equals only itself. The last row has a small m against a capital M, so ASCII case
    // is ignored there too.
    const Case cases[] = {{"muller", true, true},    {"A MUL", true, true},    {"m\xF6ller", true, false},
                          {"m\xFCller", true, true}, {"muller", false, false}, {"m\xFCller", false, true}};
    const std::vector<std::uint8_t> map = AsciiMapFoldingUUmlaut();
    for (const Case& c : cases) {
        // Every round sets the map state it needs, so the rows do not depend on their order.
        if (c.withMap) {
            ASSERT_EQ(Base().Chars().LoadFromBytes(map.data(), map.size()), 1);
        } else {
            Base().Chars().Clear();
        }
        EXPECT_EQ(MatchesName(c.text, p), c.match)
            << c.text << (c.withMap ? " with the map" : " without a map");
    }
    Base().Chars().Clear();
}

TEST_F(SearchTest, RankingsAndComparatorsPutHigherFirstAndNonPlayersLast) {
    AddPlayer(1, kMidfield, 50, 25, nullptr);
    AddPlayer(2, kMidfield, 70, 25, nullptr);
    const ObjectRef a(1, ObjectType::kPlayer), b(2, ObjectType::kPlayer), none(9, ObjectType::kPlayer);
    // A result of 1 puts the first argument behind the second: 50 goes behind 70. Reference 9 has
    // no player, so it goes behind a real one and ties with itself.
    EXPECT_EQ(ComparePlayerRefsByRating(a, b), 1);
    EXPECT_EQ(ComparePlayerRefsByRating(b, a), -1);
    EXPECT_EQ(ComparePlayerRefsByRating(a, a), 0);
    EXPECT_EQ(ComparePlayerRefsByRating(none, a), 1);
    EXPECT_EQ(ComparePlayerRefsByRating(a, none), -1);
    EXPECT_EQ(ComparePlayerRefsByRating(none, none), 0);
    EXPECT_EQ(ComparePlayerRefsByValue(b, a), -1);

    RefList list;
    ASSERT_EQ(list.Resize(8), 1);
    EXPECT_EQ(
        ListMatchingPlayers(W().Players(), list, [](const Player& p) { return p.CurrentRating() > 60; }), 1);
    EXPECT_EQ(list.At(0)->index, 2);
    // Nobody's club takes part in competition 3: an empty ranking.
    list.Add(a);
    // The list still holds players 2 and 1 here, so a count of 0 afterwards shows that the call
    // drops the old contents.
    EXPECT_EQ(ListTopByStatistic(W().Players(), list, ObjectRef(3, 21), 5), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(RefListRemoval, TheFirstEntryOfTheIndexGoesAndTheRestMoveDown) {
    RefList list;
    ASSERT_EQ(list.Resize(4), 1);
    list.Add(ObjectRef(5, 3));
    list.Add(ObjectRef(6, 15));
    list.Add(ObjectRef(6, 3));
    EXPECT_TRUE(RemoveRefByIndex(list, 6));  // the type is not compared
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(*list.At(1), ObjectRef(6, 3));
    // Reads the slot just past the new count: it must be reset to an empty reference, not left
    // holding a copy of the entry that moved down.
    EXPECT_EQ(list.Data()[2], ObjectRef());
    EXPECT_FALSE(RemoveRefByIndex(list, 9));
    RefList empty;
    EXPECT_FALSE(RemoveRefByIndex(empty, 1));
}

TEST_F(SearchTest, RecordsReusedForYouthCandidates) {
    Club& user = AddClub(3);
    Club& sameLeague = AddClub(4);
    Club& elsewhere = AddClub(5);
    user.m_league = sameLeague.m_league = ObjectRef(1, 21);
    elsewhere.m_league = ObjectRef(2, 21);
    Player& free = AddPlayer(1, kMidfield, 40, 30, nullptr);
    Player& own = AddPlayer(2, kMidfield, 40, 30, &user);
    Player& rival = AddPlayer(3, kMidfield, 40, 30, &sameLeague);
    Player& far = AddPlayer(4, kMidfield, 40, 30, &elsewhere);
    // The second argument is a rating limit and -1 means none. Club and league still count: the
    // user's own player and one from the same league are refused.
    EXPECT_TRUE(CanBeReusedForUser(free, -1, user.m_ref));
    EXPECT_FALSE(CanBeReusedForUser(own, -1, user.m_ref));
    EXPECT_FALSE(CanBeReusedForUser(rival, -1, user.m_ref));
    EXPECT_TRUE(CanBeReusedForUser(far, -1, user.m_ref));
    // The limit is inclusive: a player rated 40 passes at 40 and fails at 39.
    EXPECT_TRUE(CanBeReusedForUser(far, 40, user.m_ref));
    EXPECT_FALSE(CanBeReusedForUser(far, 39, user.m_ref));
    // One appearance is enough to refuse him when a limit is given, but not with -1.
    far.SetDomesticAppearances(1);
    EXPECT_FALSE(CanBeReusedForUser(far, 40, user.m_ref));
    EXPECT_TRUE(CanBeReusedForUser(far, -1, user.m_ref));
    EXPECT_TRUE(HasCountry(far, far.GetCountryRef()));
    EXPECT_FALSE(HasCountry(far, ObjectRef(99, Country::kType)));
}

}  // namespace
}  // namespace varnok
