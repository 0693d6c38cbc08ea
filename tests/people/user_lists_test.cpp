// The user manager's lists: shortlist, transfer talks, job applications,
// scout reports, coach assessments, honours and record transfers; and the
// staff's services reaching the current user's lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/random.h"
#include "base/time_units.h"
#include "economy/transfer_list.h"
#include "economy/transfer_world.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/coach_assessment.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/manager_table.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

constexpr std::uint8_t kPlayer = ObjectType::kPlayer;

// Builds a player reference from the index alone. Nothing is looked up, so a test may list players
// such as 300 that it has not created; players whose club matters go through AddPlayerTo first.
ObjectRef P(std::uint16_t index) {
    return ObjectRef(index, kPlayer);
}
// Like P, this makes just a reference: C(40) and C(7) name clubs that their tests do not create.
ObjectRef C(std::uint16_t index) {
    return ObjectRef(index, ObjectType::kClub);
}

// Each test gets a new fixture object and runs SetUp again, so it starts with empty lists. User 1
// manages club 2 and is the current user; club 5 is the rival side and has neither a manager nor a
// user. The manager table is not created here, so a test that needs one creates it itself.
class UserLists : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
        ASSERT_EQ(W().Coaches().Create("Coaches", 20), 0);
        ASSERT_EQ(W().Users().Create(UserTable::kLoadedCapacity), 0);
        // The clock has to be set before any list is used, because reports, assessments and record
        // transfers are stamped with it and compared with kNow. The value must not be 0, since a
        // date of 0 marks a free report slot.
        world_.SetNow(kNow);
        // A fixed state makes whatever the game draws from the global generator repeatable from
        // run to run.
        SetGlobalRandomState(4321);
        own_ = &AddTestClub(W(), 2);
        other_ = &AddTestClub(W(), 5);
        ASSERT_EQ(W().Users().CreateUser(1), 1);
        user_ = W().Users().GetItem(1);
        user_->SetRef(ObjectRef(1, UserManager::kRefType));
        // The qualified call runs Person's own version of SetClub. It ties the user to club 2, on
        // which the own-club refusals, the club stored with an honour and the sale and purchase
        // records all depend.
        user_->Person::SetClub(own_->m_ref);
        // The staff services take no user argument and work on the current user, so without this
        // line their calls would reach nobody's lists.
        W().Users().SetCurrentUser(user_);
    }
    GameWorld& W() { return world_.World(); }
    // Creates the player and also enters him in the club's roster, so that P(index) afterwards
    // names a real member of that club. The shortlist's refusal of a user's own players is tested
    // with players made this way.
    Player& AddPlayerTo(std::uint16_t index, Club& club) {
        Player& p = AddTestPlayer(W(), index, 9, 60);
        club.GetRoster()->AddMember(p.GetRef());
        return p;
    }
    UserManager& U() { return *user_; }

    // A minute count for the dates the lists store; the honours read the
    // calendar year from the clock's date instead.
    static constexpr std::uint32_t kNow = 207 * kMinutesPerYear;

    PeopleWorld world_{{}, {}};
    Club* own_ = nullptr;
    Club* other_ = nullptr;
    UserManager* user_ = nullptr;
};

// --- Shortlist ---------------------------------------------------------------

TEST_F(UserLists, ShortlistRules) {
    AddPlayerTo(10, *own_);
    AddPlayerTo(20, *other_);
    AddPlayerTo(21, *other_);
    AddPlayerTo(22, *other_);
    // A player of his own club: -2, nothing stored.
    EXPECT_EQ(U().AddToShortlist(P(10)), -2);
    EXPECT_EQ(U().CountShortlistedPlayers(), 0);

    // The answer is the entry index, or a negative code when the call finds nothing.
    struct Step {
        enum { Add, Remove, Find } op;
        ObjectRef ref;
        std::int32_t answer;
    };
    // The steps share one list, so their order matters. Players 20 and 21 take entries 0 and 1;
    // removing 20 empties entry 0 without moving 21, and 22 then fills entry 0.
    const Step steps[] = {
        {Step::Add, P(20), 0},
        {Step::Add, P(21), 1},
        {Step::Add, P(20), 0},
        {Step::Find, P(21), 1},
        {Step::Find, P(22), -1},
        {Step::Remove, P(20), 0},
        {Step::Remove, P(20), -1},
        {Step::Find, P(20), -1},
        // Entry 0 is empty but the player is listed at 1: his entry answers.
        {Step::Add, P(21), 1},
        // A new player takes the first empty entry.
        {Step::Add, P(22), 0},
        // Same index, another type: not the same reference.
        {Step::Find, ObjectRef(22, 7), -1},
    };
    for (const Step& s : steps) {
        std::int32_t got = 0;
        if (s.op == Step::Add) got = U().AddToShortlist(s.ref);
        if (s.op == Step::Remove) got = U().RemoveFromShortlist(s.ref);
        if (s.op == Step::Find) got = U().FindInShortlist(s.ref);
        EXPECT_EQ(got, s.answer) << s.op << " " << s.ref.index;
    }
    // Players 22 and 21 remain. Adding 20 and 21 a second time made no further entries, and the
    // emptied entry was taken over rather than left beside a new one.
    EXPECT_EQ(U().CountShortlistedPlayers(), 2);
}

// Player 100 + i lands in entry i, which fills entries 0 to 99. The search for an equal entry must
// come before the answer that the list is full, or player 199 would get -1 instead of 99.
TEST_F(UserLists, AFullShortlistStillFindsItsOwnEntries) {
    for (std::uint16_t i = 0; i < 100; ++i)
        EXPECT_EQ(U().AddToShortlist(P(static_cast<std::uint16_t>(100 + i))), i);
    // A full list answers -1, which keeps it apart from the -2 given for a player of the user's
    // own club.
    EXPECT_EQ(U().AddToShortlist(P(300)), -1);
    EXPECT_EQ(U().FindInShortlist(P(300)), -1);
    EXPECT_EQ(U().AddToShortlist(P(199)), 99);
    // Player 150 sits in entry 150 - 100 = 50. Freeing it makes it the one empty entry, so player
    // 300, refused above, now gets 50.
    EXPECT_EQ(U().RemoveFromShortlist(P(150)), 50);
    EXPECT_EQ(U().AddToShortlist(P(300)), 50);
}

// --- Transfer talks ----------------------------------------------------------

TEST_F(UserLists, TransferTalkRules) {
    // Entries 0..5 hold players 30..35; entry 3 is then freed while the
    // player of entry 5 is 35.
    for (std::uint16_t i = 0; i < 6; ++i)
        EXPECT_EQ(U().AddTransferTalk(P(static_cast<std::uint16_t>(30 + i))), i);
    // A new talk starts with status 3 without the caller passing a number.
    EXPECT_EQ(U().talkStatus[2], 3);
    EXPECT_EQ(U().EndTransferTalk(P(33)), 3);
    EXPECT_TRUE(U().transferTalks[3].IsNull());
    // An ended talk has status -1, whose low byte is 255. The value 0 cannot stand for an empty
    // entry, as a talk can have counted down to it.
    EXPECT_EQ(static_cast<std::uint8_t>(U().talkStatus[3]), 255);
    // The scan stops at the first empty entry: player 35 gets a second
    // entry at 3, and the search over all ten finds the first.
    EXPECT_EQ(U().AddTransferTalk(P(35)), 3);
    EXPECT_EQ(U().transferTalks[3], P(35));
    EXPECT_EQ(U().transferTalks[5], P(35));
    EXPECT_EQ(U().talkStatus[3], 3);
    // Both entries 3 and 5 match, and the lower index wins. Ending the talk by player would
    // therefore have to start from entry 3, not from the older entry 5.
    EXPECT_EQ(U().FindTransferTalk(P(35)), 3);
    // An equal entry before the first empty one answers its index.
    EXPECT_EQ(U().AddTransferTalk(P(31)), 1);
    EXPECT_EQ(U().FindTransferTalk(P(99)), -1);
    EXPECT_EQ(U().EndTransferTalk(P(99)), -1);

    // Ending clears the daily flag too.
    U().talkDailyFlags[0] = 1;
    // Status and flag are set to values other than the cleared ones, so the checks below can tell
    // a real reset from fields that were left alone.
    U().talkStatus[0] = 0;
    EXPECT_EQ(U().EndTransferTalk(P(30)), 0);
    EXPECT_EQ(U().talkDailyFlags[0], 0);
    EXPECT_EQ(U().talkStatus[0], -1);

    // A full table: -1 for a newcomer, the index for a player in it.
    UserManager& u = U();
    // The ten entries are written directly, which replaces whatever the earlier steps left behind.
    // With no empty entry the scan runs to the end, so player 69 is found in the last one, 9.
    for (std::uint16_t i = 0; i < 10; ++i) u.transferTalks[i] = P(static_cast<std::uint16_t>(60 + i));
    EXPECT_EQ(u.AddTransferTalk(P(99)), -1);
    EXPECT_EQ(u.AddTransferTalk(P(69)), 9);
}

// --- Job applications --------------------------------------------------------

TEST_F(UserLists, JobApplicationRules) {
    Club& managed = AddTestClub(W(), 6);
    // The reference in the roster is enough to make the club count as managed; no manager 40 is
    // created anywhere in this test.
    managed.GetRoster()->AddMember(ObjectRef(40, ObjectType::kComputerManager));
    struct Case {
        const char* name;
        ObjectRef club;
        std::int32_t answer;
        bool listed;
    };
    // Answer 1 means refused and 0 means accepted. The order matters for the last two rows: the
    // repeated application also answers 0 but adds no second entry, so the count after the loop is
    // 1.
    const Case cases[] = {
        {"own_club", C(2), 1, false},      {"club_with_a_manager", C(6), 1, false},
        {"no_such_club", C(40), 1, false}, {"not_a_club", ObjectRef(5, 7), 1, false},
        {"free_club", C(5), 0, true},      {"again", C(5), 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U().AddJobApplication(c.club, 1), c.answer) << c.name;
        EXPECT_EQ(U().HasJobApplication(c.club), c.listed ? 1 : 0) << c.name;
    }
    EXPECT_EQ(U().jobApplicationCount, 1);
    ASSERT_NE(U().FindJobApplication(C(5)), nullptr);
    // The second argument of AddJobApplication is kept as the entry's flag.
    EXPECT_EQ(U().FindJobApplication(C(5))->flag, 1);
    EXPECT_EQ(U().FindJobApplication(C(2)), nullptr);
}

// Clubs 10 to 25 exist, and 10 to 24 fill the fifteen entries. The answer for club 25 is still 0,
// the same as for a stored application, so a caller who must know whether it was kept has to ask
// HasJobApplication.
TEST_F(UserLists, TheSixteenthApplicationIsRefusedSilently) {
    for (std::uint16_t i = 0; i < 16; ++i) AddTestClub(W(), static_cast<std::uint16_t>(10 + i));
    for (std::uint16_t i = 0; i < 15; ++i)
        EXPECT_EQ(U().AddJobApplication(C(static_cast<std::uint16_t>(10 + i)), 0), 0);
    EXPECT_EQ(U().jobApplicationCount, 15);
    EXPECT_EQ(U().AddJobApplication(C(25), 0), 0);
    EXPECT_EQ(U().HasJobApplication(C(25)), 0);
    EXPECT_EQ(U().jobApplicationCount, 15);
}

// Removal zeroes the entry where it stands and does not close the gap, so jobApplicationCount is
// the number of entries in use or emptied, not of live applications. The answer is the entry's
// index, or the count when the club is not listed; 0 can therefore mean either entry 0 or an empty
// list.
TEST_F(UserLists, RemovingAnApplicationKeepsTheEntryCount) {
    for (std::uint16_t i = 0; i < 3; ++i) AddTestClub(W(), static_cast<std::uint16_t>(10 + i));
    EXPECT_EQ(U().RemoveJobApplication(C(10)), 0);  // empty list: its count
    for (std::uint16_t i = 0; i < 3; ++i) U().AddJobApplication(C(static_cast<std::uint16_t>(10 + i)), 0);
    EXPECT_EQ(U().RemoveJobApplication(C(11)), 1);
    EXPECT_EQ(U().jobApplicationCount, 3);
    EXPECT_EQ(U().HasJobApplication(C(11)), 0);
    EXPECT_EQ(U().jobApplications[1].club, 0);
    EXPECT_EQ(U().RemoveJobApplication(C(11)), 3);  // absent: the count
    // Club 12 lies behind the emptied entry 1 and is still found, so the search must pass over
    // zeroed entries instead of stopping at the first one.
    EXPECT_EQ(U().HasJobApplication(C(12)), 1);
}

TEST_F(UserLists, WithdrawnApplicationsMakeRoomInAFullList) {
    // Fifteen applications, two withdrawn: the list still counts fifteen
    // entries, yet a new application finds room, as it would after the
    // game was saved and loaded (only the live entries come back).
    for (std::uint16_t i = 0; i < 17; ++i) AddTestClub(W(), static_cast<std::uint16_t>(10 + i));
    for (std::uint16_t i = 0; i < 15; ++i)
        U().AddJobApplication(C(static_cast<std::uint16_t>(10 + i)), i & 1);
    // Clubs 10 and 17 sit in entries 0 and 7, so one gap is at the front and the other in the
    // middle.
    U().RemoveJobApplication(C(10));
    U().RemoveJobApplication(C(17));
    EXPECT_EQ(U().jobApplicationCount, 15);
    EXPECT_EQ(U().AddJobApplication(C(25), 1), 0);
    EXPECT_EQ(U().HasJobApplication(C(25)), 1);
    // The thirteen live applications close up before the new one is added: 15 - 2 + 1 = 14. Clubs
    // 11 to 16 move to entries 0 to 5, 18 to 24 to entries 6 to 12, and 25 takes entry 13.
    EXPECT_EQ(U().jobApplicationCount, 14);
    // The live ones keep their order and flags.
    EXPECT_EQ(U().jobApplications[0].club, 11);
    EXPECT_EQ(U().jobApplications[0].flag, 1);
    EXPECT_EQ(U().jobApplications[12].club, 24);
    EXPECT_EQ(U().jobApplications[13].club, 25);
    // The entry beyond the new count must be zeroed, or the old copy of club 24 would remain there
    // after the move.
    EXPECT_EQ(U().jobApplications[14].club, 0);
    EXPECT_EQ(U().AddJobApplication(C(26), 0), 0);
    EXPECT_EQ(U().jobApplicationCount, 15);
}

// --- Scout reports and coach assessments -------------------------------------

ScoutReport Report(std::uint16_t player, std::int32_t rating) {
    // The scout reference names nobody created in these tests; reports are looked up by their
    // player. Fields not set here keep their defaults.
    ScoutReport r;
    r.player = P(player);
    r.scout = ObjectRef(3, 6);
    r.rating = rating;
    return r;
}

TEST_F(UserLists, AScoutReportReplacesThePlayersEarlierOneElseAFreeElseTheOldestSlot) {
    U().AddScoutReport(nullptr);
    // A null report is ignored. Date 0 is what marks a slot as free, whatever the rest of it
    // holds.
    for (const ScoutReportSlot& slot : U().scoutReports) EXPECT_EQ(slot.date, 0u);

    const ScoutReport first = Report(10, 55);
    U().AddScoutReport(&first);
    ASSERT_NE(U().FindScoutReport(P(10)), nullptr);
    EXPECT_EQ(U().FindScoutReport(P(10)), &U().scoutReports[0]);
    EXPECT_EQ(U().scoutReports[0].date, kNow);
    EXPECT_EQ(U().scoutReports[0].report.rating, 55);

    // Another player takes the next free slot; the same player again
    // replaces his report (slot 0 is freed first, so it takes it again).
    const ScoutReport second = Report(11, 40);
    U().AddScoutReport(&second);
    EXPECT_EQ(U().FindScoutReport(P(11)), &U().scoutReports[1]);
    // The clock moves on a day so that the replaced report can be told from the first by its date
    // as well as by its rating.
    world_.SetNow(kNow + kMinutesPerDay);
    const ScoutReport newer = Report(10, 70);
    U().AddScoutReport(&newer);
    EXPECT_EQ(U().FindScoutReport(P(10)), &U().scoutReports[0]);
    EXPECT_EQ(U().scoutReports[0].report.rating, 70);
    EXPECT_EQ(U().scoutReports[0].date, kNow + kMinutesPerDay);

    U().ClearScoutReport(P(11));
    EXPECT_EQ(U().FindScoutReport(P(11)), nullptr);
    EXPECT_EQ(U().scoutReports[1].date, 0u);
    // Free slots are present at this point, yet a null reference must not match any of them.
    EXPECT_EQ(U().FindScoutReport(ObjectRef()), nullptr);
}

TEST_F(UserLists, WithAllFiftyDatedTheOldestReportIsReplaced) {
    // Dates 1000 + 10 i, except slots 17 and 30 which share the oldest date.
    for (std::uint16_t i = 0; i < 50; ++i) {
        // Slots are filled by hand because AddScoutReport would stamp them all with the same clock
        // time. Both tables get the same dates, 1000 up to 1490, as they follow the same
        // replacement rule.
        U().scoutReports[i].report.player = P(static_cast<std::uint16_t>(100 + i));
        U().scoutReports[i].date = 1000u + 10u * i;
        U().coachAssessments[i].player = P(static_cast<std::uint16_t>(100 + i));
        U().coachAssessments[i].date = 1000u + 10u * i;
    }
    U().scoutReports[17].date = 500;
    U().scoutReports[30].date = 500;
    U().coachAssessments[17].date = 500;
    U().coachAssessments[30].date = 500;
    const ScoutReport report = Report(7, 50);
    U().AddScoutReport(&report);
    // Slots 17 and 30 tie at 500, and the lower index is replaced. Player 117 loses his report
    // while player 130 in slot 30 keeps his.
    EXPECT_EQ(U().FindScoutReport(P(7)), &U().scoutReports[17]);
    EXPECT_EQ(U().FindScoutReport(P(117)), nullptr);
    EXPECT_NE(U().FindScoutReport(P(130)), nullptr);

    CoachAssessment a;
    a.player = P(7);
    a.coach = ObjectRef(4, 7);
    U().AddCoachAssessment(&a);
    EXPECT_EQ(U().FindCoachReport(P(7)), &U().coachAssessments[17]);
    EXPECT_EQ(U().FindCoachReport(P(117)), nullptr);
}

TEST_F(UserLists, CoachAssessmentRules) {
    U().AddCoachAssessment(nullptr);
    EXPECT_EQ(U().FindCoachReport(P(10)), nullptr);
    CoachAssessment a;
    a.player = P(10);
    a.coach = ObjectRef(4, 7);
    a.date = 99;  // the user dates it himself
    a.coachAbility = 80;
    a.teamStrength = 65;
    a.rating = 72;
    a.spare = 9;  // not copied
    U().AddCoachAssessment(&a);
    // The list holds its own copy: the date given by the caller gives way to the clock's time, and
    // spare stays 0 although 9 was passed in.
    const CoachAssessment* kept = U().FindCoachReport(P(10));
    ASSERT_EQ(kept, &U().coachAssessments[0]);
    EXPECT_EQ(kept->coach, ObjectRef(4, 7));
    EXPECT_EQ(kept->date, kNow);
    EXPECT_EQ(kept->coachAbility, 80);
    EXPECT_EQ(kept->teamStrength, 65);
    EXPECT_EQ(kept->rating, 72);
    EXPECT_EQ(kept->spare, 0);

    a.player = P(11);
    U().AddCoachAssessment(&a);
    EXPECT_EQ(U().ClearCoachReport(P(10)), 0);
    // The first call answers the slot it freed, 0. The second finds nothing and answers 50, the
    // number of slots, so a caller must not use the result as an index without checking it.
    EXPECT_EQ(U().ClearCoachReport(P(10)), 50);
    EXPECT_EQ(U().coachAssessments[0].date, 0u);
    EXPECT_NE(U().FindCoachReport(P(11)), nullptr);
    U().ClearAllCoachAssessments();
    EXPECT_EQ(U().FindCoachReport(P(11)), nullptr);
    for (const CoachAssessment& slot : U().coachAssessments) EXPECT_EQ(slot.date, 0u);
}

// --- Honours -----------------------------------------------------------------

TEST_F(UserLists, HonoursAreStoredInTheFirstFreeEntry) {
    // Just the low byte of the argument is stored, and definition 0 marks a free entry. That is
    // why 256 must be dropped, while 0x1FF is kept as 0xFF.
    U().AddHonour(3);
    U().AddHonour(256);  // low byte 0: nothing
    U().AddHonour(0x1FF);
    EXPECT_EQ(U().honours[0].definition, 3);
    EXPECT_EQ(U().honours[0].club, C(2));
    EXPECT_EQ(U().honours[1].definition, 0xFF);
    EXPECT_FALSE(U().honours[2].InUse());
    // Entries 0 and 1 are taken, so these 98 calls fill 2 to 99 exactly.
    for (std::int32_t i = 2; i < 100; ++i) U().AddHonour(7);
    EXPECT_EQ(U().honours[99].definition, 7);
    U().AddHonour(9);  // all used: nothing
    for (const Honour& h : U().honours) EXPECT_NE(h.definition, 9);
}

TEST_F(UserLists, TheSeasonOfAnHonourCountsFromTwoThousandSix) {
    struct Case {
        std::uint32_t year;
        std::uint8_t season;
    };
    // (year + 42) mod 256: 2006 is season 0, 2261 season 255, 2262 wraps.
    const Case cases[] = {{2006, 0}, {2007, 1}, {2261, 255}, {2262, 0}};
    // The honours pile up over the loop, since restarting the clock does not clear them; each case
    // is read from the next entry. As a worked case, 2261 + 42 = 2303 = 8 x 256 + 255, and one
    // year later the sum is 9 x 256, which gives 0 again.
    std::size_t entry = 0;
    for (const Case& c : cases) {
        W().Clock().StartNewGame(PackedDate::Make(c.year, 7, 1));
        U().AddHonour(4);
        EXPECT_EQ(U().honours[entry++].season, c.season) << c.year;
    }
}

TEST_F(UserLists, ListHonoursCopiesAtMostItsLimitLatestFirst) {
    // Six honours in entries 2, 5, 9, 40, 41 and 77.
    const std::int32_t entries[] = {2, 5, 9, 40, 41, 77};
    // Each definition equals its entry index, so one expected list checks both the copied honours
    // and the indices. The gaps between entries show that free ones are skipped from the end
    // backwards.
    for (std::int32_t e : entries)
        U().honours[static_cast<std::size_t>(e)].definition = static_cast<std::uint8_t>(e);
    struct Case {
        std::int32_t limit;
        std::int32_t answer;
        std::vector<std::int32_t> indices;
    };
    const Case cases[] = {
        {4, 4, {77, 41, 40, 9}},
        {6, 6, {77, 41, 40, 9, 5, 2}},
        {10, 6, {77, 41, 40, 9, 5, 2}},
        {1, 1, {77}},
        {0, 0, {}},
        {-3, 0, {}},
    };
    for (const Case& c : cases) {
        Honour out[10];
        std::int32_t indices[10] = {};
        // The answer is asserted rather than just expected, because the loop below uses it to
        // index the arrays.
        ASSERT_EQ(U().ListHonours(c.limit, out, indices), c.answer) << c.limit;
        for (std::int32_t i = 0; i < c.answer; ++i) {
            EXPECT_EQ(indices[i], c.indices[static_cast<std::size_t>(i)]);
            EXPECT_EQ(out[i].definition, c.indices[static_cast<std::size_t>(i)]);
        }
        // Nothing beyond the answer is written.
        if (c.answer < 10) {
            EXPECT_EQ(out[c.answer].definition, 0);
        }
    }
    Honour out[4];
    // The index array is optional and may be null. Without an array for the honours themselves the
    // answer is 0.
    EXPECT_EQ(U().ListHonours(4, out, nullptr), 4);
    EXPECT_EQ(out[3].definition, 9);
    EXPECT_EQ(U().ListHonours(4, nullptr, nullptr), 0);
}

// --- Record transfers --------------------------------------------------------

TEST_F(UserLists, RecordSaleAndPurchaseKeepTheHighestFees) {
    Player& sold = AddPlayerTo(10, *own_);
    // A distinctive status is stored on the player so that the check after the loop can show it
    // being copied into the sale record.
    sold.StoreTransferStatus(0x24);
    AddPlayerTo(20, *other_);
    struct Step {
        ObjectRef player, buyer, seller;
        std::uint32_t fee;
        std::uint32_t saleFee, purchaseFee;
    };
    // The records carry over from row to row, and the last two columns give both of them after
    // each step. A deal counts as a sale when club 2 is the seller and as a purchase when it is
    // the buyer. The last fee would be negative as a signed number and lose to 500000, so the
    // comparison has to be unsigned.
    const Step steps[] = {
        {P(10), C(5), C(2), 500000, 500000, 0},
        {P(10), C(5), C(2), 500000, 500000, 0},  // equal: kept
        {P(10), C(5), C(2), 400000, 500000, 0},  // lower: kept
        {P(20), C(2), C(5), 300000, 500000, 300000},
        {P(20), C(7), C(5), 900000, 500000, 300000},  // not his club
        {P(20), C(2), ObjectRef(), 350000, 500000, 350000},
        {P(10), C(5), C(2), 0x80000000u, 0x80000000u, 350000},  // unsigned
    };
    for (const Step& s : steps) {
        U().NoteTransfer(s.player, s.buyer, s.seller, s.fee);
        EXPECT_EQ(U().recordSale.fee, s.saleFee) << s.fee;
        EXPECT_EQ(U().recordPurchase.fee, s.purchaseFee) << s.fee;
    }
    EXPECT_EQ(U().recordSale.player, P(10));
    EXPECT_EQ(U().recordSale.buyer, C(5));
    EXPECT_EQ(U().recordSale.time, kNow);
    EXPECT_EQ(U().recordSale.status, 0x24u);
    // The higher purchase at 350000 replaced the whole record, including the seller, who was null
    // in that deal.
    EXPECT_TRUE(U().recordPurchase.seller.IsNull());

    // Without a club nothing is kept.
    U().Person::SetClub(ObjectRef());
    // The seller is his former club and the fee is the largest possible, so nothing but the
    // missing club can keep this deal out of the record.
    U().NoteTransfer(P(20), C(5), C(2), 0xFFFFFFFFu);
    EXPECT_EQ(U().recordSale.fee, 0x80000000u);
}

// --- The staff's services ----------------------------------------------------

TEST_F(UserLists, TheStaffServicesReachTheCurrentUsersLists) {
    AddPlayerTo(20, *other_);
    StaffServices& services = GetStaffServices();
    EXPECT_FALSE(services.IsShortlisted(P(20)));
    services.AddToShortlist(P(20));
    EXPECT_TRUE(services.IsShortlisted(P(20)));
    EXPECT_EQ(U().FindInShortlist(P(20)), 0);

    const ScoutReport report = Report(20, 61);
    services.AddScoutReport(report);
    ASSERT_NE(U().FindScoutReport(P(20)), nullptr);
    EXPECT_EQ(U().FindScoutReport(P(20))->report.rating, 61);

    CoachAssessment a;
    a.player = P(20);
    a.coach = ObjectRef(4, 7);
    services.AddCoachAssessment(a);
    EXPECT_NE(U().FindCoachReport(P(20)), nullptr);
    services.ClearAllCoachAssessments();
    EXPECT_EQ(U().FindCoachReport(P(20)), nullptr);

    // Without a current user nothing is kept and nothing is shortlisted.
    W().Users().SetCurrentUser(nullptr);
    services.AddToShortlist(P(21));
    // Player 20 was put on user 1's shortlist above and has not been removed. The answer is false
    // because the service has no current user to ask.
    EXPECT_FALSE(services.IsShortlisted(P(20)));
    EXPECT_EQ(U().FindInShortlist(P(21)), -1);
}

TEST_F(UserLists, ACoachsAssessmentReachesTheUser) {
    AddPlayerTo(20, *other_);
    // Set hands back the changed word, so the result has to be stored for the club to be marked as
    // managed by a human.
    own_->m_second_kit_word = Club::HumanManaged::Set(own_->m_second_kit_word, 1);
    ASSERT_EQ(W().Coaches().AddAt(4), 4);
    Coach& coach = *W().Coaches().GetItem(4);
    // The coach needs his own reference before he joins the roster and assesses anyone, because it
    // is what the roster receives and what the stored assessment names as its coach.
    coach.SetRef(ObjectRef(4, 7));
    coach.SetAbility(77);
    own_->GetRoster()->AddMember(coach.GetRef());
    // The test itself touches no list here. The coach's call alone has to deliver the assessment
    // to the user, with his ability filled in and the current time as its date.
    coach.AssessPlayer(P(20));
    const CoachAssessment* kept = U().FindCoachReport(P(20));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->coach, ObjectRef(4, 7));
    EXPECT_EQ(kept->coachAbility, 77);
    EXPECT_EQ(kept->date, kNow);
}

// --- The transfer market and the users table ---------------------------------

TEST_F(UserLists, TheTransferMarketReachesTheUsersLists) {
    AddPlayerTo(10, *own_);
    AddPlayerTo(20, *other_);
    TransferWorld& market = GetTransferWorld();
    EXPECT_TRUE(market.UserManagesClub(C(2)));
    EXPECT_FALSE(market.UserManagesClub(C(5)));

    // Shortlists belong to the buying club's user.
    EXPECT_EQ(market.AddToShortlist(C(2), P(20)), 0);
    // The user's own code -2 passes through the market unchanged, while a club that no user
    // manages answers -1.
    EXPECT_EQ(market.AddToShortlist(C(2), P(10)), -2);
    EXPECT_EQ(market.AddToShortlist(C(5), P(20)), -1);
    EXPECT_EQ(market.ShortlistingUserClub(P(20)), C(2));
    EXPECT_TRUE(market.ShortlistingUserClub(P(10)).IsNull());
    market.RemoveFromShortlist(C(2), P(20));
    EXPECT_EQ(U().FindInShortlist(P(20)), -1);
    EXPECT_TRUE(market.ShortlistingUserClub(P(20)).IsNull());

    // Talks: opened with three days, counted down through the view, the
    // day's flags cleared, ended.
    TransferWorld::TransferTalk talk;
    EXPECT_FALSE(market.FindTransferTalk(C(2), P(10), &talk));
    EXPECT_FALSE(market.StartTransferTalk(C(5), P(20), 3));
    EXPECT_TRUE(market.StartTransferTalk(C(2), P(10), 3));
    ASSERT_TRUE(market.FindTransferTalk(C(2), P(10), &talk));
    // The view holds pointers into the user's own arrays, not copies. Lowering *talk.days from 3
    // to 2 is therefore seen directly in talkStatus[0], and the same goes for the daily flag.
    EXPECT_EQ(*talk.days, 3);
    --*talk.days;
    *talk.countedToday = 1;
    EXPECT_EQ(U().talkStatus[0], 2);
    EXPECT_EQ(U().talkDailyFlags[0], 1);
    market.ResetTransferTalkViews();
    EXPECT_EQ(U().talkDailyFlags[0], 0);
    market.EndTransferTalk(C(2), P(10));
    EXPECT_EQ(U().FindTransferTalk(P(10)), -1);
    EXPECT_FALSE(market.FindTransferTalk(C(2), P(10), &talk));

    // A completed sale by his club becomes his record sale.
    market.NoteUserDeal(C(5), C(2), P(10), 250000);
    // NoteUserDeal takes buyer, seller and player in that order, unlike NoteTransfer, which takes
    // the player first. Club 2 is the seller here, so the fee lands in the sale record.
    EXPECT_EQ(U().recordSale.fee, 250000u);
    EXPECT_EQ(U().recordSale.buyer, C(5));
}

TEST_F(UserLists, TheUsersTableAsksTheUsersLists) {
    AddTestClub(W(), 9);
    ASSERT_EQ(W().Users().CreateUser(3), 3);
    UserManager& second = *W().Users().GetItem(3);
    second.SetRef(ObjectRef(3, UserManager::kRefType));
    // User 3 has been given no club and can still apply.
    EXPECT_EQ(second.AddJobApplication(C(9), 0), 0);
    EXPECT_EQ(U().AddJobApplication(C(9), 0), 0);

    RefList applicants;
    EXPECT_EQ(W().Users().ListApplicants(&applicants, C(9)), 2);
    ASSERT_EQ(applicants.Count(), 2);
    // Applicants come in table order, user 1 before user 3, although user 3 applied first.
    EXPECT_EQ(applicants.Data()[0], ObjectRef(1, 23));
    EXPECT_EQ(applicants.Data()[1], ObjectRef(3, 23));
    EXPECT_EQ(W().Users().ListApplicants(nullptr, C(9)), 0);
    EXPECT_EQ(W().Users().ListApplicants(&applicants, ObjectRef(9, 7)), 0);
    EXPECT_EQ(applicants.Count(), 2) << "a wrong reference leaves the list alone";

    ObjectRef club = C(9);
    // With no club to work on, the callback answers 1 and leaves the application in place.
    EXPECT_EQ(RemoveJobApplicationCallback(&second, nullptr), 1);
    EXPECT_EQ(W().Users().ForEach(RemoveJobApplicationCallback, &club), 0);
    EXPECT_EQ(U().HasJobApplication(C(9)), 0);
    EXPECT_EQ(second.HasJobApplication(C(9)), 0);
    EXPECT_EQ(W().Users().ListApplicants(&applicants, C(9)), 0);
    // A valid club without applicants empties the list, whereas the wrong reference above left its
    // two entries standing.
    EXPECT_EQ(applicants.Count(), 0);

    // The first user shortlisting a player: the current user first.
    second.AddToShortlist(P(40));
    EXPECT_EQ(W().Users().FindUserShortlisting(P(40)), &second);
    U().AddToShortlist(P(40));
    EXPECT_EQ(W().Users().FindUserShortlisting(P(40)), &U());
    EXPECT_EQ(W().Users().FindUserShortlisting(P(41)), nullptr);
}

TEST_F(UserLists, AppointingAManagerWithdrawsTheUsersApplications) {
    // The manager must exist in the table, carry his reference and be active before the roster
    // takes him over below.
    ASSERT_EQ(W().Managers().Create(ManagerTable::kTableName, ManagerTable::kCapacity), 0);
    ASSERT_EQ(W().Managers().CreateAt(7), 7);
    Manager& m = *W().Managers().GetItem(7);
    m.SetRef(ObjectRef(7, ObjectType::kComputerManager));
    m.SetActive(1);
    AddTestClub(W(), 6);
    EXPECT_EQ(U().AddJobApplication(C(5), 1), 0);
    EXPECT_EQ(U().AddJobApplication(C(6), 0), 0);
    other_->GetRoster()->ReplaceManager(m.GetRef());
    EXPECT_EQ(U().HasJobApplication(C(5)), 0);
    EXPECT_EQ(U().HasJobApplication(C(6)), 1);
    // Withdrawing the application for club 5 empties its entry but keeps the count at 2, just as a
    // direct RemoveJobApplication does.
    EXPECT_EQ(U().jobApplicationCount, 2);
    // The club has a manager now: a new application is refused.
    EXPECT_EQ(U().AddJobApplication(C(5), 0), 1);
}

}  // namespace
}  // namespace varnok::test
