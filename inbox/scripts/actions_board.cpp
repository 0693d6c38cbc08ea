// Script actions that test the board, the chairman and the club (the
// user's club unless the talk is about another), and the chairman's money
// and change. A test without its club answers 1 (0 where it answers a
// talk that needs the club to act on).

#include <array>

#include "base/object_types.h"
#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "inbox/message_ids.h"
#include "inbox/scripts/script_action_families.h"
#include "inbox/scripts/script_context.h"
#include "inbox/scripts/script_player.h"
#include "inbox/standing/manager_standing.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/transfer_status.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// Passed to PostClubTransaction for the chairman's grants in PayChairmanGrant.
constexpr std::int32_t kChairmanPays = 49;

// 1 + the number of band limits the value exceeds.
template <std::size_t N>
std::int32_t Band(float value, const std::array<float, N>& limits) {
    // A value equal to a limit does not exceed it. With limits 5, 15, 30, 70, 80 and 95, an
    // opinion of 70 passes three and gives band 4, while 70.5 gives band 5; six limits make seven
    // bands.
    std::int32_t band = 1;
    for (float limit : limits) {
        if (value > limit) ++band;
    }
    return band;
}

// Asks the chairman of the given club, not the board as a whole. Without a world the opinion is 0,
// which lands in the lowest band.
float ChairmanOpinion(const Club& club, std::int32_t question) {
    const GameWorld* world = script::World();
    return world ? world->Standing().GetQuestionOpinion(ChairmanOf(club.m_ref), question) : 0.0f;
}

// Turns the scale round so that the richest chairman gets the lowest branch: wealth 4 gives 1 and
// wealth 0 gives 5.
std::int32_t BranchByChairmanWealth(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    if (!club) return 1;
    return 5 - club->ChairmanWealth();
}

// Shared by the partner and the user's club tests. The script has branches 1 to 9, so an
// expectation outside them falls back to 1, as does a missing club.
std::int32_t Expectation(const Club* club) {
    if (!club) return 1;
    const std::int32_t e = club->SeasonExpectation(false);
    return e >= 1 && e <= 9 ? e : 1;
}
std::int32_t BranchByPartnerExpectation(ScriptPlayer& p) {
    return Expectation(script::PartnerClub(p));
}
std::int32_t BranchByUserClubExpectation(ScriptPlayer& p) {
    return Expectation(script::UserClub(p));
}

// Uses the opinion on question 4 and a top limit of 95, where BandChairmanOpinion uses question 0
// and 99; the other five limits are the same.
std::int32_t BandChairmanOpinionOnQuestionFour(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    if (!club) return 1;
    return Band(ChairmanOpinion(*club, 4), std::array<float, 6>{5, 15, 30, 70, 80, 95});
}

std::int32_t BandChairmanOpinion(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    if (!club) return 1;
    return Band(ChairmanOpinion(*club, 0), std::array<float, 6>{5, 15, 30, 70, 80, 99});
}

// A single cut through the opinion that BandChairmanOpinion splits into seven: exactly 80 still
// answers 1, anything above it 2.
std::int32_t BranchOnChairmanOpinionHigh(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    if (!club) return 1;
    return ChairmanOpinion(*club, 0) <= 80.0f ? 1 : 2;
}

// Full years of 365 days since the manager came: under one year gives 1, under two 2, under three
// 3, and from three years on 4.
std::int32_t BandManagerYearsAtClub(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    if (!club || !club->GetRoster()) return 1;
    const std::uint32_t now = script::Now();
    const std::uint32_t arrived = club->GetRoster()->managerArrivedAt;
    // The times are unsigned, so an arrival that is not in the past has to be caught before
    // subtracting; it counts as zero years.
    const std::uint32_t years = now > arrived ? (now - arrived) / kMinutesPerDay / 365u : 0u;
    return years < 3 ? static_cast<std::int32_t>(years) + 1 : 4;
}

// Compares league numbers only: 1 when the present index is higher than the one the club came
// from, 2 when it is equal or lower.
std::int32_t BranchOnLeagueIndexAboveOrigin(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    if (!club) return 1;
    return club->m_league_origin.index < club->m_league.index ? 1 : 2;
}

// Answers 1 for up to three months left, 2 for four to twelve and 3 for more. A user without a
// club or an active contract is put with those whose time is nearly up.
std::int32_t BandUserContractMonthsLeft(ScriptPlayer& p) {
    const UserManager* user = script::User(p);
    const ObjectRef club = script::UserClubRef(p);
    GameWorld* world = script::World();
    if (!user || club.IsNull() || !world) return 1;
    const Contract* contract = world->Contracts().FindActiveByClubAndHolder(club, user->GetRef());
    if (!contract) return 1;
    const std::uint32_t now = script::Now();
    // Months are counted as 30 days and rounded down, so 119 days left are three months and give
    // 1, while 120 days give 2. A contract past its end counts as zero, which also keeps the
    // unsigned difference from wrapping.
    const std::uint32_t months = contract->end > now ? (contract->end - now) / kMinutesPerDay / 30u : 0u;
    return months < 4 ? 1 : months < 13 ? 2 : 3;
}

// The limits belong to the lower band: an ability of 75 gives 1, 76 to 90 give 2, and 91 or more
// gives 3.
std::int32_t BandUserAbility(ScriptPlayer& p) {
    const UserManager* user = script::User(p);
    if (!user) return 1;
    const std::int32_t ability = user->GetAbility();
    return ability > 90 ? 3 : ability > 75 ? 2 : 1;
}

// Here 1 stands for debt as well as for a missing user or club. A balance of exactly zero is not
// debt and gives 2.
std::int32_t BranchOnUserInDebt(ScriptPlayer& p) {
    const UserManager* user = script::User(p);
    if (!user || !script::UserClub(p)) return 1;
    return user->ledger.balance < 0 ? 1 : 2;
}

// Only window state 1 leads to branch 2; every other state shares branch 1 with the missing club.
std::int32_t BranchOnTransferWindowState(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    if (!club) return 1;
    return club->TransferWindowState(false) == 1 ? 2 : 1;
}

// Looks at the club the talk is with, not the user's own: no listed players gives 1, one to three
// give 2, four or more give 3.
std::int32_t BandPartnerListedPlayers(ScriptPlayer& p) {
    const Club* club = script::PartnerClub(p);
    if (!club) return 1;
    const std::int32_t n = club->CountWithTransferStatus(kStatusListedBits);
    return n == 0 ? 1 : n <= 3 ? 2 : 3;
}

// Levels 1 and 2 have their own branches; every other value, zero included, goes to 3.
std::int32_t BandClubLevel(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    if (!club) return 1;
    const std::uint32_t level = club->LevelValue();
    return level == 1 ? 1 : level == 2 ? 2 : 3;
}

// A missing world or an unknown competition number counts as the club not taking part, so callers
// can ask without checking first.
bool DefinitionHasClub(std::int32_t id, ObjectRef club) {
    GameWorld* world = script::World();
    const CompetitionDefinition* definition = world ? world->Definitions().GetItem(id) : nullptr;
    return definition && definition->HasClub(club, false);
}

// The domestic cups of a country.
bool InDomesticCup(const Club& club) {
    const DomesticCups* cups = DomesticCupsOf(club.m_country.index);
    // A country without an entry has no cup to be in. A second cup number of 0 means there is just
    // one, and it must not be looked up as a competition.
    return cups && (DefinitionHasClub(cups->first, club.m_ref) ||
                    (cups->second != 0 && DefinitionHasClub(cups->second, club.m_ref)));
}

// The club's European and cup situation: which of the two European
// competitions it plays, whether its league and a domestic cup hold it.
std::int32_t BranchByCompetitionsPlayed(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    if (!club) return 1;
    const bool q31 = DefinitionHasClub(31, club->m_ref);
    const bool q32 = DefinitionHasClub(32, club->m_ref);
    // League index 0 stands for no league and is ruled out before the lookup.
    const bool l = club->m_league.index != 0 && DefinitionHasClub(club->m_league.index, club->m_ref);
    const bool d = InDomesticCup(*club);
    // Competition 31 is tested first and wins if the club is in both. Within each group of four
    // the league counts before the cup: a club in 31 and its league but in no cup gets 2, one in
    // 32 and a cup but not its league gets 7.
    if (q31) return l ? (d ? 1 : 2) : (d ? 3 : 4);
    if (q32) return l ? (d ? 5 : 6) : (d ? 7 : 8);
    if (l) return d ? 9 : 10;
    if (d) return 11;
    // Reached only when none of the four tests held, so the season state has to decide: 1 gives
    // 14, 2 gives 16 and anything else 17.
    const std::uint32_t state = club->SeasonStateValue();
    return state == 1 ? 14 : state == 2 ? 16 : 17;
}

// Money the chairman puts in, by the talk it comes from, no more than he
// has left to give: 1 whether or not there was any.
std::int32_t PayChairmanGrant(ScriptPlayer& p) {
    UserManager* user = script::User(p);
    const Club* club = script::UserClub(p);
    if (!user || !club) return 0;
    // The share is worked out from the club's figure for the chairman's funds, while the cap
    // further down uses what the user's record still has left.
    const std::int32_t funds = club->ChairmanFunds();
    std::int64_t amount = 0;
    switch (p.ScriptNumber()) {
        case 62:
            // A share of 20 to 25 percent. Dividing before multiplying drops the last two digits:
            // funds of 1,234,567 become 12,345, and a draw of 5 makes 308,625.
            amount = static_cast<std::int64_t>(funds / 100) *
                     (20 + static_cast<std::int32_t>(NextGlobalRandom() % 6u));
            // Set as soon as this talk is run, even when the cap below leaves nothing to pay.
            user->userFlags2 |= kUserFlag2ChairmanGrant;
            break;
        case 59:
            // One twentieth, a fixed 5 percent without a draw.
            amount = funds / 20;
            break;
        case 54:
            // The same sum as for script 62 with a share of 30 to 35 percent, but without setting
            // the grant flag.
            amount = static_cast<std::int64_t>(funds / 100) *
                     (30 + static_cast<std::int32_t>(NextGlobalRandom() % 6u));
            break;
        default:
            break;
    }
    if (amount > user->chairmanFunds) amount = user->chairmanFunds;
    // Catches talks with no amount of their own as well as a chairman with nothing left, so no
    // empty payment is booked and no message about it is posted.
    if (amount <= 0) return 1;
    const auto paid = static_cast<std::int32_t>(amount);
    PostClubTransaction(club->m_ref, ObjectRef(), paid, kChairmanPays);
    user->chairmanFunds = user->chairmanFunds - paid < 0 ? 0 : user->chairmanFunds - paid;
    // The message carries the sum really paid, after the cap, so it agrees with the entry in the
    // books.
    PostWorldMessage(ChairmanOf(club->m_ref), msgid::kChairmanFunds, {paid});
    return 1;
}

// Acts only on a club managed by a human, and answers 0 whether or not the chairman was replaced.
std::int32_t ReplaceUserClubChairman(ScriptPlayer& p) {
    Club* club = script::UserClub(p);
    if (club && club->IsHumanManaged()) club->ReplaceChairman();
    return 0;
}

// All of these are plain tests or deeds without a form, so only the first handler place is filled.
// A script's branches must match the answers its handler can give.
constexpr std::array kEntries{
    ScriptActionEntry{6, {&BranchByChairmanWealth, nullptr, nullptr}},
    ScriptActionEntry{7, {&BranchByPartnerExpectation, nullptr, nullptr}},
    ScriptActionEntry{68, {&BandClubLevel, nullptr, nullptr}},
    ScriptActionEntry{79, {&BandManagerYearsAtClub, nullptr, nullptr}},
    ScriptActionEntry{96, {&BranchOnUserInDebt, nullptr, nullptr}},
    ScriptActionEntry{109, {&BranchByCompetitionsPlayed, nullptr, nullptr}},
    ScriptActionEntry{110, {&BranchByUserClubExpectation, nullptr, nullptr}},
    ScriptActionEntry{112, {&BranchOnLeagueIndexAboveOrigin, nullptr, nullptr}},
    ScriptActionEntry{113, {&BandUserContractMonthsLeft, nullptr, nullptr}},
    ScriptActionEntry{114, {&BandUserAbility, nullptr, nullptr}},
    ScriptActionEntry{119, {&BandChairmanOpinion, nullptr, nullptr}},
    ScriptActionEntry{120, {&PayChairmanGrant, nullptr, nullptr}},
    ScriptActionEntry{130, {&BranchOnTransferWindowState, nullptr, nullptr}},
    ScriptActionEntry{131, {&BandPartnerListedPlayers, nullptr, nullptr}},
    ScriptActionEntry{132, {&BandChairmanOpinionOnQuestionFour, nullptr, nullptr}},
    ScriptActionEntry{133, {&BranchOnChairmanOpinionHigh, nullptr, nullptr}},
    ScriptActionEntry{134, {&ReplaceUserClubChairman, nullptr, nullptr}},
};

}  // namespace

// Hands out a view of the static table, not a copy.
std::span<const ScriptActionEntry> BoardActionEntries() {
    return kEntries;
}

}  // namespace varnok
