// The selectors that read tables, rounds, fixtures and completed transfers,
// on a world built in code: six clubs (the user at club 1, computer managers
// at 2-6), a league of country 29 linked to a second league, a domestic cup
// and the two European cups, with competitions and tables filled by hand.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_calendar.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "inbox/inbox_chunk.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "inbox/message_post_tally.h"
#include "inbox/message_selectors.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/user_manager.h"
#include "tests/competitions/definition_builder.h"
#include "tests/inbox/inbox_fixture.h"
#include "tests/people/people_world.h"
#include "tests/support/message_source_inbox.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/user_table.h"

namespace varnok {
namespace {

constexpr std::uint16_t kClubs = 6;
const ObjectRef kUserClub(1, 15);
const ObjectRef kLeague(1, 21), kCup(40, 38), kFirstEuropean(31, 38), kSecondEuropean(32, 38);

ObjectRef ClubRef(std::uint16_t i) {
    return ObjectRef(i, 15);
}

class WorldSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_.SetNow(PackedDate::Make(2006, 9, 4).ToMinutes());
        ASSERT_EQ(W().Definitions().LoadDefinitionsFromBytes(test::BuildDefinitionFile({
                      {.id = 1, .firstLink = 2, .priority = 20},
                      {.id = 2, .priority = 60},
                      {.id = 40, .cup = true, .priority = 30},
                      {.id = 31, .cup = true},
                      {.id = 32, .cup = true},
                  })),
                  0);
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
        ASSERT_EQ(W().Managers().Create(ManagerTable::kTableName, ManagerTable::kCapacity), 0);
        ASSERT_EQ(W().Users().Create(UserTable::kNewGameCapacity), 0);
        for (std::uint16_t index = 1; index <= kClubs; ++index) {
            Club& club = test::AddTestClub(W(), index);
            club.m_league = kLeague;
            club.m_country = ObjectRef(29, 18);
            club.m_stadium = ObjectRef(static_cast<std::uint16_t>(100 + index), 16);
            if (index == 1) continue;
            const auto managerIndex = static_cast<std::uint16_t>(10 + index);
            ASSERT_EQ(W().Managers().CreateAt(managerIndex), managerIndex);
            Manager& manager = *W().Managers().GetItem(managerIndex);
            manager.SetRef(ObjectRef(managerIndex, 4));
            manager.SetActive(1);
            club.GetRoster()->ReplaceManager(ObjectRef(managerIndex, 4));
        }
        user_ = test::AddAnnLee(W(), kUserClub);
        ASSERT_FALSE(user_.IsNull());

        ASSERT_EQ(W().Competitions().Create("Comp Sys", 16), 0);
        W().Competitions().Calendar().Init();

        test::LoadMessageSource(Inbox(), "1-2382 | 0 | 1 | 0 | s | b\n");
        ASSERT_FALSE(HasFatalFailure());
        SetGlobalRandomState(kInitialGlobalRandomState);
    }

    GameWorld& W() { return world_.World(); }
    MessageManager& Inbox() { return W().Informer(); }
    Club& ClubAt(std::uint16_t i) { return *W().Clubs().GetItem(i); }

    // A competition of the definition in `slot` with the clubs in table
    // order (the points given per club), main competition of its definition.
    Competition* AddCompetition(std::int32_t slot, ObjectRef definition, std::uint32_t roundType,
                                const std::vector<std::pair<std::uint16_t, std::uint32_t>>& clubs) {
        std::unique_ptr<CompetitionNode> node = std::make_unique<LeagueCompetition>();
        auto* c = static_cast<Competition*>(node.get());
        c->SetRef(ObjectRef(static_cast<std::uint16_t>(slot), ObjectType::kCompetitionNode));
        c->SetDefinition(definition);
        c->SetRules1(Competition::RoundTypeField::Set(0, roundType));
        c->SetRules2(Competition::PlayAmountField::Set(0, 2));
        c->SetFirstCalendarDay(PackedDate::Make(2002, 1, 1));
        c->SetSeasonStart(PackedDate::Make(2006, 1, 7));
        c->Table().Create("Comp Table", 20);
        c->Table().SetOwner(c);
        for (const auto& [club, points] : clubs) {
            CompetitionTableRow* row = c->Table().AddClub(ClubRef(club));
            EXPECT_NE(row, nullptr);
            if (row) row->SetPoints(points);
        }
        EXPECT_EQ(W().Competitions().Adopt(slot, node), slot);
        FindDefinition(definition)->SetMainCompetition(c->GetRef());
        return c;
    }

    // A fixture of the competition between two clubs on its match day of
    // 2 September (template year 2002, moved into the 2006 season), played
    // when `attendance` is not 0.
    Fixture* AddFixture(Competition* competition, std::uint16_t home, std::uint16_t away,
                        std::uint32_t attendance) {
        DayEntry entry;
        entry.dayType = DayEntry::kMatch;
        entry.owner = competition->GetRef();
        entry.dayIndex = PackedDate::Make(2002, 9, 2).DayOfYear();
        entry.date = PackedDate::Make(2002, 9, 2).ToMinutes();
        DaySlot* day = W().Competitions().Calendar().Slot(entry.dayIndex);
        day->PushFront(entry);
        Fixture* fixture = W().Competitions().GetFixtureSystem()->AddFixture(
            ObjectRef(), &day->Entries().front(), competition, ClubRef(home), ClubRef(away), 0);
        EXPECT_NE(fixture, nullptr);
        if (fixture && attendance != 0) fixture->Report().SetAttendance(attendance);
        return fixture;
    }

    // Gives the club `count` players of the rating, so its team strength
    // follows the rating.
    void GiveSquad(std::uint16_t club, std::int32_t rating) {
        for (std::uint16_t i = 0; i < 11; ++i) {
            const auto index = static_cast<std::uint16_t>(club * 20 + i);
            test::AddTestPlayer(W(), index, 5, rating);
            ClubAt(club).GetRoster()->AddMember(ObjectRef(index, 3));
        }
    }

    std::int32_t Answer(std::int32_t id, std::vector<MessageArg> args, std::int32_t* chosen = nullptr) {
        const MessageDefinition* definition = nullptr;
        const std::int32_t result = test::RunSelector(Inbox(), id, std::move(args), &definition);
        if (chosen) *chosen = definition ? definition->Id() : 0;
        return result;
    }
    ObjectRef Slot(ParamRef slot) const { return CurrentMessageParameters().Ref(slot); }
    std::int32_t Int(ParamInt slot) const { return CurrentMessageParameters().Int(slot); }

    test::PeopleWorld world_{{}, {}, {29, 45, 64, 71}};
    ObjectRef user_;
};

// A league of one club: 1945 would draw modulo n - 1 = 0, and 1837, 1864
// and 1918 read rows 4 and below (index + 4, 5 or 7); all refuse with 1
// and choose nothing. 1810 and 1891 read rows 1..3 or 1..4: only row 1
// holds the club, so they post about it or refuse with 1.
TEST_F(WorldSelectorTest, AOneClubTableRefusesTheRowsItDoesNotHave) {
    const Competition* league = AddCompetition(1, kLeague, 1, {{2, 3}});
    for (std::int32_t id : {1837, 1864, 1918, 1945}) {
        SCOPED_TRACE(id);
        for (std::int32_t kind : {0, 1, 2, 0, 1, 2}) {
            std::int32_t chosen = -1;
            EXPECT_EQ(Answer(id, {league->GetRef(), kind}, &chosen), 1);
            EXPECT_EQ(chosen, 0);
        }
    }
    for (std::int32_t id : {1810, 1891}) {
        SCOPED_TRACE(id);
        std::set<std::int32_t> answers;
        for (int i = 0; i < 30; ++i) {
            const std::int32_t answer = Answer(id, {league->GetRef(), 0});
            answers.insert(answer);
            if (answer == 0) {
                EXPECT_EQ(Slot(ParamRef::R3), ClubRef(2));
            }
        }
        EXPECT_EQ(answers, (std::set<std::int32_t>{0, 1}));
    }
    // Not a competition reference, or a slot without one.
    EXPECT_EQ(Answer(1945, {kLeague, 0}), 1);
    EXPECT_EQ(Answer(1945, {ObjectRef(9, ObjectType::kCompetitionNode), 0}), 1);
}

// Rows drawn beyond the table: 1837 takes row index + 5 of the table sorted
// by points, so a four-club table never has it; 1810 (rows index 0..2 + 1)
// always finds a club of the four.
TEST_F(WorldSelectorTest, TableReportRowsBeyondTheTableRefuseWith1) {
    const Competition* league = AddCompetition(1, kLeague, 1, {{2, 9}, {3, 7}, {4, 5}, {5, 1}});
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Answer(1837, {league->GetRef(), 0}), 1);
    std::set<std::int32_t> answers;
    for (int i = 0; i < 30; ++i) {
        const std::int32_t answer = Answer(1810, {league->GetRef(), 1});
        answers.insert(answer);
        if (answer == 0) {
            const ObjectRef club = Slot(ParamRef::R3);
            // Rows 1..3 by points: never club 5, last with 1 point.
            EXPECT_TRUE(club == ClubRef(2) || club == ClubRef(3) || club == ClubRef(4)) << club.index;
        }
    }
    // Index 0..2 + 1 gives rows 1..3 of four: every draw finds a club.
    EXPECT_EQ(answers, (std::set<std::int32_t>{0}));
}

// 1945 on a table of two: c = draw mod (2 - 1) + 1 = 1, so the club is
// the one of row n - c = 1 of the competition's own (unsorted) table; the
// kind picks the third of the group's nine within 1945..1971.
TEST_F(WorldSelectorTest, Message1945OnATwoClubTableTakesRowNMinus1) {
    const Competition* league = AddCompetition(1, kLeague, 1, {{3, 1}, {2, 9}});
    for (std::int32_t kind : {0, 1, 7}) {
        std::int32_t chosen = 0;
        ASSERT_EQ(Answer(1945, {league->GetRef(), kind}, &chosen), 0);
        EXPECT_EQ(Slot(ParamRef::R3), ClubRef(3));
        EXPECT_EQ(Slot(ParamRef::R8), ObjectRef(13, 4));
        EXPECT_GE(chosen, 1945);
        EXPECT_LE(chosen, 1971);
        // The kind chooses the third of the group's nine.
        const std::int32_t third = ((chosen - 1945) % 9) / 3;
        EXPECT_EQ(third, kind == 0 ? 0 : kind == 1 ? 1 : 2);
        // The picked definition's delivery delay is drawn anew: 1..5 days.
        const MessageDefinition* definition = Inbox().GetDefinition(chosen);
        ASSERT_NE(definition, nullptr);
        EXPECT_GE(definition->Delay(), 1);
        EXPECT_LE(definition->Delay(), 5);
    }
}

// 89: the club's points (bits 11-18 of its row) with the league's linked
// competition; a league without a link, or a club outside the table,
// refuses with 1; a non-club with 4.
TEST_F(WorldSelectorTest, Message89GivesThePointsAndTheLinkedLeague) {
    AddCompetition(1, kLeague, 1, {{2, 17}, {3, 4}});
    ASSERT_EQ(Answer(89, {ClubRef(2)}), 0);
    EXPECT_EQ(Int(ParamInt::I80), 17);
    EXPECT_EQ(Slot(ParamRef::R10), ObjectRef(2, 21));
    EXPECT_EQ(Slot(ParamRef::R9), kLeague);
    EXPECT_EQ(Slot(ParamRef::R8), ObjectRef(12, 4));
    EXPECT_EQ(Answer(89, {ClubRef(4)}), 1) << "not in the table";
    EXPECT_EQ(Answer(89, {kUserClub}), 1) << "a human club's roster names no manager";
    EXPECT_EQ(Answer(89, {ObjectRef(2, 3)}), 4);
    ClubAt(3).m_league = ObjectRef(2, 21);
    AddCompetition(2, ObjectRef(2, 21), 1, {{3, 4}});
    EXPECT_EQ(Answer(89, {ClubRef(3)}), 1) << "league 2 has no link";
}

// 1601: a domestic draw by its round type; the second European cup's group
// draw names four clubs other than the user's and refuses when the group
// has fewer; a round type without texts refuses.
TEST_F(WorldSelectorTest, Message1601NamesTheRoundAndTheGroup) {
    const Competition* cup = AddCompetition(1, kCup, 8, {{1, 0}, {4, 0}});
    std::int32_t chosen = 0;
    ASSERT_EQ(Answer(1601, {ClubRef(4), cup->GetRef()}, &chosen), 0);
    // Round type 8 is the fourth of 5, 6, 7, 8, ...: 1610..1612.
    EXPECT_GE(chosen, 1610);
    EXPECT_LE(chosen, 1612);
    EXPECT_EQ(Slot(ParamRef::R4), kUserClub);
    EXPECT_EQ(Slot(ParamRef::R3), ClubRef(4));
    EXPECT_EQ(Slot(ParamRef::R7), ObjectRef(101, 16));
    EXPECT_EQ(Slot(ParamRef::R11), kCup);
    const Competition* early = AddCompetition(2, kCup, 2, {{1, 0}, {5, 0}});
    EXPECT_EQ(Answer(1601, {ClubRef(5), early->GetRef()}), 1);
    EXPECT_EQ(Answer(1601, {ClubRef(5), kCup}), 1) << "not a competition reference";

    const Competition* group =
        AddCompetition(3, kSecondEuropean, 1, {{2, 0}, {1, 0}, {3, 0}, {4, 0}, {5, 0}});
    ASSERT_EQ(Answer(1601, {kUserClub, group->GetRef()}, &chosen), 0);
    EXPECT_TRUE(chosen == 2367 || chosen == 2368) << chosen;
    EXPECT_EQ(Slot(ParamRef::R3), ClubRef(2));
    EXPECT_EQ(Slot(ParamRef::R4), ClubRef(3));
    EXPECT_EQ(Slot(ParamRef::R5), ClubRef(4));
    EXPECT_EQ(Slot(ParamRef::R6), ClubRef(5));
    const Competition* small = AddCompetition(4, kSecondEuropean, 1, {{2, 0}, {1, 0}, {3, 0}, {4, 0}});
    EXPECT_EQ(Answer(1601, {kUserClub, small->GetRef()}), 1) << "three opponents for four slots";

    const Competition* semi = AddCompetition(5, kFirstEuropean, 15, {{1, 0}, {6, 0}});
    ASSERT_EQ(Answer(1601, {ClubRef(6), semi->GetRef()}, &chosen), 0);
    EXPECT_EQ(chosen, 1650);
    const Competition* fifth = AddCompetition(6, kFirstEuropean, 5, {{1, 0}, {6, 0}});
    EXPECT_EQ(Answer(1601, {ClubRef(6), fifth->GetRef()}), 1);
}

// 2017: the four semi-finalists by team strength; the first draw names the
// strongest, the third or the fourth, never the second. Five clubs in the
// round refuse with 7.
TEST_F(WorldSelectorTest, Message2017NamesTheFavouriteOrAnOutsider) {
    GiveSquad(2, 80);
    GiveSquad(3, 60);
    GiveSquad(4, 70);
    GiveSquad(5, 50);
    // Strength order 2, 4, 3, 5: club 4 is second and never named.
    AddCompetition(1, kCup, 15, {{3, 0}, {2, 0}});
    AddCompetition(2, kCup, 15, {{5, 0}, {4, 0}});
    FindDefinition(kCup)->SetStage(15);
    std::set<std::uint16_t> named;
    for (int i = 0; i < 60; ++i) {
        std::int32_t chosen = 0;
        ASSERT_EQ(Answer(2017, {kCup}, &chosen), 0);
        ASSERT_GE(chosen, 2017);
        ASSERT_LE(chosen, 2025);
        const std::int32_t g = (chosen - 2017) / 3;
        const std::uint16_t expected = g == 0 ? 2 : g == 1 ? 3 : 5;
        EXPECT_EQ(Slot(ParamRef::R3), ClubRef(expected)) << chosen;
        EXPECT_EQ(Slot(ParamRef::R7), ObjectRef(static_cast<std::uint16_t>(100 + expected), 16));
        named.insert(Slot(ParamRef::R3).index);
    }
    EXPECT_EQ(named, (std::set<std::uint16_t>{2, 3, 5}));
    AddCompetition(3, kCup, 15, {{6, 0}});
    EXPECT_EQ(Answer(2017, {kCup}), 7);
    EXPECT_EQ(Answer(2017, {ObjectRef(9, 21)}), 1) << "no such definition";
}

// The semi-final stage of the first European cup posts 2017 from its own
// pool, 1981..1989, through the definition's stage change.
TEST_F(WorldSelectorTest, TheEuropeanSemiFinalStagePostsFromItsOwnPool) {
    AddCompetition(1, kFirstEuropean, 15, {{3, 0}, {2, 0}, {5, 0}, {4, 0}});
    MessagePostRecorder recorder;
    SetMessageFilterEnabled(false);
    FindDefinition(kFirstEuropean)->SetStage(15);
    SetMessageFilterEnabled(true);
    const RecordedPost* post = recorder.Last(2017);
    ASSERT_NE(post, nullptr);
    EXPECT_TRUE(post->posted);
    EXPECT_GE(post->definitionId, 1981);
    EXPECT_LE(post->definitionId, 1989);
}

// 2008: the drawn place 0, 4, 8 or 12 of the round's clubs by strength; a
// round of three clubs has only place 0, and the other places refuse with 1.
TEST_F(WorldSelectorTest, Message2008RefusesAPlaceBeyondTheRound) {
    GiveSquad(2, 50);
    GiveSquad(4, 75);
    AddCompetition(1, kCup, 9, {{2, 0}, {3, 0}, {4, 0}});
    FindDefinition(kCup)->SetStage(9);
    std::set<std::int32_t> answers;
    for (int i = 0; i < 40; ++i) {
        std::int32_t chosen = 0;
        const std::int32_t answer = Answer(2008, {kCup}, &chosen);
        answers.insert(answer);
        if (answer != 0) continue;
        EXPECT_GE(chosen, 2008);
        EXPECT_LE(chosen, 2010) << "place 0 is group 0";
        EXPECT_EQ(Slot(ParamRef::R3), ClubRef(4)) << "the strongest";
    }
    EXPECT_EQ(answers, (std::set<std::int32_t>{0, 1}));
}

// 207 reads the club's previous fixture: the first line of its side with a
// sending-off names the player; a fixture without one refuses with 1, a
// club without a previous fixture with 2.
TEST_F(WorldSelectorTest, Message207NamesThePlayerSentOffLastTime) {
    Competition* league = AddCompetition(1, kLeague, 1, {{2, 0}, {3, 0}});
    test::AddTestPlayer(W(), 301, 5, 60);
    test::AddTestPlayer(W(), 302, 5, 60);
    test::AddTestPlayer(W(), 303, 5, 60);
    EXPECT_EQ(Answer(207, {ClubRef(3)}), 2);
    world_.SetNow(PackedDate::Make(2006, 8, 20).ToMinutes());
    Fixture* fixture = AddFixture(league, 2, 3, 0);
    ASSERT_NE(fixture, nullptr);
    MatchReport& report = fixture->Report();
    report.SetLine(0, 0, 301, 90, 0);
    report.SetLine(1, 0, 302, 90, 0);
    report.SetLine(1, 1, 303, 60, 0);
    report.AddBooking(1, 302, 30, MatchReport::kCaution);
    report.AddBooking(1, 303, 60, MatchReport::kSendingOff);
    report.AddBooking(0, 301, 70, MatchReport::kCaution);
    report.SetAttendance(12000);
    world_.SetNow(PackedDate::Make(2006, 9, 10).ToMinutes());
    std::int32_t chosen = 0;
    ASSERT_EQ(Answer(207, {ClubRef(3)}, &chosen), 0);
    EXPECT_EQ(Slot(ParamRef::R0), ObjectRef(303, 3));
    EXPECT_TRUE(chosen == 207 || chosen == 208);
    EXPECT_EQ(Answer(207, {ClubRef(2)}), 1) << "the home side had only a caution";
    EXPECT_EQ(Answer(207, {ObjectRef(2, 3)}), 4);
}

// 72: a completed move between clubs of one country for a player rated
// below 85 picks the home list; a move from no club picks by the player's
// country; a record that does not exist refuses with 1.
TEST_F(WorldSelectorTest, Message72PicksBySellerCountryAndRating) {
    Player& player = test::AddTestPlayer(W(), 400, 5, 60);
    ClubAt(2).GetRoster()->AddMember(ObjectRef(400, 3));
    player.SetCountryRef(ObjectRef(29, 18));
    TransferRecord record;
    record.InitBid(ObjectRef(400, 3), ClubRef(3));
    record.PrepareBid(150000, false);
    record.SetContractYears(3);
    TransferList& list = W().Transfers();
    ASSERT_EQ(list.Add(record), 1);
    const ObjectRef own = list.FirstUsed()->GetOwnRef();
    const std::set<std::int32_t> home{72, 74, 75, 131, 132, 133};
    std::set<std::int32_t> seen;
    for (int i = 0; i < 60; ++i) {
        std::int32_t chosen = 0;
        ASSERT_EQ(Answer(72, {own}, &chosen), 0);
        seen.insert(chosen);
    }
    EXPECT_EQ(seen, home) << "no league fixture ahead: 73 is left out";
    EXPECT_EQ(Slot(ParamRef::R3), ClubRef(3));
    EXPECT_EQ(Slot(ParamRef::R4), ClubRef(2));
    EXPECT_EQ(Int(ParamInt::I80), 3);
    EXPECT_EQ(Slot(ParamRef::R12), ObjectRef(29, 18));
    // With a league fixture ahead of the buyer (found through its league's
    // running competition), 73 joins the list.
    Competition* league = AddCompetition(1, kLeague, 1, {{3, 0}, {4, 0}});
    world_.SetNow(PackedDate::Make(2006, 8, 20).ToMinutes());
    ASSERT_NE(AddFixture(league, 4, 3, 0), nullptr);
    seen.clear();
    for (int i = 0; i < 60; ++i) {
        std::int32_t chosen = 0;
        ASSERT_EQ(Answer(72, {own}, &chosen), 0);
        seen.insert(chosen);
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{72, 73, 74, 75, 131, 132, 133}));

    // A seller in another country outside the near group.
    ClubAt(2).m_country = ObjectRef(45, 18);
    player.SetCountryRef(ObjectRef(45, 18));
    seen.clear();
    for (int i = 0; i < 40; ++i) {
        std::int32_t chosen = 0;
        ASSERT_EQ(Answer(72, {own}, &chosen), 0);
        seen.insert(chosen);
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{136, 137, 266, 267}));
    // Countries 64 and 29 are both in the near group.
    ClubAt(2).m_country = ObjectRef(64, 18);
    std::int32_t chosen = 0;
    ASSERT_EQ(Answer(72, {own}, &chosen), 0);
    EXPECT_EQ(home.count(chosen), 1u) << chosen;

    // From no club: the player's country decides.
    list.FirstUsed()->SetSeller(ObjectRef());
    seen.clear();
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(Answer(72, {own}, &chosen), 0);
        seen.insert(chosen);
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{2284, 2285, 2286, 2287}));
    EXPECT_EQ(Answer(72, {ObjectRef(77, 64)}), 1);
}

// 2230's number goes into the manager's carried number, which the INFORMER
// chunk saves: after a load, 2331 and 2056 still read it.
TEST_F(WorldSelectorTest, TheNumberOf2230SurvivesASaveAndFeeds2331And2056) {
    test::AddTestPlayer(W(), 410, 5, 60);
    ClubAt(2).GetRoster()->AddMember(ObjectRef(410, 3));
    ASSERT_EQ(Answer(2230, {ObjectRef(410, 3), std::int32_t{23}}), 0);
    ByteWriter out;
    WriteInboxChunkData(Inbox(), out);
    Inbox().SetCarriedNumber(0);
    ByteReader in(out.data().data(), out.data().size());
    ASSERT_EQ(ReadInboxChunkData(Inbox(), in, 0), 0);
    EXPECT_EQ(Inbox().CarriedNumber(), 23);
    ASSERT_EQ(Answer(2331, {ObjectRef(410, 3)}), 0);
    EXPECT_EQ(Int(ParamInt::I80), 23);
    EXPECT_EQ(Slot(ParamRef::R8), ObjectRef(12, 4));
    ASSERT_EQ(Answer(2056, {ClubRef(2), ClubRef(3)}), 0);
    EXPECT_EQ(Int(ParamInt::I80), 23);
}

// 2263 is about a fixture of the user's club: a fixture between two other
// clubs, or a reference that is no fixture, refuses with 1.
TEST_F(WorldSelectorTest, Message2263IsRefusedWhenTheUsersClubDoesNotPlay) {
    Competition* league = AddCompetition(1, kLeague, 1, {{1, 0}, {2, 0}, {3, 0}, {4, 0}});
    const Fixture* others = AddFixture(league, 2, 3, 0);
    const Fixture* own = AddFixture(league, 4, 1, 0);
    ASSERT_NE(others, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Answer(2263, {others->GetRef()}), 1);
    EXPECT_EQ(Answer(2263, {ClubRef(2)}), 1);
    ASSERT_EQ(Answer(2263, {own->GetRef()}), 0);
    EXPECT_EQ(Slot(ParamRef::R3), ClubRef(4));
    EXPECT_EQ(Slot(ParamRef::R9), kLeague);
}

// 2202, posted on 22 December, names the three best players of the year by
// average match rating among those rated above 87 who played in more than
// half of their club's played matches: a higher average that never played
// and a better average rated 80 are passed over.
TEST_F(WorldSelectorTest, Message2202On22DecemberNamesTheThreeBest) {
    Competition* league = AddCompetition(1, kLeague, 1, {{2, 0}, {3, 0}, {4, 0}, {5, 0}});
    Fixture* first = AddFixture(league, 2, 3, 9000);
    Fixture* second = AddFixture(league, 4, 5, 9000);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    struct Case {
        std::uint16_t player, club;
        std::int32_t rating, ratingSum, appearances;
        bool played;
    } cases[] = {
        {501, 2, 90, 16, 2, true},   // average 8
        {502, 3, 90, 14, 2, true},   // 7
        {503, 3, 90, 18, 2, false},  // 9, but no match for his club
        {504, 4, 90, 12, 2, true},   // 6
        {505, 4, 80, 20, 2, true},   // 10, rated 80
        {506, 5, 90, 10, 2, true},   // 5, fourth
    };
    std::int32_t line[6] = {};
    for (const Case& c : cases) {
        Player& player = test::AddTestPlayer(W(), c.player, 5, c.rating);
        player.SetSeasonDomesticRatingSum(c.ratingSum);
        player.SetDomesticAppearances(c.appearances);
        ClubAt(c.club).GetRoster()->AddMember(ObjectRef(c.player, 3));
        if (!c.played) continue;
        Fixture* fixture = c.club <= 3 ? first : second;
        const std::int32_t side = c.club == 2 || c.club == 4 ? 0 : 1;
        fixture->Report().SetLine(side, line[c.club]++, c.player, 90, 0);
    }
    world_.SetNow(PackedDate::Make(2006, 12, 22).ToMinutes());
    SetMessageFilterEnabled(false);
    const InboxMessage* posted = Inbox().PostMessage(ObjectRef(0, 61), 2202, {});
    SetMessageFilterEnabled(true);
    ASSERT_NE(posted, nullptr);
    EXPECT_GE(posted->definition->Id(), 2202);
    EXPECT_LE(posted->definition->Id(), 2204);
    EXPECT_EQ(Slot(ParamRef::R0), ObjectRef(501, 3));
    EXPECT_EQ(Slot(ParamRef::R1), ObjectRef(502, 3));
    EXPECT_EQ(Slot(ParamRef::R2), ObjectRef(504, 3));
    EXPECT_EQ(Slot(ParamRef::R3), ClubRef(2));
    EXPECT_EQ(Slot(ParamRef::R4), ClubRef(3));
    EXPECT_EQ(Slot(ParamRef::R5), ClubRef(4));
}

// The quick match reports an injury with the fixture's reference, not the
// object: 59 takes either, and without a fixture refuses with 2.
TEST_F(WorldSelectorTest, Message59TakesTheFixtureByItsReference) {
    Competition* league = AddCompetition(1, kLeague, 1, {{2, 0}, {3, 0}});
    FindDefinition(kLeague)->SetActive(true);
    Player& player = test::AddTestPlayer(W(), 420, 5, 60);
    ClubAt(2).GetRoster()->AddMember(ObjectRef(420, 3));
    player.GetInjury().duration = 3 * 1440u;
    const Fixture* fixture = AddFixture(league, 3, 2, 0);
    ASSERT_NE(fixture, nullptr);
    for (MessageArg argument : {MessageArg(fixture->GetRef()), MessageArg(fixture)}) {
        std::int32_t chosen = 0;
        ASSERT_EQ(Answer(59, {ObjectRef(420, 3), argument}, &chosen), 0);
        EXPECT_TRUE(chosen == 59 || chosen == 60) << chosen;
        EXPECT_EQ(Slot(ParamRef::R4), ClubRef(3));
        EXPECT_EQ(Int(ParamInt::I80), 3);
    }
    EXPECT_EQ(Answer(59, {ObjectRef(420, 3), ObjectRef(99, 14)}), 2);
    EXPECT_EQ(Answer(59, {ObjectRef(420, 3), ClubRef(3)}), 2);
}

// Every post is counted by what became of it: posted, refused by the
// selector's code, chosen nothing, filtered, or without a selector.
TEST_F(WorldSelectorTest, ThePostTallyCountsPostsAndRefusalsByCode) {
    const Competition* league = AddCompetition(1, kLeague, 1, {{2, 17}});
    SetMessageFilterEnabled(false);
    Inbox().PostMessage(ObjectRef(0, 61), 89, {ClubRef(2)});
    Inbox().PostMessage(ObjectRef(0, 61), 89, {ObjectRef(2, 3)});
    Inbox().PostMessage(ObjectRef(0, 61), 89, {ClubRef(5)});
    Inbox().PostMessage(ObjectRef(0, 61), 1945, {league->GetRef(), 0});
    SetMessageFilterEnabled(true);
    const PostOutcomes of89 = Inbox().PostTally().Of(89);
    EXPECT_EQ(of89.attempts, 3);
    EXPECT_EQ(of89.posted, 1);
    EXPECT_EQ(of89.refusals, (std::map<std::int32_t, std::int32_t>{{1, 1}, {4, 1}}));
    EXPECT_EQ(Inbox().PostTally().Of(1945).refusals.at(1), 1);
    EXPECT_EQ(FamilyOfSelector(89), SelectorFamily::kWorld);
    EXPECT_EQ(FamilyOfSelector(350), SelectorFamily::kDerived);
    EXPECT_EQ(FamilyOfSelector(0), SelectorFamily::kNone);
}

}  // namespace
}  // namespace varnok
