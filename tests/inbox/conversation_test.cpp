// Whole conversations on the sample world, played from the inbox message
// through the sample scripts as the front end plays them: the user's bid,
// the player's personal terms and the completed move; a loan; a scout
// hired and a scout's contract renewed; the new user's first job; a player
// who asks for a word; a press talk.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/object_types.h"
#include "base/random.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/player_contract.h"
#include "economy/staff_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_negotiation.h"
#include "economy/transfer_record.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "inbox/scripts/conversation_script.h"
#include "inbox/scripts/script_actions.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_job_offer.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/inbox/conversation_driver.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_world_test.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

constexpr ObjectRef kClub{1, ObjectType::kClub};

using Move = ConversationMove;

class ConversationTest : public test::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterActionHandlers();
        SetGlobalRandomState(54321);
    }

    // The user takes club 1; his conversations run in his own player.
    void StartCareer() {
        ASSERT_EQ(StartLoggedUserCareer(kClub), 1);
        user_ = CurrentUserManager();
        ASSERT_NE(user_, nullptr);
        club_ = refs::ToClub(kClub);
        ASSERT_NE(club_, nullptr);
        player_ = world_->GetUserScriptPlayer();
        ASSERT_NE(player_, nullptr);
        driver_ = std::make_unique<ConversationDriver>(*player_, Informer());
        EmptyInbox();
        // The conversations draw from a known state, however many draws the
        // club's new contracts took.
        SetGlobalRandomState(54322);
    }

    // Whole days through the worker, as the game runs them.
    void AdvanceDays(std::int32_t days) {
        for (std::int32_t day = 0; day < days; ++day) {
            const std::uint32_t target = Now() + 1440;
            world_->Clock().SetTarget(target);
            for (std::int32_t run = 0; run < 8 && Now() < target; ++run) world_->WorkerTick();
            ASSERT_GE(Now(), target) << "day " << day;
        }
    }

    // The player of another club most willing to talk to the user's club.
    Player* WillingPlayer() {
        Player* target = nullptr;
        std::int32_t best = -1;
        for (std::int32_t i = 1; i < world_->Players().DatabaseSlots(); ++i) {
            Player* p = world_->Players().GetItem(i);
            if (!p || !p->GetClubRef().IsClub() || p->GetClubRef() == kClub || p->IsOnLoan()) continue;
            const std::int32_t chance = PlayerJoinChance(p->GetRef(), kClub, 0);
            if (chance > best) {
                best = chance;
                target = p;
            }
        }
        return target;
    }

    // The user's bid for the player agreed with his club through script 11:
    // the player's personal terms (516) wait in the inbox. Null when any
    // step fails.
    TransferRecord* AgreedWithSeller(Player& target) {
        TransferRecord* bid = world_->Transfers().StartBid(target.GetRef(), kClub, false);
        if (!bid) return nullptr;
        bid->SetFee(2000000);
        for (std::int32_t i = 0; i < 3 && Informer().FindById(489) < 0; ++i) bid->Process(true);
        if (driver_->AnswerFirst(489) != 0) return nullptr;
        const bool played = driver_->Play({Move::Answer(0), Move::Fill<BidForm>([](BidForm& f) {
                                               f.fee.value = 60000000;
                                               f.upfrontPercent.value = 100;
                                           })});
        if (!played || !driver_->Leave() || Informer().FindById(516) < 0) return nullptr;
        return bid;
    }

    template <typename Table>
    ObjectRef Unemployed(Table& table, std::int32_t skip = 0) {
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            auto* person = table.GetItem(i);
            if (!person || person->GetClubRef().IsClub()) continue;
            if (skip-- > 0) continue;
            return person->GetRef();
        }
        return ObjectRef();
    }

    UserManager* user_ = nullptr;
    Club* club_ = nullptr;
    ScriptPlayer* player_ = nullptr;
    std::unique_ptr<ConversationDriver> driver_;
};

// Message 1 (a player asks for a word) opens script 48 with the player as
// partner; the talk ends with the end node's code.
TEST_F(ConversationTest, Message1OpensScript48) {
    StartCareer();
    RefList squad;
    club_->GetRoster()->ListSquadPlayers(&squad);
    ASSERT_GT(squad.Count(), 0);
    const ObjectRef player = *squad.begin();
    ASSERT_NE(Informer().PostMessage(player, 1, {MessageArg(player)}), nullptr);
    ASSERT_EQ(driver_->AnswerFirst(1), 0);
    EXPECT_EQ(player_->ScriptNumber(), 48);
    EXPECT_EQ(player_->Partner(), player);
    ASSERT_EQ(driver_->Last().answers.size(), 3u);
    EXPECT_EQ(driver_->Last().answers[0], "You wanted to talk to me?");
    // Moves that do not fit the page are refused and change nothing.
    EXPECT_FALSE(driver_->Play({Move::Accept()}));
    EXPECT_NE(driver_->Error().find("a form while answers wait"), std::string::npos);
    EXPECT_FALSE(driver_->Play({Move::Answer(3)}));
    EXPECT_EQ(driver_->Pages().size(), 1u);
    // "You wanted to talk to me?" -> his complaint -> "You will get your chance."
    ASSERT_TRUE(driver_->Play({Move::Answer(0), Move::Answer(0)})) << driver_->Error();
    EXPECT_EQ(driver_->Pages()[1].statement, "I am not happy with how often I play.");
    EXPECT_EQ(driver_->Last().statement, "Thanks, boss. I will be ready.");
    EXPECT_TRUE(driver_->Ended());
    EXPECT_EQ(player_->ResultCode(), 1);
    EXPECT_FALSE(driver_->Play({Move::Answer(0)}));
    EXPECT_TRUE(driver_->Leave());
    EXPECT_TRUE(player_->IsIdle());
    EXPECT_LT(Informer().FindById(1), 0);
}

// The user's bid: 489's first answer opens script 11 with the selling club;
// the bid form shows the bid's fee; its Finish answers the seller's verdict,
// and an acceptable offer moves on to the player (516). His personal terms
// go through record 20 (script 7); once he signs, the daily pass brings the
// medical and the completion notice (527), whose first answer completes the
// move with a player contract at the user's club.
TEST_F(ConversationTest, AUsersBidRunsFrom489ToAPlayerContract) {
    StartCareer();
    user_->ledger.balance = 400000000;
    Player* target = WillingPlayer();
    ASSERT_NE(target, nullptr);
    const ObjectRef seller = target->GetClubRef();
    TransferRecord* bid = world_->Transfers().StartBid(target->GetRef(), kClub, false);
    ASSERT_NE(bid, nullptr);
    bid->SetFee(2000000);
    for (std::int32_t i = 0; i < 3 && Informer().FindById(489) < 0; ++i) bid->Process(true);
    ASSERT_GE(Informer().FindById(489), 0) << "state " << bid->GetState();

    ASSERT_EQ(driver_->AnswerFirst(489), 0);
    EXPECT_EQ(player_->ScriptNumber(), 11);
    EXPECT_EQ(player_->Partner(), seller);
    ASSERT_TRUE(driver_->Play({Move::Answer(0)})) << driver_->Error();
    EXPECT_EQ(driver_->Pages()[1].statement, "We are listening. What are you offering?");
    ASSERT_EQ(driver_->Last().pendingAction, 28);
    EXPECT_EQ(driver_->Last().screen, 5);
    BidForm shown;
    ASSERT_TRUE(driver_->ShownForm(shown));
    EXPECT_EQ(shown.fee.value, 2000000);
    EXPECT_EQ(shown.fee.minimum, 0);
    EXPECT_EQ(shown.fee.maximum, 100000000);
    EXPECT_EQ(shown.fee.step, 0);
    EXPECT_EQ(shown.record, bid->GetOwnRef());

    ASSERT_TRUE(driver_->Play({Move::Fill<BidForm>([](BidForm& f) {
        f.fee.value = 60000000;
        f.upfrontPercent.value = 100;
    })}))
        << driver_->Error();
    EXPECT_EQ(bid->GetFee(), 60000000u);
    // The seller's own verdict on the bid as it now stands: acceptable.
    EXPECT_EQ(refs::ToClub(seller)->EvaluateTransferBid(*bid), 8);
    // The reply of key 8.
    EXPECT_EQ(driver_->Last().statement, "Your offer is acceptable. You may speak to the player.");
    EXPECT_TRUE(driver_->Ended());
    EXPECT_EQ(player_->ResultCode(), 1);
    ASSERT_TRUE(driver_->Leave());
    EXPECT_LT(Informer().FindById(489), 0);
    ASSERT_GE(Informer().FindById(516), 0) << "state " << bid->GetState();

    // Personal terms: the player asks, the user offers more than he asks.
    ASSERT_EQ(driver_->AnswerFirst(516), 0);
    EXPECT_EQ(player_->ScriptNumber(), 7);
    EXPECT_EQ(player_->Partner(), target->GetRef());
    ASSERT_TRUE(driver_->Play({Move::Answer(0)})) << driver_->Error();
    ASSERT_EQ(driver_->Last().pendingAction, 20);
    EXPECT_EQ(driver_->Last().screen, 1);
    TermsForm terms;
    ASSERT_TRUE(driver_->ShownForm(terms));
    EXPECT_EQ(terms.player, target->GetRef());
    EXPECT_EQ(terms.buyer, kClub);
    EXPECT_GT(terms.wage.value, 0);
    EXPECT_EQ(terms.wage.maximum, 250000);
    ASSERT_TRUE(driver_->Play({Move::Fill<TermsForm>([](TermsForm& f) {
        f.wage.value = f.wage.value * 2;
        f.signingFee.value = 1000000;
    })}))
        << driver_->Error();
    // The reply of key 9, his acceptance.
    EXPECT_EQ(driver_->Last().statement, "We have a deal. I look forward to joining the club.");
    EXPECT_EQ(bid->GetState(), 12u);
    ASSERT_TRUE(driver_->Leave());

    // The daily pass: the medical, then the completion notice.
    for (std::int32_t day = 0; day < 3 && Informer().FindById(527) < 0; ++day) AdvanceDays(1);
    ASSERT_GE(Informer().FindById(527), 0) << "state " << bid->GetState();
    // The physio's word that the player passed his medical.
    EXPECT_GE(Informer().FindById(914), 0);
    // 527's first answer completes the move: his contract with the user's
    // club, the fee out of the club's balance.
    const std::int32_t balance = user_->ledger.balance;
    ASSERT_EQ(driver_->AnswerFirst(527), 0);
    EXPECT_EQ(target->GetClubRef(), kClub);
    const Contract* contract = world_->Contracts().FindPlayerContract(target->GetRef());
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(contract->club, kClub);
    EXPECT_EQ(contract->GetKind(), kPlayerContractKind);
    EXPECT_LE(user_->ledger.balance, balance - 60000000);
}

// A computer club asks for one of the user's players (486): script 12 with
// the borrower as partner; the loan form's share of 70 stores a share of 20
// and the owner's answer picks the reply.
TEST_F(ConversationTest, ALoanEnquiryRunsThroughTheLoanForm) {
    StartCareer();
    RefList squad;
    club_->GetRoster()->ListSquadPlayers(&squad);
    ASSERT_GT(squad.Count(), 0);
    const ObjectRef mine = *squad.begin();
    const ObjectRef borrower(2, ObjectType::kClub);
    Loan* loan = world_->Loans().RequestLoan(mine, borrower);
    ASSERT_NE(loan, nullptr);
    for (std::int32_t i = 0; i < 4 && Informer().FindById(486) < 0; ++i) loan->Process(Loan::kWhenDue);
    ASSERT_GE(Informer().FindById(486), 0) << "state " << loan->GetState();

    ASSERT_EQ(driver_->AnswerFirst(486), 0);
    EXPECT_EQ(player_->ScriptNumber(), 12);
    EXPECT_EQ(player_->Partner(), borrower);
    ASSERT_TRUE(driver_->Play({Move::Answer(0)})) << driver_->Error();
    ASSERT_EQ(driver_->Last().pendingAction, 24);
    EXPECT_EQ(driver_->Last().screen, 4);
    LoanForm shown;
    ASSERT_TRUE(driver_->ShownForm(shown));
    EXPECT_EQ(shown.player, mine);
    EXPECT_EQ(shown.wageShare.minimum, 50);
    EXPECT_EQ(shown.wageShare.maximum, 100);
    ASSERT_TRUE(driver_->Play({Move::Fill<LoanForm>([](LoanForm& f) { f.wageShare.value = 70; })}))
        << driver_->Error();
    EXPECT_EQ(loan->GetWageShare(), 20);
    // Seed 54322 after the career start: answer 1, the user may look at the
    // terms again or stand by them; standing by them ends the talks.
    EXPECT_EQ(driver_->Last().statement, "We cannot agree to that. Could we look at the terms again?");
    ASSERT_EQ(driver_->Last().answers.size(), 2u);
    ASSERT_TRUE(driver_->Play({Move::Answer(1)})) << driver_->Error();
    EXPECT_EQ(driver_->Last().statement, "Then there is no deal.");
    EXPECT_TRUE(driver_->Ended());
    EXPECT_EQ(player_->ResultCode(), 2);
    EXPECT_EQ(loan->GetState(), Loan::kEnded);
}

// The chief scout's suggestion (386) opens script 42 with the scout; the
// hire form offers his asking wage and a generous offer hires him.
TEST_F(ConversationTest, AScoutIsHiredThroughTheStaffForm) {
    StartCareer();
    const ObjectRef scoutRef = Unemployed(world_->Scouts());
    Scout* scout = refs::ToScout(scoutRef);
    ASSERT_NE(scout, nullptr);
    ASSERT_NE(Informer().PostMessage(scoutRef, 386, {MessageArg(kClub)}), nullptr);
    ASSERT_EQ(driver_->AnswerFirst(386), 0);
    EXPECT_EQ(player_->ScriptNumber(), 42);
    EXPECT_EQ(player_->Partner(), scoutRef);
    ASSERT_TRUE(driver_->Play({Move::Answer(0)})) << driver_->Error();
    ASSERT_EQ(driver_->Last().pendingAction, 94);
    EXPECT_EQ(driver_->Last().screen, 3);
    StaffTermsForm shown;
    ASSERT_TRUE(driver_->ShownForm(shown));
    EXPECT_EQ(shown.salary.value, scout->GetAskingWage(kClub));
    ASSERT_TRUE(driver_->Play({Move::Fill<StaffTermsForm>([](StaffTermsForm& f) {
        f.salary.value = 400000;
        f.years.value = 2;
    })}))
        << driver_->Error();
    EXPECT_EQ(driver_->Last().statement, "He has agreed to join us.");
    EXPECT_EQ(player_->ResultCode(), 1);
    const Contract* contract = world_->Contracts().FindActiveByClubAndHolder(kClub, scoutRef);
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(static_cast<const StaffContract*>(contract)->GetSalary(), 400000);
    EXPECT_EQ(scout->GetClubRef(), kClub);
}

// A scout on 40,000 whose asking wage is 35,000 asks for a new contract
// (392): script 40's renewal form offers 40,000, and closing it as shown
// renews his contract on 40,000.
TEST_F(ConversationTest, AScoutOn40000Asking35000IsOffered40000AndRenewed) {
    StartCareer();
    ObjectRef scoutRef;
    for (std::int32_t skip = 0; skip < 50 && scoutRef.IsNull(); ++skip) {
        const ObjectRef candidate = Unemployed(world_->Scouts(), skip);
        Scout* scout = refs::ToScout(candidate);
        if (!scout) break;
        for (std::int32_t ability = 1; ability <= 99; ++ability) {
            scout->SetAbility(ability);
            if (scout->GetAskingWage(kClub) == 35000) {
                scoutRef = candidate;
                break;
            }
        }
    }
    ASSERT_FALSE(scoutRef.IsNull());
    ASSERT_EQ(user_->HireStaff(scoutRef, NewStaffContract(kClub, scoutRef, 40000, 1)), 1);
    Contract* contract = world_->Contracts().FindActiveByClubAndHolder(kClub, scoutRef);
    ASSERT_NE(contract, nullptr);
    const std::uint32_t end = contract->end;
    ASSERT_NE(Informer().PostMessage(scoutRef, 392, {}), nullptr);
    ASSERT_EQ(driver_->AnswerFirst(392), 0);
    EXPECT_EQ(player_->ScriptNumber(), 40);
    ASSERT_TRUE(driver_->Play({Move::Answer(0)})) << driver_->Error();
    ASSERT_EQ(driver_->Last().pendingAction, 91);
    EXPECT_EQ(driver_->Last().screen, 3);
    StaffTermsForm shown;
    ASSERT_TRUE(driver_->ShownForm(shown));
    EXPECT_EQ(shown.salary.value, 40000);
    ASSERT_TRUE(driver_->Play({Move::Accept()})) << driver_->Error();
    EXPECT_EQ(driver_->Last().statement, "Thank you, boss. I will sign.");
    EXPECT_EQ(static_cast<const StaffContract*>(contract)->GetSalary(), 40000);
    EXPECT_EQ(contract->end, end + static_cast<std::uint32_t>(shown.years.value) * 525600u);
}

// The new game's job question: the opening offer and its acceptance give
// the new user his club and its welcome (1264), the press (431), the
// chairman's note (1769) and 142, 145 and 148 for every competition
// definition of the club's country.
TEST_F(ConversationTest, AcceptingTheOpeningJobGivesTheNewUserHisClubAndItsMessages) {
    ASSERT_EQ(CurrentUserManager(), nullptr);
    const Club* club = refs::ToClub(kClub);
    ASSERT_NE(club, nullptr);
    ScriptPlayer job;
    job.SetPartner(ObjectRef(kClub.index, ObjectType::kChairman));
    EXPECT_EQ(OfferJobAtStart(job), 0);
    ManagerTermsForm offer;
    ASSERT_TRUE(DecodeForm(job.Buffer(), offer));
    EXPECT_EQ(offer.club, kClub);
    EXPECT_GE(offer.salary.value, 40000);
    EXPECT_LE(offer.salary.value, 49000);
    MessagePostRecorder posts;
    EXPECT_EQ(AcceptJobAtStart(job), 1);
    UserManager* user = CurrentUserManager();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetClubRef(), kClub);
    EXPECT_EQ(job.GetUserManager(), user);
    EXPECT_EQ(posts.Count(1264), 1);
    EXPECT_EQ(posts.Count(431), 1);
    EXPECT_EQ(posts.Count(1769), 1);
    // Club 1's country (29) has five definitions in the sample data: 1, 5,
    // 29, 30 and 40.
    for (std::int32_t id : {142, 145, 148}) {
        EXPECT_EQ(posts.Count(id), 5) << id;
    }
    for (const RecordedPost& post : posts.Posts()) {
        if (post.id != 142) continue;
        ASSERT_EQ(post.args.size(), 1u);
        const CompetitionDefinition* definition = FindDefinition(post.args[0].AsRef());
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->Country().index, club->m_country.index);
    }
}

// The press ask about one of the user's players (413): praising him puts
// reply 2104 about the club and the player in the papers.
TEST_F(ConversationTest, APressTalkEndsWithTheReplyInThePapers) {
    StartCareer();
    RefList squad;
    club_->GetRoster()->ListSquadPlayers(&squad);
    ASSERT_GT(squad.Count(), 0);
    const ObjectRef player = *squad.begin();
    InboxMessage* asked = Informer().PostMessage(ObjectRef(0, ObjectType::kPublic), 413, {});
    ASSERT_NE(asked, nullptr);
    asked->secondRef = player;
    ASSERT_EQ(driver_->AnswerFirst(413), 0);
    EXPECT_EQ(player_->ScriptNumber(), 34);
    MessagePostRecorder posts;
    ASSERT_TRUE(driver_->Play({Move::Answer(0), Move::Answer(0)})) << driver_->Error();
    EXPECT_EQ(driver_->Last().statement, "Strong words. That will make the back pages.");
    EXPECT_EQ(player_->ResultCode(), 1);
    ASSERT_EQ(posts.Count(2104), 1);
    const RecordedPost* reply = posts.Last(2104);
    ASSERT_EQ(reply->args.size(), 2u);
    EXPECT_EQ(reply->args[0].AsRef(), kClub);
    EXPECT_EQ(reply->args[1].AsRef(), player);
}

// An offer that falls short on one part (verdict 1: too little up front)
// is answered by its complaint; the user improves it through the raise
// form, whose fee cannot go below the standing bid, and the better offer
// moves on to the player.
TEST_F(ConversationTest, ABidThatFallsShortIsRaisedThroughTheRaiseForm) {
    StartCareer();
    Player* target = ForeignPlayer();
    ASSERT_NE(target, nullptr);
    TransferRecord* bid = world_->Transfers().StartBid(target->GetRef(), kClub, false);
    ASSERT_NE(bid, nullptr);
    bid->SetFee(2000000);
    for (std::int32_t i = 0; i < 3 && Informer().FindById(489) < 0; ++i) bid->Process(true);
    ASSERT_EQ(driver_->AnswerFirst(489), 0);
    ASSERT_TRUE(driver_->Play({Move::Answer(0), Move::Fill<BidForm>([](BidForm& f) {
                                   f.fee.value = 200000;
                                   f.upfrontPercent.value = 50;
                                   f.instalmentMonths.value = 6;
                               })}))
        << driver_->Error();
    EXPECT_EQ(driver_->Last().statement, "We would want more of the fee paid up front.");
    ASSERT_EQ(driver_->Last().answers.size(), 2u);
    ASSERT_TRUE(driver_->Play({Move::Answer(0)})) << driver_->Error();
    ASSERT_EQ(driver_->Last().pendingAction, 38);
    EXPECT_EQ(driver_->Last().screen, 5);
    BidForm raise;
    ASSERT_TRUE(driver_->ShownForm(raise));
    EXPECT_EQ(raise.fee.value, 200000);
    EXPECT_EQ(raise.fee.minimum, 200000);
    ASSERT_TRUE(driver_->Play({Move::Fill<BidForm>([](BidForm& f) { f.fee.value = 400000; })}))
        << driver_->Error();
    EXPECT_EQ(bid->GetFee(), 400000u);
    EXPECT_EQ(driver_->Last().statement, "That is more like it. You may speak to the player.");
    EXPECT_EQ(player_->ResultCode(), 1);
    // The bid went on to the player: his personal terms are asked, or he
    // will not talk.
    EXPECT_TRUE(Informer().FindById(516) >= 0 || Informer().FindById(532) >= 0);
}

// Terms that fall short (seven tenths of the wage he asks) bring his
// complaint; the second offer starts from the terms he now asks for
// (record 21), and closing it as shown signs him up.
TEST_F(ConversationTest, ShortPersonalTermsAreImprovedThroughTheSecondOffer) {
    StartCareer();
    user_->ledger.balance = 400000000;
    Player* target = WillingPlayer();
    ASSERT_NE(target, nullptr);
    TransferRecord* bid = AgreedWithSeller(*target);
    ASSERT_NE(bid, nullptr) << driver_->Error();
    ASSERT_EQ(driver_->AnswerFirst(516), 0);
    std::int32_t asked = 0;
    ASSERT_TRUE(driver_->Play({Move::Answer(0), Move::Fill<TermsForm>([&asked](TermsForm& f) {
                                   asked = f.wage.value;
                                   f.wage.value = f.wage.value * 7 / 10;
                               })}))
        << driver_->Error();
    EXPECT_EQ(driver_->Last().statement, "The wage is too low for a player of my standing.");
    ASSERT_TRUE(driver_->Play({Move::Answer(0)})) << driver_->Error();
    ASSERT_EQ(driver_->Last().pendingAction, 21);
    EXPECT_EQ(driver_->Last().screen, 1);
    TermsForm second;
    ASSERT_TRUE(driver_->ShownForm(second));
    EXPECT_GE(second.wage.value, asked * 7 / 10);
    ASSERT_TRUE(driver_->Play({Move::Accept()})) << driver_->Error();
    EXPECT_EQ(driver_->Last().statement, "That is fair. I will sign.");
    EXPECT_EQ(player_->ResultCode(), 1);
    EXPECT_EQ(bid->GetState(), 12u);
}

// Every sample script opens at its entry node, whose answers (its text and
// its alternatives) all fit the four a talk offers; and each action node
// names a record of the kind it is used as: a form where the node waits for
// one, an immediate step elsewhere.
TEST(SampleConversations, ActionNodesNameRecordsOfTheirKind) {
    RegisterActionHandlers();
    for (const std::int32_t n : {7, 11, 12, 15, 34, 40, 42, 48, 53}) {
        SCOPED_TRACE(n);
        char name[32];
        std::snprintf(name, sizeof(name), "EngScr/%08d.esc", n + 1);
        std::ifstream in(std::filesystem::path(SampleDataFolder()) / name, std::ios::binary);
        ASSERT_TRUE(in.good());
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        ConversationScript script;
        ASSERT_EQ(DecodeConversationScript(std::move(bytes), script), ScriptLoad::kOk);
        std::int32_t entries = 0;
        for (const ScriptNode& node : script.nodes) {
            entries += node.entryId == n ? 1 : 0;
            if (node.entryId == n) {
                EXPECT_LE(1 + node.VariantCount(), ScriptPrompt::kAnswers) << "node " << node.index;
            }
            if (node.type != ScriptNode::kAction) continue;
            const ScriptAction* action = ScriptActions().Get(node.action);
            ASSERT_NE(action, nullptr) << "node " << node.index;
            if (node.deferred != 0) {
                EXPECT_NE(action->begin, nullptr) << "node " << node.index;
            } else {
                EXPECT_NE(action->run, nullptr) << "node " << node.index;
            }
        }
        EXPECT_EQ(entries, 1);
    }
}

}  // namespace
}  // namespace varnok::test
