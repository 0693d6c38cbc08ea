/*
 * Answers questions about one match and plays it: who meets, where, in which colours, before how
 * many people and who goes through. The object holds packed ids and times plus a match report;
 * competition, clubs and date are looked up on every call through the current systems and the day
 * list, so nothing derived is cached. Play drives the rest in a fixed order: engine setup and
 * play, attendance, player and club updates, the league table, then the managers. The tie rules
 * (extra time, penalties, replay, winner) share one lookup of the first leg and the competition's
 * away-goals rule.
 */
#include "competitions/fixture.h"

#include <array>
#include <cstddef>
#include <tuple>

#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "match/live/live_match.h"
#include "match/quick_match.h"
#include "match/quick_match_entry.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/kit_colours.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_actions.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"
#include "world/stadium.h"

namespace varnok {

namespace {

constexpr std::uint32_t kRoundPlayOffFirst = 2;
constexpr std::uint32_t kRoundPlayOffLast = 4;
// Same value as kRoundPlayOffLast, so a round of this type also counts as a play-off in IsPlayOff.
constexpr std::uint32_t kRoundSemiPlayOff = 4;
constexpr std::int32_t kEuropeanCupId = 31;
constexpr std::int32_t kEuropeanTrophyId = 32;
// The clubs whose grounds host the European finals, in draw order.
constexpr std::array<std::uint32_t, 5> kEuropeanVenues = {364, 145, 10, 283, 192};
// The country whose play-off (round type 4) is played at a fixed ground.
constexpr std::int32_t kPlayOffVenueCountry = country::kAlbrenn;
constexpr std::uint32_t kPlayOffVenueClub = 10;

// The neutral ground of a domestic final by country: the venue club, the one
// used when the venue club plays in the final (0: none, the venue stays),
// and the one used when both of them play (0: none).
struct NeutralVenue {
    // Compared with the index of the definition's country reference; GetVenueClub stops at the
    // first matching row, so a country needs only one.
    std::int32_t country;
    std::uint32_t club;
    std::uint32_t instead;
    std::uint32_t whenBothPlay;
};
constexpr std::array<NeutralVenue, 6> kNeutralVenues{{
    {29, 10, 12, 2},
    {34, 186, 185, 0},
    {36, 147, 140, 0},
    {45, 245, 0, 0},
    {76, 99, 983, 0},
    {82, 294, 297, 0},
}};

// Id 0 stands for no club and gives a null reference. Other ids are narrowed to 16 bits, the width
// of a reference's index.
ObjectRef ClubRef(std::uint32_t id) {
    return id != 0 ? ObjectRef(static_cast<std::uint16_t>(id), ObjectType::kClub) : ObjectRef();
}

// Main, main second, change and change second colours of a club.
struct Kits {
    std::int32_t main = 0;
    std::int32_t mainSecond = 0;
    std::int32_t change = 0;
    std::int32_t changeSecond = 0;
};

Kits KitsOf(const Club& club) {
    return Kits{club.GetKitColour(KitField::kFirst0), club.GetKitColour(KitField::kFirst3),
                club.GetKitColour(KitField::kSecond0), club.GetKitColour(KitField::kSecond3)};
}

// The colours both sides wear: the first pair that does not clash, read
// with the home colour as the row; black for both when all four clash.
void ChooseKits(const Kits& home, const Kits& away, std::int32_t& homeColour, std::int32_t& awayColour) {
    const std::array<std::array<std::int32_t, 2>, 4> pairs{{
        {home.main, away.main},
        {home.main, away.change},
        {home.change, away.change},
        {home.change, away.main},
    }};
    for (const auto& pair : pairs) {
        if (KitColoursClash(pair[0], pair[1]) == 0) {
            homeColour = pair[0];
            awayColour = pair[1];
            return;
        }
    }
    homeColour = Fixture::kNoKitColour;
    awayColour = Fixture::kNoKitColour;
}

}  // namespace

// Construction and clearing share Reset, so a new fixture and a cleared one start from the same
// field values.
Fixture::Fixture() {
    Reset();
}

Fixture::~Fixture() {
    // The id is released before Reset, because Reset zeroes the packed words and the system must
    // still see the fixture as it was registered.
    if (system_) system_->ReleaseId(*this);
    Reset();
}

// Only the gate category starts at a value of its own; the other packed fields become 0, which for
// the club ids and the competition index means none. The link to the fixture system is left as it
// is, so a reset fixture can still reach it.
void Fixture::Reset() {
    wordA_ = 0;
    wordB_ = GateCategoryField::Set(0, kDefaultGateCategory);
    wordC_ = 0;
    dayList_ = nullptr;
    dayEntry_ = nullptr;
    report_.Clear();
}

// A wrapping 32-bit sum. The kick-off time is part of it but the day is not, since the date
// belongs to the day list.
std::uint32_t Fixture::Checksum() const {
    return Id() + HomeId() + (IsFriendly() ? 1u : 0u) + (IsReplay() ? 1u : 0u) + KickOffMinute() +
           KickOffHour() + GateCategory() + AwayId() + Leg() + CompetitionIndex() + report_.Checksum();
}

ObjectRef Fixture::HomeRef() const {
    return ClubRef(HomeId());
}

ObjectRef Fixture::AwayRef() const {
    return ClubRef(AwayId());
}

std::int32_t Fixture::Goals(std::int32_t side) const {
    return report_.CountGoals(side, MatchReport::kGoalAll, -1, -1);
}

bool Fixture::HasClub(ObjectRef club) const {
    return club.index == HomeId() || club.index == AwayId();
}

ObjectRef Fixture::GetOpponent(ObjectRef club) const {
    if (!HasClub(club)) return ObjectRef();
    if (club.index == HomeId() && club.type == ObjectType::kClub) return AwayRef();
    return HomeRef();
}

// The day list supplies the date and the fixture only the hour and minute, so a fixture that is on
// no day list has a null date.
PackedDate Fixture::GetDateTime() const {
    if (!dayList_) return PackedDate();
    PackedDate date = dayList_->Date();
    date.SetHour(KickOffHour());
    date.SetMinute(KickOffMinute());
    return date;
}

// The whole date and time as one count of minutes, unlike KickOffMinute, which is just the minute
// within the hour. The leg search and the week number compare and subtract these counts.
std::uint32_t Fixture::KickOffMinutes() const {
    return GetDateTime().ToMinutes();
}

// Index 0 means the fixture belongs to no competition. Callers must handle null, which also comes
// back while no competition system is current.
Competition* Fixture::GetCompetition() const {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    const std::uint32_t index = CompetitionIndex();
    if (!system || index == 0) return nullptr;
    return system->GetCompetition(static_cast<std::int32_t>(index));
}

ObjectRef Fixture::GetCompetitionRef() const {
    const Competition* competition = GetCompetition();
    return competition ? competition->GetRef() : ObjectRef();
}

CompetitionDefinition* Fixture::GetDefinition() const {
    const Competition* competition = GetCompetition();
    return competition ? competition->GetDefinition() : nullptr;
}

ObjectRef Fixture::GetDefinitionRef() const {
    const CompetitionDefinition* definition = GetDefinition();
    return definition ? definition->GetRef() : ObjectRef();
}

Club* Fixture::GetHomeClub() const {
    return HomeId() != 0 ? refs::ToClub(HomeRef()) : nullptr;
}

Club* Fixture::GetAwayClub() const {
    return AwayId() != 0 ? refs::ToClub(AwayRef()) : nullptr;
}

// Compares addresses, so a copy of the fixture would not count as live.
bool Fixture::IsLive() const {
    const LiveMatch* live = CurrentLiveMatch();
    return live && live->GetFixture() == this;
}

bool Fixture::IsLeagueMatch() const {
    const CompetitionDefinition* definition = GetDefinition();
    return definition && definition->IsLeague();
}

// Goes by the type of the round, whereas IsLeagueMatch goes by the kind of competition. The two
// are not opposites: a play-off round of a league satisfies both, and a fixture without a
// competition satisfies neither.
bool Fixture::IsCupMatch() const {
    const Competition* competition = GetCompetition();
    return competition && competition->RoundType() != Competition::kRoundLeague;
}

bool Fixture::IsPlayOff() const {
    const Competition* competition = GetCompetition();
    return competition && competition->RoundType() >= kRoundPlayOffFirst &&
           competition->RoundType() <= kRoundPlayOffLast;
}

bool Fixture::IsEuropeanMatch() const {
    const CompetitionDefinition* definition = GetDefinition();
    return definition && definition->IsEuropean();
}

bool Fixture::IsMultiLegTie() const {
    const Competition* competition = GetCompetition();
    return competition && competition->RoundType() != Competition::kRoundLeague &&
           competition->PlayAmount() > 1;
}

// Both clubs must resolve even when one side is asked for, because the choice depends on the pair.
// Both sides are worked out on each call from the same inputs, so separate calls for home and away
// agree with each other.
std::int32_t Fixture::KitColour(std::int32_t side) const {
    const Club* home = GetHomeClub();
    const Club* away = GetAwayClub();
    if (!home || !away || (side != kHome && side != kAway)) return kNoKitColour;
    std::int32_t homeColour = 0;
    std::int32_t awayColour = 0;
    ChooseKits(KitsOf(*home), KitsOf(*away), homeColour, awayColour);
    return side == kHome ? homeColour : awayColour;
}

std::int32_t Fixture::SecondKitColour(std::int32_t side) const {
    const Club* club = side == kHome ? GetHomeClub() : side == kAway ? GetAwayClub() : nullptr;
    if (!club || !GetHomeClub() || !GetAwayClub()) return kNoKitColour;
    const Kits kits = KitsOf(*club);
    // Which kit was chosen is inferred from the colour itself: if the side wears its main colour,
    // the main kit's second colour goes with it, otherwise the change kit's.
    return KitColour(side) == kits.main ? kits.mainSecond : kits.changeSecond;
}

// Starts from the home club's own ground and replaces it only for finals and for the fixed-ground
// play-off. The result is a club, whose stadium GetVenue then looks up; it is null when the home
// club does not resolve.
ObjectRef Fixture::GetVenueClub() const {
    if (!GetHomeClub()) return ObjectRef();
    const std::uint32_t home = HomeId();
    const std::uint32_t away = AwayId();
    std::uint32_t venue = home;
    const Competition* competition = GetCompetition();
    const CompetitionDefinition* definition = GetDefinition();
    if (competition && definition) {
        const std::uint32_t roundType = competition->RoundType();
        const std::int32_t country = definition->Country().index;
        const auto plays = [&](std::uint32_t club) { return club == home || club == away; };
        if (roundType == Competition::kRoundFinal &&
            (definition->Id() == kEuropeanCupId || definition->Id() == kEuropeanTrophyId)) {
            // Both finalists are taken out of the list so that neither plays at home. With home 10
            // and away 145 the first loop leaves 364, 145, 283, 192 and the second leaves 364,
            // 283, 192, so the draw is among three grounds.
            std::array<std::uint32_t, kEuropeanVenues.size()> left{};
            std::size_t count = 0;
            bool homeRemoved = false;
            bool awayRemoved = false;
            for (std::uint32_t club : kEuropeanVenues) {
                if (!homeRemoved && club == home) {
                    homeRemoved = true;
                    continue;
                }
                left[count++] = club;
            }
            std::size_t kept = 0;
            for (std::size_t i = 0; i < count; ++i) {
                if (!awayRemoved && left[i] == away) {
                    awayRemoved = true;
                    continue;
                }
                left[kept++] = left[i];
            }
            // The same final always draws the same ground.
            MinStdRandom generator(home != 0 ? home : 1);
            // At most two of the five distinct venues can have been removed, so kept is at least 3
            // and the remainder is always defined. Shortening the venue list to two or fewer would
            // break that.
            venue = left[generator.Next() % kept];
        } else if (roundType == Competition::kRoundFinal) {
            for (const NeutralVenue& neutral : kNeutralVenues) {
                if (neutral.country != country) continue;
                venue = neutral.club;
                // For country 29 the final is at club 10's ground; if club 10 plays in it, the
                // ground is club 12's, and if 10 meets 12 it is club 2's. For country 45 there is
                // no substitute, so club 245's ground is used even when that club is a finalist. A
                // country without a row keeps the home ground.
                if (neutral.instead != 0 && plays(neutral.club)) {
                    venue = neutral.whenBothPlay != 0 && plays(neutral.instead) ? neutral.whenBothPlay
                                                                                : neutral.instead;
                }
                break;
            }
        } else if (roundType == kRoundSemiPlayOff && country == kPlayOffVenueCountry) {
            venue = kPlayOffVenueClub;
        }
    }
    // A named ground whose club the world does not hold falls back to the
    // home club's own.
    if (venue != home && !refs::ToClub(ClubRef(venue))) venue = home;
    return ClubRef(venue);
}

ObjectRef Fixture::GetVenue() const {
    const ObjectRef venueClub = GetVenueClub();
    const Club* club = venueClub.IsNull() ? nullptr : refs::ToClub(venueClub);
    if (!club || club->m_stadium.index == 0) return ObjectRef();
    return ObjectRef(club->m_stadium.index, ObjectType::kStadium);
}

Stadium* Fixture::GetVenueStadium() const {
    const ObjectRef venue = GetVenue();
    return venue.IsNull() ? nullptr : refs::ToStadium(venue);
}

// The order of the tests matters: a friendly is a friendly whatever competition it carries, and a
// competition that is both a league and European counts as a league. A fixture without a
// definition also falls through to the league kind.
std::int32_t Fixture::AttendanceMatchKind() const {
    const CompetitionDefinition* definition = GetDefinition();
    if (IsFriendly()) return kMatchKindFriendly;
    if (definition && definition->IsLeague()) return kMatchKindLeague;
    if (definition && definition->IsEuropean()) return kMatchKindEuropean;
    if (definition && definition->GetRef().type == ObjectType::kCupDefinition) return kMatchKindCup;
    return kMatchKindLeague;
}

// An installed hook replaces the whole estimate, including the news and the gate money the club's
// own calculation handles.
std::int32_t EstimateClubAttendance(Club& home, const AttendanceQuery& query) {
    const FixtureHooks& hooks = GetFixtureHooks();
    if (hooks.estimateAttendance) return hooks.estimateAttendance(home, query);
    // The club's own estimate: the query's flag asks for the sold-out news,
    // its user flag books the gate money.
    const std::uint32_t total =
        home.ComputeAttendance(query.opponent, static_cast<std::int32_t>(query.gateCategory), query.matchKind,
                               query.attendanceModifier, static_cast<std::uint16_t>(query.stadiumIndex),
                               query.flag != 0, query.userFlag != 0);
    // The unsigned total is capped at the largest signed value, as a plain cast of a larger one
    // would come out negative.
    return total > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(total);
}

// Returns 0 only when a club id is missing or a club does not resolve, and then leaves the report
// untouched. Otherwise the result is at least 1 and is stored in the report. It can book gate
// money through the estimate, so it is not a harmless query to repeat.
std::int32_t Fixture::ComputeAttendance() {
    if (HomeId() == 0 || AwayId() == 0) return 0;
    Club* home = GetHomeClub();
    if (!home || !GetAwayClub()) return 0;
    const FixtureHooks& services = GetFixtureHooks();
    const Competition* competition = GetCompetition();
    const CompetitionDefinition* definition = GetDefinition();
    AttendanceQuery query;
    query.opponent = AwayRef();
    query.gateCategory = GateCategory();
    query.matchKind = AttendanceMatchKind();
    // Without a competition the modifier is a neutral 1.
    query.attendanceModifier = competition ? competition->AttMod() : 1.0f;
    if (const Stadium* stadium = GetVenueStadium()) query.stadiumIndex = stadium->ref.index;
    const bool hasUser = !CurrentUserClub().IsNull();
    query.userFlag = home->IsHumanManaged() && hasUser ? 1 : 0;
    // Held in 64 bits so that the addition below cannot overflow before the value is limited to
    // the report's range.
    std::int64_t attendance = EstimateClubAttendance(*home, query);
    if (competition && definition && definition->IsLeague() && !definition->IsEuropean() && !IsPlayOff() &&
        !IsFriendly()) {
        attendance += services.fixedGate ? services.fixedGate(*home)
                                         : static_cast<std::int64_t>(home->m_crowd_capacity);
    }
    // The attendance is what marks the match as played: a played match
    // keeps at least one spectator and never more than the field holds.
    if (attendance < 1) attendance = 1;
    if (attendance > MatchReport::kMaxAttendance) attendance = MatchReport::kMaxAttendance;
    report_.SetAttendance(static_cast<std::uint32_t>(attendance));
    return static_cast<std::int32_t>(attendance);
}

// Weeks count from 1: a kick-off eight days after the season start gives 1 full week, plus 1, so
// week 2. The subtraction is unsigned, so the kick-off must not lie before the season start.
// Without a definition the start is 0.
std::uint32_t Fixture::WeekNumber() const {
    const CompetitionDefinition* definition = GetDefinition();
    const std::uint32_t start = definition ? static_cast<std::uint32_t>(definition->SeasonStart()) : 0;
    return (KickOffMinutes() - start) / kMinutesPerWeek + 1;
}

// Works only from the second leg (leg number 1) back to the first (leg number 0); asked of a first
// leg it returns null. It also needs the fixture system and a competition to search in.
Fixture* Fixture::FindOtherLeg() const {
    if (Leg() != 1 || !system_) return nullptr;
    RefList list;
    FixtureFilter filter;
    filter.out = &list;
    filter.club = HomeRef();
    filter.competition = GetCompetitionRef();
    filter.leg = 0;
    if (filter.competition.IsNull() || system_->ListFixtures(filter) == 0) return nullptr;
    // The home club's first legs in the competition may belong to other ties
    // (another round, another opponent, a league's return meeting): the
    // tie's own first leg is between the same two clubs. The legs swap
    // grounds, so a first leg at this fixture's away club comes before one
    // played the same way round; then one played before this leg, the
    // latest such; the lowest id last, so the answer never hangs on the
    // order the list comes in.
    const ObjectRef away = AwayRef();
    const std::uint32_t kickOff = KickOffMinutes();
    // The smallest tuple wins, compared from left to right, and false sorts before true, hence the
    // negations. With this kick-off at minute 50000, swapped first legs at 30000 and 40000 rank
    // 20000 and 10000 in the third place, so the later one is chosen. A first leg played the same
    // way round loses to either, whatever its date.
    auto rank = [&](const Fixture& leg) {
        const bool swapped = leg.HomeRef() == away;
        const bool before = leg.KickOffMinutes() < kickOff;
        return std::make_tuple(!swapped, !before,
                               before ? kickOff - leg.KickOffMinutes() : leg.KickOffMinutes(), leg.Id());
    };
    Fixture* best = nullptr;
    for (const ObjectRef& ref : list) {
        Fixture* leg = system_->GetFixture(ref);
        if (!leg || leg == this || !leg->HasClub(away)) continue;
        if (!best || rank(*leg) < rank(*best)) best = leg;
    }
    return best;
}

// Rule 2 counts away goals at any time, rule 1 only while no extra time has been played, and other
// values never.
bool Fixture::AwayGoalsDecide(bool afterExtraTime) const {
    const Competition* competition = GetCompetition();
    if (!competition) return false;
    const std::uint32_t rule = competition->AwayGoals();
    return rule == 2 || (rule == 1 && !afterExtraTime);
}

// Tells whether the tie is still undecided at this score, which is passed in so that it can be
// asked before the report is complete. A single match needs only equal goals. In a two-legged tie
// the first leg is never level in this sense, as the second is still to come, and a second leg
// whose first leg cannot be found is not either.
bool Fixture::LevelAfterRules(std::int32_t homeGoals, std::int32_t awayGoals, bool awayGoalsDecide) const {
    const Competition* competition = GetCompetition();
    if (!competition) return false;
    if (!IsMultiLegTie()) return homeGoals == awayGoals;
    if (Leg() != 1) return false;
    const Fixture* first = FindOtherLeg();
    if (!first) return false;
    // The clubs swapped grounds, so this home club's earlier goals are the first leg's away goals.
    // If it lost that leg 1-2 and now leads 1-0, the totals are 1 + 1 = 2 and 0 + 2 = 2. With away
    // goals counting, the visitors' 0 here differs from this club's 1 there, so the tie is
    // decided.
    const std::int32_t homeAggregate = homeGoals + first->Goals(kAway);
    const std::int32_t awayAggregate = awayGoals + first->Goals(kHome);
    if (homeAggregate != awayAggregate) return false;
    if (awayGoalsDecide && awayGoals != first->Goals(kAway)) return false;
    return true;
}

bool Fixture::NeedsExtraTime(std::int32_t homeGoals, std::int32_t awayGoals) const {
    const Competition* competition = GetCompetition();
    if (!competition) return false;
    // Only rule 1 lets away goals settle the tie before extra time. Under rule 2 a tie level on
    // aggregate still goes to extra time, and away goals are weighed afterwards in NeedsPenalties.
    return LevelAfterRules(homeGoals, awayGoals, competition->AwayGoals() == 1) && competition->ExtraTime();
}

bool Fixture::NeedsPenalties(std::int32_t homeGoals, std::int32_t awayGoals, bool afterExtraTime) const {
    // The competition can be used without a null check here because LevelAfterRules has already
    // returned false when there is none, so the order of the two conditions must stay.
    return LevelAfterRules(homeGoals, awayGoals, AwayGoalsDecide(afterExtraTime)) &&
           GetCompetition()->Penalties() != 0;
}

bool Fixture::NeedsReplay(std::int32_t homeGoals, std::int32_t awayGoals) const {
    const Competition* competition = GetCompetition();
    if (!competition || IsMultiLegTie() || homeGoals != awayGoals) return false;
    return competition->ReplayAllowed();
}

// For a second leg this is the winner of the tie, not of the match. The tests run from strongest
// to weakest: aggregate, away goals where the rule counts them, shoot-out, away goals regardless
// of the rule, then the home club. Only a fixture that is not a second leg can end without a
// winner.
ObjectRef Fixture::GetWinner() const {
    const std::int32_t h = Goals(kHome);
    const std::int32_t a = Goals(kAway);
    const bool secondLeg = IsMultiLegTie() && Leg() == 1;
    // Without its first leg a second leg is judged on its own score.
    const Fixture* first = secondLeg ? FindOtherLeg() : nullptr;
    std::int32_t homeTotal = h;
    std::int32_t awayTotal = a;
    std::int32_t homeOtherLeg = 0;
    if (first) {
        // The first leg's goals are matched to clubs by checking who was at home in it, since
        // FindOtherLeg can also return one played the same way round.
        if (first->HomeId() == HomeId()) {
            homeTotal = h + first->Goals(kHome);
            awayTotal = a + first->Goals(kAway);
            homeOtherLeg = first->Goals(kHome);
        } else {
            homeTotal = h + first->Goals(kAway);
            awayTotal = a + first->Goals(kHome);
            homeOtherLeg = first->Goals(kAway);
        }
    }
    if (homeTotal > awayTotal) return HomeRef();
    if (awayTotal > homeTotal) return AwayRef();
    // Away goals the competition's rule counts decide before any shoot-out.
    if (first && AwayGoalsDecide(report_.ExtraTimePlayed())) {
        if (homeOtherLeg > a) return HomeRef();
        if (a > homeOtherLeg) return AwayRef();
    }
    // A shoot-out decides under a penalties rule, and where a tie that would
    // be replayed was settled on the day (no replay fixture is ever made).
    const Competition* competition = GetCompetition();
    if (competition && (competition->Penalties() != 0 || competition->ReplayAllowed()) &&
        report_.ShootoutPlayed()) {
        return report_.CountShootoutScorers(kHome) > report_.CountShootoutScorers(kAway) ? HomeRef()
                                                                                         : AwayRef();
    }
    // Reached when no shoot-out settled a level tie. A second leg has to send somebody through, so
    // away goals are used here even if the rule ignores them, and the home club advances if those
    // are equal too.
    if (first) {
        if (homeOtherLeg > a) return HomeRef();
        if (a > homeOtherLeg) return AwayRef();
    }
    if (secondLeg) return HomeRef();
    return ObjectRef();
}

// Goals are those of this match alone while the winner may come from the aggregate. After a 0-3
// first leg, a 1-0 home win is reported with the away club as winner.
FixtureResult Fixture::Result() const {
    FixtureResult result;
    result.home = HomeRef();
    result.away = AwayRef();
    result.winner = GetWinner();
    result.homeGoals = Goals(kHome);
    result.awayGoals = Goals(kAway);
    result.shootout = report_.ShootoutPlayed();
    return result;
}

void Fixture::ApplyResultToClubs() {
    const FixtureHooks& services = GetFixtureHooks();
    for (std::int32_t side = kHome; side <= kAway; ++side) {
        for (std::int32_t line = 0; line < MatchReport::kLinesPerSide; ++line) {
            const ObjectRef player = report_.GetLinePlayer(side, line);
            // Players who got no minutes are skipped, so an unused substitute gets no update after
            // the match.
            if (report_.LineMinutes(side, line) == 0 || !player.IsPlayer()) continue;
            if (services.playerAfterMatch) {
                services.playerAfterMatch(player, *this);
            } else if (Player* found = refs::ToPlayer(player)) {
                // His news after the match: his form and his goals.
                StrikerNews(*found);
            }
        }
    }
    for (Club* club : {GetHomeClub(), GetAwayClub()}) {
        if (!club) continue;
        if (services.clubFixturePlayed)
            services.clubFixturePlayed(*club, *this);
        else
            club->OnFixturePlayed(*this);
    }
}

// Returns 1 once the match is played and its effects are passed on, and 0 when nothing could be
// played: no engine, already played, setup refused, or clubs that do not resolve. The engine set
// as current is preferred over the world's own.
std::int32_t Fixture::Play() {
    QuickMatchEngine* engine = CurrentQuickMatchEngine();
    if (!engine) {
        if (GameWorld* world = CurrentWorld()) engine = &world->GetQuickMatch();
    }
    // A played fixture is never played again: its result is already in the
    // tables and the players' figures.
    if (!engine || IsPlayed()) return 0;
    if (engine->Setup(*this) == QuickMatchEngine::kSetupNotPlayable) return 0;
    engine->Play(*this);
    // If the engine has not marked the fixture as played, the attendance does so. The call is
    // skipped when it already has, which keeps the gate money from being booked a second time
    // here.
    if (!IsPlayed() && ComputeAttendance() == 0) return 0;
    const Club* home = GetHomeClub();
    const Club* away = GetAwayClub();
    // Both managers are read before the clubs are updated, so those told about the match are the
    // ones in charge before that update, even if it changes a club's manager.
    const ObjectRef homeManager = ManagerOf(home);
    const ObjectRef awayManager = ManagerOf(away);
    ApplyResultToClubs();
    // The table comes after the clubs, so club and player handlers still see the standings without
    // this result. Friendlies never reach the table.
    if (!IsFriendly()) AddResultToTable();
    TellManagersPlayed(homeManager, awayManager);
    return 1;
}

void Fixture::AddResultToTable() {
    // The returned status is dropped: if the home club has no row, the table simply stays
    // unchanged.
    if (Competition* competition = GetCompetition()) competition->Table().AddResult(*competition, Result());
}

ObjectRef Fixture::ManagerOf(const Club* club) {
    return club && club->GetRoster() ? club->GetRoster()->GetManager() : ObjectRef();
}

// An installed hook takes over for users and computer managers alike. Without it the reference's
// type picks the handler, and a club without a manager is passed over.
void Fixture::TellManagersPlayed(ObjectRef homeManager, ObjectRef awayManager) {
    const FixtureHooks& services = GetFixtureHooks();
    for (const ObjectRef& manager : {homeManager, awayManager}) {
        if (!manager.IsManagerOrUser()) continue;
        if (services.managerFixturePlayed) {
            services.managerFixturePlayed(manager, *this);
        } else if (manager.type == ObjectType::kUserManager) {
            if (UserManager* user = refs::ToUser(manager)) user->OnMatchPlayed(*this);
        } else if (Manager* computer = refs::ToManager(manager)) {
            computer->OnMatchPlayed(*this);
        }
    }
}

}  // namespace varnok
