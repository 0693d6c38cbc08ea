// The user's daily turn, his season review and his league positions: the
// board's expectation, complaints about dismissals, shortlisted players'
// interest, the youth coach's report, expiring contracts, the transfer
// window, and job offers while he is out of work.

#include <algorithm>
#include <vector>

#include "base/club_chairman.h"
#include "base/core_flags.h"
#include "base/dyn_array.h"
#include "base/object_types.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "base/stable_sort.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/user_stadium.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/timer_table.h"
#include "inbox/standing/manager_standing.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/user_manager.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// Messages.
constexpr std::int32_t kExpiringContracts = 1135;
constexpr std::int32_t kYouthSquadShort = 1138;
constexpr std::int32_t kYouthSquadFull = 1132;
// The transfer window opened, is in its last 30 days, its last 7 days, closed.
constexpr std::int32_t kWindowOpened = 911;
constexpr std::int32_t kWindowLastMonth = 902;
constexpr std::int32_t kWindowLastWeek = 905;
constexpr std::int32_t kWindowClosed = 908;
constexpr std::int32_t kJobOffer = msgid::kJobOffer;
// The board has run out of patience with the manager.
constexpr std::int32_t kBoardOutOfPatience = msgid::kBoardOutOfPatience;
// A holiday is not offered while this message waits.
constexpr std::int32_t kHolidayBlocked = 22;
// Without a club the holiday lasts 364 days.
constexpr std::uint32_t kUnemployedHoliday = kMinutesPer52Weeks;

constexpr std::uint32_t kShortlistInterestOdds = 183;
constexpr std::int32_t kInterestRatingMargin = 10;
constexpr std::int32_t kInterestCountdown = 2;
constexpr std::int32_t kYouthSquadLimit = 32;
// The chairman complains once this many dismissals are counted.
constexpr std::uint32_t kDismissalsComplained = 2;

// The leagues a job offer may come from, in draw order.
constexpr std::array<std::int32_t, 8> kOfferLeagues{3, 4, 14, 11, 17, 8, 9, 20};
constexpr std::int32_t kOfferRedraws = 50;
constexpr std::int32_t kOfferWeakest = 4;
// A manager who arrived 270 days ago or less keeps his job.
constexpr std::uint32_t kManagerSettled = 270u * kMinutesPerDay;

Competition* RunningCompetition(std::int32_t definitionId) {
    GameWorld* world = CurrentWorld();
    CompetitionDefinition* definition = world ? world->Definitions().Find(definitionId) : nullptr;
    if (!definition || !definition->HasRunningCompetition()) return nullptr;
    return definition->GetCompetition();
}

// Season-start strength highest first; when both are 0, team strength
// highest first.
std::int32_t CompareClubsBySeasonStrength(const Club& a, const Club& b) {
    const std::int32_t sa = static_cast<std::int32_t>(Club::SeasonStrength::Get(a.m_scheme_strength_word));
    const std::int32_t sb = static_cast<std::int32_t>(Club::SeasonStrength::Get(b.m_scheme_strength_word));
    if (sa == 0 && sb == 0) return b.TeamStrength() - a.TeamStrength();
    return sb - sa;
}

}  // namespace

std::int32_t UserManager::DailyUpdate(const GameClock& clock, std::int32_t mode) {
    const ObjectRef clubRef = GetClubRef();
    Club* club = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr;
    if (club) {
        ledger.DailyUpdate(clock);
        if (expectationCountdown == 0) {
            club->SeasonExpectation(true);
            expectationCountdown = -1;
        } else if (expectationCountdown > 0 && clock.IsNewDay()) {
            --expectationCountdown;
        }
    }
    if (FlagField(userFlags, kUserFlagsDismissals) >= kDismissalsComplained) {
        PostWorldMessage(ChairmanOf(clubRef), msgid::kDismissalComplaint, {GetRef()});
        userFlags &= ~kUserFlagsDismissals;
    }
    if (clock.IsNewDay()) {
        PackedDate today;
        clock.GetDate(today);
        if (club) ShortlistInterest(*club);
        if (today.Month() == 6 && today.Day() == 4) RequestYouthReport();
        if (club && today.Month() == 1 && today.Day() == 1 && club->GetRoster()) {
            RefList expiring;
            const std::int32_t players = club->GetRoster()->ListSquadPlayers(nullptr);
            if (players > 0 && expiring.Resize(players) &&
                club->GetRoster()->ListExpiringContracts(expiring, 1) > 0) {
                PostWorldMessage(ChairmanOf(clubRef), kExpiringContracts, {});
            }
        }
        TransferWindowMessages(club);
        BoardPatience(clubRef);
        if (!club) {
            if (GameWorld* world = CurrentWorld()) world->Standing().ClearJobOfferSwitch();
            if (today.Day() == jobOfferDay) JobOffer(clock);
        }
    }
    if (clock.IsNewWeek() && club) schedule.WeeklyReview();
    if (clock.IsNewMonth()) {
        userFlags &= ~kUserFlagsMonthlyCleared;
        // One youth candidate is renewed each month.
        RenewYouthCandidate(static_cast<std::int32_t>(NextGlobalRandom() % kYouthCandidates));
        userFlags2 &= ~kUserFlags2MonthlyCleared;
    }
    return Manager::DailyUpdate(clock, mode);
}

// The chairman's patience timer (a script timer of key 3 about him): at 100
// or more he says so; below it the impatience flag is cleared.
void UserManager::BoardPatience(ObjectRef clubRef) {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    const ObjectRef chairman = ChairmanOf(clubRef);
    const std::int32_t at = world->Timers().Find(0, TimerTable::kKeyPatience, chairman);
    if (at < 0) return;
    if (world->Timers().GetEntryUnchecked(at).value >= TimerTable::kRefusalValue) {
        PostWorldMessage(chairman, kBoardOutOfPatience, {});
    } else {
        userFlags &= ~kUserFlagBoardImpatient;
    }
}

void UserManager::ShortlistInterest(const Club& club) {
    if (NextGlobalRandom() % kShortlistInterestOdds != 0) return;
    std::vector<Player*> interested;
    const std::int32_t strength = club.TeamStrength();
    for (const ObjectRef& ref : shortlist) {
        if (ref.type != ObjectType::kPlayer) continue;
        Player* player = refs::ToPlayer(ref);
        if (player && player->CurrentRating() <= strength + kInterestRatingMargin)
            interested.push_back(player);
    }
    if (interested.empty()) return;
    interested[NextGlobalRandom() % interested.size()]->SetMonthCountdown(kInterestCountdown);
}

void UserManager::RequestYouthReport() {
    const Club* club = refs::ToClub(GetClubRef());
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    const Coach* youthCoach = roster ? roster->GetYouthCoach() : nullptr;
    if (!youthCoach) return;
    const std::int32_t players = roster->CountMembers(ObjectType::kPlayer) + roster->CountLoansIn(false);
    if (players < kYouthSquadLimit) {
        PostWorldMessage(youthCoach->GetRef(), kYouthSquadShort, {});
    } else {
        PostWorldMessage(ChairmanOf(club->m_ref), kYouthSquadFull, {club->m_league});
    }
}

void UserManager::TransferWindowMessages(const Club* club) {
    if (!club) {
        lastWindowState = 0;
        return;
    }
    ObjectRef subject = ChairmanOf(club->m_ref);
    if (const ClubRoster* roster = club->GetRoster()) {
        const Coach* coach = roster->GetFirstTeamCoach();
        if (!coach) coach = roster->GetBestCoach();
        if (coach) subject = coach->GetRef();
    }
    const std::int32_t state = club->TransferWindowState(true);
    if ((state == 2 || state == 3) && lastWindowState == 1) {
        PostWorldMessage(subject, kWindowOpened, {});
    } else if (state == 4 && state != lastWindowState) {
        PostWorldMessage(subject, kWindowLastMonth, {});
    } else if (state == 5 && state != lastWindowState) {
        PostWorldMessage(subject, kWindowLastWeek, {});
    } else if (state == 1 && lastWindowState != 1) {
        PostWorldMessage(subject, kWindowClosed, {});
    }
    lastWindowState = state;
}

void UserManager::JobOffer(const GameClock& clock) {
    // Whatever happens, the next offer day is drawn afresh.
    struct RedrawDay {
        UserManager& user;
        const GameClock& clock;
        ~RedrawDay() {
            PackedDate today;
            clock.GetDate(today);
            user.jobOfferDay = static_cast<std::uint8_t>(
                NextGlobalRandom() % static_cast<std::uint32_t>(today.DaysInThisMonth()) + 1);
        }
    } redraw{*this, clock};

    Competition* league = RunningCompetition(kOfferLeagues[NextGlobalRandom() % kOfferLeagues.size()]);
    for (std::int32_t draw = 0; !league && draw <= kOfferRedraws; ++draw) {
        const std::int32_t id = kOfferLeagues[NextGlobalRandom() % kOfferLeagues.size()];
        if (draw < kOfferRedraws) league = RunningCompetition(id);
    }
    if (!league) return;
    CompetitionTable& table = league->GetCurrentTable();
    std::vector<Club*> clubs;
    for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
        if (Club* club = refs::ToClub(table.GetClubAt(slot))) clubs.push_back(club);
    }
    if (clubs.empty()) return;
    StableSort(clubs.data(), clubs.size(),
               [](const Club* a, const Club* b) { return CompareClubsBySeasonStrength(*a, *b) < 0; });
    // One of the four weakest, or of all of them in a shorter table.
    const std::size_t pool = std::min<std::size_t>(kOfferWeakest, clubs.size());
    Club* club = clubs[clubs.size() - 1 - NextGlobalRandom() % pool];
    ClubRoster* roster = club->GetRoster();
    if (!roster || club->IsOutsideMainLeague()) return;
    if (const CompetitionTableRow* row = table.GetClubRow(club->m_ref)) {
        if (row->Won() + row->Drawn() + row->Lost() == league->PlayAmount()) return;
    }
    if (clock.GetMinutes() - roster->managerArrivedAt <= kManagerSettled) return;
    const ObjectRef manager = roster->GetManager();
    if (manager.type == ObjectType::kComputerManager) {
        if (Manager* sacked = refs::ToManager(manager)) sacked->OnSacked();
    }
    if (HasJobApplication(club->m_ref)) return;
    club->m_pending_manager = GetRef();
    AddJobApplication(club->m_ref, 1);
    PostWorldMessage(club->m_ref, kJobOffer, {club->m_ref});
}

void UserManager::SeasonReview() {
    Manager::SeasonReview();
    userFlags |= kUserFlagSeasonReviewed;
    // A new season brings five new youth candidates.
    RegenerateAllYouthCandidates();
    userFlags &= ~kUserFlagSpare10;
    positionHistory.fill(0);
    if (const Club* club = refs::ToClub(GetClubRef())) chairmanFunds = club->ChairmanFunds();
}

void UserManager::OnMatchPlayed(const Fixture& fixture) {
    Manager::OnMatchPlayed(fixture);
    const Club* club = refs::ToClub(GetClubRef());
    if (!club || fixture.IsFriendly()) return;
    const CompetitionDefinition* definition = FindDefinition(club->m_league);
    Competition* league = definition ? definition->GetCompetition() : nullptr;
    const Competition* played = fixture.GetCompetition();
    // The club's league number is a slot of the definition table; the
    // played competition names its definition by id.
    if (!league || !played || played->Definition().index != definition->GetRef().index) return;
    const std::int32_t row = league->GetCurrentTable().GetClubRowIndex(club->m_ref);
    if (row > 0) RecordLeaguePosition(row);
}

bool UserManager::GetHolidayWindow(std::uint32_t* start, std::uint32_t* end) const {
    if (start) *start = 0;
    if (end) *end = 0;
    GameWorld* world = CurrentWorld();
    if (!start || !end || !world) return false;
    const MessageManager& informer = world->Informer();
    if (informer.FindById(kHolidayBlocked) > 0) return false;
    const std::uint32_t now = world->Clock().GetMinutes();
    const Club* club = GetClubRef().IsClub() ? refs::ToClub(GetClubRef()) : nullptr;
    if (!club) {
        if (informer.FindById(kJobOffer) > 0) return false;
        *start = now + kUnemployedHoliday;
        return true;
    }
    if (club->m_league.IsNull() || club->m_league.type != ObjectType::kLeagueDefinition) return true;
    if (world->Clock().GetTarget() == now) return false;
    const CompetitionDefinition* league = FindDefinition(club->m_league);
    const FixtureSystem* fixtures = world->Competitions().GetFixtureSystem();
    // The holiday ends on the eve of the club's next match in any
    // competition (a cup or European match, or a friendly, as much as a
    // league one), so that no match of his is played without him: while he
    // has one, the window is open only before its eve, whatever the season.
    const Fixture* next = fixtures ? fixtures->FindClubNextMatch(club->m_ref) : nullptr;
    PackedDate today;
    world->Clock().GetDate(today);
    if (next) {
        *start = next->KickOffMinutes() - kMinutesPerDay;
    } else if (league && league->SeasonStart() != 0) {
        *start = static_cast<std::uint32_t>(league->SeasonStart());
    } else {
        *start = PackedDate::Make(static_cast<std::uint32_t>(today.Year()), 8, 1).ToMinutes();
    }
    const std::uint32_t seasonEnd = league ? static_cast<std::uint32_t>(league->SeasonEnd()) : 0;
    // The season's end with its day and month replaced by 18 June.
    PackedDate endDate;
    endDate.SetFromMinutes(seasonEnd);
    *end = PackedDate::Make(static_cast<std::uint32_t>(endDate.Year()), 6, 18).ToMinutes() +
           seasonEnd % kMinutesPerDay;
    // After the season's end the holiday runs on a year, to the start a year
    // on: only when no match of the club lies in between.
    if (next) return now < *start;
    return now < *start || now > *end;
}

std::int32_t UserManager::GoOnHoliday(std::int32_t suppressBackgroundTransfers) {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    GameWorld* world = CurrentWorld();
    if (!world || !GetHolidayWindow(&start, &end)) return 0;
    const std::uint32_t now = world->Clock().GetMinutes();
    world->Clock().SetTarget(now < start ? start : start + kMinutesPerYear);
    CoreFlags& flags = GetCoreFlags();
    flags.m_user_transfer_offers = 1;
    flags.m_background_transfers = suppressBackgroundTransfers != 0 ? 1 : 0;
    flags.m_fast_forward = 1;
    return 1;
}

void UserManager::RequestHolidayStop() {
    GetCoreFlags().m_holiday_stop = 1;
}

std::int32_t UserManager::StartStadiumProject(std::int32_t targetLevel) {
    GameWorld* world = CurrentWorld();
    return world ? world->GetUserStadium().StartProject(targetLevel) : 0;
}

}  // namespace varnok
