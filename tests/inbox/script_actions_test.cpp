// The script action table's functions and the message response handlers,
// on the sample world with the user at club 1. Each test builds the deal,
// message and person it needs and runs the records through the table's
// accessor, as a conversation does.

#include "inbox/scripts/script_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "base/object_types.h"
#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture_system.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/staff_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "economy/user_stadium.h"
#include "inbox/inbox_message.h"
#include "inbox/message_handler_pairs.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "inbox/scripts/situation_rules.h"
#include "inbox/standing/manager_standing.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_actions.h"
#include "people/player_ratings.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_world_test.h"
#include "tools/lib/script_text.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

constexpr ObjectRef kClub{1, ObjectType::kClub};

class ScriptActionsTest : public test::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kClub), 1);
        user_ = CurrentUserManager();
        ASSERT_NE(user_, nullptr);
        club_ = refs::ToClub(kClub);
        ASSERT_NE(club_, nullptr);
        RegisterActionHandlers();
        player_ = world_->GetUserScriptPlayer();
        ASSERT_NE(player_, nullptr);
        player_->SetUser(user_->GetRef());
        EmptyInbox();
    }
    void TearDown() override {
        GetCoreFlags().m_user_sackings = 0;
        SampleWorldTest::TearDown();
    }

    // A message put straight into the inbox and made the current one.
    InboxMessage* Answering(std::int32_t id, ObjectRef subject, ObjectRef second = ObjectRef()) {
        auto message = InboxMessage::Create(1);
        message->id = id;
        message->subject = subject;
        message->secondRef = second;
        InboxMessage* placed = message.get();
        const std::int32_t slot = Informer().FindFreeSlot();
        if (slot < 1 || Informer().PutAt(slot, std::move(message)) < 1) return nullptr;
        Informer().SetCurrentMessage(slot);
        return placed;
    }

    // The user's bid for a player of another club.
    TransferRecord* UserBid() {
        Player* target = ForeignPlayer();
        if (!target) return nullptr;
        return world_->Transfers().StartBid(target->GetRef(), kClub, false);
    }

    template <typename Table>
    ObjectRef Unemployed(Table& table, std::int32_t ability) {
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            auto* person = table.GetItem(i);
            if (!person || person->GetClubRef().IsClub()) continue;
            person->SetAbility(ability);
            return person->GetRef();
        }
        return ObjectRef();
    }

    std::int32_t Run(std::int32_t index) { return ScriptActions().Run(index, *player_); }
    std::int32_t Begin(std::int32_t index) { return ScriptActions().Begin(index, *player_); }
    std::int32_t Finish(std::int32_t index) { return ScriptActions().Finish(index, *player_); }

    template <typename Form>
    Form ReadForm() {
        Form form;
        EXPECT_TRUE(DecodeForm(player_->Buffer(), form));
        return form;
    }
    template <typename Form>
    void WriteForm(const Form& form) {
        player_->SetBuffer(EncodeForm(form));
    }

    UserManager* user_ = nullptr;
    Club* club_ = nullptr;
    ScriptPlayer* player_ = nullptr;
};

// --- The table ------------------------------------------------------------------

// Every record but 0 and 8 has its functions: a Run, or a Begin and Finish
// pair (never both); a record with a form has a screen, one without none.
TEST_F(ScriptActionsTest, EveryRecordBut0And8IsRegisteredAndFormsHaveTheirScreens) {
    for (std::int32_t i = 0; i < ScriptActionTable::kCount; ++i) {
        SCOPED_TRACE(i);
        const ScriptAction* a = ScriptActions().Get(i);
        ASSERT_NE(a, nullptr);
        if (i == 0 || i == 8) {
            EXPECT_TRUE(a->IsEmpty());
            continue;
        }
        EXPECT_FALSE(a->IsEmpty());
        EXPECT_NE(a->run != nullptr, a->begin != nullptr);
        EXPECT_EQ(a->begin != nullptr, a->finish != nullptr);
        EXPECT_EQ(a->begin != nullptr, ScriptActionScreen(i) != 0);
    }
}

// Actions that need the message's deal do nothing and answer 0 when no
// message is current (or it names no live record), and build no form.
TEST_F(ScriptActionsTest, DealActionsWithoutTheirDealDoNothingAndAnswer0) {
    const std::vector<std::int32_t> deals{9,  11, 12, 13, 14, 15, 16, 17, 19,  20,  21, 23,
                                          24, 25, 26, 27, 28, 29, 30, 31, 32,  33,  34, 35,
                                          36, 37, 38, 39, 40, 41, 42, 43, 127, 128, 129};
    const std::uint32_t state = GlobalRandomState();
    for (bool withMessage : {false, true}) {
        if (withMessage) Answering(489, kClub, ObjectRef(4321, 37));
        for (std::int32_t i : deals) {
            SCOPED_TRACE(i);
            const ScriptAction* a = ScriptActions().Get(i);
            if (a->run) {
                EXPECT_EQ(Run(i), 0);
            }
            if (a->begin) {
                EXPECT_EQ(Begin(i), 0);
                EXPECT_FALSE(player_->HasForm());
            }
        }
    }
    EXPECT_EQ(GlobalRandomState(), state);
}

// --- Bid forms ----------------------------------------------------------------------

// The friendly-date form's answer books a match only for a chosen club on
// one of the club's free days, and tells the talk which: 1 booked with days
// left, 2 booked on the last free day; nothing booked: 3 without a club
// (or with the user's own), 4 without a free day (none chosen, a date that
// is no free day, a day taken since it was offered), 5 while the league
// takes no fixture (its season not started).
TEST_F(ScriptActionsTest, TheFriendlyFormBooksOnlyAChosenClubOnAFreeDay) {
    FixtureSystem* fixtures = world_->Competitions().GetFixtureSystem();
    ASSERT_NE(fixtures, nullptr);
    auto freeDays = [&] {
        std::vector<const DayEntry*> free;
        fixtures->ListFreeDays(club_->m_league, &free, kClub, ObjectRef());
        std::vector<std::uint32_t> days;
        for (const DayEntry* day : free) days.push_back(day->date);
        return days;
    };
    RefList rivals;
    refs::ToCompetition(club_->m_league)->ListClubs(rivals);
    std::vector<ObjectRef> opponents;
    for (const ObjectRef& club : rivals)
        if (club.IsClub() && club != kClub) opponents.push_back(club);
    auto friendlies = [&] {
        RefList list;
        list.Allocate(FixtureSystem::kIdCount);
        FixtureFilter filter;
        filter.out = &list;
        filter.club = kClub;
        filter.friendly = 2;
        return fixtures->ListFixtures(filter);
    };
    struct Case {
        const char* what;
        ObjectRef opponent;
        std::uint32_t date;
        std::int32_t answer;
    };
    auto answer = [&](const Case& c) {
        const std::int32_t before = friendlies();
        ASSERT_EQ(Begin(52), 0);
        FriendlyDateForm form;
        form.ref = c.opponent;
        form.date = c.date;
        form.home = 1;
        WriteForm(form);
        EXPECT_EQ(Finish(52), c.answer) << c.what;
        EXPECT_EQ(friendlies() - before, c.answer <= 2 ? 1 : 0) << c.what;
    };
    std::vector<std::uint32_t> days = freeDays();
    ASSERT_FALSE(days.empty()) << "the user's league keeps no free days";
    ASSERT_FALSE(opponents.empty());
    answer({"a free day before the league's season is drawn", opponents[0], days[0], 5});

    // The days pass to the league's draw; the form is answered again.
    for (std::int32_t day = 0; day < 40 && !club_->RunningLeague(); ++day) {
        world_->Clock().SetTarget(Now() + kMinutesPerDay);
        for (int run = 0; run < 16 && world_->Clock().GetTarget() != 0; ++run) world_->WorkerTick();
    }
    ASSERT_NE(club_->RunningLeague(), nullptr);
    days = freeDays();
    ASSERT_FALSE(days.empty()) << "no free day left after the draw";
    ASSERT_GT(opponents.size(), days.size());
    std::vector<Case> cases = {
        {"no club chosen", ObjectRef(), days[0], 3},
        {"the user's own club", kClub, days[0], 3},
        {"no day chosen", opponents[0], 0, 4},
        {"a date that is no free day", opponents[0], days[0] + 1, 4},
    };
    for (std::size_t k = 0; k < days.size(); ++k) {
        const bool last = k + 1 == days.size();
        cases.push_back({last ? "the last free day" : "a free day", opponents[k], days[k], last ? 2 : 1});
    }
    cases.push_back({"the first free day, taken", opponents[days.size()], days[0], 4});
    for (const Case& c : cases) answer(c);
    EXPECT_TRUE(freeDays().empty());
}

TEST_F(ScriptActionsTest, ThePlainBidFormShowsTheFeeAndTheRaiseFormKeepsItAsFloor) {
    TransferRecord* bid = UserBid();
    ASSERT_NE(bid, nullptr);
    bid->SetFee(2000000);
    ASSERT_NE(Answering(489, bid->GetSeller(), bid->GetOwnRef()), nullptr);
    struct Case {
        std::int32_t index;
        std::int32_t floor;
    };
    for (const Case c : {Case{28, 0}, Case{23, 0}, Case{36, 0}, Case{38, 2000000}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Begin(c.index), 0);
        const BidForm form = ReadForm<BidForm>();
        EXPECT_EQ(form.fee.value, 2000000);
        EXPECT_EQ(form.fee.minimum, c.floor);
        EXPECT_EQ(form.fee.maximum, 100000000);
        EXPECT_EQ(form.fee.step, 0);
        EXPECT_EQ(form.record, bid->GetOwnRef());
        EXPECT_EQ(form.upfrontPercent.minimum, 50);
        EXPECT_EQ(form.sellOnPercent.maximum, 30);
    }
}

// Values the front end left outside a row's limits are brought inside them
// before they reach the bid; a full payment up front keeps no instalments.
TEST_F(ScriptActionsTest, BidFormValuesAreClampedToTheirRowsBeforeTheyReachTheBid) {
    TransferRecord* bid = UserBid();
    ASSERT_NE(bid, nullptr);
    bid->SetFee(2000000);
    ASSERT_NE(Answering(489, bid->GetSeller(), bid->GetOwnRef()), nullptr);
    ASSERT_EQ(Begin(28), 0);
    BidForm form = ReadForm<BidForm>();
    form.upfrontPercent.value = 30;
    form.upfrontPercent.minimum = 0;  // a widened limit counts for nothing
    form.sellOnPercent.value = 99;
    form.goalPercent.value = -5;
    form.fee.value = 300000000;
    WriteForm(form);
    Finish(28);
    EXPECT_EQ(bid->GetUpfrontPercent(), 50);
    EXPECT_EQ(bid->GetSellOnPercent(), 30);
    EXPECT_EQ(bid->GetGoalPercent(), 0);
    EXPECT_EQ(bid->GetFee(), 100000000u);

    form.upfrontPercent.value = 100;
    form.instalmentMonths.value = 6;
    WriteForm(form);
    Finish(28);
    EXPECT_EQ(bid->GetUpfrontPercent(), 100);
    EXPECT_EQ(bid->GetInstalmentMonths(), 0);
}

// A form the front end cut short is not read: the bid stays as it was.
TEST_F(ScriptActionsTest, ATruncatedFormChangesNothing) {
    TransferRecord* bid = UserBid();
    ASSERT_NE(bid, nullptr);
    bid->SetFee(2000000);
    ASSERT_NE(Answering(489, bid->GetSeller(), bid->GetOwnRef()), nullptr);
    ASSERT_EQ(Begin(28), 0);
    std::vector<std::uint8_t> bytes(player_->Buffer().begin(), player_->Buffer().end());
    bytes.resize(bytes.size() / 2);
    player_->SetBuffer(bytes);
    EXPECT_EQ(Finish(28), 0);
    EXPECT_EQ(bid->GetFee(), 2000000u);
}

// --- Loans ------------------------------------------------------------------------------

TEST_F(ScriptActionsTest, ALoanFormShareOf70StoresAShareOf20) {
    Player* target = ForeignPlayer();
    ASSERT_NE(target, nullptr);
    Loan* loan = world_->Loans().RequestLoan(target->GetRef(), kClub);
    ASSERT_NE(loan, nullptr);
    ASSERT_NE(Answering(486, kClub, loan->GetOwnRef()), nullptr);
    ASSERT_EQ(Begin(24), 0);
    LoanForm form = ReadForm<LoanForm>();
    EXPECT_EQ(form.player, target->GetRef());
    EXPECT_EQ(form.club, kClub);
    EXPECT_EQ(form.wageShare.minimum, 50);
    EXPECT_EQ(form.wageShare.maximum, 100);
    EXPECT_EQ(form.duration.maximum, 2);
    form.wageShare.value = 70;
    form.duration.value = 9;  // beyond the longest kind
    WriteForm(form);
    const std::int32_t answer = Finish(24);
    EXPECT_GE(answer, 1);
    EXPECT_LE(answer, 5);
    EXPECT_EQ(loan->GetWageShare(), 20);
    EXPECT_EQ(loan->GetKind(), 2);
}

// The owner's counter-demands each use a turn; with none left they answer 1
// and change nothing.
TEST_F(ScriptActionsTest, LoanCounterDemandsNeedAnAnswerTurn) {
    Player* target = ForeignPlayer();
    ASSERT_NE(target, nullptr);
    Loan* loan = world_->Loans().RequestLoan(target->GetRef(), kClub);
    ASSERT_NE(loan, nullptr);
    ASSERT_NE(Answering(486, kClub, loan->GetOwnRef()), nullptr);
    loan->SetTurns(0);
    loan->SetFlags(loan->GetFlags() | Loan::kFlagRandom);
    EXPECT_EQ(Run(32), 1);
    EXPECT_NE(loan->GetFlags() & Loan::kFlagRandom, 0u);
    loan->SetTurns(2);
    EXPECT_EQ(Run(32), 2);  // the random bit is cleared
    EXPECT_EQ(loan->GetFlags() & Loan::kFlagRandom, 0u);
    EXPECT_EQ(Run(32), 3);  // nothing left to give up
    EXPECT_EQ(loan->GetTurns(), 0);
    loan->SetTurns(1);
    loan->SetWageShare(0);
    EXPECT_EQ(Run(33), 3);
}

// --- Bid steps ------------------------------------------------------------------------------

// Record 41: one turn left is used; when the offer scores 100 it answers 2.
// With no turn left it answers 2 at once. Without the player in a user's
// transfer talks it does nothing and answers 0.
TEST_F(ScriptActionsTest, Record41UsesATurnAndAnswers2WhenNoneIsLeft) {
    // A computer club's bid for one of the user's players.
    RefList squad;
    club_->GetRoster()->ListSquadPlayers(&squad);
    ASSERT_GT(squad.Count(), 0);
    const ObjectRef mine = *squad.begin();
    TransferRecord* bid = world_->Transfers().StartBid(mine, ObjectRef(2, ObjectType::kClub), false);
    ASSERT_NE(bid, nullptr);
    ASSERT_NE(Answering(482, ObjectRef(2, ObjectType::kClub), bid->GetOwnRef()), nullptr);
    bid->SetTurnsLeft(1);
    EXPECT_EQ(Run(41), 0);  // not in the talks
    EXPECT_EQ(bid->GetTurnsLeft(), 1);

    ASSERT_GE(user_->AddTransferTalk(mine), 0);
    bid->SetFee(200000000);  // far above what he is worth: the score reaches 100
    EXPECT_EQ(Run(41), 2);
    EXPECT_EQ(bid->GetTurnsLeft(), 0);
    EXPECT_EQ(Run(41), 2);
    EXPECT_EQ(bid->GetTurnsLeft(), 0);
}

// --- Staff ------------------------------------------------------------------------------

// A renewal offers the higher of his asking wage and his running salary.
TEST_F(ScriptActionsTest, AScoutRenewalOffersTheHigherOfHisSalaryAndHisAskingWage) {
    const ObjectRef scoutRef = Unemployed(world_->Scouts(), 50);
    const Scout* scout = refs::ToScout(scoutRef);
    ASSERT_NE(scout, nullptr);
    const std::int32_t asking = scout->GetAskingWage(kClub);
    player_->SetPartner(scoutRef);
    for (const std::int32_t salary : {asking + 5000, asking - 5000}) {
        SCOPED_TRACE(salary);
        world_->Contracts().RemoveBetween(scoutRef, kClub);
        club_->GetRoster()->RemoveMember(scoutRef);
        ASSERT_EQ(user_->HireStaff(scoutRef, NewStaffContract(kClub, scoutRef, salary, 3)), 1);
        ASSERT_EQ(Begin(91), 0);
        const StaffTermsForm form = ReadForm<StaffTermsForm>();
        EXPECT_EQ(form.salary.value, std::max(salary, asking));
        EXPECT_EQ(form.salary.minimum, 10000);
        EXPECT_EQ(form.salary.maximum, 500000);
        EXPECT_GE(form.years.value, 2);
        EXPECT_LE(form.years.value, 3);
        // The new-hire form asks his wage alone.
        ASSERT_EQ(Begin(94), 0);
        EXPECT_EQ(ReadForm<StaffTermsForm>().salary.value, asking);
    }
}

// The hire-or-renew form renews a running contract by the form's terms and
// drops him from the applicants; a hire-only form hires.
TEST_F(ScriptActionsTest, AnAcceptedStaffFormRenewsOrHires) {
    const ObjectRef scoutRef = Unemployed(world_->Scouts(), 30);
    ASSERT_FALSE(scoutRef.IsNull());
    player_->SetPartner(scoutRef);
    user_->AddStaffApplicant(scoutRef);
    ASSERT_EQ(Begin(94), 0);
    StaffTermsForm form = ReadForm<StaffTermsForm>();
    form.salary.value = 400000;  // generous: he takes it
    form.years.value = 2;
    WriteForm(form);
    EXPECT_EQ(Finish(94), 1);
    Contract* contract = world_->Contracts().FindActiveByClubAndHolder(kClub, scoutRef);
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(static_cast<StaffContract*>(contract)->GetSalary(), 400000);
    EXPECT_TRUE(user_->IsStaffApplicant(scoutRef));  // a hire-only form leaves the list alone

    const std::uint32_t end = contract->end;
    ASSERT_EQ(Begin(91), 0);
    form = ReadForm<StaffTermsForm>();
    form.salary.value = 450000;
    form.years.value = 3;
    WriteForm(form);
    EXPECT_EQ(Finish(91), 1);
    EXPECT_EQ(contract->end, end + 3u * 525600u);
    EXPECT_EQ(static_cast<StaffContract*>(contract)->GetSalary(), 450000);
    EXPECT_FALSE(user_->IsStaffApplicant(scoutRef));
}

// Record 44 at team strength 45 with a band-4 coach: the table's 50 %
// (seed 54321, 1,000 asks).
TEST_F(ScriptActionsTest, Record44AcceptsAboutHalfAtStrength45AndBand4) {
    const ObjectRef coachRef = Unemployed(world_->Coaches(), 65);
    const Coach* coach = refs::ToCoach(coachRef);
    ASSERT_NE(coach, nullptr);
    ASSERT_EQ(coach->GetAbilityBand(), 4);
    club_->m_strength_override = 45;
    player_->SetPartner(coachRef);
    SetGlobalRandomState(54321);
    std::int32_t yes = 0;
    for (std::int32_t i = 0; i < 1000; ++i) yes += Run(44) == 1 ? 1 : 0;
    EXPECT_GT(yes, 440);
    EXPECT_LT(yes, 560);
    club_->m_strength_override = 95;
    EXPECT_EQ(Run(44), 1);  // decile 9 takes every band
    player_->SetPartner(ObjectRef(1, ObjectType::kScout));
    EXPECT_EQ(Run(44), 0);  // not a coach
}

// --- Board and user ------------------------------------------------------------------------

// Script 59 asks a twentieth of the chairman's funds, no more than he has
// left to give: 30,000 then nothing, both answering 1.
TEST_F(ScriptActionsTest, Record120PaysTheChairmansMoneyOnce) {
    ASSERT_GE(club_->ChairmanFunds() / 20, 30000);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(CompileScriptText("node 0 text=\"\"\nnode 1 entry=59 text=\"open\"\n", bytes, error))
        << error;
    ASSERT_EQ(player_->OpenFromBytes(59, bytes, player_->Prompt(), kClub), 1);
    player_->SetUser(user_->GetRef());
    ASSERT_EQ(player_->ScriptNumber(), 59);
    user_->chairmanFunds = 30000;
    const std::int32_t balance = user_->ledger.balance;
    MessagePostRecorder posts;
    EXPECT_EQ(Run(120), 1);
    EXPECT_EQ(user_->chairmanFunds, 0);
    EXPECT_EQ(user_->ledger.balance, balance + 30000);
    EXPECT_EQ(posts.Count(2091), 1);
    EXPECT_EQ(Run(120), 1);
    EXPECT_EQ(user_->ledger.balance, balance + 30000);
    EXPECT_EQ(posts.Count(2091), 1);
}

// Releasing a player from a squad of exactly 16 is refused with 872.
TEST_F(ScriptActionsTest, Record99With16PlayersPosts872) {
    RefList squad;
    club_->GetRoster()->ListSquadPlayers(&squad);
    std::vector<ObjectRef> players(squad.begin(), squad.end());
    ASSERT_GT(players.size(), 16u);
    while (players.size() > 16) {
        club_->GetRoster()->RemoveMember(players.back());
        players.pop_back();
    }
    user_->ledger.balance = 100000000;
    ASSERT_NE(Answering(1135, players.back()), nullptr);
    MessagePostRecorder posts;
    EXPECT_EQ(Run(99), 0);
    EXPECT_EQ(posts.Count(872), 1);
    EXPECT_EQ(posts.Count(869), 0);
    EXPECT_EQ(refs::ToPlayer(players.back())->GetClubRef(), kClub);
}

// With "User Sackings" set the sacking does nothing; without it the user
// leaves his club.
TEST_F(ScriptActionsTest, Record5WithUserSackingsSetDoesNothing) {
    GetCoreFlags().m_user_sackings = 1;
    EXPECT_EQ(Run(5), 0);
    EXPECT_EQ(user_->GetClubRef(), kClub);
    EXPECT_EQ(GetLoggedUser().clubRef, kClub);
    GetCoreFlags().m_user_sackings = 0;
    EXPECT_EQ(Run(5), 0);
    EXPECT_FALSE(user_->GetClubRef().IsClub());
    EXPECT_TRUE(GetLoggedUser().clubRef.IsNull());
}

// --- Situation tests ---------------------------------------------------------------------

TEST(SituationRules, LeagueThirdsAndBandsOverA20ClubTable) {
    // Rows 0-5, 6-12 and 13-19 for the thirds; the bands 1, 2, 2-9, 10-17,
    // 18 and 19.
    const std::int32_t thirds[20] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3};
    const std::int32_t bands[20] = {1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 6};
    for (std::int32_t r = 0; r < 20; ++r) {
        EXPECT_EQ(LeagueThird(r, 20), thirds[r]) << r;
        EXPECT_EQ(LeagueBand(r, 20), bands[r]) << r;
    }
    // A table of 10: b is 0, so the second band takes one row more.
    EXPECT_EQ(LeagueBand(0, 10), 1);
    EXPECT_EQ(LeagueBand(1, 10), 2);
    EXPECT_EQ(LeagueBand(2, 10), 3);
}

TEST(SituationRules, APoorSeasonAndALowOpinionBring2128AndAHighOne2136) {
    EXPECT_EQ(FormFollowUp(6.5f, 45.0f), 2128);
    EXPECT_EQ(FormFollowUp(6.5f, 52.0f), 0);
    EXPECT_EQ(FormFollowUp(6.5f, 56.0f), 2136);
    EXPECT_EQ(FormFollowUp(7.0f, 45.0f), 0);
}

// --- Response handlers ------------------------------------------------------------------------

// Every one of the 111 answerable ids has its pair, in id order, each with
// at least one handler.
TEST(MessageResponses, ThePairsCoverThe111AnswerableIds) {
    const std::vector<std::int32_t> ids{
        1,    4,    7,    10,   13,   16,   19,   22,   25,   36,   42,   48,   51,   54,   277,  280,
        283,  289,  295,  314,  324,  329,  334,  339,  344,  347,  353,  356,  361,  367,  372,  377,
        380,  383,  386,  389,  392,  395,  398,  401,  404,  413,  416,  419,  422,  425,  428,  431,
        434,  437,  440,  443,  446,  449,  452,  455,  458,  461,  464,  467,  470,  473,  476,  479,
        482,  486,  489,  492,  495,  513,  516,  521,  527,  532,  537,  552,  555,  611,  616,  621,
        775,  950,  953,  956,  964,  994,  1000, 1006, 1012, 1018, 1042, 1045, 1096, 1099, 1129, 1135,
        1138, 1141, 1144, 1149, 1154, 1159, 1222, 1264, 1286, 1766, 1775, 2227, 2230, 2297, 2321};
    ASSERT_EQ(ids.size(), 111u);
    const auto pairs = MessageHandlerPairs();
    ASSERT_EQ(pairs.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(pairs[i].id, ids[i]) << i;
        EXPECT_TRUE(pairs[i].first || pairs[i].second) << ids[i];
    }
    // The answers that change nothing answer 0 for both.
    for (const auto& pair : pairs) {
        if (pair.id == 353 || pair.id == 416 || pair.id == 956 || pair.id == 964) {
            auto message = InboxMessage::Create(1);
            EXPECT_EQ(pair.first(message.get()), 0);
            EXPECT_EQ(pair.second(message.get()), 0);
        }
    }
}

const MessageHandlerPair& PairOf(std::int32_t id) {
    for (const auto& pair : MessageHandlerPairs()) {
        if (pair.id == id) return pair;
    }
    static const MessageHandlerPair none{};
    return none;
}

TEST_F(ScriptActionsTest, ClosingAnApplicationNeedsAClub) {
    InboxMessage* m = Answering(42, ObjectRef(3, ObjectType::kPlayer));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(PairOf(42).second(m), 4);
    Club* other = refs::ToClub(ObjectRef(2, ObjectType::kClub));
    ASSERT_NE(other, nullptr);
    other->m_pending_manager = user_->GetRef();
    m->subject = other->m_ref;
    EXPECT_EQ(PairOf(42).second(m), 0);
    EXPECT_TRUE(other->m_pending_manager.IsNull());
}

// The first answer to 1018 plans the ground: its next step 7 to 14 days on.
TEST_F(ScriptActionsTest, TheFirstAnswerTo1018SetsTheNextStep7To14DaysAhead) {
    UserStadium& stadium = world_->GetUserStadium();
    InboxMessage* m = Answering(1018, ObjectRef(1, ObjectType::kChairman));
    ASSERT_NE(m, nullptr);
    for (std::uint32_t seed : {1u, 54321u, 777u}) {
        SetGlobalRandomState(seed);
        EXPECT_EQ(PairOf(1018).first(m), 0);
        EXPECT_GE(stadium.nextDate, Now() + 7 * kMinutesPerDay) << seed;
        EXPECT_LE(stadium.nextDate, Now() + 14 * kMinutesPerDay) << seed;
    }
}

TEST_F(ScriptActionsTest, CoachAnswersCheckTheSubjectAndThePlayer) {
    const ObjectRef scoutRef = Unemployed(world_->Scouts(), 50);
    InboxMessage* m = Answering(16, scoutRef);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(PairOf(16).second(m), 10);

    // The first unemployed coach whose role the club has not filled yet.
    ObjectRef coachRef;
    for (std::int32_t i = 1; i < world_->Coaches().SlotCount() && coachRef.IsNull(); ++i) {
        Coach* coach = world_->Coaches().GetItem(i);
        if (!coach || coach->GetClubRef().IsClub()) continue;
        coach->SetAbility(50);
        const ObjectRef ref = coach->GetRef();
        if (user_->HireStaff(ref, NewStaffContract(kClub, ref, 40000, 2)) == 1) coachRef = ref;
    }
    ASSERT_FALSE(coachRef.IsNull());
    m->id = 1154;
    m->subject = coachRef;
    m->secondRef = ObjectRef(2, ObjectType::kClub);
    SetMessagePlayerRef(ObjectRef(9, ObjectType::kPlayer));
    EXPECT_EQ(PairOf(1154).first(m), 3);
    EXPECT_TRUE(MessagePlayerRef().IsNull());

    Player* target = ForeignPlayer();
    ASSERT_NE(target, nullptr);
    m->id = 1159;
    m->secondRef = target->GetRef();
    EXPECT_EQ(PairOf(1159).first(m), 0);
    EXPECT_EQ(MessagePlayerRef(), target->GetRef());
    EXPECT_NE(user_->FindCoachReport(target->GetRef()), nullptr);
    SetMessagePlayerRef(ObjectRef());
    EXPECT_EQ(PairOf(1159).second(m), 0);
    EXPECT_TRUE(MessagePlayerRef().IsNull());
}

TEST(MessageResponses, TheComparisonOfTwoEmptyGroupsIsEven) {
    EXPECT_EQ(ComparisonPercent(0, 0), 50);
    EXPECT_EQ(ComparisonPercent(60, 20), 75);
    EXPECT_EQ(ComparisonPercent(0, 40), 0);
}

// A scout who found 25 players shows the first 20 and the true count.
TEST_F(ScriptActionsTest, TheScoutListShows20PlayersAndTheTrueCount) {
    const ObjectRef scoutRef = Unemployed(world_->Scouts(), 50);
    Scout* scout = refs::ToScout(scoutRef);
    ASSERT_NE(scout, nullptr);
    for (std::uint16_t i = 1; i <= 25; ++i) scout->found.push_back(ObjectRef(i, ObjectType::kPlayer));
    InboxMessage* m = Answering(1141, scoutRef);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(PairOf(1141).first(m), 0);
    ScoutListForm form;
    ASSERT_TRUE(form.Decode(player_->Buffer()));
    EXPECT_EQ(form.count, 25);
    EXPECT_EQ(form.scout, scoutRef);
    EXPECT_EQ(form.players[19], ObjectRef(20, ObjectType::kPlayer));
}

// --- Record 109: the club's European and cup situation ------------------------------------

// The competitions of a definition in the running system.
std::vector<Competition*> CompetitionsOf(std::int32_t definition) {
    std::vector<Competition*> out;
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return out;
    for (std::int32_t i = 1; i < system->SlotCount(); ++i) {
        Competition* c = system->GetCompetition(i);
        if (c && c->Definition().index == definition) out.push_back(c);
    }
    return out;
}

// Puts the club into the first competition of the definition, or takes it
// out of all of them (their tables emptied); false when the definition runs
// no competition to put it in.
bool PlaceInDefinition(std::int32_t definition, ObjectRef club, bool in) {
    std::vector<Competition*> all = CompetitionsOf(definition);
    for (Competition* c : all) c->Table().ClearRows();
    if (!in) return true;
    if (all.empty()) return false;
    // A competition not drawn yet has no table slots: made as a draw makes them.
    CompetitionTable& table = all.front()->Table();
    if (table.SlotCount() == 0 && table.Create("Comp Table", 40) != CompetitionTable::kOk) return false;
    return table.AddClub(club) != nullptr;
}

// Every combination of the two European competitions, the league and a
// domestic cup, and the season-state field for a club in none of them
// (world seed 8; the record draws nothing). The sample world runs the
// European competitions and the cups of country 29: the club is put into
// their own competitions' tables.
TEST_F(ScriptActionsTest, Record109AnswersTheClubsEuropeanAndCupSituation) {
    constexpr std::uint16_t kCupCountry = 29;  // cups: definitions 29 and 30
    constexpr std::uint16_t kNoCupCountry = 1;
    const ObjectRef league = club_->m_league;
    ASSERT_NE(league.index, 0);
    for (std::int32_t definition : {31, 32, 29})
        ASSERT_FALSE(CompetitionsOf(definition).empty()) << definition;
    struct Case {
        bool q31, q32, l, d;
        std::uint32_t state;
        std::int32_t expected;
    };
    const Case cases[] = {
        {true, false, true, true, 0, 1},     {true, false, true, false, 0, 2},
        {true, false, false, true, 0, 3},    {true, false, false, false, 0, 4},
        {true, true, true, true, 0, 1},      {false, true, true, true, 0, 5},
        {false, true, true, false, 0, 6},    {false, true, false, true, 0, 7},
        {false, true, false, false, 0, 8},   {false, false, true, true, 0, 9},
        {false, false, true, false, 0, 10},  {false, false, false, true, 0, 11},
        {false, false, false, false, 1, 14}, {false, false, false, false, 2, 16},
        {false, false, false, false, 0, 17}, {false, false, false, false, 3, 17},
        {false, false, false, true, 2, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.q31 << c.q32 << c.l << c.d << " state " << c.state);
        ASSERT_TRUE(PlaceInDefinition(31, kClub, c.q31));
        ASSERT_TRUE(PlaceInDefinition(32, kClub, c.q32));
        ASSERT_TRUE(PlaceInDefinition(league.index, kClub, c.l));
        ASSERT_TRUE(PlaceInDefinition(29, kClub, c.d));
        club_->m_country = ObjectRef(kCupCountry, ObjectType::kCountry);
        club_->m_kit_season_word = Club::SeasonState::Set(club_->m_kit_season_word, c.state);
        EXPECT_EQ(Run(109), c.expected);
    }
    // The cup of another country does not count.
    ASSERT_TRUE(PlaceInDefinition(29, kClub, true));
    club_->m_country = ObjectRef(kNoCupCountry, ObjectType::kCountry);
    club_->m_kit_season_word = Club::SeasonState::Set(club_->m_kit_season_word, 0);
    EXPECT_EQ(Run(109), 17);
}

// --- Situation tests on a real league table --------------------------------------------------

// The user's club at each place of a 20-club league table: the leader is
// in the top third and the top band, the last in the bottom third and the
// bottom band.
TEST_F(ScriptActionsTest, Records81And69ReadTheClubsPlaceInA20ClubTable) {
    // The season has not begun on the start date: the league's competition
    // is marked as playing with its fixtures made.
    const std::vector<Competition*> leagues = CompetitionsOf(club_->m_league.index);
    ASSERT_FALSE(leagues.empty());
    Competition* league = leagues.front();
    world_->Definitions().GetItem(club_->m_league.index)->SetMainCompetition(league->GetRef());
    league->SetRules2(Competition::PlayAmountField::Set(league->Rules2(), 1));
    league->SetFixturesMade(true);
    ASSERT_EQ(club_->RunningLeague(), league);
    std::vector<ObjectRef> others;
    for (std::uint16_t i = 2; others.size() < 19 && i < world_->Clubs().SlotCount(); ++i) {
        if (world_->Clubs().GetItem(i)) others.push_back(ObjectRef(i, ObjectType::kClub));
    }
    ASSERT_EQ(others.size(), 19u);
    const std::int32_t thirds[20] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3};
    const std::int32_t bands[20] = {1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 6};
    for (std::int32_t place = 0; place < 20; ++place) {
        SCOPED_TRACE(place);
        CompetitionTable& table = league->GetCurrentTable();
        ASSERT_EQ(table.Create("League", 20), CompetitionTable::kOk);
        for (std::int32_t i = 0, other = 0; i < 20; ++i) {
            ASSERT_NE(table.AddClub(i == place ? kClub : others[static_cast<std::size_t>(other++)]), nullptr);
        }
        ASSERT_EQ(table.RowCount(), 20);
        EXPECT_EQ(Run(81), thirds[place]);
        EXPECT_EQ(Run(69), bands[place]);
    }
}

// --- Replies --------------------------------------------------------------------------------------

std::int32_t g_opinion = 0;
std::int32_t FixedOpinion(ObjectRef) {
    return g_opinion;
}

// Record 74 about a player averaging 6.5: with opinion 45 the reply 2104
// and then the follow-up 2128 about him; with 52 the reply alone.
TEST_F(ScriptActionsTest, Record74WithOpinion45Posts2104Then2128AndWith52Only2104) {
    Player* target = ForeignPlayer();
    ASSERT_NE(target, nullptr);
    target->SetSeasonDomesticRatingSum(6500);
    target->SetEuropeanRatingSum(0);
    target->SetDomesticAppearances(10);
    target->SetEuropeanAppearances(0);
    ASSERT_EQ(AverageRating(*target), 650);
    ManagerStanding& standing = world_->Standing();
    const std::int32_t character = ManagerStanding::CharacterOfRef(target->GetRef());
    ASSERT_NE(character, ManagerStanding::kNoCharacter);
    auto& questions = standing.MutableQuestions(character);
    if (questions.size() < 10) questions.resize(10);
    questions[9] = ManagerStanding::Question{{{1, 1.0f}}, {}};
    standing.SetMeasure(character, 1, &FixedOpinion);
    ASSERT_NE(Answering(2227, ObjectRef(1, 34), target->GetRef()), nullptr);
    for (const std::int32_t opinion : {45, 52}) {
        SCOPED_TRACE(opinion);
        g_opinion = opinion;
        ASSERT_FLOAT_EQ(standing.GetQuestionOpinion(target->GetRef(), 9), static_cast<float>(opinion));
        MessagePostRecorder posts;
        EXPECT_EQ(Run(74), 0);
        std::vector<std::int32_t> ids;
        for (const RecordedPost& post : posts.Posts()) ids.push_back(post.id);
        if (opinion == 45) {
            ASSERT_EQ(ids, (std::vector<std::int32_t>{2104, 2128}));
            EXPECT_EQ(posts.Posts()[1].subject, target->GetRef());
        } else {
            EXPECT_EQ(ids, (std::vector<std::int32_t>{2104}));
        }
    }
}

// --- Turned-down talks ------------------------------------------------------------------------

// The second answers to 482 and 486 mark the bid's or the loan's player:
// bits 15 and 16 of his second flag word set, 17 and 18 cleared, the rest
// kept.
TEST_F(ScriptActionsTest, TurningDownABidOrALoanMarksThePlayersTalkBits) {
    constexpr std::uint32_t kAllSet = 0xFFFFFFFFu;
    constexpr std::uint32_t kMarked = 0xFFF9FFFFu;  // bits 17 and 18 clear
    Player* sold = ForeignPlayer();
    Player* lent = ForeignPlayer(1);
    ASSERT_NE(sold, nullptr);
    ASSERT_NE(lent, nullptr);

    TransferRecord* bid = world_->Transfers().StartBid(sold->GetRef(), kClub, false);
    ASSERT_NE(bid, nullptr);
    InboxMessage* m = Answering(482, kClub, bid->GetOwnRef());
    ASSERT_NE(m, nullptr);
    sold->SetSecondFlagWord(kAllSet);
    EXPECT_EQ(PairOf(482).second(m), 0);
    EXPECT_EQ(sold->GetSecondFlagWord(), kMarked);
    EXPECT_EQ(bid->GetState(), 3u);

    Player* other = ForeignPlayer(2);
    ASSERT_NE(other, nullptr);
    TransferRecord* again = world_->Transfers().StartBid(other->GetRef(), kClub, false);
    ASSERT_NE(again, nullptr);
    m->id = 513;
    m->secondRef = again->GetOwnRef();
    other->SetSecondFlagWord(0);
    EXPECT_EQ(PairOf(513).second(m), 0);
    EXPECT_EQ(other->GetTalkAvailability(), 3);
    EXPECT_EQ(other->GetSecondFlagWord(), 0x18000u);

    Loan* loan = world_->Loans().RequestLoan(lent->GetRef(), kClub);
    ASSERT_NE(loan, nullptr);
    m->id = 486;
    m->secondRef = loan->GetOwnRef();
    lent->SetSecondFlagWord(kAllSet);
    EXPECT_EQ(PairOf(486).second(m), 0);
    EXPECT_EQ(lent->GetSecondFlagWord(), kMarked);
    EXPECT_EQ(loan->GetState(), static_cast<std::uint32_t>(Loan::kEnded));

    // Without a deal nothing is marked.
    m->secondRef = ObjectRef();
    lent->SetSecondFlagWord(0);
    EXPECT_EQ(PairOf(486).second(m), 1);
    EXPECT_EQ(lent->GetSecondFlagWord(), 0u);
}

// --- The expiring contracts list -----------------------------------------------------------

// The front end's answer posts the transfer news (344) of each selected
// player; unselected entries, references that are not players and a buffer
// of another size post nothing.
TEST_F(ScriptActionsTest, ApplyingTheExpiringContractsListPostsNewsOfTheSelectedPlayers) {
    Player* first = ForeignPlayer();
    Player* second = ForeignPlayer(1);
    Player* third = ForeignPlayer(2);
    ASSERT_TRUE(first && second && third);
    ExpiringContractsForm form;
    form.players[0] = first->GetRef();
    form.selected[0] = 1;
    form.players[1] = second->GetRef();  // not selected
    form.players[2] = kClub;
    form.selected[2] = 1;
    form.players[3] = ObjectRef(0, ObjectType::kPlayer);
    form.selected[3] = 1;
    form.players[11] = third->GetRef();
    form.selected[11] = 0xFF;
    player_->SetBuffer(form.Encode());
    ASSERT_EQ(player_->Buffer().size(), ExpiringContractsForm::kSize);
    {
        MessagePostRecorder posts;
        EXPECT_EQ(ExpiringContractsForm::Apply(*player_), 0);
        std::vector<ObjectRef> subjects;
        for (const RecordedPost& post : posts.Posts()) {
            EXPECT_EQ(post.id, 344);
            subjects.push_back(post.subject);
        }
        EXPECT_EQ(subjects, (std::vector<ObjectRef>{first->GetRef(), third->GetRef()}));
    }
    std::vector<std::uint8_t> longer = form.Encode();
    longer.push_back(0);
    for (const std::vector<std::uint8_t>& bytes :
         {longer, std::vector<std::uint8_t>(longer.begin(), longer.begin() + 20),
          std::vector<std::uint8_t>{}}) {
        player_->SetBuffer(bytes);
        MessagePostRecorder posts;
        EXPECT_EQ(ExpiringContractsForm::Apply(*player_), 0);
        EXPECT_TRUE(posts.Posts().empty()) << bytes.size();
    }
}

// --- A staff member's view of an offer ---------------------------------------------------------

// A first-team coach of ability 50 (base wage 40,000, so one wage step is
// 500) weighs offers from the user's club. Each row starts with a clean
// negotiation counter unless it says otherwise.
TEST_F(ScriptActionsTest, ACoachWeighsAnOfferByWageStepsLengthAndTheClubsStrength) {
    const ObjectRef coachRef = Unemployed(world_->Coaches(), 50);
    Coach* coach = refs::ToCoach(coachRef);
    ASSERT_NE(coach, nullptr);
    coach->role = Coach::kFirstTeam;
    ASSERT_EQ(coach->GetBaseWage(), 40000);
    struct Case {
        std::int32_t strength, wage, years;
        bool strict;
        std::int32_t counter;  // refusals before this offer
        std::int32_t verdict;
        const char* why;
    };
    const Case cases[] = {
        {50, 40000, 2, false, 0, 1, "80 steps + 20 for two years reach 100"},
        {50, 39500, 2, false, 0, 2, "79 steps fall one short"},
        {50, 45000, 1, false, 0, 3, "90 steps - 10 for one year: a longer contract would do"},
        {50, 45000, 4, false, 0, 1, "90 steps + 10 for four years"},
        {50, 100, 1, false, 0, 4, "no whole step and one year: -10, refused, not a huge unsigned figure"},
        {50, 100, 2, false, 0, 4, "20 + 0 + 0 is below 75: talks broken off"},
        {60, 85000, 2, true, 0, 1, "strict: 170 steps + 20 reach 100 + 10 x 10 - 10"},
        {60, 84500, 2, true, 0, 2, "strict: 169 steps fall one short"},
        {50, 39500, 2, false, 2, 4, "the third refusal in a row breaks off"},
        {50, 40000, 2, false, 2, 1, "an accepted offer does not count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        club_->m_strength_override = c.strength;
        coach->SetBits9to11(c.counter);
        EXPECT_EQ(coach->ConsiderOffer(c.wage, c.years, kClub, c.strict), c.verdict);
        EXPECT_EQ(coach->GetBits9to11(), c.verdict == 1 ? c.counter : c.counter + 1);
    }
    coach->SetBits9to11(0);
    EXPECT_EQ(coach->ConsiderOffer(0, 2, kClub, false), 2);            // no wage
    EXPECT_EQ(coach->ConsiderOffer(40000, 2, ObjectRef(), false), 2);  // no club
    EXPECT_EQ(coach->GetBits9to11(), 2);
}

// A coach above ability 100 has a base wage of 0: his wage step counts as 1
// (a step of 0 would divide by zero), so an offer of 1,000 is 1,000 steps.
TEST_F(ScriptActionsTest, ACoachWithNoBaseWageWeighsOffersInStepsOf1) {
    const ObjectRef coachRef = Unemployed(world_->Coaches(), 120);
    Coach* coach = refs::ToCoach(coachRef);
    ASSERT_NE(coach, nullptr);
    ASSERT_EQ(coach->GetBaseWage(), 0);
    club_->m_strength_override = 50;  // 70 below his ability
    coach->SetBits9to11(0);
    EXPECT_EQ(coach->ConsiderOffer(1000, 2, kClub, false), 1);  // 1,020 >= 70 + 100
    EXPECT_EQ(coach->ConsiderOffer(149, 2, kClub, false), 2);   // 169 < 70 + 100; 169 - 70 >= 75
    EXPECT_EQ(coach->ConsiderOffer(150, 2, kClub, false), 1);
    const std::int32_t asking = coach->GetAskingWage(kClub);
    EXPECT_GE(asking, 1000);
    EXPECT_LE(asking, 26000);
    EXPECT_EQ(asking % 1000, 0);
}

// An accepted form for a post the club has no room for hires nobody and
// answers 2 (refused), leaving the applicants' list alone.
TEST_F(ScriptActionsTest, AnAcceptedStaffFormWithoutAFreePostAnswers2) {
    // Fill every scout post of the user's club.
    std::vector<ObjectRef> hired;
    for (std::int32_t i = 1; i < world_->Scouts().SlotCount(); ++i) {
        if (club_->GetRoster()->CountMembers(ObjectType::kScout) >= UserManager::kMaxScouts) break;
        Scout* s = world_->Scouts().GetItem(i);
        if (!s || s->GetClubRef().IsClub()) continue;
        ASSERT_EQ(user_->HireStaff(s->GetRef(), NewStaffContract(kClub, s->GetRef(), 20000, 2)), 1);
        hired.push_back(s->GetRef());
    }
    ASSERT_EQ(club_->GetRoster()->CountMembers(ObjectType::kScout), UserManager::kMaxScouts);
    const ObjectRef scoutRef = Unemployed(world_->Scouts(), 30);
    ASSERT_FALSE(scoutRef.IsNull());
    player_->SetPartner(scoutRef);
    user_->AddStaffApplicant(scoutRef);
    for (const std::int32_t record : {94, 91}) {
        SCOPED_TRACE(record);
        ASSERT_EQ(Begin(record), 0);
        StaffTermsForm form = ReadForm<StaffTermsForm>();
        form.salary.value = 400000;  // he would take it
        form.years.value = 2;
        WriteForm(form);
        EXPECT_EQ(Finish(record), 2);
        EXPECT_EQ(world_->Contracts().FindActiveByClubAndHolder(kClub, scoutRef), nullptr);
        EXPECT_FALSE(refs::ToScout(scoutRef)->GetClubRef().IsClub());
        EXPECT_TRUE(user_->IsStaffApplicant(scoutRef));
    }
}

}  // namespace
}  // namespace varnok::test
