// The user's employment contract and his staff's contracts, run day by day
// by the world's contract list on a small world with a test user.

#include <gtest/gtest.h>

#include "base/byte_io.h"
#include "economy/contract_chunks.h"
#include "economy/contract_list.h"
#include "economy/manager_contract.h"
#include "economy/staff_contract.h"
#include "people/club_roster_staff.h"
#include "people/staff.h"
#include "tests/economy/club_money_world.h"
#include "world/club_table.h"
#include "world/staff_tables.h"

namespace varnok::test {
namespace {

// Bucket 16 (staff and manager wages) of the user's ledger.
constexpr std::int32_t kWageBucket = 16;

// Adds nothing to ClubMoneyTest except a name of its own for the group. The base world stands on 1
// August 2006, so the first NextDay() reaches 2 August, the day of the month on which salaries are
// paid. The day counts in the tests below all start from there.
class ManagerContractTest : public ClubMoneyTest {};

TEST_F(ManagerContractTest, KindsAreRegisteredWithTheirChunkSizes) {
    struct Case {
        std::int32_t kind;
        std::size_t chunk;
    };
    // The second figure is a row of kContractChunks, so the check ties the record sizes to the
    // order of that table as well.
    for (const Case c : {Case{kManagerContractKind, 0}, Case{kStaffContractKind, 1}}) {
        std::unique_ptr<Contract> made = MakeContract(c.kind);
        ASSERT_NE(made, nullptr) << c.kind;
        EXPECT_EQ(made->GetKind(), c.kind);
        EXPECT_EQ(made->GetRecordSize(), kContractChunks[c.chunk].recordSize)
            << kContractChunks[c.chunk].name;
    }
}

TEST_F(ManagerContractTest, InitRoundsTheEndAndDrawsStableBonuses) {
    ManagerContract a;
    // The second argument is the end date in minutes and also the seed of the bonus draws. The end
    // is cut to a whole day: 1,000,000 / 1,440 gives 694 full days, and 694 x 1,440 = 999,360. The
    // seed is the uncut figure.
    a.Init(200000, 1000000, TestUser::kRef, ObjectRef(1, 15));
    EXPECT_EQ(a.end, 999360u);
    EXPECT_EQ(a.source.type, 19);
    // Seed 1,000,000: the first three steps of 16807 x s mod (2^31 - 1) are
    // 1,774,614,471, 1,692,524,561 and 691,908,565 (mod 20 = 11, mod 10 = 1,
    // mod 20 = 5): 200,000 x 41 %, x 6 %, x 45 %, the first two rounded up.
    EXPECT_EQ(a.GetBonus(1), 82000);
    // Each draw is added to a base percentage: 30 + 11 = 41, 5 + 1 = 6 and 40 + 5 = 45. The bases
    // and the moduli together give the ranges tested further down, 30 to 49, 5 to 14 and 40 to 59
    // % of the salary.
    EXPECT_EQ(a.GetBonus(2), 12000);
    EXPECT_EQ(a.GetBonus(3), 90000);
    ManagerContract b;
    // Only the club differs from the first contract, so equal bonuses show that the club has no
    // part in the draw.
    b.Init(200000, 1000000, TestUser::kRef, ObjectRef(2, 15));
    for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(a.GetBonus(i), b.GetBonus(i));
    // Any end date keeps the bonuses inside their ranges: 60,000..98,000 and
    // 10,000..28,000 in whole thousands, 80,000..118,000.
    for (std::uint32_t end = 1; end < 2000000000u; end += 97654321u) {
        ManagerContract c;
        c.Init(200000, end, TestUser::kRef, ObjectRef(1, 15));
        EXPECT_GE(c.GetBonus(1), 60000);
        EXPECT_LE(c.GetBonus(1), 98000);
        EXPECT_EQ(c.GetBonus(1) % 1000, 0);
        EXPECT_GE(c.GetBonus(2), 10000);
        EXPECT_LE(c.GetBonus(2), 28000);
        EXPECT_EQ(c.GetBonus(2) % 1000, 0);
        EXPECT_GE(c.GetBonus(3), 80000);
        EXPECT_LE(c.GetBonus(3), 118000);
    }
}

TEST_F(ManagerContractTest, PaysTwelfthsOnDayTwoRaisesTheRenewalAndEndsWithoutPayment) {
    Club& club = AddUserClub(1);
    const std::uint32_t end = Minutes(2006, 10, 15);
    auto contract = std::make_unique<ManagerContract>();
    contract->Init(100000, end, TestUser::kRef, club.m_ref);
    // The list owns the contract from here on and runs it on each day step; the local pointer is
    // empty afterwards.
    W().Contracts().Add(std::move(contract));

    NextDay();  // 2 August
    // 100,000 / 12 = 8,333.33, cut to whole units. The same sum goes to the club's wage bucket and
    // to the user's own earnings, because here the user is the employee as well.
    EXPECT_EQ(user.Booked(kWageBucket), 8333);
    EXPECT_EQ(user.earnings, 8333);
    Days(29);  // to 31 August
    EXPECT_EQ(user.earnings, 8333);
    EXPECT_EQ(posts.Count(ManagerContract::kRenewalMessage), 0);
    Days(15);  // 15 September: thirty days before the end
    // The cut is made on each payment and the rest is not carried over: three payments come to
    // 24,999, not 25,000.
    EXPECT_EQ(user.earnings, 2 * 8333);
    ASSERT_EQ(posts.Count(ManagerContract::kRenewalMessage), 1);
    EXPECT_EQ(posts.Last(ManagerContract::kRenewalMessage)->subject, ObjectRef(1, 13));
    Days(17);  // 2 October
    EXPECT_EQ(user.earnings, 3 * 8333);
    Days(12);  // 14 October: still running
    EXPECT_EQ(W().Contracts().CountOfKind(kManagerContractKind), 1);
    NextDay();  // 15 October: ended, removed, no final payment
    EXPECT_EQ(W().Contracts().CountOfKind(kManagerContractKind), 0);
    EXPECT_EQ(user.earnings, 3 * 8333);
    // Still one: the message is posted on a single day and is not repeated on the days that follow
    // or at the end.
    EXPECT_EQ(posts.Count(ManagerContract::kRenewalMessage), 1);
}

TEST_F(ManagerContractTest, AppointmentsSwitchRenewsFromTheClubsOfferWithoutAMessage) {
    Club& club = AddUserClub(1);
    // Set before the first day step, because the switch decides what happens when the notice date
    // passes: with it on, the contract is renewed in place and nobody is asked.
    GetContractSwitches().appointments = 1;
    const std::uint32_t end = Minutes(2006, 9, 1);
    auto contract = std::make_unique<ManagerContract>();
    contract->Init(100000, end, TestUser::kRef, club.m_ref);
    // Stays usable after the move because the list keeps the same object, and the renewal changes
    // that object instead of adding a new contract.
    ManagerContract* running = contract.get();
    W().Contracts().Add(std::move(contract));
    NextDay();  // 2 August: the notice date (2 August) passes on this step
    EXPECT_EQ(posts.Count(ManagerContract::kRenewalMessage), 0);
    // The club's offer: the least salary of 50,000 for a manager without a
    // reputation, for 3 years (reputation 0 against the clamped strength 1 of
    // a club without players), added to the month still to run.
    EXPECT_EQ(running->GetSalary(), 50000);
    // Two years is a loose lower bound for the three years offered, so the test does not depend on
    // how the new end is rounded to a day.
    EXPECT_GT(running->end, end + 2u * 525600u);
}

TEST_F(ManagerContractTest, ComparisonsAgainstZeroFiguresAnswerWithoutDividing) {
    ManagerContract zero;
    zero.end = Now();  // no time left
    ManagerContract some;
    some.SetSalary(100000);
    some.SetBonus(1, 5000);
    // The length is measured from the clock to the end, so both ends are set relative to Now().
    some.end = Now() + 2 * 525600;
    const GameClock& clock = W().Clock();
    // 0 against 0: the equal value; a figure against 0: twice it.
    EXPECT_EQ(zero.CompareSalary(zero), 80u);
    EXPECT_EQ(zero.CompareBonuses(zero), 10u);
    EXPECT_EQ(some.CompareSalary(zero), 160u);
    EXPECT_EQ(some.CompareBonuses(zero), 20u);
    EXPECT_EQ(some.CompareLength(zero, clock), 20u);
    // A contract scored against itself gets the equal value of each part: 80 for salary, 10 for
    // bonuses and 10 for length, 100 in all.
    EXPECT_EQ(some.Score(some, clock), 100u);
    // 150,000 against 100,000 x 80 = 120.
    ManagerContract more = some;
    more.SetSalary(150000);
    EXPECT_EQ(more.CompareSalary(some), 120u);
}

TEST_F(ManagerContractTest, ClubAnswersAManagersDemand) {
    Club& club = AddClub(1, 1000000, 2);
    ManagerContract offer;
    offer.Init(100000, Now() + 3 * 525600, TestUser::kRef, club.m_ref);
    // The bonuses must be set after Init, which draws its own from the end date and would
    // overwrite them. The offer's three come to 35,000, or 35 % of the salary.
    offer.SetBonus(1, 10000);
    offer.SetBonus(2, 5000);
    offer.SetBonus(3, 20000);
    struct Case {
        const char* what;
        std::int32_t salary;
        std::uint32_t years;
        std::int32_t b1, b2, b3;
        std::int32_t answer;
    };
    // Apart from the tripled case, each row moves away from the offer in one respect, so the
    // answer shows which term the club objects to. The rows for a single higher bonus total 40,000
    // or 45,000 and so stay under the 70 % limit, while 40,000 + 20,000 + 40,000 reaches 100 %. In
    // the tripled row 105,000 is only 26.25 % of 400,000, so the bonus limit is not what decides
    // it.
    const Case cases[] = {
        {"the same terms", 100000, 3, 10000, 5000, 20000, 1},
        {"a higher salary", 150000, 3, 10000, 5000, 20000, 2},
        {"a longer contract", 100000, 6, 10000, 5000, 20000, 7},
        {"everything tripled", 400000, 9, 30000, 15000, 60000, 9},
        {"bonuses over 70 % of the salary", 100000, 3, 40000, 20000, 40000, 8},
        {"bonus 1 higher (not top level)", 100000, 3, 20000, 5000, 20000, 4},
        {"bonus 2 higher", 100000, 3, 10000, 10000, 20000, 5},
        {"bonus 3 higher", 100000, 3, 10000, 5000, 30000, 6},
    };
    for (const Case& c : cases) {
        ManagerContract demand;
        demand.Init(c.salary, Now() + c.years * 525600, TestUser::kRef, club.m_ref);
        // Without these the bonuses drawn by Init would stand, and they would change with the
        // length and salary of the row.
        demand.SetBonus(1, c.b1);
        demand.SetBonus(2, c.b2);
        demand.SetBonus(3, c.b3);
        EXPECT_EQ(club.EvaluateManagerDemand(offer, demand), c.answer) << c.what;
    }
}

TEST_F(ManagerContractTest, RecordRoundTripsAndRefusesAnotherKind) {
    ManagerContract a;
    a.Init(123456, 5000000, TestUser::kRef, ObjectRef(3, 15));
    ByteWriter out;
    a.SaveRecord(out);
    ASSERT_EQ(out.size(), 60u);
    ManagerContract b;
    ByteReader in(out.data());
    ASSERT_TRUE(b.LoadRecord(in));
    EXPECT_EQ(b.Checksum(), a.Checksum());
    // Checked by value too, since equal checksums alone would not show that the salary came back
    // as it was written.
    EXPECT_EQ(b.GetSalary(), 123456);
    StaffContract staff;
    // A fresh reader starts at the first byte again; the other one has already been read through.
    ByteReader again(out.data());
    EXPECT_FALSE(staff.LoadRecord(again));
}

class StaffContractTest : public ClubMoneyTest {
protected:
    // Takes the first coach without a club, searching from slot 1, gives him the role and puts him
    // on the roster. The world must hold such a coach. Tests that call it twice rely on the first
    // coach having a club by then, or they would get the same man again.
    Coach& HireCoach(Club& club, std::int32_t role) {
        Coach* coach = nullptr;
        for (std::int32_t i = 1; i < W().Coaches().SlotCount() && !coach; ++i) {
            Coach* c = W().Coaches().GetItem(i);
            if (c && !c->GetClubRef().IsClub()) coach = c;
        }
        EXPECT_NE(coach, nullptr);
        coach->role = role;
        club.GetRoster()->AddMember(coach->GetRef());
        return *coach;
    }
    // Init is given a term of 0 years and the end is then set directly, so a test can choose the
    // exact minute at which the contract runs out. This happens before Add, so the list never sees
    // the provisional end. The list owns the contract: the returned pointer is good only until the
    // contract is removed.
    StaffContract* Employ(Club& club, ObjectRef holder, std::int32_t salary, std::uint32_t end) {
        auto contract = std::make_unique<StaffContract>();
        contract->Init(club.m_ref, holder, salary, 0, Now());
        contract->end = end;
        StaffContract* raw = contract.get();
        W().Contracts().Add(std::move(contract));
        return raw;
    }
    bool OnRoster(const Club& club, ObjectRef ref) const {
        for (ObjectRef m : club.GetRoster()->Members()) {
            if (m == ref) return true;
        }
        return false;
    }
};

TEST_F(StaffContractTest, InitSetsTheTermAndTheSource) {
    StaffContract c;
    c.Init(ObjectRef(1, 15), ObjectRef(4, 7), 60000, 2, 777);
    // Two years of 525,600 minutes are added to the start as it stands. Unlike the manager's
    // contract, the end is not cut to a whole day.
    EXPECT_EQ(c.end, 777u + 1051200u);
    EXPECT_EQ(c.source, StaffContract::kSource);
    EXPECT_EQ(c.start, 777u);
}

TEST_F(StaffContractTest, PaysOnDayTwoAndRunsDailyInTheLastNinetyDays) {
    Club& club = AddUserClub(1);
    Coach& coach = HireCoach(club, Coach::kFitness);
    StaffContract* contract = Employ(club, coach.GetRef(), 60000, Minutes(2007, 8, 1));
    NextDay();  // 2 August 2006
    // 60,000 / 12 = 5,000 on the first pay day, and 10,000 for the season after the second.
    EXPECT_EQ(user.Booked(kWageBucket), 5000);
    Days(30);  // 1 September
    EXPECT_FALSE(contract->Warned());
    NextDay();  // 2 September: this month's salary
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kWageBucket], 10000);
    // After 3 May 2007 00:00 (90 days before the end) the warning is set;
    // the pay stays monthly.
    SetDate(2007, 5, 1);
    NextDay();  // 2 May
    NextDay();  // 3 May, exactly 90 days before the end
    EXPECT_FALSE(contract->Warned());
    NextDay();  // 4 May
    EXPECT_TRUE(contract->Warned());
    // Read on 4 May, after the payment of 2 May. Ten more days lead to 14 May, short of the next
    // pay day, so a daily payment would show up as a difference. Whatever the jump in the date did
    // to the total does not matter here.
    const std::int32_t paid = user.ledger.buckets[FinanceLedger::kThisSeason][kWageBucket];
    Days(10);
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kWageBucket], paid);
}

TEST_F(StaffContractTest, AtTheEndTheHolderLeavesWithHisKindsMessage) {
    Club& club = AddUserClub(1);
    Coach& fitness = HireCoach(club, Coach::kFitness);
    Coach& firstTeam = HireCoach(club, Coach::kFirstTeam);
    Employ(club, fitness.GetRef(), 30000, Minutes(2006, 8, 3));
    Employ(club, firstTeam.GetRef(), 30000, Minutes(2006, 8, 3));
    // A staff contract is still there on its end date and goes on the following day, whereas the
    // manager's contract above is removed on the end date itself.
    Days(2);  // 3 August: at the end, still employed
    EXPECT_EQ(W().Contracts().CountOfKind(kStaffContractKind), 2);
    NextDay();  // 4 August: both have run out
    EXPECT_EQ(W().Contracts().CountOfKind(kStaffContractKind), 0);
    EXPECT_FALSE(OnRoster(club, fitness.GetRef()));
    EXPECT_FALSE(OnRoster(club, firstTeam.GetRef()));
    // The user is told of both departures, but only the fitness coach has a message of his own;
    // the first-team coach leaves without one.
    ASSERT_EQ(user.departed.size(), 2u);
    ASSERT_EQ(posts.Count(455), 1);
    EXPECT_EQ(posts.Last(455)->subject, fitness.GetRef());
    for (std::int32_t none : {443, 392, 404, 458}) EXPECT_EQ(posts.Count(none), 0) << none;
}

TEST_F(StaffContractTest, AccountReportsEndsSilently) {
    Club& club = AddUserClub(1);
    Coach& fitness = HireCoach(club, Coach::kFitness);
    GetContractSwitches().accountReports = 1;
    Employ(club, fitness.GetRef(), 30000, Minutes(2006, 8, 2));
    // Leads to 3 August, one day past the end, which is when a staff contract is removed. The
    // switch suppresses the message only: the holder still loses his place.
    Days(2);
    EXPECT_EQ(W().Contracts().CountOfKind(kStaffContractKind), 0);
    EXPECT_FALSE(OnRoster(club, fitness.GetRef()));
    EXPECT_EQ(posts.Count(455), 0);
}

TEST_F(StaffContractTest, DepartureMessagesByKindOfStaff) {
    AddClub(1);
    // Coaches are told apart by role, so these two must exist in the world. The plain references
    // below are judged by their type number alone, and 0 means that there is no message.
    Coach& keeper = HireCoach(*W().Clubs().GetItem(1), Coach::kGoalkeeping);
    Coach& youth = HireCoach(*W().Clubs().GetItem(1), Coach::kYouth);
    EXPECT_EQ(StaffContract::DepartureMessage(keeper.GetRef()), 443);
    EXPECT_EQ(StaffContract::DepartureMessage(youth.GetRef()), 0);
    EXPECT_EQ(StaffContract::DepartureMessage(ObjectRef(1, 6)), 392);
    EXPECT_EQ(StaffContract::DepartureMessage(ObjectRef(1, 8)), 404);
    EXPECT_EQ(StaffContract::DepartureMessage(ObjectRef(1, 26)), 458);
    EXPECT_EQ(StaffContract::DepartureMessage(ObjectRef(1, 3)), 0);
}

TEST_F(StaffContractTest, HiredStaffGetAStaffContractAndFiredStaffLoseIt) {
    Club& club = AddClub(1);
    club.m_strength_override = 60;
    ClubRoster& roster = *club.GetRoster();
    EXPECT_EQ(roster.HirePhysio(), 1);
    // Kept as a copy, because after the dismissal the roster can no longer supply the reference
    // needed for the last lookup.
    const ObjectRef physio = roster.FirstOfType(8);
    Contract* contract = W().Contracts().FindActiveByClubAndHolder(club.m_ref, physio);
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(contract->GetKind(), kStaffContractKind);
    EXPECT_EQ(contract->end - contract->start, 525600u);
    // Firing ends the contract at once; no day step is needed.
    roster.FirePhysios();
    EXPECT_EQ(W().Contracts().FindActiveByClubAndHolder(club.m_ref, physio), nullptr);
}

TEST_F(ManagerContractTest, AHiredPendingManagerGetsTheClubsOffer) {
    Club& club = AddClub(1);
    const ObjectRef manager(1, 4);
    club.m_pending_manager = manager;
    auto offer = std::make_unique<ManagerContract>();
    club.MakeManagerContractOffer(*offer, manager);
    // The club fills in both parties. These checks come before ResolvePendingManager, which takes
    // over the offer and leaves this pointer empty.
    EXPECT_EQ(offer->holder, manager);
    EXPECT_EQ(offer->club, club.m_ref);
    club.ResolvePendingManager(manager, true, std::move(offer));
    EXPECT_TRUE(club.m_pending_manager.IsNull());
    Contract* held = W().Contracts().FindActiveByClubAndHolder(club.m_ref, manager);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetKind(), kManagerContractKind);
    // Set again because the first call cleared it. A refusal clears it too and needs no offer.
    club.m_pending_manager = manager;
    club.ResolvePendingManager(manager, false, nullptr);
    EXPECT_TRUE(club.m_pending_manager.IsNull());
}

}  // namespace
}  // namespace varnok::test
