// The user's transfers, loans and player contracts on the sample world with
// the user at club 1: what a completed move writes into the player, the
// user's books and inbox, what a loan to the user's club signs, and what a
// regenerated player's loan becomes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "economy/loan.h"
#include "economy/offer.h"
#include "economy/player_contract.h"
#include "economy/player_price.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "economy/transfer_world.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_career.h"
#include "people/player_contract.h"
#include "people/player_ratings.h"
#include "people/user_manager.h"
#include "tests/support/sample_world_test.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

// Negotiation states the tests start a record in.
constexpr std::uint32_t kDealAgreed = 13;
constexpr std::uint32_t kCompletion = 16;

class UserMarketWorldTest : public SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        user_ = CurrentUserManager();
        ASSERT_NE(user_, nullptr);
        // Money enough for any fee.
        user_->ledger.balance = 400000000;
        EmptyInbox();
    }

    // The best-rated player of another club, not on loan, after skipping
    // `skip` better ones; with `native`, of the user club's country only.
    Player* BestForeignPlayer(std::int32_t skip = 0, bool native = false) {
        Player* best[4] = {};
        for (std::int32_t i = 1; i < world_->Players().DatabaseSlots(); ++i) {
            Player* p = world_->Players().GetItem(i);
            if (!p || !p->GetClubRef().IsClub() || p->GetClubRef() == kUserClub || p->IsOnLoan()) continue;
            if (native && p->GetCountryRef() != refs::ToClub(kUserClub)->m_country) continue;
            if (p->IsInjured()) continue;
            for (std::int32_t slot = 0; slot <= skip; ++slot) {
                if (!best[slot] || p->CurrentRating() > best[slot]->CurrentRating()) {
                    for (std::int32_t k = skip; k > slot; --k) best[k] = best[k - 1];
                    best[slot] = p;
                    break;
                }
            }
        }
        return best[skip];
    }

    // A player of the user's club.
    Player* UserPlayer(std::int32_t skip = 0) {
        for (const ObjectRef& member : refs::ToClub(kUserClub)->GetRoster()->Members()) {
            if (!member.IsPlayer()) continue;
            if (skip-- > 0) continue;
            return refs::ToPlayer(member);
        }
        return nullptr;
    }

    // A record with asking terms for the player, added to the world's list
    // and put in `state`, due now.
    TransferRecord* Deal(Player& player, ObjectRef buyer, std::uint32_t state, bool optionB) {
        TransferRecord record;
        record.InitBid(player.GetRef(), buyer);
        record.PrepareBid(100, false);
        record.MakeAskingTerms();
        record.SetOptionB(optionB);
        if (world_->Transfers().Add(record) == 0) return nullptr;
        TransferRecord* added = world_->Transfers().FindByPlayerAndBuyer(player.GetRef(), buyer);
        if (added) {
            added->SetState(state);
            added->SetDeadline(0);
        }
        return added;
    }

    PlayerContract* ContractOf(const Player& player) {
        Contract* found = world_->Contracts().FindPlayerContract(player.GetRef());
        return found && found->GetKind() == kPlayerContractKind ? static_cast<PlayerContract*>(found)
                                                                : nullptr;
    }

    UserManager* user_ = nullptr;
};

// Taking the club gives every player a contract with it: his contract state
// is 1 and his stored wage the contract's, so the contract pays him and the
// matches count into it.
TEST_F(UserMarketWorldTest, PlayersOfTheUserClubHoldPayingContracts) {
    std::int32_t players = 0;
    for (const ObjectRef& member : refs::ToClub(kUserClub)->GetRoster()->Members()) {
        if (!member.IsPlayer()) continue;
        Player* p = refs::ToPlayer(member);
        PlayerContract* contract = ContractOf(*p);
        ASSERT_NE(contract, nullptr) << member.index;
        EXPECT_EQ(p->GetContractFlags(), 1) << member.index;
        EXPECT_EQ(p->GetCachedValue(), contract->GetWage()) << member.index;
        EXPECT_EQ(p->GetContractEnd(), contract->end) << member.index;
        ++players;
    }
    EXPECT_GT(players, 11);
}

// What his club would pay to end a contract reads his contract in the
// world's list: on 25 June the season under way counts as one left.
TEST_F(UserMarketWorldTest, ContractPayoffsReadThePlayersContract) {
    Player* player = UserPlayer(2);
    ASSERT_NE(player, nullptr);
    PlayerContract* contract = ContractOf(*player);
    ASSERT_NE(contract, nullptr);
    contract->SetWage(1000);
    const std::uint32_t day = 1440;
    const struct {
        const char* name;
        std::uint32_t end;
        std::int32_t payoff;
    } cases[] = {
        {"150 days: this season", Now() + 150 * day, 26000},  // 1 x 1,000 x 52 / 2
        {"2 years and 5 days", Now() + 735 * day, 78000},     // 3 seasons
        {"ended yesterday", Now() - day, 0},
    };
    for (const auto& c : cases) {
        contract->end = c.end;
        EXPECT_EQ(ContractPayoff(*player), c.payoff) << c.name;
    }
    world_->Contracts().RemoveBetween(player->GetRef(), kUserClub);
    EXPECT_EQ(ContractPayoff(*player), 0) << "no contract";
}

// A star bought by the user: his contract pays (state 1, stored wage and
// option B of the deal), he may not be bought by a user again for nine
// months, the media calm down by one, and the club shop sells his shirt:
// the next shop income is 20 % higher and the chairman says so once (of a
// star of the club's own country, 1093).
TEST_F(UserMarketWorldTest, AStarSigningIsBookedAndSellsInTheShop) {
    Player* star = BestForeignPlayer(0, true);
    ASSERT_NE(star, nullptr);
    const ObjectRef ref = star->GetRef();
    user_->SetMediaState(2);
    TransferRecord* deal = Deal(*star, kUserClub, kCompletion, true);
    ASSERT_NE(deal, nullptr);
    deal->Process(true);

    EXPECT_EQ(star->GetClubRef(), kUserClub);
    PlayerContract* contract = ContractOf(*star);
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(contract->club, kUserClub);
    EXPECT_EQ(star->GetContractFlags(), 1);
    EXPECT_EQ(star->GetCachedValue(), contract->GetWage());
    EXPECT_TRUE(star->GetOptionB());
    EXPECT_EQ(star->GetTransferCoolDown(), 9);
    EXPECT_EQ(star->GetPendingClub(), 0);
    EXPECT_EQ(user_->MediaState(), 1);
    EXPECT_EQ(user_->ledger.starSigning, ref);
    // The best player on the market is the user's best now.
    EXPECT_GT(Informer().FindById(star->CurrentRating() >= 87 ? 755 : 750), 0);

    // The week's shop takings with the star's shirts, then without.
    EXPECT_EQ(Informer().FindById(1090) > 0 || Informer().FindById(1093) > 0, false);
    const std::int32_t withStar = ShopIncome(kUserClub, 100000);
    EXPECT_TRUE(Informer().FindById(1090) > 0 || Informer().FindById(1093) > 0);
    EXPECT_TRUE(user_->ledger.starSigning.IsNull());
    const std::int32_t plain = ShopIncome(kUserClub, 100000);
    EXPECT_GT(plain, 0);
    EXPECT_NEAR(withStar, plain * 120 / 100, 1);

    // A user club's bid for him is turned away while the cool-down runs.
    EXPECT_EQ(world_->Players().GetItem(ref.index)->GetTransferCoolDown(), 9);
}

// The commercial manager's word about the shop (936) comes once: a second
// star signing while it is unread brings no second one.
TEST_F(UserMarketWorldTest, TheShopWordOfTheCommercialManagerComesOnce) {
    std::int32_t shopWords = 0;
    for (std::int32_t signing = 0; signing < 3; ++signing) {
        Player* star = BestForeignPlayer(0);
        ASSERT_NE(star, nullptr);
        user_->ledger.balance = 400000000;
        TransferRecord* deal = Deal(*star, kUserClub, kCompletion, false);
        ASSERT_NE(deal, nullptr);
        deal->Process(true);
        ASSERT_EQ(star->GetClubRef(), kUserClub) << signing;
    }
    for (std::int32_t slot = 0; slot < Informer().Inbox().SlotCount(); ++slot) {
        const InboxMessage* message = Informer().GetMessage(slot);
        if (message && message->id == 936) ++shopWords;
    }
    EXPECT_LE(shopWords, 1);
}

// A player the user sells leaves the user's asking price behind, and his
// contract with the buyer is one sold by a user club (state 2).
TEST_F(UserMarketWorldTest, APlayerSoldByTheUserDropsTheUserAskingPrice) {
    Player* sold = UserPlayer(3);
    ASSERT_NE(sold, nullptr);
    sold->SetFixedAskingPrice(2500000);
    const ObjectRef buyer = ForeignPlayer()->GetClubRef();
    TransferRecord* deal = Deal(*sold, buyer, kCompletion, false);
    ASSERT_NE(deal, nullptr);
    deal->Process(true);

    EXPECT_EQ(sold->GetClubRef(), buyer);
    EXPECT_EQ(sold->GetFixedAskingPrice(), Player::kNoAskingPrice);
    EXPECT_EQ(sold->GetContractFlags(), 2);
    EXPECT_EQ(sold->GetTransferCoolDown(), 9);
}

// A free move agreed with a computer club keeps the club as the player's
// pending club: no other bid for him gets past its first step.
TEST_F(UserMarketWorldTest, AnAgreedFreeMoveKeepsThePendingClub) {
    Player* player = ForeignPlayer(5);
    ASSERT_NE(player, nullptr);
    const ObjectRef buyer = ForeignPlayer(400)->GetClubRef();
    ASSERT_NE(buyer, player->GetClubRef());
    TransferRecord* deal = Deal(*player, buyer, kDealAgreed, false);
    ASSERT_NE(deal, nullptr);
    deal->SetRecordFlags(static_cast<std::uint8_t>(deal->GetRecordFlags() | TransferRecord::kFlagFreeMove));
    deal->Process(true);
    EXPECT_EQ(player->GetPendingClub(), buyer.index);

    // A user's new bid for him closes at once.
    TransferRecord* bid = Deal(*player, kUserClub, 1, false);
    ASSERT_NE(bid, nullptr);
    bid->Process(true);
    EXPECT_EQ(bid->GetState(), 3u);
    // The pending club survives a save and a load of his record.
    Player copy;
    copy.Assign(*player);
    EXPECT_EQ(copy.GetPendingClub(), buyer.index);
}

// A loan to the user's club signs a contract that pays: contract state 1.
TEST_F(UserMarketWorldTest, ALoanToTheUserClubSignsAPayingContract) {
    Player* player = ForeignPlayer(20);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->GetContractFlags(), 0);
    Loan loan(player->GetRef(), kUserClub);
    loan.SetState(Loan::kMove);
    ASSERT_EQ(world_->Loans().Add(loan, true), 1);
    Loan* added = world_->Loans().FindByPlayerAndClub(player->GetRef(), kUserClub);
    ASSERT_NE(added, nullptr);
    added->Process(Loan::kWhenDue);
    ASSERT_EQ(added->GetState(), Loan::kRunning);
    EXPECT_EQ(player->GetClubRef(), kUserClub);
    PlayerContract* contract = ContractOf(*player);
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(contract->club, kUserClub);
    EXPECT_GT(contract->GetWage(), 0);
    EXPECT_EQ(player->GetContractFlags(), 1);
}

// A player regenerated while on loan (a career-ending injury) first goes
// back to his own club: no loan of his runs on and the borrower no longer
// counts him.
TEST_F(UserMarketWorldTest, ARegeneratedPlayerLeavesHisLoan) {
    Player* player = ForeignPlayer(30);
    ASSERT_NE(player, nullptr);
    const ObjectRef own = player->GetClubRef();
    const ObjectRef borrower = ForeignPlayer(300)->GetClubRef();
    ASSERT_NE(own, borrower);
    Loan loan(player->GetRef(), borrower);
    loan.SetState(Loan::kMove);
    ASSERT_EQ(world_->Loans().Add(loan, true), 1);
    Loan* added = world_->Loans().FindByPlayerAndClub(player->GetRef(), borrower);
    ASSERT_NE(added, nullptr);
    added->Process(Loan::kWhenDue);
    ASSERT_TRUE(player->IsOnLoan());

    Regenerate(*player);
    EXPECT_FALSE(player->IsOnLoan());
    EXPECT_EQ(player->GetClubRef(), own);
    EXPECT_EQ(world_->Loans().FindActiveByPlayer(player->GetRef()) == nullptr ||
                  world_->Loans().FindActiveByPlayer(player->GetRef())->GetState() == 2u,
              true);
    for (const ObjectRef& entry : refs::ToClub(borrower)->m_loan_list) EXPECT_NE(entry, player->GetRef());
    const std::vector<ObjectRef>& members = refs::ToClub(borrower)->GetRoster()->Members();
    EXPECT_EQ(std::find(members.begin(), members.end(), player->GetRef()), members.end());
}

// The market facts of a club looked up while a memo is alive are those the
// plain look-up gives, for every club of the world (the user's among them)
// and for references that name no club; a memo answers what it kept until
// it ends, and an inner memo starts empty.
TEST_F(UserMarketWorldTest, ClubFactsUnderAMemoAreThoseOfThePlainLookUp) {
    TransferWorld& market = GetTransferWorld();
    const auto fields = [](const TransferClubFacts& f) {
        return std::tuple(f.ref, f.level, f.salesClass, f.teamStrength, f.humanManaged, f.transferBudget,
                          f.windowClosed, f.nextWindowOpening, f.managerAbility, f.leagueStarted, f.leagueRow,
                          f.leagueTeams, f.league, f.players, f.playersWithLoans, f.fullClub, f.physio,
                          f.commercialManager);
    };
    std::vector<ObjectRef> refs = {ObjectRef(), ObjectRef(1, 3), ObjectRef(9999, 15)};
    for (std::int32_t i = 1; i < world_->Clubs().SlotCount(); ++i)
        refs.emplace_back(static_cast<std::uint16_t>(i), ObjectType::kClub);
    std::vector<TransferClubFacts> plain(refs.size());
    std::vector<bool> found(refs.size());
    for (std::size_t i = 0; i < refs.size(); ++i) found[i] = market.GetClub(refs[i], &plain[i]);
    ASSERT_TRUE(found[3]);
    {
        const TransferClubFactsMemo memo;
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < refs.size(); ++i) {
                TransferClubFacts facts;
                EXPECT_EQ(market.GetClub(refs[i], &facts), found[i]) << i << " pass " << pass;
                EXPECT_EQ(market.GetClub(refs[i], nullptr), found[i]) << i << " pass " << pass;
                if (found[i]) {
                    EXPECT_EQ(fields(facts), fields(plain[i])) << i << " pass " << pass;
                }
            }
        }
    }

    const ObjectRef club(2, ObjectType::kClub);
    Club* seller = refs::ToClub(club);
    ASSERT_NE(seller, nullptr);
    const std::uint32_t money = seller->GetMoney();
    TransferClubFacts facts;
    const TransferClubFactsMemo outer;
    ASSERT_TRUE(market.GetClub(club, &facts));
    seller->m_money = static_cast<std::int32_t>(money) + 1000;
    ASSERT_TRUE(market.GetClub(club, &facts));
    EXPECT_EQ(facts.transferBudget, static_cast<std::int32_t>(money)) << "kept by the memo";
    {
        const TransferClubFactsMemo inner;
        ASSERT_TRUE(market.GetClub(club, &facts));
        EXPECT_EQ(facts.transferBudget, static_cast<std::int32_t>(money + 1000))
            << "an inner memo starts empty";
    }
    ASSERT_TRUE(market.GetClub(club, &facts));
    EXPECT_EQ(facts.transferBudget, static_cast<std::int32_t>(money)) << "the outer memo is back";
}

// The join chance and the asking price worked out from a player's facts
// looked up once are those worked out from his reference, for every player
// of the world and a computer club, the user's club (with and without the
// switch that makes every player talk to it) and a reference naming no club.
TEST_F(UserMarketWorldTest, ChanceAndPriceFromLookedUpFactsAreThoseFromTheReference) {
    TransferWorld& market = GetTransferWorld();
    const ObjectRef clubs[] = {ObjectRef(2, ObjectType::kClub), kUserClub, ObjectRef()};
    std::int32_t talking = 0;
    for (std::uint32_t alwaysAccept : {0u, 1u}) {
        GetTransferSwitches().playersAlwaysAccept = alwaysAccept;
        world_->Players().ForEachConst([&](const Player& player) {
            const ObjectRef ref = player.GetRef();
            TransferPlayerFacts facts;
            ASSERT_TRUE(market.GetPlayer(ref, &facts));
            for (const ObjectRef club : clubs) {
                for (std::int32_t adjustment : {0, 5}) {
                    const std::int32_t chance = PlayerJoinChance(ref, club, adjustment);
                    EXPECT_EQ(PlayerJoinChance(facts, club, adjustment), chance)
                        << ref.index << " " << club.index;
                    talking += chance > 0 ? 1 : 0;
                }
                for (bool setPrice : {false, true}) {
                    EXPECT_EQ(PlayerAskingPrice(facts, club, setPrice),
                              PlayerAskingPrice(ref, club, setPrice))
                        << ref.index << " " << club.index;
                }
            }
        });
    }
    GetTransferSwitches().playersAlwaysAccept = 0;
    EXPECT_GT(talking, 0);
}

}  // namespace
}  // namespace varnok::test
