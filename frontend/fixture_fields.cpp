// The fixture-level fields of context 6: the clubs, the score (with a
// second leg's first-leg goals), the result line, kick-off time and date,
// the live clock, the venue and crowd, possession, the live sides' tactics
// and, while the user's match is played, how far the day's other fixtures
// have got.

#include "frontend/fixture_fields.h"

#include <array>
#include <cstdio>

#include "base/object_types.h"
#include "competitions/fixture.h"
#include "frontend/field_registrars.h"
#include "frontend/field_text.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/match_report.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace fixture_fields {

// Gate for the fields that read a fixture: a null request or an input of another type gives null,
// and the fields answer 0.
Fixture* RequestFixture(const ui::cUI_FieldRequest* request) {
    return request && request->inputRef.type == ObjectType::kFixture ? refs::ToFixture(request->inputRef)
                                                                     : nullptr;
}

// Null means the caller should use the stored report. It is returned for a missing fixture and for
// one that is not live, so the live match is never used for another fixture.
LiveMatch* LiveMatchOf(const Fixture* fixture) {
    return fixture && fixture->IsLive() ? CurrentLiveMatch() : nullptr;
}

// The share of c in a + b as a percentage, cut and not rounded: 2 and 1 with c = 2 give 66. The
// caller must rule out a sum of 0, as HomePossession does.
std::int32_t Share(std::int32_t a, std::int32_t b, std::int32_t c) {
    const float q = static_cast<float>(c) / static_cast<float>(a + b);
    const float percent = q * 100.0f;
    return static_cast<std::int32_t>(percent);
}

// The rectangle is given in pixels of a page 256 wide and high, and the icon wants fractions: 64
// becomes 0.25. The array reference accepts exactly four numbers.
void SetPageTwoIcon(ui::cUI_FieldRequest* request, const std::int32_t (&rect)[4]) {
    request->iconPage = 2;
    for (std::size_t i = 0; i < 4; ++i) request->iconUV[i] = static_cast<float>(rect[i]) / 256.0f;
}

namespace {

// These four are text numbers for LanguageText, so the words shown follow the language and are not
// fixed here.
constexpr std::int32_t kScoreSeparator = 702;
constexpr std::int32_t kPenaltyMark = 722;
constexpr std::int32_t kAtHome = 917;
constexpr std::int32_t kAway = 918;
// The page of the country flags.
constexpr std::int32_t kFlagPage = 3;

// The highlight of the user's own club.
constexpr std::array<std::uint8_t, 4> kGold{255, 215, 0, 255};

// The value is the number to calculate with and the text is what is shown; in a second leg they
// differ, as the value already includes the first leg.
struct SideScore {
    std::int32_t value = 0;
    char text[32] = {};
};

// Goals of a side in a stored report, every kind, no minute bounds.
std::int32_t StoredGoals(const Fixture& fixture, std::int32_t side) {
    return fixture.Report().CountGoals(side, MatchReport::kGoalAll, -1, -1);
}

// The score of one side by the stored rules: a second leg of a tie adds the
// club's first-leg goals and shows them in brackets.
SideScore StoredScore(const Fixture& fixture, std::int32_t side) {
    SideScore score;
    const std::int32_t goals = StoredGoals(fixture, side);
    // Leg counts from 0, so 1 is the second leg. If the other leg is not found, the score falls
    // through to the plain form below.
    const Fixture* first = fixture.Leg() == 1 && fixture.IsMultiLegTie() ? fixture.FindOtherLeg() : nullptr;
    if (first) {
        std::int32_t firstSide = 0;
        // Finds which side this club had in the first leg, since the two usually swap grounds. Say
        // A beat B 2-1 and B now leads A 3-0 at home: side 0 is B, which was away then, so its
        // first-leg goals are 1, the text is "(1)3" and the value 4. Side 1 is A, with "(2)0" and
        // 2.
        if (side == 0) {
            firstSide = first->HomeId() != fixture.HomeId() ? 1 : 0;
        } else {
            firstSide = first->AwayId() == fixture.AwayId() ? 1 : 0;
        }
        const std::int32_t firstGoals = StoredGoals(*first, firstSide);
        score.value = firstGoals + goals;
        std::snprintf(score.text, sizeof(score.text), "(%d)%d", firstGoals, goals);
        return score;
    }
    score.value = goals;
    std::snprintf(score.text, sizeof(score.text), "%d", goals);
    return score;
}

// Name, reference and flag of a club; 0 when it does not resolve.
std::int32_t ClubField(ui::cUI_FieldRequest* request, ObjectRef ref, bool goldForUser) {
    const Club* club = refs::ToClub(ref);
    if (!club) return 0;
    request->SetText(club->GetName());
    request->resultRef = club->m_ref;
    const GameWorld* world = CurrentWorld();
    const std::int32_t country = club->m_country.index;
    // The flag is looked up only for a country the world holds; otherwise the request's icon stays
    // as it was.
    if (world && world->Countries().GetItem(country)) {
        const FlagTexCoords flag = GetFlagTexCoords(country);
        request->iconPage = kFlagPage;
        request->iconUV = {flag.left, flag.top, flag.right, flag.bottom};
    }
    // Callers choose whether the user's club is marked; other clubs leave the request's colour
    // alone.
    if (goldForUser && IsUserClub(club->m_ref)) request->colour = kGold;
    return 1;
}

std::int32_t HomeClub(ui::cUI_FieldRequest* r) {
    const Fixture* f = RequestFixture(r);
    return f ? ClubField(r, f->HomeRef(), true) : 0;
}

std::int32_t AwayClub(ui::cUI_FieldRequest* r) {
    const Fixture* f = RequestFixture(r);
    return f ? ClubField(r, f->AwayRef(), true) : 0;
}

std::int32_t UserOpponent(ui::cUI_FieldRequest* r) {
    const Fixture* f = RequestFixture(r);
    const ObjectRef user = CurrentUserClubRef();
    // Without a club of the user there is no opponent to name, so the field answers 0.
    if (!f || user.type != ObjectType::kClub) return 0;
    return ClubField(r, f->GetOpponent(user), false);
}

std::int32_t SideGoals(ui::cUI_FieldRequest* r, std::int32_t side) {
    const Fixture* f = RequestFixture(r);
    if (!f) return 0;
    // While the fixture is live, the goals come from the live side and the first leg is not added.
    // Afterwards the stored score applies, with its brackets in a second leg.
    if (LiveMatch* live = LiveMatchOf(f)) {
        const MatchSide& s = side == 0 ? live->Home() : live->Away();
        r->value = s.CountGoals(-1, -1);
        r->Format("%d", r->value);
    } else {
        const SideScore score = StoredScore(*f, side);
        r->value = score.value;
        r->SetText(score.text);
    }
    r->resultRef = f->GetRef();
    return 1;
}

std::int32_t HomeGoals(ui::cUI_FieldRequest* r) {
    return SideGoals(r, 0);
}
std::int32_t AwayGoals(ui::cUI_FieldRequest* r) {
    return SideGoals(r, 1);
}

std::int32_t ResultLine(ui::cUI_FieldRequest* r) {
    const Fixture* f = RequestFixture(r);
    if (!f) return 0;
    // An attendance of 0 stands for a match without a result yet: the field answers 1 but writes
    // no text.
    if (f->Report().Attendance() == 0) return 1;
    const SideScore home = StoredScore(*f, 0);
    const SideScore away = StoredScore(*f, 1);
    // Both values include first-leg goals in a second leg, so scores of "(1)3" and "(2)0" give 6.
    r->value = home.value + away.value;
    const char* separator = LanguageText(kScoreSeparator);
    if (f->Report().ShootoutPlayed()) {
        const char* mark = LanguageText(kPenaltyMark);
        // The penalty mark stands on the winner's outer side: before the home score if the home
        // club won, otherwise after the away score.
        if (f->GetWinner() == f->HomeRef()) {
            r->Format("%s%s %s %s", mark, home.text, separator, away.text);
        } else {
            r->Format("%s %s %s%s", home.text, separator, away.text, mark);
        }
    } else {
        r->Format("%s %s %s", home.text, separator, away.text);
    }
    r->resultRef = f->GetRef();
    return 1;
}

std::int32_t ScoreSeparator(ui::cUI_FieldRequest* r) {
    r->SetText(LanguageText(kScoreSeparator));
    r->resultRef = r->inputRef;
    return 1;
}

std::int32_t KickOffTime(ui::cUI_FieldRequest* r) {
    const Fixture* f = RequestFixture(r);
    if (!f) return 0;
    const auto hour = static_cast<std::int32_t>(f->KickOffHour());
    const auto minute = static_cast<std::int32_t>(f->KickOffMinute());
    r->Format("%d:%d", hour, minute);
    // The value is the time in minutes since midnight, so 19:45 gives 1185 and kick-offs can be
    // compared as plain numbers.
    r->value = hour * 60 + minute;
    r->resultRef = f->GetRef();
    return 1;
}

// Reads the current live match without checking that the input is its fixture. Without a live
// match it answers 1, and only the result reference has been set.
std::int32_t LiveClock(ui::cUI_FieldRequest* r) {
    r->resultRef = r->inputRef;
    const LiveMatch* live = CurrentLiveMatch();
    if (!live) return 1;
    live->FormatClock(TextTarget{r->text.data(), r->text.size()}, kLiveClockForm);
    r->value = static_cast<std::int32_t>(live->Clock());
    return 1;
}

std::int32_t KickOffDate(ui::cUI_FieldRequest* r) {
    const Fixture* f = RequestFixture(r);
    if (!f) return 0;
    const PackedDate date = f->GetDateTime();
    // The date is formatted straight into the request's text buffer, with its size passed along.
    // The value set afterwards holds only the kick-off minutes, not the day.
    GameClock::FormatDate(r->text.data(), r->text.size(), 19, f->KickOffMinutes(), &date,
                          CurrentCalendarTexts());
    r->value = static_cast<std::int32_t>(f->KickOffMinutes());
    r->resultRef = f->GetRef();
    return 1;
}

// The tactic a side of the live match plays: the user's chosen one for
// his club, the club manager's chosen one, else the side's own.
const Tactic* LiveSideTactic(std::int32_t side) {
    LiveMatch* live = CurrentLiveMatch();
    if (!live) return nullptr;
    const MatchSide& s = side == 0 ? live->Home() : live->Away();
    const ObjectRef club = s.GetClubRef();
    if (club.IsNull()) return nullptr;
    UserManager* user = CurrentUserManager();
    // The user's own club is settled first and returns at once, so the manager and the side's own
    // tactic are not consulted for it.
    if (user && club == CurrentUserClubRef()) return user->PreferredTactic();
    const Club* c = refs::ToClub(club);
    const ClubRoster* roster = c ? c->GetRoster() : nullptr;
    // Club, roster and manager may each be missing; any gap in the chain leads to the tactic held
    // by the live side.
    if (const Manager* manager = roster ? refs::ToManager(roster->GetManager()) : nullptr) {
        return refs::ToTactic(manager->preferredTactic);
    }
    return s.GetTactic();
}

std::int32_t LiveTactic(ui::cUI_FieldRequest* r, std::int32_t side, bool withFormation) {
    const Tactic* tactic = LiveSideTactic(side);
    // With no live match or no tactic the field answers 1 and writes nothing.
    if (!tactic) return 1;
    if (withFormation) {
        // The formation name is found by the index of the tactic's reference, while the style
        // comes from the tactic itself.
        r->Format("%s %s", FormationName(tactic->ref.index), tactic->StyleName());
    } else {
        r->Format("%s", tactic->StyleName());
    }
    r->resultRef = tactic->ref;
    return 1;
}

std::int32_t HomeTactic(ui::cUI_FieldRequest* r) {
    return LiveTactic(r, 0, true);
}
std::int32_t AwayTactic(ui::cUI_FieldRequest* r) {
    return LiveTactic(r, 1, true);
}
std::int32_t HomeStyle(ui::cUI_FieldRequest* r) {
    return LiveTactic(r, 0, false);
}
std::int32_t AwayStyle(ui::cUI_FieldRequest* r) {
    return LiveTactic(r, 1, false);
}

std::int32_t Venue(ui::cUI_FieldRequest* r) {
    const Fixture* f = RequestFixture(r);
    if (!f) return 0;
    const Stadium* stadium = f->GetVenueStadium();
    // A fixture without a stadium shows an empty text, yet the venue reference is still handed on
    // below.
    r->Format("%s", stadium ? stadium->GetName() : "");
    r->resultRef = f->GetVenue();
    return 1;
}

std::int32_t Attendance(ui::cUI_FieldRequest* r) {
    const Fixture* f = RequestFixture(r);
    if (!f) return 0;
    const LiveMatch* live = LiveMatchOf(f);
    // A live match may hold a fixture object of its own, and its attendance is then preferred. The
    // venue reference still comes from the requested fixture.
    const Fixture* counted = live && live->GetFixture() ? live->GetFixture() : f;
    r->value = static_cast<std::int32_t>(counted->Attendance());
    r->Format("%d", r->value);
    r->resultRef = f->GetVenue();
    return 1;
}

// The home side's share of possession (live), or 50 (stored); -1 when
// neither live side has any.
std::int32_t HomePossession(const Fixture& f) {
    const LiveMatch* live = LiveMatchOf(&f);
    if (!live) return 50;
    const std::int32_t a = live->Home().GetPossessionPercent();
    const std::int32_t b = live->Away().GetPossessionPercent();
    // The two figures are scaled to their own sum, so 30 and 30 give 50. The zero test has to come
    // first, because Share would divide by that sum.
    return a + b == 0 ? -1 : Share(a, b, a);
}

std::int32_t Possession(ui::cUI_FieldRequest* r, std::int32_t side) {
    const Fixture* f = RequestFixture(r);
    if (!f) return 0;
    const std::int32_t home = HomePossession(*f);
    // The away share is taken as the rest to 100 and not computed separately, so cutting the home
    // share to 66 still gives 34 and a full total. With -1 the value already in the request is
    // kept.
    if (home >= 0) r->value = side == 0 ? home : 100 - home;
    r->Format("%d", r->value);
    return 1;
}

std::int32_t HomePossessionField(ui::cUI_FieldRequest* r) {
    return Possession(r, 0);
}
std::int32_t AwayPossessionField(ui::cUI_FieldRequest* r) {
    return Possession(r, 1);
}

// Goals so far of a side: the live score for the live fixture; for any
// other, the goals before the live match's displayed minute.
std::int32_t GoalsSoFar(const Fixture& f, std::int32_t side) {
    if (LiveMatch* live = LiveMatchOf(&f))
        return (side == 0 ? live->Home() : live->Away()).CountGoals(-1, -1);
    const LiveMatch* live = CurrentLiveMatch();
    // The other fixtures of the day are followed at the pace of the live match, so its minute is
    // the limit passed to ListGoals; without a live match that argument is 0.
    const std::int32_t minute = live ? live->GetMinute() : 0;
    // ListGoals needs room for the scorers, but only the count it returns is used, so the
    // references are dropped.
    ObjectRef scorers[MatchReport::kGoalSlots];
    return f.Report().ListGoals(side, scorers, nullptr, MatchReport::kGoalAll, minute);
}

std::int32_t SideSoFar(ui::cUI_FieldRequest* r, std::int32_t side) {
    const Fixture* f = RequestFixture(r);
    if (!f) return 0;
    r->value = GoalsSoFar(*f, side);
    r->Format("%d", r->value);
    r->resultRef = f->GetRef();
    return 1;
}

std::int32_t HomeSoFar(ui::cUI_FieldRequest* r) {
    return SideSoFar(r, 0);
}
std::int32_t AwaySoFar(ui::cUI_FieldRequest* r) {
    return SideSoFar(r, 1);
}

std::int32_t ScoreSoFar(ui::cUI_FieldRequest* r) {
    const Fixture* f = RequestFixture(r);
    if (!f) return 0;
    // Both sides go through GoalsSoFar, so first-leg goals are not added here as they are in
    // ResultLine.
    const std::int32_t home = GoalsSoFar(*f, 0);
    const std::int32_t away = GoalsSoFar(*f, 1);
    r->Format("%d - %d", home, away);
    r->value = home + away;
    r->resultRef = f->GetRef();
    return 1;
}

std::int32_t UserAtHome(ui::cUI_FieldRequest* r) {
    const Fixture* f = RequestFixture(r);
    const ObjectRef user = CurrentUserClubRef();
    if (!f || user.type != ObjectType::kClub) return 0;
    // Only the home index is compared. Any fixture where the user's club is not at home counts as
    // away, even one it does not play in.
    const bool home = f->HomeRef().index == user.index;
    const char* text = LanguageText(home ? kAtHome : kAway);
    // Only the first character of the word is shown, copied into a small terminated string because
    // SetText takes text. The value follows the side numbers, 0 for home and 1 for away.
    const char first[2] = {text[0], '\0'};
    r->SetText(first);
    r->value = home ? 0 : 1;
    return 1;
}

}  // namespace

void RegisterFixtureFields(ui::cUI_DataRegistry& registry) {
    struct Entry {
        std::int32_t index;
        ui::DataFieldCallback callback;
    };
    // Each entry carries its own field number, so the order of the list has no effect; a new field
    // needs just one more line with a number not yet used in this context.
    constexpr Entry kFields[] = {
        {273, HomeClub},
        {274, AwayClub},
        {534, UserOpponent},
        {275, HomeGoals},
        {276, AwayGoals},
        {423, ResultLine},
        {415, ScoreSeparator},
        {277, KickOffTime},
        {278, LiveClock},
        {279, KickOffDate},
        {280, HomeTactic},
        {281, AwayTactic},
        {282, HomeStyle},
        {283, AwayStyle},
        {284, Venue},
        {285, Attendance},
        {286, HomePossessionField},
        {287, AwayPossessionField},
        {453, HomeSoFar},
        {454, AwaySoFar},
        {455, ScoreSoFar},
        {535, UserAtHome},
    };
    for (const Entry& e : kFields) registry.RegisterField(kContext, e.index, e.callback, 0);
}

}  // namespace fixture_fields

// Context 6 is filled by three groups that share one registry, so their field numbers must not
// collide.
void RegisterFieldsContext6(ui::cUI_DataRegistry& registry) {
    fixture_fields::RegisterFixtureFields(registry);
    fixture_fields::RegisterMatchStatisticFields(registry);
    fixture_fields::RegisterMatchListFields(registry);
}

}  // namespace varnok::frontend
