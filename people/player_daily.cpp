/*
 * Runs one player through one game day as a fixed chain of small steps, each working directly on
 * the Player object. ResolveClub gathers the facts about his club that the steps share, taking two
 * of the answers from the memo when one is passed. It runs again after the contract and injury
 * steps, so the month and Tuesday steps work with the club he has by then. The memo keeps one byte
 * of flags per club index and fills up as the pass goes from player to player.
 */
#include "people/player_daily.h"

#include "base/packed_date.h"
#include "base/random.h"
#include "people/injuries.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_career.h"
#include "people/player_contract.h"
#include "people/player_ratings.h"
#include "people/player_services.h"
#include "people/player_status.h"
#include "people/player_value.h"

namespace varnok {

namespace {

constexpr std::int32_t kTuesday = 2;
// Calendar years up to this one see no early retirements.
// Averages keep the low 10 bits of the divided sum.
constexpr std::int32_t kAverageMask = 0x3FF;

// The club he plays for and whether it exists, with its facts.
struct DayClub {
    ObjectRef ref;
    bool exists = false;
    ClubFacts facts;
    bool human = false;
    // His club's league has started its season.
    bool leagueStarted = false;
};

// Leaves `exists`, `human` and `leagueStarted` false when he has no club or the lookup fails, and
// such a club is not put in the memo. A league counts as started only when the clock is past its
// season start, not at that very minute.
DayClub ResolveClub(const Player& player, std::uint32_t now, ClubDayMemo* memo) {
    PlayerServices& services = GetPlayerServices();
    DayClub club;
    club.ref = player.GetClubRef();
    if (club.ref.index == 0 || club.ref.type != ObjectType::kClub) return club;
    // The facts (strength, wealth) move with the players' days themselves,
    // so they are read every time.
    club.exists = services.GetClubFacts(club.ref, &club.facts);
    if (!club.exists) return club;
    if (memo && memo->Find(club.ref.index, &club.human, &club.leagueStarted)) return club;
    club.human = services.IsHumanClub(club.ref);
    ClubCompetitionEntries entries;
    DefinitionFacts league;
    if (services.GetClubEntries(club.ref, &entries) && entries.league.type == ObjectType::kLeagueDefinition &&
        entries.league.index != 0 && services.FindDefinition(entries.league, &league)) {
        club.leagueStarted = league.seasonStart < now;
    }
    if (memo) memo->Keep(club.ref.index, club.human, club.leagueStarted);
    return club;
}

// With 20 fit players at the club an expired contract is renewed, with 21 he is released; without
// a club he is released too. The return after an expiry keeps a contract renewed today from also
// going through ConsiderRenewal.
void ContractDay(Player& player, const DayClub& club, std::uint32_t now) {
    if ((player.GetTransferStatus() & kStatusReleased) != 0) return;
    if (now > player.GetContractEnd()) {
        if (club.exists && GetPlayerServices().CountFitPlayers(club.ref) <= kReleaseAboveFitPlayers) {
            RenewContract(player, true);
        } else {
            SetTransferStatus(player, kStatusReleased);
        }
        return;
    }
    if (now > player.GetContractTalkDate()) ConsiderRenewal(player);
}

void SeasonReset(Player& player, std::int32_t year) {
    if (year > kFirstGameYear && !player.IsGenerated() && ShouldRetireEarly(player)) EndCareer(player);
    // The word is built up from zero, so morale is the one value carried into the new season and
    // the rest of the word is cleared.
    player.SetSeasonWord(Player::SeasonWord::Morale::Set(0, static_cast<std::uint32_t>(player.GetMorale())));
    player.SetWeekRatingSum(0);
    player.SetEuropeanRatingSum(0);
    player.SetWeekMatchCount(0);
    player.SetMonthDomesticMatches(0);
    player.SetDomesticRatingsWord(0);
    ClearSeasonCounts(player.MatchCounters());
}

void MonthDay(Player& player, const DayClub& club) {
    if (club.exists && club.leagueStarted) {
        const std::int32_t c = player.GetMonthDomesticMatches();
        std::int32_t sum = player.GetMonthDomesticRatingSum();
        // With no matches the sum stays undivided, which avoids a division by zero. Three matches
        // with a sum of 21 give an average of 7.
        if (c > 0) sum /= c;
        player.SetPlayedTwoLastMonth(c >= 2 ? 1 : 0);
        player.SetLastMonthAverage(sum & kAverageMask);
        player.SetMonthDomesticRatingSum(0);
        player.SetMonthDomesticMatches(0);
    }
    if (player.GetMonthCountdown() != 0) player.AddMonthCountdown(-1);
    // The month that finds a hold of 1 ends it and makes his status normal again. A hold of 3 goes
    // to 2, then 1, and is lifted in the third month; 0 means no hold and leaves the status alone.
    const std::int32_t hold = player.GetHoldMonths();
    if (hold == 1) {
        player.SetHoldMonths(0);
        SetTransferStatus(player, kStatusNormal);
    } else if (hold > 1) {
        player.AddHoldMonths(-1);
    }
    if (player.GetSettlingMonths() != 0) player.AddSettlingMonths(-1);
    // The months after a move (or a turned-away bid) in which a user club's
    // bid for him is refused run out.
    if (player.GetTransferCoolDown() != 0) player.SetTransferCoolDown(player.GetTransferCoolDown() - 1);
}

void TuesdayAtClub(Player& player, const DayClub& club) {
    // The difference is cut to a signed byte before WeeklyMood sees it: 70 - 4 - 60 gives 6, while
    // a difference of 200 would wrap to -56.
    const auto change = static_cast<std::int8_t>(static_cast<std::uint8_t>(
        player.CurrentRating() - player.GetRelativeRating() - club.facts.teamStrength));
    WeeklyMood(player, change);
    if (club.human && player.GetLoyaltyPayments() != 0) {
        GetPlayerServices().PayClub(club.ref, GetValue(player), kLoyaltyPaymentCategory);
        player.AddLoyaltyPayments(-1);
    }
    if (club.leagueStarted) {
        const std::int32_t w = player.GetWeekMatchCount();
        std::int32_t sum = player.GetWeekRatingSum();
        if (w > 0) sum /= w;
        player.SetLastWeekAverage(sum & kAverageMask);
        player.SetWeekRatingSum(0);
        player.SetWeekMatchCount(0);
    }
}

}  // namespace

// Leaves both outputs untouched when the club is not known, so the caller must look it up itself.
bool ClubDayMemo::Find(std::uint32_t index, bool* human, bool* leagueStarted) const {
    if (index >= clubs_.size() || (clubs_[index] & kKnown) == 0) return false;
    *human = (clubs_[index] & kHuman) != 0;
    *leagueStarted = (clubs_[index] & kLeagueStarted) != 0;
    return true;
}

void ClubDayMemo::Keep(std::uint32_t index, bool human, bool leagueStarted) {
    if (index >= clubs_.size()) clubs_.resize(index + 1, 0);
    // kKnown tells a club with two negative answers (1) from one never looked up (0, the value
    // resize fills in). A human club whose league has started is stored as 7.
    clubs_[index] =
        static_cast<std::uint8_t>(kKnown | (human ? kHuman : 0) | (leagueStarted ? kLeagueStarted : 0));
}

void PlayerDailyUpdate(Player& player, std::uint32_t now, bool newMonth, ClubDayMemo* memo) {
    DayClub club = ResolveClub(player, now, memo);
    ContractDay(player, club, now);

    if (GetAttribute5Raw(player) != 100 && !player.IsInjured()) RecoverFitness(player);

    // The checks for a recurrence and an illness are skipped on the day an injury ends, because
    // the branch was chosen before EndInjury ran.
    if (player.GetInjury().kind != 0) {
        EndInjury(player);
    } else {
        CheckRecurrence(player);
        CheckIllness(player);
    }

    // The steps above may have moved him (a release, a new career).
    club = ResolveClub(player, now, memo);
    if (player.GetClubRef().index == 0) {
        player.SetOverFourteenAppearances(0);
        player.SetPlayedTwoLastMonth(0);
    }

    PackedDate today;
    today.SetFromMinutes(now);
    if (today.Day() == 1 && today.Month() == 7) SeasonReset(player, today.Year());
    if (newMonth) MonthDay(player, club);
    // The draw is made only for a player with a club. Swapping the two conditions would use up
    // extra global random numbers and change everything drawn afterwards.
    if (club.exists && NextGlobalRandom() % 14 == 0) RandomStatusNews(player);
    if (club.exists && today.DayOfWeek() == kTuesday) TuesdayAtClub(player, club);
    DriftMorale(player);
}

}  // namespace varnok
