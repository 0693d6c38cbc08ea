// A watched match's set-piece takers, kick orders, substitutions and
// injuries, on the code-built world (the user manages the home side; the
// away side is the computer's).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/random.h"
#include "inbox/message_manager.h"
#include "inbox/message_parameters.h"
#include "match/live/match_codes.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/injury.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_ratings.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/match/live_match_world.h"
#include "tests/match/watched_match_support.h"
#include "world/staff_tables.h"

namespace varnok {
namespace {

class SideRolesTest : public ::testing::Test {
protected:
    void SetUp() override { SetSimulating(true); }
    void TearDown() override { SetSimulating(false); }

    LiveMatch& M() { return w_.Match(); }
    MatchSide& Home() { return M().Home(); }
    MatchSide& Away() { return M().Away(); }
    Player& P(const MatchSide& side, std::int32_t record) {
        return *w_.World().Players().GetItem(side.Player(record).player.index);
    }
    // Sets attributes of the player in a side's record.
    void Skill(MatchSide& side, std::int32_t record,
               std::initializer_list<std::pair<std::int32_t, std::int32_t>> a) {
        // At an age factor of 255 a stored attribute is its effective value.
        P(side, record).SetAgeFactor(255);
        for (const auto& [k, v] : a) P(side, record).SetStoredAttribute(k, v);
    }
    void Start() {
        // Every tactic plays a 4-4-2: defenders in slots 1-4, forwards 9-10.
        M().Formations().SetRecords(
            std::vector<FormationRecord>(FormationData::kRecordCount, FormationRecord{{}, 4, 4, 2, {}}));
        ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
        M().Live().phase = kPhaseSecondHalfKickOff;
    }

    test::LiveMatchWorld w_;
};

// Corner takers by crossing and passing, free kicks by shooting and
// passing, the own-half taker among the defenders by passing, the penalty
// taker by shooting and finishing; equal scores keep the lower shirt slot.
TEST_F(SideRolesTest, DefaultChoicesFollowTheSkillsAndTiesKeepTheLowerSlot) {
    Start();
    Skill(Away(), 7, {{12, 90}, {18, 70}});
    Skill(Away(), 5, {{21, 90}, {18, 70}});
    Skill(Away(), 8, {{21, 90}, {18, 70}});
    Skill(Away(), 3, {{18, 80}});  // a defender of the 4-4-2
    Skill(Away(), 9, {{18, 95}});  // a forward: not an own-half taker
    Skill(Away(), 2, {{21, 80}, {14, 80}});
    Skill(Away(), 6, {{21, 80}, {14, 80}});
    // The corner takers chosen at the set-up keep their slots when the
    // roles are assigned again; their default choice is asked for itself.
    const std::int8_t corner = Away().CornerTaker(0);
    Away().AssignSetPieceRoles();
    EXPECT_EQ(Away().CornerTaker(0), corner);
    EXPECT_EQ(Away().ChooseSetPieceTaker(1), 7);
    EXPECT_EQ(Away().ChooseSetPieceTaker(2), 7);
    EXPECT_EQ(Away().CornerTaker(0), 7);
    EXPECT_EQ(Away().CornerTaker(1), 7);
    EXPECT_EQ(Away().ChooseSetPieceTaker(8), -1);
    EXPECT_EQ(Away().RoleSlot(MatchSide::kDirectFreeKick), 5);
    EXPECT_EQ(Away().RoleSlot(MatchSide::kWideFreeKick1), 5);
    EXPECT_EQ(Away().RoleSlot(MatchSide::kWideFreeKick2), 5);
    EXPECT_EQ(Away().RoleSlot(MatchSide::kOwnHalfFreeKick), 3);
    EXPECT_EQ(Away().RoleSlot(MatchSide::kPenaltyTaker), 2);
    EXPECT_EQ(Away().RoleSlot(MatchSide::kCaptain), -1);
}

// The club's role holders come first; the user's penalty list picks the
// first listed starter, skipping a listed player on the bench.
TEST_F(SideRolesTest, ClubRoleHoldersAndTheUsersPenaltyListComeBeforeTheDefaults) {
    Start();
    Skill(Home(), 4, {{21, 95}, {14, 95}, {12, 95}, {18, 95}});
    w_.User().penaltyOrder.fill(ObjectRef());
    w_.User().penaltyOrder[0] = Home().Player(12).player;  // on the bench
    w_.User().penaltyOrder[1] = Home().Player(8).player;
    // The corner group {1, 2} and the captain (role 0).
    w_.HomeClub().m_role_holders[1] = Home().Player(6).player;
    w_.HomeClub().m_role_holders[2] = Home().Player(6).player;
    w_.HomeClub().m_role_holders[0] = Home().Player(10).player;
    ASSERT_EQ(w_.HomeClub().GetRoleHolder(2), Home().Player(6).player);
    Home().AssignSetPieceRoles();
    EXPECT_EQ(Home().RoleSlot(MatchSide::kPenaltyTaker), 8);
    EXPECT_EQ(Home().CornerTaker(0), 6);
    EXPECT_EQ(Home().CornerTaker(1), 6);
    EXPECT_EQ(Home().RoleSlot(MatchSide::kCaptain), 10);
    EXPECT_EQ(Home().RoleSlot(MatchSide::kDirectFreeKick), 4);
    // Without a captain among the starters the user's penalty choice stays.
    w_.HomeClub().ClearRole(0);
    Home().AssignSetPieceRoles();
    EXPECT_EQ(Home().RoleSlot(MatchSide::kPenaltyTaker), 8);
    EXPECT_EQ(Home().RoleSlot(MatchSide::kCaptain), -1);
}

TEST_F(SideRolesTest, ASendingOffHandsThePlayersSetPiecesToTheNextBest) {
    Start();
    Skill(Away(), 7, {{12, 90}, {18, 90}, {21, 90}, {14, 90}});
    Skill(Away(), 8, {{12, 80}, {18, 80}, {21, 80}, {14, 80}});
    Away().AssignSetPieceRoles();
    Away().ChooseSetPieceTaker(1);
    Away().ChooseSetPieceTaker(2);
    ASSERT_EQ(Away().CornerTaker(0), 7);
    ASSERT_EQ(Away().RoleSlot(MatchSide::kPenaltyTaker), 7);
    ASSERT_TRUE(Away().AddBooking(&Away().Player(7), 1));
    EXPECT_EQ(Away().CornerTaker(0), 8);
    EXPECT_EQ(Away().CornerTaker(1), 8);
    EXPECT_EQ(Away().RoleSlot(MatchSide::kDirectFreeKick), 8);
    EXPECT_EQ(Away().RoleSlot(MatchSide::kPenaltyTaker), 8);
}

TEST_F(SideRolesTest, KickOrdersForAttacksAndShootOuts) {
    Start();
    // Attacking order: heading, forwards (slots 9 and 10) 50 ahead; equal
    // scores keep their order.
    Skill(Away(), 4, {{16, 90}});
    const MatchSide::KickOrder attack = Away().GetKickOrder(MatchSide::kAttackingOrder);
    EXPECT_EQ(attack, (MatchSide::KickOrder{9, 10, 4, 0, 1, 2, 3, 5, 6, 7, 8}));
    // The user's shoot-out: his list first (a bench player skipped), then
    // the other starters from slot 10 down.
    w_.User().penaltyOrder.fill(ObjectRef());
    w_.User().penaltyOrder[0] = Home().Player(5).player;
    w_.User().penaltyOrder[1] = Home().Player(14).player;
    w_.User().penaltyOrder[2] = Home().Player(0).player;
    EXPECT_EQ(Home().GetKickOrder(MatchSide::kPenaltyOrder),
              (MatchSide::KickOrder{5, 0, 10, 9, 8, 7, 6, 4, 3, 2, 1}));
    EXPECT_EQ(Home().CountKickOrder(), 11);
    // A computer side: by kicking skill, its goalkeeper eleventh even when
    // he has been sent off; the order is built again only for a new mode.
    Skill(Away(), 3, {{21, 95}, {14, 95}});
    ASSERT_TRUE(Away().AddBooking(&Away().Player(0), 1));
    ASSERT_TRUE(Away().AddBooking(&Away().Player(6), 1));
    const MatchSide::KickOrder shootout = Away().GetKickOrder(MatchSide::kPenaltyOrder);
    EXPECT_EQ(shootout[0], 3);
    EXPECT_EQ(shootout[9], -1);
    EXPECT_EQ(shootout[10], 0);
    EXPECT_EQ(Away().CountKickOrder(), 10);
}

class SubstitutionTest : public SideRolesTest {};

TEST_F(SubstitutionTest, TheIncomingPlayerTakesTheSlotPlaceAndTrackAndASixthChangeFails) {
    Start();
    MatchSide& a = Away();
    MatchPlayer& starter = a.Player(4);
    starter.live.destination = MatchVector(1234.0f, 0.0f, 4321.0f);
    starter.displayPosition = MatchVector(1000.0f, 0.0f, 4000.0f);
    starter.PushTrack();
    const ObjectRef outgoing = starter.player;
    const ObjectRef incoming = a.Player(12).player;
    const std::uint8_t position = starter.positionCode;
    ASSERT_EQ(a.Substitute(4, 1, false), 1);
    EXPECT_EQ(a.Player(4).player, incoming);
    EXPECT_EQ(a.Player(4).shirtSlot, 4);
    EXPECT_EQ(a.Player(4).positionCode, position);
    EXPECT_EQ(a.Player(4).live.destination.x, 1234.0f);
    EXPECT_EQ(a.Player(4).displayPosition.z, 4000.0f);
    EXPECT_EQ(a.Player(4).track.count, 1);
    EXPECT_EQ(a.Player(12).player, outgoing);
    EXPECT_EQ(a.Player(12).shirtSlot, 0);
    EXPECT_TRUE(a.IsSubstituteUsed(incoming));
    EXPECT_FALSE(a.IsSubstituteUsed(outgoing));
    // Event 67 (the change itself) is not one the list keeps.
    for (std::int32_t i = 0; i < M().EventCount(); ++i) EXPECT_NE(M().Event(i).Code(), 67);
    // The player who went off cannot come back.
    EXPECT_EQ(a.Substitute(5, 1, false), 0);
    for (const auto& [s, b] : {std::pair{2, 0}, std::pair{3, 2}, std::pair{5, 3}, std::pair{6, 4}}) {
        ASSERT_EQ(a.Substitute(s, b, false), 1) << s;
    }
    EXPECT_EQ(a.CountSubstitutions(), 5);
    const ObjectRef before = a.Player(7).player;
    EXPECT_EQ(a.Substitute(7, 1, false), 0);
    EXPECT_EQ(a.Player(7).player, before);
    EXPECT_EQ(a.CountSubstitutions(), 5);
    EXPECT_EQ(a.Substitute(-1, 0, false), 0);
    EXPECT_EQ(a.Substitute(0, 11, false), 0);
}

// The user's club hears about the player who goes off: the rating is set
// through his figures (ten tackles make a defender's 10, ten fouls a 5).
TEST_F(SubstitutionTest, TheUsersSubstitutionsAreAnnouncedByRatingGoalsAndTime) {
    test::LoadSampleMessages(w_);
    struct Case {
        const char* name;
        std::int32_t tackles;
        std::int32_t fouls;
        std::int32_t goals;
        std::int32_t phase;
        std::int32_t opponentGoals;
        const char* text;
    };
    const Case cases[] = {
        {"star, not leading", 10, 0, 0, 9, 1, "Goes off to a standing ovation."},
        {"star, leading", 10, 0, 1, 9, 0, ""},
        {"two goals", 0, 0, 2, 9, 0, "Two goals, and off to a standing ovation."},
        {"poor, second half", 0, 10, 0, 9, 0, "Makes way after a poor game."},
        {"early change", 0, 0, 0, 5, 0, "Comes off early: a change of plan."},
        {"fair game", 0, 0, 0, 9, 0, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture())) << c.name;
        M().Live().phase = c.phase;
        MatchPlayer& back = Home().Player(1);
        back.countersB = MatchPlayer::TacklesWon::Set(0, static_cast<std::uint32_t>(c.tackles));
        back.countersA = MatchPlayer::FoulsCommitted::Set(0, static_cast<std::uint32_t>(c.fouls));
        for (std::int32_t g = 0; g < c.goals; ++g) Home().AddGoal(&back, 0);
        for (std::int32_t g = 0; g < c.opponentGoals; ++g) Away().AddGoal(&Away().Player(9), 0);
        M().Announcement() = MatchAnnouncement{};
        ASSERT_EQ(Home().Substitute(1, 0, false), 1) << c.name;
        std::string text = c.text;
        if (const auto at = text.find("%c4"); at != std::string::npos)
            text.replace(at, 3, w_.AwayClub().GetName() ? w_.AwayClub().GetName() : "");
        EXPECT_EQ(test::AnnouncedText(M()), text) << c.name;
        if (*c.text) {
            EXPECT_EQ(M().Announcement().subject, Home().Player(11).player) << c.name;
        }
    }
}

TEST_F(SubstitutionTest, TheBestFitForThePositionComesOn) {
    Start();
    // The bench: goalkeeper, defender (7), midfielders (10, 11), forward.
    ObjectRef forward;
    for (std::int32_t b = 11; b < 16; ++b) {
        if (P(Away(), b).GetPosition().Code() == P(Away(), 10).GetPosition().Code())
            forward = Away().Player(b).player;
    }
    ASSERT_FALSE(forward.IsNull());
    Away().Player(10).positionCode = static_cast<std::uint8_t>(P(Away(), 10).GetPosition().Code());
    ASSERT_EQ(Away().SubstituteBestFit(&Away().Player(10)), 1);
    EXPECT_EQ(Away().Player(10).player, forward);
    EXPECT_EQ(Away().SubstituteBestFit(&Away().Player(13)), 0) << "a bench record is no starter";
}

// Resuming after a pause has the user's side (the harness's home club) take
// its set-piece roles again, since he may have changed his line-up; the
// computer side keeps what it has.
TEST_F(SideRolesTest, ResumingHasTheUsersSideTakeItsRolesAgain) {
    Start();
    ASSERT_EQ(M().GetUserSide(), &Home());
    const std::int8_t penalty = Home().RoleSlot(MatchSide::kPenaltyTaker);
    ASSERT_NE(penalty, -1);
    Home().SetRoleSlot(MatchSide::kPenaltyTaker, -1);
    Away().SetRoleSlot(MatchSide::kPenaltyTaker, -1);
    M().Resume();
    EXPECT_EQ(Home().RoleSlot(MatchSide::kPenaltyTaker), penalty);
    EXPECT_EQ(Away().RoleSlot(MatchSide::kPenaltyTaker), -1);
}

// A computer side replaces one tired player per pausable step from minute 50
// to 88, with a chance of 2m/88 percent (the first draw x 100 must reach
// 100 - 2m/88: 98.86 at 50, 98 at 88); the second draw sets the condition
// limit 95 - 10u. Starter 3 is at 90, starter 6 at 86, the rest fresh. Each
// seed is chosen for its draws (u1 x 100, then the limit), and the state
// after is the generator's after the draws taken.
TEST_F(SubstitutionTest, TiredComputerPlayersGoOffFromMinute50To88) {
    struct Case {
        const char* name;
        std::int32_t minute;
        std::uint32_t seed;
        std::int32_t replaced;  // the starter slot replaced, -1 none
        std::uint32_t after;
    };
    const Case cases[] = {
        {"50: 98.884 reaches 98.86, limit 90.95", 50, 126347u, 3, 869555910u},
        {"50: 98.879, limit 88.84 passes the 90", 50, 126341u, 6, 1322188063u},
        {"50: 98.701 stays below 98.86", 50, 126113u, -1, 2119581191u},
        {"50: 98.875, limit 85.42 finds nobody", 50, 126336u, -1, 2057295465u},
        {"88: 98.045 reaches 98, limit 91.04", 88, 125275u, 3, 851283209u},
        {"88: 97.900 stays below 98", 88, 125090u, -1, 2102387630u},
        {"49: too early, nothing drawn", 49, 127761u, -1, 127761u},
        {"89: too late, nothing drawn", 89, 127761u, -1, 127761u},
    };
    for (const Case& c : cases) {
        Start();
        M().Live().situation = kSituationGoalKickSetUp;  // a throw-in: the match may pause
        for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) SetFitness(P(Away(), i), 99);
        SetFitness(P(Away(), 3), 90);
        SetFitness(P(Away(), 6), 86);
        const ObjectRef three = Away().Player(3).player;
        const ObjectRef six = Away().Player(6).player;
        M().SetClock(static_cast<float>(c.minute) * 1500.0f);
        ASSERT_EQ(M().GetMinute(), c.minute);
        SetGlobalRandomState(c.seed);
        Away().AutoSubstituteTired();
        EXPECT_EQ(GlobalRandomState(), c.after) << c.name;
        EXPECT_EQ(Away().CountSubstitutions(), c.replaced == -1 ? 0 : 1) << c.name;
        EXPECT_EQ(Away().Player(3).player == three, c.replaced != 3) << c.name;
        EXPECT_EQ(Away().Player(6).player == six, c.replaced != 6) << c.name;
    }
    SetGlobalRandomState(kInitialGlobalRandomState);
}

// The same draws that replace starter 3 change nothing, and draw nothing,
// for the user's side, at a moment the match may not pause or after three
// substitutions; a player sent off is not brought back through a
// substitute.
TEST_F(SubstitutionTest, TiredPlayersStayOnForTheUserBetweenPausesAndAfterThreeChanges) {
    constexpr std::uint32_t kReplacesThree = 126347u;
    const auto tire = [this](MatchSide& side) {
        for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) SetFitness(P(side, i), 99);
        SetFitness(P(side, 3), 90);
        SetFitness(P(side, 6), 86);
    };
    struct Case {
        const char* name;
        std::function<MatchSide&()> prepare;
        std::int32_t substitutions;  // after the step
        bool drawn;
    };
    const Case cases[] = {
        {"the user's side",
         [&]() -> MatchSide& {
             tire(Home());
             return Home();
         },
         0, false},
        {"open play, no pause",
         [&]() -> MatchSide& {
             tire(Away());
             M().Live().situation = kSituationBallHolderDecision;
             return Away();
         },
         0, false},
        {"three changes made",
         [&]() -> MatchSide& {
             tire(Away());
             for (std::int32_t b = 0; b < 3; ++b) EXPECT_EQ(Away().Substitute(8 + b, b, false), 1);
             return Away();
         },
         3, false},
        {"two changes made",
         [&]() -> MatchSide& {
             tire(Away());
             for (std::int32_t b = 0; b < 2; ++b) EXPECT_EQ(Away().Substitute(8 + b, b, false), 1);
             return Away();
         },
         3, true},
    };
    for (const Case& c : cases) {
        Start();
        M().Live().situation = kSituationGoalKickSetUp;
        M().SetClock(50.0f * 1500.0f);
        MatchSide& side = c.prepare();
        const ObjectRef three = side.Player(3).player;
        SetGlobalRandomState(kReplacesThree);
        side.AutoSubstituteTired();
        EXPECT_EQ(GlobalRandomState() != kReplacesThree, c.drawn) << c.name;
        EXPECT_EQ(side.CountSubstitutions(), c.substitutions) << c.name;
        EXPECT_EQ(side.Player(3).player != three, c.drawn) << c.name;
    }
    // Starter 3 sent off: the limit 90.95 passes over him to starter 6.
    Start();
    M().Live().situation = kSituationGoalKickSetUp;
    M().SetClock(50.0f * 1500.0f);
    tire(Away());
    ASSERT_TRUE(Away().AddBooking(&Away().Player(3), 1));
    const ObjectRef three = Away().Player(3).player;
    const ObjectRef six = Away().Player(6).player;
    SetGlobalRandomState(kReplacesThree);
    Away().AutoSubstituteTired();
    EXPECT_EQ(Away().Player(3).player, three);
    EXPECT_NE(Away().Player(6).player, six);
    SetGlobalRandomState(kInitialGlobalRandomState);
}

// An injury enters the side's list and event 66. A computer side brings on
// a substitute; the user's side hears its physio (or, without one, the club
// itself), serious for kinds of grade A and B, and gets the inbox report 829
// from the same speaker naming the opponents.
TEST_F(SubstitutionTest, InjuriesAreReportedByThePhysioAndReplacedAtComputerClubs) {
    // The home club's physio.
    ASSERT_EQ(w_.World().Physios().Create("Physios", 4), 0);
    ASSERT_EQ(w_.World().Physios().AddAt(1), 1);
    Physio& physio = *w_.World().Physios().GetItem(1);
    physio.SetRef(ObjectRef(1, ObjectType::kPhysio));
    ASSERT_GE(w_.HomeClub().GetRoster()->AddMember(physio.GetRef()), 0);
    ASSERT_EQ(w_.HomeClub().GetRoster()->GetPhysio(), &physio);
    const char* awayName = w_.AwayClub().GetName() ? w_.AwayClub().GetName() : "";

    struct Case {
        const char* name;
        bool home;
        std::int32_t kind;
        bool physio;
        const char* remark;  // the end of the announced text; "" none
    };
    const Case cases[] = {
        {"grade A, physio", true, 3, true, "is badly hurt. He will have to come off."},
        {"grade B, physio", true, 12, true, "is badly hurt. He will have to come off."},
        {"grade C, physio", true, 22, true, "has taken a knock. I am seeing to him."},
        {"grade D, no physio", true, 30, false, "has taken a knock. I am seeing to him."},
        {"computer side", false, 3, true, ""},
    };
    for (const Case& c : cases) {
        if (!c.physio) w_.HomeClub().GetRoster()->RemoveMember(physio.GetRef());
        Start();
        test::LoadSampleMessages(w_);
        M().Announcement() = MatchAnnouncement{};
        M().SetClock(30.0f * 1500.0f);
        MatchSide& side = c.home ? Home() : Away();
        MatchSide& other = c.home ? Away() : Home();
        MatchPlayer& hurt = side.Player(7);
        const ObjectRef injured = hurt.player;
        // A short injury: the report speaks of days.
        Injury& injury = P(side, 7).GetInjury();
        injury.kind = c.kind;
        injury.start = w_.World().Clock().GetMinutes();
        injury.duration = 5u * 1440u;
        side.AddInjury(&hurt, &other.Player(4));
        EXPECT_EQ(side.Injuries()[0].player, injured.index) << c.name;
        EXPECT_EQ(side.Injuries()[0].kind, c.kind) << c.name;
        EXPECT_EQ(side.Injuries()[0].minute, 30) << c.name;
        ASSERT_GT(M().EventCount(), 0) << c.name;
        EXPECT_EQ(M().Event(M().EventCount() - 1).Code(), 66) << c.name;
        const std::string text = test::AnnouncedText(M());
        const std::int32_t slot = w_.World().Informer().FindById(829);
        if (!c.home) {
            EXPECT_EQ(text, "") << c.name;
            EXPECT_EQ(slot, -1) << c.name;
            EXPECT_NE(side.Player(7).player, injured) << c.name << ": a substitute came on";
            EXPECT_EQ(side.CountSubstitutions(), 1) << c.name;
            continue;
        }
        EXPECT_EQ(side.Player(7).player, injured) << c.name << ": the user makes his own changes";
        const ObjectRef speaker = c.physio ? physio.GetRef() : ObjectRef(test::LiveMatchWorld::kHomeClub, 13);
        ASSERT_GE(text.size(), std::string(c.remark).size()) << c.name;
        EXPECT_EQ(text.substr(text.size() - std::string(c.remark).size()), c.remark) << c.name;
        EXPECT_EQ(M().Announcement().subject, speaker) << c.name;
        EXPECT_EQ(M().Announcement().object, injured) << c.name;
        ASSERT_NE(slot, -1) << c.name;
        const InboxMessage& report = *w_.World().Informer().GetMessage(slot);
        EXPECT_EQ(report.subject, speaker) << c.name;
        const std::string body = report.body.GetText() ? report.body.GetText() : "";
        EXPECT_NE(body.find(std::string("against ") + awayName + " and will be out for 5 days"),
                  std::string::npos)
            << c.name << ": " << body;
        w_.World().Informer().DeleteAllWithId(829);
    }
}

}  // namespace
}  // namespace varnok
