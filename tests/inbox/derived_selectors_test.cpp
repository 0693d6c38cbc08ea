// The selectors that derive parameters from the world, on a small world built
// in code: a user at club 1, a computer manager at club 2, players and
// coaches at both, and one player without a club.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/packed_date.h"
#include "base/random.h"
#include "economy/contract_list.h"
#include "economy/sponsor_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "economy/user_stadium.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_selectors.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/inbox/inbox_fixture.h"
#include "tests/people/people_world.h"
#include "tests/support/message_source_inbox.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {
namespace {

const ObjectRef kUserClub(1, 15), kOtherClub(2, 15), kNoManagerClub(3, 15);
const ObjectRef kOwnPlayer(10, 3), kOtherPlayer(11, 3), kFreePlayer(12, 3), kUnmanagedPlayer(13, 3);
const ObjectRef kOwnCoach(3, 7), kOtherCoach(4, 7);
const ObjectRef kComputerManager(7, 4);
const ObjectRef kLeague(1, 21), kStadium(5, 16);

class DerivedSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_.SetNow(PackedDate::Make(2006, 9, 4).ToMinutes());
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
        ASSERT_EQ(W().Coaches().Create("Coaches", 20), 0);
        ASSERT_EQ(W().Managers().Create(ManagerTable::kTableName, ManagerTable::kCapacity), 0);
        ASSERT_EQ(W().Users().Create(UserTable::kNewGameCapacity), 0);
        for (std::uint16_t index : {1, 2, 3}) {
            Club& club = test::AddTestClub(W(), index);
            club.m_league = kLeague;
            club.m_stadium = index == 1 ? kStadium : ObjectRef();
        }
        AddPlayer(kOwnPlayer, kUserClub);
        AddPlayer(kOtherPlayer, kOtherClub);
        AddPlayer(kFreePlayer, ObjectRef());
        AddPlayer(kUnmanagedPlayer, kNoManagerClub);
        AddCoach(kOwnCoach, kUserClub);
        AddCoach(kOtherCoach, kOtherClub);
        ASSERT_EQ(W().Managers().CreateAt(kComputerManager.index), kComputerManager.index);
        Manager& manager = *W().Managers().GetItem(kComputerManager.index);
        manager.SetRef(kComputerManager);
        manager.SetActive(1);
        Club2().GetRoster()->ReplaceManager(kComputerManager);
        user_ = test::AddAnnLee(W(), kUserClub);
        ASSERT_FALSE(user_.IsNull());
        test::LoadMessageSource(Inbox(), "1-2383 | 0 | 1 | 0 | s | b\n");
        ASSERT_FALSE(HasFatalFailure());
        SetGlobalRandomState(kInitialGlobalRandomState);
    }

    GameWorld& W() { return world_.World(); }
    MessageManager& Inbox() { return W().Informer(); }
    Club& Club2() { return *W().Clubs().GetItem(2); }

    void AddPlayer(ObjectRef ref, ObjectRef club) {
        test::AddTestPlayer(W(), ref.index, 5, 60);
        if (club.IsClub()) W().Clubs().GetItem(club.index)->GetRoster()->AddMember(ref);
    }
    void AddCoach(ObjectRef ref, ObjectRef club) {
        ASSERT_EQ(W().Coaches().AddAt(ref.index), ref.index);
        Coach& coach = *W().Coaches().GetItem(ref.index);
        coach.SetRef(ref);
        W().Clubs().GetItem(club.index)->GetRoster()->AddMember(ref);
    }

    // The selector's own answer for a post of `id` with `args`, and the id
    // of the definition it chose (0 for none).
    std::int32_t Answer(std::int32_t id, std::vector<MessageArg> args, std::int32_t* chosen = nullptr) {
        const MessageDefinition* definition = nullptr;
        const std::int32_t result = test::RunSelector(Inbox(), id, std::move(args), &definition);
        if (chosen) *chosen = definition ? definition->Id() : 0;
        return result;
    }
    ObjectRef Slot(ParamRef slot) const { return CurrentMessageParameters().Ref(slot); }
    std::int32_t Int(ParamInt slot) const { return CurrentMessageParameters().Int(slot); }

    test::PeopleWorld world_{{}, {}};
    ObjectRef user_;
};

// The deriving and world-reading families next to the fixed and argument
// ones: no id in two families, every list of real ids, a refusal behind
// every type check.
TEST_F(DerivedSelectorTest, TheDerivedTableIsWellFormedAndOverlapsNoOtherFamily) {
    SelectorTable fixed, arguments, derived;
    InstallFixedSelectors(fixed);
    InstallArgumentSelectors(arguments);
    InstallDerivedSelectors(derived);
    EXPECT_EQ(derived.Count(), 118);
    SelectorTable world;
    InstallWorldSelectors(world);
    EXPECT_EQ(world.Count(), 88);
    for (std::int32_t id = 0; id < SelectorTable::kSize; ++id) {
        SCOPED_TRACE(id);
        const int families = (fixed.Get(id) != nullptr) + (arguments.Get(id) != nullptr) +
                             (derived.Get(id) != nullptr) + (world.Get(id) != nullptr);
        EXPECT_LE(families, 1);
        const SelectorSlot* slot = derived.Get(id);
        if (!slot) continue;
        for (std::size_t v = 0; v < slot->row.list.count; ++v) {
            EXPECT_GE(slot->row.list.ids[v], 1);
            EXPECT_LT(slot->row.list.ids[v], SelectorTable::kSize);
        }
        if (slot->fn == &DeriveAndPick) {
            EXPECT_GT(slot->row.list.count, 0);
        }
        for (std::size_t a = 0; a < slot->row.argCount; ++a) {
            const ArgRule& arg = slot->row.args[a];
            if (arg.kind == ArgRule::kRef && arg.type1 != 0) {
                EXPECT_NE(arg.refusal, 0);
            }
        }
    }
    EXPECT_EQ(Inbox().Selectors().Count(), 251 + 118 + 88);
}

// 350 picks among 69..71 (its own id is not a variant); the post keeps the
// posted id, so 350's answers hold whatever variant was chosen.
TEST_F(DerivedSelectorTest, Message350PostsOneOf69To71WithTheAgeAndClub) {
    std::set<std::int32_t> seen;
    for (int i = 0; i < 40; ++i) {
        std::int32_t chosen = 0;
        ASSERT_EQ(Answer(350, {kOtherPlayer}, &chosen), 0);
        seen.insert(chosen);
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{69, 70, 71}));
    EXPECT_EQ(Slot(ParamRef::R3), kOtherClub);
    EXPECT_GT(Int(ParamInt::I80), 0);
    SetMessageFilterEnabled(false);
    const InboxMessage* posted = Inbox().PostMessage(ObjectRef(0, 61), 350, {kOtherPlayer});
    SetMessageFilterEnabled(true);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->id, 350);
    EXPECT_TRUE(posted->definition->Id() >= 69 && posted->definition->Id() <= 71);
    // A player without a club refuses with 4.
    EXPECT_EQ(Answer(350, {kFreePlayer}), 4);
}

// 586 about a coach of the user's own club names the user, about another
// club's coach that club's manager; a person who is no coach refuses with 10.
TEST_F(DerivedSelectorTest, Message586NamesTheUserForHisOwnCoach) {
    ASSERT_EQ(Answer(586, {kOwnCoach}), 0);
    EXPECT_EQ(Slot(ParamRef::R3), kUserClub);
    EXPECT_EQ(Slot(ParamRef::R8), user_);
    ASSERT_EQ(Answer(586, {kOtherCoach}), 0);
    EXPECT_EQ(Slot(ParamRef::R3), kOtherClub);
    EXPECT_EQ(Slot(ParamRef::R8), kComputerManager);
    EXPECT_EQ(Answer(586, {kOwnPlayer}), 10);
}

// 2230 keeps its number in the manager's carried number; 2331, 2333 and 2056
// read it back later.
TEST_F(DerivedSelectorTest, TheNumberOf2230FeedsLaterMessages) {
    ASSERT_EQ(Answer(2230, {kOtherPlayer, std::int32_t{17}}), 0);
    EXPECT_EQ(Inbox().CarriedNumber(), 17);
    EXPECT_EQ(Slot(ParamRef::R9), kLeague);
    for (std::int32_t id : {2331, 2333}) {
        ASSERT_EQ(Answer(id, {kOwnPlayer}), 0);
        EXPECT_EQ(Int(ParamInt::I80), 17);
        EXPECT_EQ(Slot(ParamRef::R8), user_) << "manager-or-user of a human club";
    }
    ASSERT_EQ(Answer(2056, {kUserClub, kOtherClub}), 0);
    EXPECT_EQ(Int(ParamInt::I80), 17);
    // No club: refused, and the carried number stays.
    EXPECT_EQ(Answer(2230, {kFreePlayer, std::int32_t{3}}), 1);
    EXPECT_EQ(Inbox().CarriedNumber(), 17);
}

// A derivation that finds nothing refuses with its row's code, and a row
// without a refusal leaves the slot empty and posts.
TEST_F(DerivedSelectorTest, DerivationsThatFindNothingRefuseWithTheirRowsCode) {
    struct Case {
        const char* name;
        std::int32_t id;
        std::vector<MessageArg> args;
        std::int32_t answer;
    } cases[] = {
        {"club_of_player_required_4", 230, {kFreePlayer}, 4},
        {"manager_required", 230, {kUnmanagedPlayer}, 1},
        {"manager_required_5", 2239, {kOwnPlayer, kUnmanagedPlayer}, 5},
        {"stadium_required_12", 2148, {kOtherPlayer}, 12},
        {"stadium_optional", 2144, {kOtherPlayer}, 0},
        {"league_optional", 1180, {kFreePlayer}, 0},
        {"country_required", 431, {kOtherClub}, 1},
        {"staff_club_required", 1780, {ObjectRef(9, 6)}, 1},
        {"manager_type_5", 221, {kOwnPlayer}, 5},
        {"user_club_present", 1228, {}, 0},
        {"two_clubs_4", 233, {kUserClub, kOwnPlayer}, 4},
        {"no_transfer_record", 2303, {ObjectRef(1, 64)}, 1},
        {"no_loan", 569, {ObjectRef(1, 65)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Answer(c.id, c.args), c.answer);
    }
    // The user's club gone: the user's-club rows refuse.
    W().Users().Clear();
    ASSERT_EQ(W().Users().Create(UserTable::kNewGameCapacity), 0);
    EXPECT_EQ(Answer(1228, {}), 1);
    EXPECT_EQ(Answer(718, {}), 1);
}

// The parties of a transfer record by its packed reference.
TEST_F(DerivedSelectorTest, TransferRecordsNameTheirParties) {
    TransferRecord record;
    record.InitBid(kOtherPlayer, kUserClub);
    record.PrepareBid(250000, false);
    TransferList& list = W().Transfers();
    ASSERT_EQ(list.Add(record), 1);
    const ObjectRef own = list.FirstUsed()->GetOwnRef();
    ASSERT_EQ(Answer(2375, {own}), 0);
    EXPECT_EQ(Slot(ParamRef::R0), kOtherPlayer);
    EXPECT_EQ(Slot(ParamRef::R3), kUserClub);
    EXPECT_EQ(Slot(ParamRef::R4), kOtherClub);
    EXPECT_EQ(static_cast<std::uint32_t>(Int(ParamInt::I100)), list.FirstUsed()->GetFee());
    ASSERT_EQ(Answer(2372, {own}), 0);
    EXPECT_EQ(Slot(ParamRef::R4), ObjectRef());
    // 775: the window decides whose league; the seller is a club.
    ASSERT_EQ(Answer(775, {own}), 0);
    EXPECT_EQ(Slot(ParamRef::R3), kOtherClub);
    EXPECT_EQ(Slot(ParamRef::R9), kLeague);
}

// Sponsor bonuses are paid before anything can refuse the post: 878 with a
// competition argument that is not one pays 20 % of a year's money and is
// refused with 9; 890 pays 5 %. The deal is the one the game's own sponsor
// step makes for the user's club (its club slot names the sponsor's side,
// {club, 28}, not the club).
TEST_F(DerivedSelectorTest, ASponsorBonusIsPaidEvenWhenTheMessageIsRefused) {
    SponsorContract::CreateForClub(kUserClub);
    const ContractList::Node* node = W().Contracts().FindNextBySourceType(nullptr, 28);
    ASSERT_NE(node, nullptr);
    const auto* deal = dynamic_cast<const SponsorContract*>(node->item);
    ASSERT_NE(deal, nullptr);
    ASSERT_EQ(deal->club, ObjectRef(kUserClub.index, 28));
    // Seed pinned: a four-year deal of 2,800,000, 700,000 a year.
    ASSERT_EQ(deal->years, 4);
    ASSERT_EQ(deal->total, 2800000);
    const FinanceLedger& ledger = W().Users().CurrentUser()->ledger;
    const std::int32_t before = ledger.balance;
    EXPECT_EQ(Answer(878, {kOtherClub}), 9);
    EXPECT_EQ(Int(ParamInt::I100), 140000);
    EXPECT_EQ(ledger.balance, before + 140000);
    std::int32_t chosen = 0;
    ASSERT_EQ(Answer(890, {}, &chosen), 0);
    EXPECT_EQ(Int(ParamInt::I100), 35000);
    EXPECT_TRUE(chosen >= 890 && chosen <= 892);
    EXPECT_EQ(ledger.balance, before + 175000);
}

// The first status bit in a row's order decides: 48 (16 and 32) takes 16's
// list; no listed bit takes the id's own.
TEST_F(DerivedSelectorTest, TheFirstStatusBitInTheRowsOrderChoosesTheList) {
    struct Case {
        std::uint16_t status;
        std::set<std::int32_t> variants;
    } cases[] = {
        {48, {2306, 2307}},
        {32, {2310, 2311}},
        {64 | 32, {2310, 2311}},
        {1, {489, 490, 491}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        W().Players().GetItem(kOtherPlayer.index)->StoreTransferStatus(c.status);
        std::set<std::int32_t> seen;
        for (int i = 0; i < 30; ++i) {
            std::int32_t chosen = 0;
            ASSERT_EQ(Answer(489, {kOtherPlayer}, &chosen), 0);
            seen.insert(chosen);
        }
        EXPECT_EQ(seen, c.variants);
    }
}

// 829 gives an injury in days under two weeks, then in weeks under eight,
// then in months (weeks / 4).
TEST_F(DerivedSelectorTest, AnInjuryIsToldInDaysWeeksOrMonths) {
    struct Case {
        std::uint32_t days;
        std::int32_t figure, first;
    } cases[] = {{13, 13, 829}, {20, 2, 834}, {55, 7, 834}, {56, 2, 839}, {70, 2, 839}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        W().Players().GetItem(kOtherPlayer.index)->GetInjury().duration = c.days * 1440u;
        std::int32_t chosen = 0;
        ASSERT_EQ(Answer(829, {kOtherPlayer, kOtherClub}, &chosen), 0);
        EXPECT_EQ(Int(ParamInt::I80), c.figure);
        EXPECT_GE(chosen, c.first);
        EXPECT_LE(chosen, c.first + 4);
        EXPECT_EQ(Slot(ParamRef::R8), kComputerManager);
    }
    EXPECT_EQ(Answer(829, {kUnmanagedPlayer, kOtherClub}), 1);
}

// 665 is silent in December and otherwise, with no running league, picks
// from the lower list.
TEST_F(DerivedSelectorTest, Message665IsSilentInDecember) {
    world_.SetNow(PackedDate::Make(2006, 12, 3).ToMinutes());
    const std::uint32_t state = GlobalRandomState();
    std::int32_t chosen = -1;
    EXPECT_EQ(Answer(665, {}, &chosen), 0);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(GlobalRandomState(), state);
    world_.SetNow(PackedDate::Make(2006, 11, 3).ToMinutes());
    ASSERT_EQ(Answer(665, {}, &chosen), 0);
    EXPECT_TRUE(chosen >= 668 && chosen <= 670) << chosen;
}

// 262 closes the negotiation before its message exists, so the message
// the close would delete is not yet there and stays in the inbox.
TEST_F(DerivedSelectorTest, Message262ClosesItsRecordBeforeItsMessageExists) {
    TransferRecord record;
    record.InitBid(kOtherPlayer, kOtherClub);
    record.PrepareBid(100000, false);
    TransferList& list = W().Transfers();
    ASSERT_EQ(list.Add(record), 1);
    const ObjectRef own = list.FirstUsed()->GetOwnRef();
    SetMessageFilterEnabled(false);
    const InboxMessage* posted = Inbox().PostMessage(ObjectRef(0, 61), 262, {kOtherPlayer});
    SetMessageFilterEnabled(true);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(list.FindById(own), nullptr);
    EXPECT_EQ(Inbox().MessageCount(), 1);
    EXPECT_EQ(posted->subject, ObjectRef(0, 61));
}

// A selector that posts another message first keeps its own parameters:
// 248 about the user names him and his club after the chairman's 747.
TEST_F(DerivedSelectorTest, AnInnerPostLeavesTheOuterMessagesParameters) {
    SetMessageFilterEnabled(false);
    std::int32_t chosen = 0;
    ASSERT_EQ(Answer(248, {user_}, &chosen), 0);
    SetMessageFilterEnabled(true);
    EXPECT_TRUE(chosen >= 248 && chosen <= 251);
    EXPECT_EQ(Slot(ParamRef::R8), user_);
    EXPECT_EQ(Slot(ParamRef::R3), kUserClub);
    EXPECT_EQ(Slot(ParamRef::R9), kLeague);
    ASSERT_EQ(Inbox().MessageCount(), 1);
}

// 224 and 226 read the user's stadium project: a level-2 ground (17,500
// seats, 24 weeks) started on 1 September 2006 is due 36 weeks later (24 +
// 12 weeks, no delay), 11 May 2007.
TEST_F(DerivedSelectorTest, TheStadiumProjectGivesItsSeatsAndCompletionDate) {
    UserStadium project;
    project.targetLevel = 2;
    project.currentLevel = 3;
    project.startDate = PackedDate::Make(2006, 9, 1).ToMinutes();
    std::int32_t chosen = 0;
    ASSERT_EQ(Answer(224, {kUserClub, &project}, &chosen), 0);
    EXPECT_TRUE(chosen == 224 || chosen == 225);
    EXPECT_EQ(Int(ParamInt::I80), 17500);
    EXPECT_EQ(Int(ParamInt::I60), 5);
    EXPECT_EQ(Int(ParamInt::I84), 11);
    EXPECT_EQ(static_cast<std::uint32_t>(Int(ParamInt::I76)), PackedDate::Make(2007, 5, 11).ToMinutes());
    EXPECT_EQ(Answer(224, {kOwnPlayer, &project}), 4);
    EXPECT_EQ(Answer(224, {kUserClub}), 1);
    ASSERT_EQ(Answer(226, {&project}), 0);
    EXPECT_EQ(Slot(ParamRef::R3), kUserClub);
    EXPECT_EQ(Int(ParamInt::I80), 34125);
}

}  // namespace
}  // namespace varnok
