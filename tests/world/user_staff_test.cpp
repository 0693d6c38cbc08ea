// The user's staff, facility requests and requests to the board, the
// message gate and the youth candidates, on the sample world with the user
// at club 1. Each test starts from a club without staff and an empty inbox
// and builds what it needs.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/byte_io.h"
#include "base/dyn_array.h"
#include "base/object_types.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/offer.h"
#include "economy/staff_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "economy/user_stadium.h"
#include "inbox/inbox_message.h"
#include "inbox/message_definition.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_record_io.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_world_test.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

constexpr ObjectRef kClub{1, ObjectType::kClub};
constexpr ObjectRef kChairman{1, ObjectType::kChairman};

class UserStaffTest : public SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kClub), 1);
        user_ = CurrentUserManager();
        ASSERT_NE(user_, nullptr);
        club_ = refs::ToClub(kClub);
        ASSERT_NE(club_, nullptr);
        // A club without staff and an empty inbox.
        Roster().FireScouts();
        Roster().FireCoaches();
        Roster().FirePhysios();
        Roster().FireCommercialManager();
        EmptyInbox();
    }

    ClubRoster& Roster() { return *club_->GetRoster(); }

    // A message put straight into the inbox (no definition, no filter).
    InboxMessage* Plant(std::int32_t id, ObjectRef subject, ObjectRef second = ObjectRef()) {
        auto message = InboxMessage::Create(1);
        message->id = id;
        message->subject = subject;
        message->secondRef = second;
        InboxMessage* placed = message.get();
        const std::int32_t slot = Informer().FindFreeSlot();
        if (slot < 1 || Informer().PutAt(slot, std::move(message)) < 1) return nullptr;
        return placed;
    }
    bool InInbox(std::int32_t id) const { return world_->Informer().FindById(id) > 0; }

    // The first unemployed person of a staff table, made of the ability.
    template <typename Table>
    ObjectRef Unemployed(Table& table, std::int32_t ability, std::int32_t skip = 0) {
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            auto* person = table.GetItem(i);
            if (!person || person->GetClubRef().IsClub() || user_->IsStaffApplicant(person->GetRef()))
                continue;
            if (skip-- > 0) continue;
            person->SetAbility(ability);
            return person->GetRef();
        }
        return ObjectRef();
    }
    ObjectRef Scout(std::int32_t ability = 50, std::int32_t skip = 0) {
        return Unemployed(world_->Scouts(), ability, skip);
    }
    ObjectRef CoachOfRole(std::int32_t role, std::int32_t ability = 50, std::int32_t skip = 0) {
        const ObjectRef ref = Unemployed(world_->Coaches(), ability, skip);
        if (Coach* coach = refs::ToCoach(ref)) coach->role = role;
        return ref;
    }
    ObjectRef Physio(std::int32_t ability = 50, std::int32_t skip = 0) {
        return Unemployed(world_->Physios(), ability, skip);
    }
    ObjectRef CommercialManager(std::int32_t ability = 50, std::int32_t skip = 0) {
        return Unemployed(world_->CommercialManagers(), ability, skip);
    }
    // A three-year contract at 40,000 a year.
    std::unique_ptr<Contract> Terms(ObjectRef person) { return NewStaffContract(kClub, person, 40000, 3); }
    std::int32_t Hire(ObjectRef person) { return user_->HireStaff(person, Terms(person)); }

    UserManager* user_ = nullptr;
    Club* club_ = nullptr;
};

// --- Hiring ---------------------------------------------------------------

// A sixth scout, a second physio or commercial manager and a second coach of
// a role are refused; the offered contract is freed, not listed.
TEST_F(UserStaffTest, AFilledPlaceRefusesTheHireAndFreesTheContract) {
    for (std::int32_t n = 0; n < 5; ++n) ASSERT_EQ(Hire(Scout(50, 0)), 1) << n;
    ASSERT_EQ(Hire(Physio()), 1);
    ASSERT_EQ(Hire(CommercialManager()), 1);
    for (std::int32_t role = 0; role < 4; ++role) ASSERT_EQ(Hire(CoachOfRole(role)), 1) << role;
    const std::int32_t contracts = world_->Contracts().Count();
    struct Case {
        const char* what;
        ObjectRef person;
    };
    const Case cases[] = {{"sixth scout", Scout()},
                          {"second physio", Physio()},
                          {"second commercial manager", CommercialManager()},
                          {"second first-team coach", CoachOfRole(Coach::kFirstTeam)},
                          {"second youth coach", CoachOfRole(Coach::kYouth)},
                          {"second goalkeeping coach", CoachOfRole(Coach::kGoalkeeping)},
                          {"second fitness coach", CoachOfRole(Coach::kFitness)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.person.IsNull());
        EXPECT_EQ(Hire(c.person), 0);
        EXPECT_FALSE(refs::ToPerson(c.person)->GetClubRef().IsClub());
        EXPECT_EQ(world_->Contracts().Count(), contracts);
    }
    EXPECT_EQ(Roster().CountMembers(ObjectType::kScout), 5);
}

// The user's best coach: none without coaches, else the first hired of the
// highest ability.
TEST_F(UserStaffTest, TheUsersBestCoachIsTheFirstOfTheHighestAbility) {
    EXPECT_TRUE(user_->GetBestCoachRef().IsNull());
    ASSERT_EQ(Hire(CoachOfRole(Coach::kFirstTeam, 60)), 1);
    const ObjectRef youth = CoachOfRole(Coach::kYouth, 75);
    ASSERT_EQ(Hire(youth), 1);
    ASSERT_EQ(Hire(CoachOfRole(Coach::kGoalkeeping, 75)), 1);
    EXPECT_EQ(user_->GetBestCoachRef(), youth);
}

// Only the fifth scout fills the scouting vacancy: his hire deletes every
// 386 and 721, the fourth's none.
TEST_F(UserStaffTest, TheFifthScoutDeletesTheScoutVacancyMessages) {
    for (std::int32_t n = 0; n < 3; ++n) ASSERT_EQ(Hire(Scout()), 1);
    Plant(386, Scout(50, 0));
    Plant(386, ObjectRef(2, ObjectType::kScout));
    Plant(721, kChairman);
    ASSERT_EQ(Hire(Scout()), 1);
    EXPECT_TRUE(InInbox(386));
    EXPECT_TRUE(InInbox(721));
    ASSERT_EQ(Hire(Scout()), 1);
    EXPECT_FALSE(InInbox(386));
    EXPECT_FALSE(InInbox(721));
}

// Each kind deletes its own vacancy and advice messages and no other kind's;
// the commercial manager also the first 866 about the club, the first-team
// coach the first 783 about the club.
TEST_F(UserStaffTest, EachKindDeletesItsOwnVacancyMessages) {
    struct Case {
        const char* what;
        std::int32_t role;  // -1: not a coach
        std::uint8_t type;
        std::int32_t vacancy;
        std::int32_t advice;
        std::int32_t note;  // 0: none
    };
    const Case cases[] = {{"commercial manager", -1, ObjectType::kCommercialManager, 467, 724, 866},
                          {"physio", -1, ObjectType::kPhysio, 398, 727, 0},
                          {"first-team coach", Coach::kFirstTeam, ObjectType::kCoach, 473, 730, 783},
                          {"youth coach", Coach::kYouth, ObjectType::kCoach, 10, 736, 0},
                          {"goalkeeping coach", Coach::kGoalkeeping, ObjectType::kCoach, 437, 739, 0},
                          {"fitness coach", Coach::kFitness, ObjectType::kCoach, 449, 733, 0}};
    const std::int32_t allIds[] = {467, 724, 398, 727, 473, 730, 10, 736, 437, 739, 449, 733, 866, 783};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyInbox();
        for (std::int32_t id : allIds) Plant(id, kClub);
        Plant(c.vacancy, kChairman);
        if (c.note != 0) Plant(c.note, kClub);
        ObjectRef person;
        if (c.type == ObjectType::kCoach) person = CoachOfRole(c.role);
        if (c.type == ObjectType::kPhysio) person = Physio();
        if (c.type == ObjectType::kCommercialManager) person = CommercialManager();
        ASSERT_EQ(Hire(person), 1);
        for (std::int32_t id : allIds) {
            const bool own = id == c.vacancy || id == c.advice;
            if (own) {
                EXPECT_FALSE(InInbox(id)) << id;
            } else if (id == c.note) {
                // Two notes about the club were planted: the first went.
                EXPECT_EQ(Informer().FindByIdAndSubject(id, kClub) > 0, true) << id;
            } else {
                EXPECT_TRUE(InInbox(id)) << id;
            }
        }
        ASSERT_EQ(user_->DismissStaff(person), 1);
    }
}

// --- Dismissal --------------------------------------------------------------

// Severance is the contract's 40,000 x 3 whole years left / 2 = 60,000,
// booked in the user's ledger; the scout's notice comes from the public
// {0, 34}, the coach's from {0, 61}, each with (club, user, person); the
// chairman's advice follows only when the person's ability is above the
// team strength.
TEST_F(UserStaffTest, DismissalPaysSeveranceAndPostsTheKindsNotice) {
    const std::int32_t strength = club_->TeamStrength();
    struct Case {
        const char* what;
        bool coach;
        std::int32_t ability;
        std::int32_t notice;
        std::int32_t advice;
        std::uint8_t senderType;
        bool advised;
    };
    const Case cases[] = {{"weak scout", false, strength, 1778, 721, ObjectType::kPublic, false},
                          {"strong scout", false, strength + 1, 1778, 721, ObjectType::kPublic, true},
                          {"strong youth coach", true, strength + 1, 580, 736, 61, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectRef person = c.coach ? CoachOfRole(Coach::kYouth, c.ability) : Scout(c.ability);
        ASSERT_EQ(Hire(person), 1);
        const std::int32_t balance = user_->ledger.balance;
        MessagePostRecorder recorder;
        ASSERT_EQ(user_->DismissStaff(person), 1);
        EXPECT_EQ(user_->ledger.balance, balance - 60000);
        const RecordedPost* notice = recorder.Last(c.notice);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->subject, ObjectRef(0, c.senderType));
        ASSERT_EQ(notice->args.size(), 3u);
        EXPECT_EQ(notice->args[0].AsRef(), kClub);
        EXPECT_EQ(notice->args[1].AsRef(), user_->GetRef());
        EXPECT_EQ(notice->args[2].AsRef(), person);
        EXPECT_EQ(recorder.Count(c.advice), c.advised ? 1 : 0);
        if (c.advised) {
            EXPECT_EQ(recorder.Last(c.advice)->subject, kChairman);
        }
        EXPECT_FALSE(refs::ToPerson(person)->GetClubRef().IsClub());
        EXPECT_EQ(world_->Contracts().FindActiveByClubAndHolder(kClub, person), nullptr);
    }
}

// Without a contract there is no severance: no message, no count, but the
// person still goes; with no club or an empty reference nothing is done.
TEST_F(UserStaffTest, DismissalWithoutSeverancePostsNothing) {
    const ObjectRef coach = CoachOfRole(Coach::kFitness, 99);
    ASSERT_EQ(user_->HireStaff(coach, nullptr), 1);
    Roster().managerArrivedAt = Now() - 50000;
    MessagePostRecorder recorder;
    EXPECT_EQ(user_->DismissStaff(coach), 1);
    EXPECT_TRUE(recorder.Posts().empty());
    EXPECT_EQ((user_->userFlags >> 4) & 3u, 0u);
    EXPECT_FALSE(refs::ToCoach(coach)->GetClubRef().IsClub());
    EXPECT_EQ(user_->DismissStaff(ObjectRef()), 0);
}

// The dismissal counter (userFlags bits 4-5) rises only for a dismissal with
// severance more than 30 days after the user's arrival; at two the next
// daily turn posts 764 to the chairman and clears it.
TEST_F(UserStaffTest, TheDismissalCounterAndTheBoardsComplaint) {
    Roster().managerArrivedAt = Now() - 43200;  // exactly 30 days: not yet
    ObjectRef scout = Scout();
    ASSERT_EQ(Hire(scout), 1);
    ASSERT_EQ(user_->DismissStaff(scout), 1);
    EXPECT_EQ((user_->userFlags >> 4) & 3u, 0u);
    Roster().managerArrivedAt = Now() - 43201;
    for (std::int32_t n = 1; n <= 2; ++n) {
        scout = Scout();
        ASSERT_EQ(Hire(scout), 1);
        ASSERT_EQ(user_->DismissStaff(scout), 1);
        EXPECT_EQ((user_->userFlags >> 4) & 3u, static_cast<std::uint32_t>(n));
    }
    MessagePostRecorder recorder;
    GameClock clock;
    clock.SetMinutes(Now());
    user_->DailyUpdate(clock, 0);
    ASSERT_EQ(recorder.Count(764), 1);
    EXPECT_EQ(recorder.Last(764)->subject, kChairman);
    EXPECT_EQ((user_->userFlags >> 4) & 3u, 0u);
}

// A physio's hire at a top-level medical centre dates the top physio when
// he is of band 5 or 6; his dismissal clears the date and the amount even
// without severance.
TEST_F(UserStaffTest, ThePhysioAndTheMedicalCentresTopPhysioDate) {
    auto* centre = static_cast<FacMedOffer*>(club_->GetMedicalCentre());
    ASSERT_NE(centre, nullptr);
    centre->level = Offer::kTopLevel;
    centre->topLevelDate = 0;
    const ObjectRef average = Physio(60);  // band 3
    ASSERT_EQ(Hire(average), 1);
    EXPECT_EQ(centre->topLevelDate, 0u);
    ASSERT_EQ(user_->DismissStaff(average), 1);
    const ObjectRef top = Physio(80);  // band 5
    ASSERT_EQ(user_->HireStaff(top, nullptr), 1);
    EXPECT_EQ(centre->topLevelDate, Now());
    centre->fee = 1234;
    ASSERT_EQ(user_->DismissStaff(top), 1);
    EXPECT_EQ(centre->topLevelDate, 0u);
    EXPECT_EQ(centre->fee, 0);
}

// Extending finds the person's contract and renews it by the terms; a
// person without a contract changes nothing.
TEST_F(UserStaffTest, ExtendingAContractAndAPersonWithoutOne) {
    const ObjectRef scout = Scout();
    ASSERT_EQ(Hire(scout), 1);
    Contract* contract = world_->Contracts().FindActiveByClubAndHolder(kClub, scout);
    ASSERT_NE(contract, nullptr);
    const std::uint32_t end = contract->end;
    EXPECT_EQ(user_->ExtendPersonContract(scout, 55000, 2), 1);
    EXPECT_EQ(contract->end, end + 2u * 525600u);
    EXPECT_EQ(static_cast<StaffContract*>(contract)->GetSalary(), 55000);

    const ObjectRef stranger = Scout();
    const std::int32_t count = world_->Contracts().Count();
    EXPECT_EQ(user_->ExtendPersonContract(stranger, 55000, 2), 0);
    EXPECT_EQ(world_->Contracts().Count(), count);

    // An ended contract of his with another club, listed before the running
    // one, stays as it was: the running contract is the one renewed.
    const ObjectRef returning = Scout();
    auto earlier = std::make_unique<StaffContract>();
    earlier->Init(ObjectRef(2, ObjectType::kClub), returning, 30000, 1, Now());
    earlier->SetEnded(true);
    const Contract* old = earlier.get();
    const std::uint32_t oldEnd = old->end;
    ASSERT_EQ(world_->Contracts().Add(std::move(earlier)), 1);
    ASSERT_EQ(Hire(returning), 1);
    Contract* running = world_->Contracts().FindActiveByClubAndHolder(kClub, returning);
    ASSERT_NE(running, nullptr);
    const std::uint32_t runningEnd = running->end;
    EXPECT_EQ(user_->ExtendPersonContract(returning, 45000, 1), 1);
    EXPECT_EQ(running->end, runningEnd + 525600u);
    EXPECT_EQ(static_cast<StaffContract*>(running)->GetSalary(), 45000);
    EXPECT_EQ(old->end, oldEnd);
    EXPECT_EQ(static_cast<const StaffContract*>(old)->GetSalary(), 30000);
}

// --- Applicants and scouts ----------------------------------------------------

TEST_F(UserStaffTest, StaffApplicantsAnswerElevenWhenStoredOrFull) {
    for (std::int32_t i = 0; i < UserManager::kStaffApplicants; ++i) {
        EXPECT_EQ(user_->AddStaffApplicant(ObjectRef(static_cast<std::uint16_t>(100 + i), 7)), 11) << i;
    }
    EXPECT_EQ(user_->AddStaffApplicant(ObjectRef(104, 7)), 4);
    EXPECT_EQ(user_->AddStaffApplicant(ObjectRef(200, 7)), 11);
    EXPECT_FALSE(user_->IsStaffApplicant(ObjectRef(200, 7)));
    user_->RemoveStaffApplicant(ObjectRef(104, 7));
    EXPECT_FALSE(user_->IsStaffApplicant(ObjectRef(104, 7)));
    EXPECT_EQ(user_->AddStaffApplicant(ObjectRef(200, 7)), 11);
    EXPECT_EQ(user_->staffApplicants[4], ObjectRef(200, 7));
    // The staff tables do not regenerate an applicant.
    EXPECT_TRUE(GetStaffServices().IsStaffApplicant(ObjectRef(200, 7)));
}

// The free scout: idle, ability above 0, the best, the first of equals, and
// none with a 372, 380 or 377 about him; the match scout is the first in the
// standing assignment (state 6).
TEST_F(UserStaffTest, FreeScoutAndMatchScout) {
    EXPECT_TRUE(user_->PickFreeScout().IsNull());
    // Each hired at once, so the next is another unemployed scout.
    const ObjectRef a = Scout(60);
    ASSERT_EQ(Hire(a), 1);
    const ObjectRef b = Scout(70);
    ASSERT_EQ(Hire(b), 1);
    const ObjectRef c = Scout(70);
    ASSERT_EQ(Hire(c), 1);
    const ObjectRef d = Scout(90);
    ASSERT_EQ(Hire(d), 1);
    refs::ToScout(d)->state = Scout::kWatchPlayer;
    EXPECT_EQ(user_->PickFreeScout(), b);
    for (std::int32_t id : {372, 380, 377}) {
        EmptyInbox();
        Plant(id, b);
        EXPECT_EQ(user_->PickFreeScout(), c) << id;
    }
    EXPECT_TRUE(user_->FindScoutInState6().IsNull());
    refs::ToScout(c)->state = Scout::kStanding;
    refs::ToScout(a)->state = Scout::kStanding;
    EXPECT_EQ(user_->FindScoutInState6(), a);
    EXPECT_TRUE(user_->GetYouthCoachRef().IsNull());
    const ObjectRef youth = CoachOfRole(Coach::kYouth);
    ASSERT_EQ(Hire(youth), 1);
    EXPECT_EQ(user_->GetYouthCoachRef(), youth);
}

// --- Facilities and the stadium ----------------------------------------------

// Nothing without a request; refused (the request cleared, 1003/1009/1015)
// when the balance is below the quote or the level is reached; else
// 1000/1006/1012; always to the chairman.
TEST_F(UserStaffTest, FacilityRequestReports) {
    struct Case {
        const char* what;
        std::int32_t request;  // index into facilityRequests
        void (*report)(UserManager&);
        Offer* (Club::*facility)() const;
        std::int32_t accepted;
        std::int32_t refused;
    };
    const Case cases[] = {
        {"medical centre", 0, [](UserManager& u) { u.ReportMedicalCentreRequest(); }, &Club::GetMedicalCentre,
         1006, 1009},
        {"club shop", 1, [](UserManager& u) { u.ReportClubShopRequest(); }, &Club::GetClubShop, 1000, 1003},
        {"training centre", 2, [](UserManager& u) { u.ReportTrainingCentreRequest(); },
         &Club::GetTrainingCentre, 1012, 1015}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer* facility = (club_->*c.facility)();
        ASSERT_NE(facility, nullptr);
        facility->level = 1;
        std::int32_t& request = user_->facilityRequests[static_cast<std::size_t>(c.request)];
        UpgradeTerms terms;
        facility->MakeRandom(2, terms);
        ASSERT_GT(terms.cost, 0);
        MessagePostRecorder recorder;
        request = 0;
        c.report(*user_);
        EXPECT_TRUE(recorder.Posts().empty());

        request = 2;
        user_->ledger.balance = terms.cost;
        c.report(*user_);
        ASSERT_EQ(recorder.Count(c.accepted), 1);
        EXPECT_EQ(recorder.Last(c.accepted)->subject, kChairman);
        EXPECT_EQ(request, 2);

        user_->ledger.balance = terms.cost - 1;
        c.report(*user_);
        EXPECT_EQ(recorder.Count(c.refused), 1);
        EXPECT_EQ(request, 0);

        request = 1;  // the level it has
        user_->ledger.balance = 1000000000;
        c.report(*user_);
        EXPECT_EQ(recorder.Count(c.refused), 2);
        EXPECT_EQ(request, 0);
    }
}

// Before any home match the club's scaled fan base stands for its crowds:
// nearly full from a capacity figure of fans x 100 / 90 down.
TEST_F(UserStaffTest, StadiumNearlyFullFallsBackToTheFanBase) {
    const std::int32_t fans = static_cast<std::int32_t>(club_->ScaledFanBase());
    ASSERT_GT(fans, 0);
    // capacity x 90 / 100 <= fans: the largest such capacity and the next.
    std::int32_t capacity = fans * 100 / 90;
    while (static_cast<std::int64_t>(capacity + 1) * 90 / 100 <= fans) ++capacity;
    EXPECT_EQ(user_->IsStadiumNearlyFull(capacity), 1);
    EXPECT_EQ(user_->IsStadiumNearlyFull(capacity + 1), 0);
    user_->Resign();
    EXPECT_EQ(user_->IsStadiumNearlyFull(1), 0);
}

// After home league matches (the user's own matches played as the match
// screen's quick result plays them) the club's crowds are its average attendance
// in this season's attendance ranking, not its fan base. The oracle is the
// played home league fixtures at the club's own ground, summed here; the
// board of the user's stadium project answers by the same test: plans
// (1018) for the largest capacity figure the crowds fill to 90 %, a refusal
// (1021) for one seat more.
TEST_F(UserStaffTest, StadiumNearlyFullReadsTheCrowdsOfPlayedHomeMatches) {
    FixtureSystem* fixtures = world_->Competitions().GetFixtureSystem();
    ASSERT_NE(fixtures, nullptr);
    std::int64_t total = 0;
    std::int64_t matches = 0;
    for (std::int32_t day = 0; day < 200 && matches < 2; ++day) {
        const std::uint32_t target = Now() + 1440;
        world_->Clock().SetTarget(target);
        for (std::int32_t run = 0; run < 8 && Now() < target; ++run) world_->WorkerTick();
        ASSERT_GE(Now(), target) << "day " << day;
        // The user's own match waits for him: he has it played, as the
        // match screen's quick result does.
        RefList due;
        FixtureFilter today;
        today.out = &due;
        today.club = kClub;
        today.to = Now();
        fixtures->ListFixtures(today);
        for (const ObjectRef& ref : due) {
            Fixture* f = fixtures->GetFixture(ref);
            if (f && !f->IsPlayed()) f->Play();
        }
        RefList list;
        FixtureFilter filter;
        filter.out = &list;
        filter.club = kClub;
        filter.competition = club_->m_league;
        filter.homeAway = 1;
        filter.friendly = 1;
        filter.playedOnly = 1;
        fixtures->ListFixtures(filter);
        total = 0;
        matches = 0;
        for (const ObjectRef& ref : list) {
            const Fixture* f = fixtures->GetFixture(ref);
            if (!f || f->GetVenue().index != club_->m_stadium.index) continue;
            total += f->Attendance();
            ++matches;
        }
    }
    ASSERT_GE(matches, 2) << "two home league matches within 200 days";
    ASSERT_EQ(user_->GetClubRef(), kClub);
    const std::int64_t average = total / matches;
    const std::int64_t fans = club_->ScaledFanBase();
    ASSERT_NE(average, fans) << "the two paths must be told apart";
    std::int32_t capacity = static_cast<std::int32_t>(average * 100 / 90);
    while (static_cast<std::int64_t>(capacity + 1) * 90 / 100 <= average) ++capacity;
    while (static_cast<std::int64_t>(capacity) * 90 / 100 > average) --capacity;
    EXPECT_EQ(user_->IsStadiumNearlyFull(capacity), 1);
    EXPECT_EQ(user_->IsStadiumNearlyFull(capacity + 1), 0);
    // The fan base would answer otherwise on one side of the boundary.
    const bool fansFill = fans >= static_cast<std::int64_t>(capacity) * 90 / 100;
    const bool fansFillOneMore = fans >= static_cast<std::int64_t>(capacity + 1) * 90 / 100;
    EXPECT_TRUE(!fansFill || fansFillOneMore) << "fans " << fans << " average " << average;

    UserStadium& project = world_->GetUserStadium();
    for (const std::int32_t figure : {capacity, capacity + 1}) {
        SCOPED_TRACE(figure);
        MessagePostRecorder recorder;
        project.ClearProject();
        ASSERT_EQ(project.StartProject(project.currentLevel + 1), 1);
        project.capacity = figure;
        project.nextDate = Now();
        world_->Clock().SetFlags(GameClock::kNewDay);
        project.DailyUpdate(world_->Clock());
        const std::int32_t answer = figure == capacity ? 1018 : 1021;
        EXPECT_EQ(recorder.Count(answer), 1);
        EXPECT_EQ(recorder.Count(answer == 1018 ? 1021 : 1018), 0);
    }
    project.ClearProject();
}

// --- Friendlies, the chairman and the board -------------------------------------

// Without a coach nothing; with userFlags bit 15 the first-team coach
// arranges 2 + draw % 3 friendlies (fixtures of the club marked friendly);
// without it he asks by 479, kept 37 - day days before July.
TEST_F(UserStaffTest, PreSeasonFriendlies) {
    MessagePostRecorder recorder;
    user_->ArrangeFriendlies();
    EXPECT_TRUE(recorder.Posts().empty());
    const ObjectRef coach = CoachOfRole(Coach::kFirstTeam);
    ASSERT_EQ(Hire(coach), 1);
    user_->userFlags &= ~(1u << 15);
    user_->ArrangeFriendlies();
    ASSERT_EQ(recorder.Count(479), 1);
    EXPECT_EQ(recorder.Last(479)->subject, coach);
    const std::int32_t slot = Informer().FindById(479);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(Informer().GetMessage(slot)->delay, 37 - 25);  // 25 June

    const FixtureSystem* fixtures = world_->Competitions().GetFixtureSystem();
    ASSERT_NE(fixtures, nullptr);
    const auto friendlies = [&] {
        RefList list;
        FixtureFilter filter;
        filter.out = &list;
        filter.club = kClub;
        filter.friendly = 2;
        return fixtures->ListFixtures(filter);
    };
    // With bit 15 the coach arranges them himself (how he finds partners is
    // the coach's own affair): no question, the draw of 2-4 made, at most
    // that many new friendlies.
    user_->userFlags |= 1u << 15;
    const std::uint32_t state = GlobalRandomState();
    const std::int32_t wanted = static_cast<std::int32_t>(MinStdStep(state) % 3) + 2;
    const std::int32_t before = friendlies();
    user_->ArrangeFriendlies();
    EXPECT_EQ(recorder.Count(479), 1);
    EXPECT_NE(GlobalRandomState(), state);
    EXPECT_LE(friendlies() - before, wanted);
}

// The league's stage 1 starts the user's pre-season: his coach's question
// 479; another league's stage 1 does nothing.
TEST_F(UserStaffTest, TheLeaguesFirstStageAsksForFriendlies) {
    ASSERT_EQ(Hire(CoachOfRole(Coach::kFirstTeam)), 1);
    user_->userFlags &= ~(1u << 15);
    CompetitionDefinition* league = world_->Definitions().Find(club_->m_league.index);
    ASSERT_NE(league, nullptr);
    CompetitionDefinition* other = nullptr;
    for (std::int32_t id = 1; id < 64 && !other; ++id) {
        CompetitionDefinition* d = world_->Definitions().Find(id);
        if (d && d != league && d->GetCompetition()) other = d;
    }
    ASSERT_NE(other, nullptr);
    MessagePostRecorder recorder;
    other->SetStage(0);
    other->SetStage(1);
    EXPECT_EQ(recorder.Count(479), 0);
    league->SetStage(0);
    league->SetStage(1);
    EXPECT_EQ(recorder.Count(479), 1);
}

// Request A: 54 with the user as second reference, kept a day while a
// message using definition 2263 waits; B and C: 1096 and 1099; all to the
// chairman.
TEST_F(UserStaffTest, ChairmanRequests) {
    MessagePostRecorder recorder;
    user_->ChairmanRequestA();
    user_->ChairmanRequestB();
    user_->ChairmanRequestC();
    for (std::int32_t id : {54, 1096, 1099}) {
        ASSERT_EQ(recorder.Count(id), 1) << id;
        EXPECT_EQ(recorder.Last(id)->subject, kChairman) << id;
    }
    const InboxMessage* a = Informer().GetMessage(Informer().FindById(54));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->secondRef, user_->GetRef());
    EXPECT_EQ(a->delay, 0);

    EmptyInbox();
    // The sample messages may already define 2263.
    MessageDefinition* kept = Informer().GetDefinition(2263);
    if (!kept) kept = Informer().AddDefinition(2263, 1, 0, 1, 1);
    ASSERT_NE(kept, nullptr);
    Plant(2263, kChairman)->definition = kept;
    user_->ChairmanRequestA();
    const InboxMessage* again = Informer().GetMessage(Informer().FindById(54));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->delay, 1);
}

// Under threat the appeal is heard: an even draw posts 2264, an odd one
// 2268 and 5 reputation points, both set userFlags bit 28; not under threat
// 2266 and the bit unchanged.
TEST_F(UserStaffTest, TheAppealToTheBoard) {
    struct Case {
        const char* what;
        bool threatened;
        std::uint32_t state;  // the global generator before the appeal
    };
    // From state 1 the next draw is 16807 (odd); from 2 it is 33614 (even).
    const Case cases[] = {{"odd draw", true, 1}, {"even draw", true, 2}, {"not threatened", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyInbox();
        user_->userFlags &= ~(1u << 28);
        user_->reputationBaseline = 50;
        user_->reputation = c.threatened ? -100 : 200;
        const std::int32_t reputation = user_->reputation;
        SetGlobalRandomState(c.state);
        MessagePostRecorder recorder;
        user_->AppealToBoard();
        const std::int32_t expected = !c.threatened ? 2266 : (c.state == 1 ? 2268 : 2264);
        ASSERT_EQ(recorder.Posts().size(), 1u);
        EXPECT_EQ(recorder.Posts()[0].id, expected);
        EXPECT_EQ(recorder.Posts()[0].subject, kChairman);
        EXPECT_EQ(user_->reputation, reputation + (expected == 2268 ? 5 : 0));
        EXPECT_EQ((user_->userFlags >> 28) & 1u, c.threatened ? 1u : 0u);
    }
}

// --- The message gate ---------------------------------------------------------

// One table over the gate's ids: each case builds its state, then asks the
// gate about a subject and an id.
TEST_F(UserStaffTest, TheMessageGate) {
    // Players of another club, of another league: a free one and one whose
    // contract runs out.
    Player* other = nullptr;
    Player* expiring = nullptr;
    for (std::int32_t i = 1; i < world_->Players().SlotCount() && !expiring; ++i) {
        Player* p = world_->Players().GetItem(i);
        if (!p || p->IsOnLoan() || p->IsGenerated() || !p->StoredClubRef().IsClub() ||
            p->StoredClubRef() == kClub) {
            continue;
        }
        if (!other) {
            other = p;
        } else {
            expiring = p;
        }
    }
    ASSERT_NE(expiring, nullptr);
    other->StoreTransferStatus(kStatusNormal);
    expiring->StoreTransferStatus(kStatusNormal | 2048);
    expiring->SetLoanMarker(0);
    ASSERT_NE(club_->TransferWindowState(false), 1);
    ASSERT_NE(refs::ToClub(other->StoredClubRef())->TransferWindowState(false), 1);
    const ObjectRef player = other->GetRef();
    const ObjectRef scouts[5] = {Scout(50, 0), Scout(50, 1), Scout(50, 2), Scout(50, 3), Scout(50, 4)};
    const ObjectRef coach = CoachOfRole(Coach::kFirstTeam);

    struct Case {
        const char* what;
        std::function<void()> setup;
        ObjectRef subject;
        std::int32_t id;
        std::int32_t blocked;
    };
    const auto hireScouts = [&](std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ(Hire(scouts[i]), 1);
    };
    const auto busy = [&](std::int32_t i, std::int32_t state) { refs::ToScout(scouts[i])->state = state; };
    const auto transfer = [&](ObjectRef who, std::uint32_t state) {
        TransferRecord& record = world_->Transfers().Slot(0);
        record.SetPlayer(who);
        record.SetBuyer(kClub);
        record.SetState(state);
    };
    const auto loan = [&](ObjectRef who, std::uint32_t state) {
        Loan& record = world_->Loans().Slot(0);
        record = Loan(who, kClub);
        record.SetState(state);
    };
    const Case cases[] = {
        {"an allowed id", [] {}, player, 2266, 0},
        {"full inbox",
         [&] {
             while (Plant(9, kChairman)) {
             }
         },
         player, 2266, 1},
        {"same id about the subject", [&] { Plant(2266, player); }, player, 2266, 1},
        {"same id with the subject as second reference", [&] { Plant(2266, kChairman, player); }, player,
         2266, 1},
        {"same id about someone else", [&] { Plant(2266, kChairman); }, player, 2266, 0},
        {"youth candidate", [] {}, ObjectRef(50002, 3), 2266, 1},
        {"loaned player", [&] { other->SetLoanClub(2); }, player, 2266, 1},
        {"generated player", [&] { other->SetGenerated(1); }, player, 2266, 1},
        {"372, every scout busy, no 372",
         [&] {
             hireScouts(2);
             busy(0, 4);
             busy(1, 3);
         },
         player, 372, 1},
        {"372, one scout idle",
         [&] {
             hireScouts(2);
             busy(0, 4);
         },
         player, 372, 0},
        {"377, busy scout",
         [&] {
             hireScouts(1);
             busy(0, 5);
         },
         scouts[0], 377, 1},
        {"380, idle scout", [&] { hireScouts(1); }, scouts[0], 380, 0},
        {"386, five scouts", [&] { hireScouts(5); }, scouts[0], 386, 1},
        {"386, four scouts", [&] { hireScouts(4); }, scouts[0], 386, 0},
        {"473, first-team coach hired", [&] { ASSERT_EQ(Hire(coach), 1); }, CoachOfRole(0, 50, 1), 473, 1},
        {"473, none hired", [] {}, coach, 473, 0},
        {"10, youth coach hired", [&] { ASSERT_EQ(Hire(CoachOfRole(Coach::kYouth)), 1); }, coach, 10, 1},
        {"437, goalkeeping coach hired", [&] { ASSERT_EQ(Hire(CoachOfRole(Coach::kGoalkeeping)), 1); }, coach,
         437, 1},
        {"449, fitness coach hired", [&] { ASSERT_EQ(Hire(CoachOfRole(Coach::kFitness)), 1); }, coach, 449,
         1},
        {"449, another role hired", [&] { ASSERT_EQ(Hire(CoachOfRole(Coach::kYouth)), 1); }, coach, 449, 0},
        {"398, physio hired", [&] { ASSERT_EQ(Hire(Physio()), 1); }, Physio(50, 1), 398, 1},
        {"467, commercial manager hired", [&] { ASSERT_EQ(Hire(CommercialManager()), 1); },
         CommercialManager(50, 1), 467, 1},
        {"344, related 1793 about the subject", [&] { Plant(1793, player); }, player, 344, 1},
        {"1000, related 1003", [&] { Plant(1003, kChairman); }, kChairman, 1000, 1},
        {"1006, related 1009", [&] { Plant(1009, kChairman); }, kChairman, 1006, 1},
        {"1012, related 1015", [&] { Plant(1015, kChairman); }, kChairman, 1012, 1},
        {"1012, related 1015 about another", [&] { Plant(1015, kClub); }, kChairman, 1012, 0},
        {"2268, appealed this month", [&] { user_->userFlags |= 1u << 28; }, kChairman, 2268, 1},
        {"2268, related 2264", [&] { Plant(2264, kChairman); }, kChairman, 2268, 1},
        {"2268, free", [] {}, kChairman, 2268, 0},
        {"516, open negotiation", [&] { transfer(player, 5); }, player, 516, 1},
        {"516, negotiation in state 3", [&] { transfer(player, 3); }, player, 516, 0},
        {"516, even with a 516 waiting", [&] { Plant(516, player); }, player, 516, 0},
        {"2291, contract not running out", [] {}, player, 2291, 1},
        {"2291, contract running out", [] {}, expiring->GetRef(), 2291, 0},
        {"2291, running out with a loan marker", [&] { expiring->SetLoanMarker(3); }, expiring->GetRef(),
         2291, 1},
        {"486, free to ask", [] {}, player, 486, 0},
        {"486, own loan request open", [&] { loan(player, 5); }, player, 486, 1},
        {"486, own loan request in state 2", [&] { loan(player, 2); }, player, 486, 0},
        {"486, contract running out", [] {}, expiring->GetRef(), 486, 1},
        {"486, not a player", [] {}, kChairman, 486, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the plain state: no staff, an empty inbox, no records.
        Roster().FireScouts();
        Roster().FireCoaches();
        Roster().FirePhysios();
        Roster().FireCommercialManager();
        for (const ObjectRef& s : scouts) refs::ToScout(s)->state = Scout::kIdle;
        EmptyInbox();
        user_->userFlags &= ~(1u << 28);
        other->SetLoanClub(0);
        other->SetGenerated(0);
        expiring->SetLoanMarker(0);
        world_->Transfers().Slot(0) = TransferRecord();
        world_->Loans().Slot(0) = Loan();
        c.setup();
        EXPECT_EQ(user_->IsMessageBlocked(c.subject, c.id), c.blocked);
    }
    // Without a club everything is blocked.
    EmptyInbox();
    user_->Resign();
    EXPECT_EQ(user_->IsMessageBlocked(player, 2266), 1);
}

// --- Youth candidates -----------------------------------------------------------

void Rate(Player& player, std::int32_t rating) {
    player.SetStoredAttribute(Player::kAttributePotential, rating);
    player.SetAgeFactor(255);
}

// Joining a club made five candidates {50000 + i, 3}, each with an agent;
// the player table reaches them through their indices.
TEST_F(UserStaffTest, JoiningMakesFiveYouthCandidates) {
    for (std::int32_t i = 0; i < UserManager::kYouthCandidates; ++i) {
        const Player& youth = user_->youthCandidates[static_cast<std::size_t>(i)];
        EXPECT_EQ(youth.GetRef(), ObjectRef(static_cast<std::uint16_t>(50000 + i), 3)) << i;
        EXPECT_EQ(youth.IsActive(), 1) << i;
        EXPECT_LE(youth.GetAge(), 19u) << i;
        EXPECT_NE(youth.GetAgent(), 0) << i;
        EXPECT_EQ(world_->Players().GetPlayer(50000u + static_cast<std::uint32_t>(i)), &youth) << i;
    }
}

// The month's renewal changes one candidate and keeps his reference and
// agent; the season review renews all five.
TEST_F(UserStaffTest, MonthlyAndYearlyRenewal) {
    std::vector<std::uint32_t> births;
    for (std::int32_t i = 0; i < UserManager::kYouthCandidates; ++i) {
        user_->youthCandidates[static_cast<std::size_t>(i)].SetBirthDate(7u + static_cast<std::uint32_t>(i));
        user_->youthCandidates[static_cast<std::size_t>(i)].SetAgent(90 + i);
    }
    GameClock clock;
    clock.SetMinutes(PackedDate::Make(2006, 7, 31).ToMinutes());
    clock.Advance(1440);
    ASSERT_TRUE(clock.IsNewMonth());
    user_->DailyUpdate(clock, 0);
    std::int32_t renewed = 0;
    for (std::int32_t i = 0; i < UserManager::kYouthCandidates; ++i) {
        const Player& youth = user_->youthCandidates[static_cast<std::size_t>(i)];
        if (youth.GetBirthDate() != 7u + static_cast<std::uint32_t>(i)) ++renewed;
        EXPECT_EQ(youth.GetRef(), ObjectRef(static_cast<std::uint16_t>(50000 + i), 3));
        EXPECT_EQ(youth.GetAgent(), 90 + i);
        EXPECT_EQ(youth.IsActive(), 1);
    }
    EXPECT_EQ(renewed, 1);

    for (Player& youth : user_->youthCandidates) youth.SetBirthDate(7);
    user_->SeasonReview();
    for (const Player& youth : user_->youthCandidates) EXPECT_NE(youth.GetBirthDate(), 7u);
}

// The offer keeps the best three in order; an equal rating does not
// displace the earlier candidate.
TEST_F(UserStaffTest, TheYouthOfferKeepsTheBestThree) {
    const std::int32_t ratings[] = {50, 70, 60, 70, 80};
    for (std::int32_t i = 0; i < 5; ++i)
        Rate(user_->youthCandidates[static_cast<std::size_t>(i)], ratings[i]);
    auto offer = std::make_unique<YouthOffer>();
    offer->accepted.fill(7);
    user_->OfferYouthCandidates(*offer);
    EXPECT_EQ(offer->players[0].GetRef().index, 50004);
    EXPECT_EQ(offer->players[1].GetRef().index, 50001);
    EXPECT_EQ(offer->players[2].GetRef().index, 50003);
    EXPECT_EQ(offer->players[2].CurrentRating(), 70);
    for (std::int32_t word : offer->accepted) EXPECT_EQ(word, 0);
}

// 32 players (loaned-in ones counted) get three empty players; accepting an
// empty place signs nobody (4) and renews no candidate.
TEST_F(UserStaffTest, AFullSquadIsOfferedNobodyAndSignsNobody) {
    std::int32_t squad = Roster().CountMembers(ObjectType::kPlayer) + Roster().CountLoansIn(false);
    ASSERT_LT(squad, 32);
    while (squad < 32) {
        const std::int32_t index = world_->Players().AddAtFirstFree();
        ASSERT_GT(index, 0);
        Player& p = *world_->Players().GetItem(index);
        p.Person::SetRef(ObjectRef(static_cast<std::uint16_t>(index), 3));
        p.SetActive(1);
        Roster().AddMember(p.GetRef());
        ++squad;
    }
    auto offer = std::make_unique<YouthOffer>();
    user_->OfferYouthCandidates(*offer);
    for (const Player& place : offer->players) EXPECT_TRUE(place.GetRef().IsNull());
    const std::uint32_t birth = user_->youthCandidates[0].GetBirthDate();
    const std::int32_t players = world_->Players().UsedCount();
    offer->accepted.fill(1);
    EXPECT_EQ(user_->SignYouthCandidates(*offer), 4);
    EXPECT_EQ(Roster().CountMembers(ObjectType::kPlayer), 32);
    EXPECT_EQ(world_->Players().UsedCount(), players);
    EXPECT_EQ(user_->youthCandidates[0].GetBirthDate(), birth);
}

// Signing recycles a weak player (the first rated 35, else 40, ... or less,
// with no appearances) who was not in the user's league: the world keeps its number of players, the
// record becomes the candidate at the user's club with a contract and
// status 1, and the candidate's place holds a new youngster.
TEST_F(UserStaffTest, SigningRecyclesAWeakPlayerOfAnotherLeague) {
    struct Before {
        std::int32_t rating;
        std::int32_t appearances;
        ObjectRef club;
    };
    std::map<std::uint16_t, Before> before;
    for (std::int32_t i = 1; i < world_->Players().SlotCount(); ++i) {
        if (const Player* p = world_->Players().GetItem(i)) {
            before[p->GetRef().index] = {p->CurrentRating(), p->GetAppearances(), p->StoredClubRef()};
        }
    }
    const std::int32_t players = world_->Players().UsedCount();
    const std::int32_t members = Roster().CountMembers(ObjectType::kPlayer);
    auto offer = std::make_unique<YouthOffer>();
    user_->OfferYouthCandidates(*offer);
    const Player& chosen = offer->players[0];
    ASSERT_GE(chosen.GetRef().index, 50000);
    const std::int32_t candidate = chosen.GetRef().index - 50000;
    const std::uint32_t birth = chosen.GetBirthDate();
    const std::int32_t agent = user_->youthCandidates[static_cast<std::size_t>(candidate)].GetAgent();
    offer->accepted = {1, 0, 0};
    EXPECT_EQ(user_->SignYouthCandidates(*offer), 1);

    EXPECT_EQ(world_->Players().UsedCount(), players);
    EXPECT_EQ(Roster().CountMembers(ObjectType::kPlayer), members + 1);
    const Player* signed_ = nullptr;
    for (const ObjectRef& member : Roster().Members()) {
        const Player* p = member.IsPlayer() ? refs::ToPlayer(member) : nullptr;
        if (p && p->GetBirthDate() == birth) signed_ = p;
    }
    ASSERT_NE(signed_, nullptr);
    const Before& was = before.at(signed_->GetRef().index);
    // The sample world has players of another league rated 35 or less
    // without appearances (young reserves of weak clubs), so the search
    // takes the first of them, at the first threshold.
    const auto eligible = [&](const Before& b) {
        const Club* c = refs::ToClub(b.club);
        return b.appearances == 0 && b.club != kClub && (!c || c->m_league != club_->m_league);
    };
    std::uint16_t first = 0;
    for (const auto& [index, b] : before) {
        if (first == 0 && eligible(b) && b.rating <= 35) first = index;
    }
    EXPECT_EQ(signed_->GetRef().index, first);
    EXPECT_LE(was.rating, 35);
    EXPECT_EQ(was.appearances, 0);
    EXPECT_NE(was.club, kClub);
    if (const Club* old = refs::ToClub(was.club)) {
        EXPECT_NE(old->m_league, club_->m_league);
    }
    EXPECT_EQ(signed_->GetClubRef(), kClub);
    EXPECT_EQ(signed_->GetTransferStatus(), kStatusNormal);
    EXPECT_NE(world_->Contracts().FindPlayerContract(signed_->GetRef()), nullptr);
    const Player& renewed = user_->youthCandidates[static_cast<std::size_t>(candidate)];
    EXPECT_NE(renewed.GetBirthDate(), birth);
    EXPECT_EQ(renewed.GetRef(), chosen.GetRef());
    EXPECT_EQ(renewed.GetAgent(), agent);
}

// A world where nobody may be recycled (every player counted at the user's
// club) ends the search after one round of thresholds: nothing signed.
TEST_F(UserStaffTest, SigningEndsWhenNoRecordCanBeRecycled) {
    for (std::int32_t i = 1; i < world_->Players().SlotCount(); ++i) {
        if (Player* p = world_->Players().GetItem(i)) p->RestoreStoredClubRef(kClub);
    }
    auto offer = std::make_unique<YouthOffer>();
    user_->OfferYouthCandidates(*offer);
    offer->accepted.fill(1);
    const std::uint32_t birth = user_->youthCandidates[0].GetBirthDate();
    EXPECT_EQ(user_->SignYouthCandidates(*offer), 4);
    EXPECT_EQ(user_->youthCandidates[0].GetBirthDate(), birth);
}

// Assign copies every saved field and the Person part of another player.
TEST_F(UserStaffTest, AssignCopiesTheWholePlayer) {
    const Player& from = user_->youthCandidates[1];
    Player to;
    to.Assign(from);
    PlayerSaveRecord a, b;
    from.SaveRecord(a);
    to.SaveRecord(b);
    ByteWriter wa, wb;
    a.Write(wa);
    b.Write(wb);
    EXPECT_EQ(wa.data(), wb.data());
    EXPECT_EQ(to.GetRef(), from.GetRef());
    EXPECT_EQ(to.Flags(), from.Flags());
    EXPECT_EQ(to.GetCountryRef(), from.GetCountryRef());
    EXPECT_EQ(to.GetStateWord(), from.GetStateWord());
    EXPECT_EQ(&to.Assign(to), &to);
}

// The yes-answer to the coach's offer to set up the training (message 994)
// hands the training to him: the schedule's own planning switch goes on
// again after the user had taken the planning himself, which the coach's
// context entry shows; the user's flag words are not touched.
TEST_F(UserStaffTest, TheTrainingOfferAnsweredYesHandsThePlanningToTheCoach) {
    user_->schedule.ToggleCoachPlanning();
    ASSERT_FALSE(user_->schedule.CoachPlans());
    const std::uint32_t flags = user_->userFlags;
    const std::uint32_t flags2 = user_->userFlags2;
    InboxMessage* offer = Plant(994, kChairman);
    ASSERT_NE(offer, nullptr);
    const MessageDefinition* definition = Informer().GetDefinition(994);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->CallFirstHandler(offer), 0);
    EXPECT_TRUE(user_->schedule.CoachPlans());
    EXPECT_EQ(user_->userFlags, flags);
    EXPECT_EQ(user_->userFlags2, flags2);
}

}  // namespace
}  // namespace varnok::test
