// Squad balancing of the clubs the computer runs: a review from time to time,
// timed by the transfer window and the club's wealth, that lists a surplus
// player, bids for a player for an empty or weak position of the formation,
// or asks for one on loan. The bids go into the world's transfer list, which
// negotiates them; loan requests go to the loan table through the club loan
// desk.

#include <array>
#include <utility>
#include <vector>

#include "base/news_feed.h"
#include "base/random.h"
#include "base/time_units.h"
#include "economy/player_price.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "economy/transfer_world.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/club_loan_desk.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_services.h"
#include "people/playing_position.h"
#include "people/squad_groups.h"
#include "people/team_strength_memo.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// Limits on how far ahead a review may lie before ReviewSquad moves it: this one for window state
// 1, the next for states 3 to 5.
constexpr std::uint32_t kClosedRescheduleMinutes = 100u * kMinutesPerDay;  // 100 days
constexpr std::uint32_t kOpenRescheduleMinutes = 200u * kMinutesPerDay;    // 200 days
constexpr std::uint32_t kSmallSquad = 16;
// A squad must be larger than this before a player is listed.
constexpr std::uint32_t kSurplusSquad = 20;
// From this size on, clubs of wealth class 3 and above stop looking for players and list one
// instead.
constexpr std::uint32_t kFullSquad = 34;
constexpr float kSuitable = 0.95f;
constexpr std::int32_t kSellerFitMinimum = 20;
constexpr std::uint32_t kLongInjury = kMinutesPerFortnight;
constexpr std::uint16_t kYouthIndexBase = 50000;

// The best candidate of one search: a score strictly higher than the best so
// far replaces it, so the first of equal scores is kept and 0 never is.
struct BestCandidate {
    float score = 0.0f;
    const Player* player = nullptr;
    void Keep(const Player& candidate, float candidateScore) {
        // A null player after a search therefore means that nobody scored above 0.
        if (candidateScore > score) {
            score = candidateScore;
            player = &candidate;
        }
    }
};

// The position codes whose players suit the wanted position: a bid or loan
// weighs only them.
std::array<bool, 256> SuitableCodes(std::int32_t position) {
    // Answers the suitability question once for each of the 256 codes, so the search can filter
    // players by a plain array lookup.
    std::array<bool, 256> admits{};
    for (std::size_t code = 0; code < admits.size(); ++code)
        admits[code] = PositionSuitability(position, static_cast<std::int32_t>(code)) >= kSuitable;
    return admits;
}

bool SameCountry(ObjectRef a, ObjectRef b) {
    return a.index == b.index && a.type == b.type;
}

// The settling-in rule: a player still settling in is wanted only when he is
// a free agent or listed.
bool SettledOrOnTheMarket(const Player& player) {
    return player.GetSettlingMonths() == 0 || player.IsFreeAgent() || player.IsLoanListed() ||
           player.IsTransferListed();
}

// Walks all the transfer records of the player. Bids still short of the medical do not count, so
// several clubs can be after him until one gets that far.
bool HasAdvancedTransferRecord(TransferList& transfers, ObjectRef player) {
    for (TransferRecord* r = transfers.FindByPlayer(player); r; r = transfers.FindNextByPlayer(r, player)) {
        if (r->GetState() >= TransferRecord::kMedical) return true;
    }
    return false;
}

// Keeps the class within 1..5 for the callers' branches: 0 becomes 1 and 9 becomes 5.
std::int32_t ClampedWealthClass(const Club& club) {
    const std::int32_t c = club.WealthClass();
    return c < 1 ? 1 : c > 5 ? 5 : c;
}

float AgeBidFactor(std::uint32_t age) {
    if (age < 24) return 0.8f;
    if (age <= 31) return 1.2f;
    if (age == 32) return 1.0f;
    return 0.8f;
}

float SquadStatusBidFactor(std::int32_t status) {
    return status == 0 ? 0.5f : status == 1 ? 0.75f : 1.0f;
}

bool IsOneOf(std::uint16_t country, std::initializer_list<std::uint16_t> set) {
    for (std::uint16_t c : set) {
        if (c == country) return true;
    }
    return false;
}

}  // namespace

// One review runs from the switch check through the due time and the grouping of the squad to an
// action chosen by wealth, and ends by setting the next review. Leaving out that last step would
// keep the review due on the next call.
void Club::ReviewSquad() {
    if (GetTransferSwitches().backgroundTransfers != 0 || IsHumanManaged()) return;
    const std::uint32_t now = CurrentGameMinutes();
    const std::int32_t window = TransferWindowState(false);
    // Spreads rescheduled clubs over 0 to 4 days by index, so they do not all fall on one day:
    // club 123 gets 3.
    const std::int32_t offset = m_ref.index % 5;
    if (window == 1) {
        // A review whose time has passed while the window is closed wraps to
        // a huge distance and is moved a few days on.
        if (m_next_review_time - now > kClosedRescheduleMinutes) ScheduleReview(offset);
    } else if (window >= 3 && window <= 5) {
        // The first comparison keeps the unsigned subtraction from wrapping. An overdue review is
        // thus left to run now, and only one more than 200 days ahead is moved.
        if (m_next_review_time > now && m_next_review_time - now > kOpenRescheduleMinutes)
            ScheduleReview(offset);
    }
    // Reads the time again, because the branches above may just have changed it.
    if (now < m_next_review_time) return;

    SquadGroups groups;
    GroupSquadByPosition(&groups, false);
    const std::int32_t wealth = ClampedWealthClass(*this);
    // Taken before any listing or bid; the choices below and the interval at the end both use this
    // size.
    const std::uint32_t n = groups.total;
    std::int32_t factor = 1;
    switch (wealth) {
        case 1:
        case 2:
            // The two poorest classes may list a player and look for a loan in the same review;
            // the richer ones do one or the other.
            if (n > kSurplusSquad) ListSurplusPlayer(groups);
            StrengthenSquad(groups, true);
            factor = wealth;
            break;
        case 3: {
            if (n >= kFullSquad) {
                ListSurplusPlayer(groups);
            } else {
                // Drawn even when the squad is too small to list anyone, so the random sequence
                // does not depend on the size here. Above 20 players, one review in a hundred
                // lists a player instead of strengthening.
                const std::uint32_t r = NextGlobalRandom() % 100;
                if (r != 0 || n <= kSurplusSquad) {
                    StrengthenSquad(groups, false);
                } else {
                    ListSurplusPlayer(groups);
                }
            }
            factor = 4;
            break;
        }
        default:
            if (n >= kFullSquad) {
                ListSurplusPlayer(groups);
            } else {
                StrengthenSquad(groups, false);
            }
            // The factor runs 1, 2, 4, 2, 1 over wealth classes 1 to 5, so the middle class waits
            // longest between reviews.
            factor = wealth == 4 ? 2 : 1;
            break;
    }
    const std::int32_t small = n < kSmallSquad ? 7 : factor;
    std::int32_t days = factor;
    switch (window) {
        case 1:
            // 60 to 119 days, whatever the wealth. In the other states the wait shrinks as the
            // state rises: factor 4 gives 128 days in state 3, 32 in state 4 and 4 in state 5.
            days = 60 + static_cast<std::int32_t>(NextGlobalRandom() % 60);
            break;
        case 3:
            days = small * 32;
            break;
        case 4:
            days = small * 8;
            break;
        case 5:
            days = small;
            break;
        default:
            break;
    }
    ScheduleReview(days);
}

// Picks the group with the most players per slot, then one player in it, and lets wealth, age and
// squad status decide between the loan list and the transfer list.
void Club::ListSurplusPlayer(const SquadGroups& groups) {
    // Stops once a quarter of the squad is listed: with 24 players, the sixth listed one ends it.
    if (groups.listed >= groups.total / 4 || groups.total <= kSurplusSquad) return;
    std::uint32_t chosen = 0;
    float bestRatio = 0.0f;
    for (std::uint32_t g = 0; g < groups.groupCount; ++g) {
        const SquadGroup& group = groups.groups[g];
        // A group without slots would divide by zero below.
        if (group.slots == 0) continue;
        const float ratio = static_cast<float>(group.players / group.slots);
        if (ratio > bestRatio) {
            bestRatio = ratio;
            chosen = g;
        }
    }
    const SquadGroup& group = groups.groups[chosen];
    // Keeps at least one player in the position, and keeps the modulo below from having a zero
    // divisor.
    if (group.players < 2) return;
    const std::int32_t wealth = ClampedWealthClass(*this);
    // The last candidate goes by default. The two poorest classes draw any place but the first: a
    // group of 4 gives 1 to 3.
    std::uint32_t place = group.players - 1;
    if (wealth <= 2) place = 1 + NextGlobalRandom() % (group.players - 1);
    Player* player = refs::ToPlayer(group.candidates[place].player);
    if (!player) return;
    PlayerServices& services = GetPlayerServices();
    const bool listed = player->IsTransferListed() || player->IsLoanListed();
    const bool young = player->GetAge() <= 22;
    const bool firstOrSecond = player->GetSquadStatus() <= 1;
    // One draw sends the player to the loan list in one case of five and to the transfer list
    // otherwise.
    auto loanOrTransfer = [&]() {
        services.ChangeTransferStatus(
            *player, NextGlobalRandom() % 5 == 0 ? kStatusLoanListedByClub : kStatusListedByClub);
    };
    if (wealth == 1) {
        if (!listed) services.ChangeTransferStatus(*player, kStatusListedByClub);
    } else if (wealth == 2) {
        if (young) {
            if (!listed) services.ChangeTransferStatus(*player, kStatusLoanListedByClub);
        } else if (!firstOrSecond) {
            if (!listed) loanOrTransfer();
        } else {
            services.ChangeTransferStatus(*player, kStatusListedByClub);
        }
    } else if (!listed) {
        // The same split by age and status as for class 2, but a player already listed keeps his
        // status.
        if (young) {
            services.ChangeTransferStatus(*player, kStatusLoanListedByClub);
        } else if (firstOrSecond) {
            services.ChangeTransferStatus(*player, kStatusListedByClub);
        } else {
            loanOrTransfer();
        }
    }
    // The draw comes first and is always taken. The status is read after the changes above, so a
    // player who went to the loan list makes no news.
    if (NextGlobalRandom() % 10 != 0 || player->GetTransferStatus() != kStatusListedByClub) return;
    std::int32_t news = 209;
    if (wealth < 2) {
        news = 212;
    } else if (m_roster && m_roster->CountMembers(ObjectType::kPlayer) >= 27 && NextGlobalRandom() % 4 == 0) {
        news = 215;
    }
    services.PostMessage(MakeMessage(GeneralNews(), news, {player->GetRef()}));
}

// Two passes: the first measures the weakest needed player of each position, the second seeks
// players for the empty positions and then for one weak one. With loansOnly both kinds of search
// go to BidForLoan.
void Club::StrengthenSquad(const SquadGroups& groups, bool loansOnly) {
    // The group count is a divisor further down, for the average and for the random choice.
    if (groups.groupCount == 0) return;
    struct Weak {
        std::int32_t value = 10000;
        std::int32_t rating = 10000;
        std::uint32_t group = 0;
    };
    std::array<Weak, 3> weakest{};
    std::int32_t sum = 0;
    std::int32_t top = 0;
    for (std::uint32_t g = 0; g < groups.groupCount; ++g) {
        const SquadGroup& group = groups.groups[g];
        if (group.slots == 0) continue;
        // The last needed player stands for the group: with 2 slots that is candidate 1. Groups
        // too thin to fill their slots are left out of the comparison.
        const std::uint32_t last = group.slots - 1;
        if (last >= 4 || last >= group.players) continue;
        const Player* player = refs::ToPlayer(group.candidates[last].player);
        if (!player) continue;
        const std::int32_t rating = player->CurrentRating();
        // Attackers are compared at 90 percent, so one rated 80 counts as 72 and ranks as weaker
        // than a defender of 75. The true rating is kept beside it for the target.
        const std::int32_t value =
            PositionGroup(group.position) == kGroupAttacker ? rating * 90 / 100 : rating;
        sum += rating;
        if (group.slots == 1 && rating > top) top = rating;
        const Weak entry{value, rating, g};
        // Keeps the three lowest values in rising order by shifting the others down: 70, 65, 68
        // end up as 65, 68, 70.
        if (value < weakest[0].value) {
            weakest[2] = weakest[1];
            weakest[1] = weakest[0];
            weakest[0] = entry;
        } else if (value < weakest[1].value && weakest[0].group != g) {
            weakest[2] = weakest[1];
            weakest[1] = entry;
        } else if (value < weakest[2].value && weakest[0].group != g && weakest[1].group != g) {
            weakest[2] = entry;
        }
    }
    const std::int32_t average = sum / static_cast<std::int32_t>(groups.groupCount);
    // The upper bound is the best rating among the single-slot positions plus a fifth, at most
    // 100: 75 gives 90, and 90 gives 108, cut to 100.
    top += top / 5;
    if (top > 100) top = 100;
    // Ratings below 0 would wrap as unsigned bounds: 0 is the lowest.
    auto bound = [](std::int32_t v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v); };

    for (std::uint32_t g = 0; g < groups.groupCount; ++g) {
        const SquadGroup& group = groups.groups[g];
        if (group.players != 0) continue;
        // The draw stands before the loansOnly test, so it is taken either way. One empty position
        // in five goes to a loan search, whose lower bound is 10 points lower.
        if (NextGlobalRandom() % 5 != 0 && !loansOnly) {
            BidForPlayer(group, bound(average), bound(top));
        } else {
            BidForLoan(group, bound(average - 10), bound(top));
        }
    }

    const std::uint32_t r = NextGlobalRandom();
    // One draw serves both lines, so the group and the rating belong to the same entry.
    std::uint32_t chosen = weakest[r % 3].group;
    std::int32_t rating = weakest[r % 3].rating;
    bool allFine = true;
    for (const Weak& w : weakest) allFine = allFine && w.rating >= average - 4;
    // When none of the three lies more than 4 below the average, any position may be chosen and
    // the middle entry's rating sets the target. With an average of 70, ratings from 66 up pass.
    if (allFine) {
        chosen = NextGlobalRandom() % groups.groupCount;
        rating = weakest[1].rating;
    }
    const SquadGroup& group = groups.groups[chosen];
    // Must come before the next line, which reads candidate slots - 1.
    if (group.slots == 0 || group.slots > SquadGroup::kCandidates) return;
    if (group.candidates[group.slots - 1].player.IsNull() || group.candidates[0].player.IsNull()) return;
    std::int32_t target = 0;
    // A rating of 72 over an average of 70 aims at 76. At or under the average the target is the
    // average plus a twentieth, 70 giving 73; from 80 on nothing is added. The cap below turns 89
    // + 2 into 90.
    if (rating > average) {
        target = rating < 85 ? rating + 4 : rating + 2;
    } else {
        target = average < 80 ? average + average / 20 : average;
    }
    if (target > 90) target = 90;
    if (NextGlobalRandom() % 4 != 0 && !loansOnly) {
        BidForPlayer(group, bound(target), bound(top));
    } else {
        BidForLoan(group, bound(target), bound(top));
    }
}

// Scores every admitted player, keeps the highest and enters one transfer record for him. The
// tests reject outright, while the factors after them only shift the order among those left.
void Club::BidForPlayer(const SquadGroup& group, std::uint32_t lowest, std::uint32_t highest) {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    TransferList& transfers = world->Transfers();
    // An open record with this club as buyer ends the search, so a club pursues one purchase at a
    // time.
    if (transfers.FindByBuyer(m_ref)) return;
    // The target can lie above the upper bound: 90 against 84 becomes the band 84 to 90.
    if (lowest > highest) std::swap(lowest, highest);
    const ClubLoanDesk& desk = GetClubLoanDesk();
    const std::uint32_t money = GetMoney();
    const std::int32_t strength = TeamStrength() & 0xFF;
    const Manager* manager = refs::ToManager(m_roster ? m_roster->GetManager() : ObjectRef());
    const bool homeNationClub = IsHomeNation(m_country.index);
    // No squad changes while the players are weighed: each club's strength
    // (this club's for every join chance, each seller's) is worked out once.
    // Every test below reads the world and changes nothing, so their order
    // changes nobody's place in the draws: only players of a suitable
    // position and a rating in the band are visited (from the player table's
    // index by position and rating, in slot order), and the cheap tests that
    // turn most of the rest away (status) come before the join chance and
    // the price, which look both clubs up. The clubs' market facts are looked
    // up once each for the same reason.
    const TeamStrengthMemo strengths;
    // Neither memo is named again; they have to stay alive until the search is over, so their
    // scope must not be narrowed.
    const TransferClubFactsMemo clubFacts;
    TransferWorld& market = GetTransferWorld();
    // Each seller's fit players, counted once.
    std::vector<std::int32_t> sellerFit(static_cast<std::size_t>(world->Clubs().SlotCount()), -1);
    // Counts a seller's fit players on first use, with -1 marking one not yet counted. The caller
    // must have checked that the seller has a roster.
    const auto SellerFitPlayers = [&](const Club& seller) {
        const std::size_t index = seller.m_ref.index;
        if (index >= sellerFit.size()) return seller.GetRoster()->ListFitPlayers(nullptr, ObjectRef());
        if (sellerFit[index] < 0) sellerFit[index] = seller.GetRoster()->ListFitPlayers(nullptr, ObjectRef());
        return sellerFit[index];
    };
    BestCandidate best;
    const auto weigh = [&](const Player& player) {
        if (!player.IsActive() || player.IsGenerated()) return;
        float suitability = PositionSuitability(group.position, player.GetPosition().Code());
        const auto rating = static_cast<std::uint32_t>(player.CurrentRating());
        if (rating < lowest || rating > highest) return;
        if (player.GetClubRef() == m_ref) return;
        const std::uint16_t status = player.GetTransferStatus();
        if (status & (kStatusFrozen | kStatusOnLoan | kStatusTemporary)) return;
        if (player.IsOnLoan() || !SettledOrOnTheMarket(player)) return;
        const ObjectRef ref = player.GetRef();
        // Skips players this club has already bid for, as noted by RememberTarget at the end.
        if (IsRememberedTarget(ref)) return;
        // His market facts once for the join chance and the price.
        TransferPlayerFacts facts;
        const bool known = market.GetPlayer(ref, &facts);
        // Players without market facts go through the overloads that take a reference. A join
        // chance of 0 rules the player out.
        if ((known ? PlayerJoinChance(facts, m_ref, 0) : PlayerJoinChance(ref, m_ref, 0)) == 0) return;
        if ((known ? PlayerAskingPrice(facts, m_ref, true) : PlayerAskingPrice(ref, m_ref, true)) > money)
            return;
        const Club* seller = refs::ToClub(player.GetClubRef());
        // Sellers with fewer than 20 fit players are left alone. A player without a club has no
        // seller and passes.
        if (seller && seller->GetRoster() && SellerFitPlayers(*seller) < kSellerFitMinimum) return;
        if (HasAdvancedTransferRecord(transfers, ref) || desk.HasLoan(ref)) return;

        // An exact comparison: only a suitability of precisely 1.1f is lifted. A rating of 70 then
        // starts at 210 instead of 140.
        if (suitability == 1.1f) suitability = 1.5f;
        float score = 2.0f * static_cast<float>(rating) * suitability;
        if (seller && seller->IsHumanManaged()) score *= 4.0f;
        const ObjectRef country = player.GetCountryRef();
        if (SameCountry(country, m_country)) score *= 4.0f;
        // The factors multiply, so the market signals outweigh rating: an ending contract together
        // with a transfer listing makes 25 * 15 = 375.
        if (status & kStatusContractEnding) score *= 25.0f;
        if (manager && SameCountry(manager->GetCountryRef(), country)) score *= 1.25f;
        if (player.IsTransferListed()) score *= 15.0f;
        if (player.IsFreeAgent()) score *= 25.0f;
        // A player who wants to move up gets 0 unless this club is stronger than his own, and
        // BestCandidate never keeps a 0.
        if ((status & (kStatusUnsettledAboveClub | kStatusTransferRequest)) && seller &&
            (seller->TeamStrength() & 0xFF) >= strength) {
            score = 0.0f;
        }
        if (player.IsUnsettled()) score *= 1.2f;
        if (player.GetInjury().duration > kLongInjury) score *= 0.5f;
        score *= AgeBidFactor(player.GetAge());
        score *= SquadStatusBidFactor(player.GetSquadStatus());
        if (status & kStatusReleased) score *= 3.0f;
        if (seller && !SameCountry(seller->m_country, m_country)) score *= 0.4f;
        if (player.GetBetterThanTeam() && SeasonState::Get(m_kit_season_word) == 2) score *= 1.5f;
        // At a hundredth, such players remain possible but win only when hardly anyone else
        // scores.
        if (IsHomeNation(country.index) && !homeNationClub) score *= 0.01f;
        if (IsOneOf(country.index, {country::kTavoria, country::kCastelvera, country::kHestria}) &&
            country.index != m_country.index)
            score *= 0.01f;
        // Drops a third of the remaining players at random, so the top score does not win every
        // time. The draw is made for each player who gets this far, so an added or removed test
        // above shifts the random sequence.
        if (NextGlobalRandom() % 3 == 0) score = 0.0f;
        best.Keep(player, score);
    };
    world->Players().ForEachAdmittedInRatingBandConst(SuitableCodes(group.position), lowest, highest, weigh);
    if (!best.player || static_cast<std::uint32_t>(best.player->CurrentRating()) < lowest) return;
    const ObjectRef target = best.player->GetRef();
    TransferRecord bid;
    bid.InitBid(target, m_ref);
    if (best.player->GetTransferStatus() & kStatusContractEnding) {
        // The flags are combined with those already in the record, so nothing set by InitBid is
        // lost.
        bid.SetRecordFlags(static_cast<std::uint8_t>(bid.GetRecordFlags() | TransferRecord::kFlagFreeMove));
        bid.SetHeadFlags(static_cast<std::uint8_t>(bid.GetHeadFlags() | TransferRecord::kHeadPremiumDemand));
    }
    const ObjectRef userClub = GetTransferWorld().CurrentUserClub();
    // The null test matters for a player without a club: two empty references would otherwise
    // compare as equal.
    bid.PrepareBid(100, !userClub.IsNull() && best.player->GetClubRef() == userClub);
    bid.MakeAskingTerms();
    transfers.Add(bid);
    RememberTarget(target);
}

// Searches as BidForPlayer does, but asks the loan desk instead of entering a transfer record, and
// takes no random draw, so the same world gives the same choice.
void Club::BidForLoan(const SquadGroup& group, std::uint32_t lowest, std::uint32_t highest) {
    GameWorld* world = CurrentWorld();
    if (!world || IsHumanManaged()) return;
    if (lowest > highest) std::swap(lowest, highest);
    // Leagues 2 to 4 are exempt from the closed-window test, both for this club and for the owner.
    const bool singleWindowLeague = m_league.index >= 2 && m_league.index <= 4;
    if (!singleWindowLeague && TransferWindowState(false) == 1) return;
    TransferList& transfers = world->Transfers();
    ClubLoanDesk& desk = GetClubLoanDesk();
    const Manager* manager = refs::ToManager(m_roster ? m_roster->GetManager() : ObjectRef());
    const bool computerManager = manager && manager->GetRef().type == ObjectType::kComputerManager;
    // The tests read the world and change nothing, and no draw is taken
    // before the loan check: only players of a suitable position and a
    // rating in the band are visited, and the cheap tests on the player come
    // before his club is looked up.
    BestCandidate best;
    const auto weigh = [&](const Player& player) {
        if (!player.IsActive() || player.IsGenerated()) return;
        const auto rating = static_cast<std::uint32_t>(player.CurrentRating());
        if (rating < lowest || rating > highest) return;
        const ObjectRef ref = player.GetRef();
        // High indexes and the two top squad statuses are not considered for loans.
        if (ref.index >= kYouthIndexBase || player.GetSquadStatus() < 2) return;
        if (player.GetTransferStatus() & kStatusContractEnding) return;
        const Club* owner = refs::ToClub(player.GetClubRef());
        if (!owner || owner == this) return;
        if (!singleWindowLeague && owner->TransferWindowState(false) == 1) return;
        // Stricter than for a purchase: any transfer record of the player blocks the loan,
        // whatever its state.
        if (player.IsOnLoan() || desk.HasLoan(ref) || transfers.FindByPlayer(ref)) return;
        if (!SettledOrOnTheMarket(player)) return;
        if (!desk.CanLend(ref, m_ref)) return;
        float score = static_cast<float>(rating);
        // Being loan listed outweighs the rest: a listed 60 scores 600, while an unlisted 80 of
        // the same country at a human's club scores 320.
        if (player.IsLoanListed()) score *= 10.0f;
        if (SameCountry(player.GetCountryRef(), m_country)) score *= 2.0f;
        if (computerManager && SameCountry(manager->GetCountryRef(), player.GetCountryRef())) score *= 1.5f;
        if (owner->IsHumanManaged()) score *= 2.0f;
        best.Keep(player, score);
    };
    world->Players().ForEachAdmittedInRatingBandConst(SuitableCodes(group.position), lowest, highest, weigh);
    if (!best.player) return;
    // The search keeps only the player, so his owner is looked up once more.
    const Club* owner = refs::ToClub(best.player->GetClubRef());
    if (!owner || !owner->IsSetUp() || static_cast<std::uint32_t>(best.player->CurrentRating()) <= lowest)
        return;
    desk.AddLoan(best.player->GetRef(), m_ref);
}

}  // namespace varnok
