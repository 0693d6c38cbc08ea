#include "tools/lib/user_match_day.h"

#include <cstdio>

#include "base/packed_date.h"
#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "inbox/message_manager.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/world_tick.h"

namespace varnok {

namespace {

// The world's date, as the fixture system reads today.
PackedDate Today(const GameWorld& world) {
    PackedDate today;
    world.Clock().GetDate(today);
    today.ClearTime();
    return today;
}

std::string ClubName(const Club* club, ObjectRef ref) {
    const char* name = club ? club->GetName() : nullptr;
    return name && *name ? std::string(name) : "club " + std::to_string(ref.index);
}

// "<home> v <away> on <d-m-y>", naming a match in a reason to stop.
std::string MatchName(const GameWorld& world, const Fixture& fixture) {
    const PackedDate today = Today(world);
    return ClubName(fixture.GetHomeClub(), fixture.HomeRef()) + " v " +
           ClubName(fixture.GetAwayClub(), fixture.AwayRef()) + " on " + std::to_string(today.Day()) + "-" +
           std::to_string(today.Month()) + "-" + std::to_string(today.Year());
}

// The user manager whose side refuses the kick-off; null when every side
// may play or the first that refuses is a computer's.
UserManager* RefusingUser(const LiveMatch& match) {
    for (const MatchSide* side : {&match.Home(), &match.Away()}) {
        if (side->CheckAvailability() == 1) continue;
        if (!side->IsHumanClub()) return nullptr;
        return refs::ToUser(Fixture::ManagerOf(side->GetClub()));
    }
    return nullptr;
}

// The user picks his team again for the fixture, as on the team page when
// the match page refused his line-up (his side's set-up has topped up his
// squad by then): his club's sheet chooses fit, unsuspended players for his
// preferred tactic and the fixture's competition, and the tactic takes them.
bool PickUserTeam(UserManager& user, const Fixture& fixture) {
    Club* club = refs::ToClub(user.GetClubRef());
    Tactic* tactic = user.PreferredTactic();
    TeamSheet* sheet = club ? club->GetTeamSheet() : nullptr;
    if (!tactic || !sheet ||
        !sheet->AutoSelect(tactic, TeamSheet::kSubstitutesUsed, fixture.GetDefinitionRef())) {
        return false;
    }
    return tactic->CopyFromClubSheet(user.GetClubRef());
}

}  // namespace

FramesPlayed PlayFrames(LiveMatch& match, float frameStep, std::int64_t maxFrames,
                        const std::function<void(std::int64_t frame)>& onFrame) {
    FramesPlayed played;
    // The kick-off filled the delay line.
    played.steps = PhaseRing::kFullCapacity;
    // A frame that computes an engine step sets the clock to the start of
    // the step it then shows; any other frame moves the clock on past that
    // start (a frame is at least one tick). Steps of no length, all alike,
    // are counted too.
    while (match.CurrentPlayState() != LiveMatch::kEndPhase && played.frames < maxFrames) {
        match.Update(frameStep);
        // The match page pops up a new announcement and clears its flag
        // once shown; headless, the frame that made it shows it. A flag
        // left set would hold back every later remark of the match.
        match.Announcement().isNew = 0;
        ++played.frames;
        if (match.Clock() == match.CurrentStepStart()) ++played.steps;
        if (onFrame) onFrame(played.frames);
    }
    played.ended = match.CurrentPlayState() == LiveMatch::kEndPhase;
    return played;
}

std::string PlayUserFixture(GameWorld& world, Fixture& fixture, const UserMatchSettings& settings,
                            UserMatchPlayed& played) {
    LiveMatch& match = world.GetLiveMatch();
    std::int32_t kickedOff = 0;
    const char* refused =
        !LiveMatch::CanWatch(&fixture) ? "the fixture cannot be watched" : "the match could not be set up";
    if (match.SetupFixture(&fixture)) {
        refused = "a side cannot field its team";
        kickedOff = match.KickOff(LiveMatch::kKickOffStep);
        // The user picks his team again from the players who may play.
        if (kickedOff != 1) {
            if (UserManager* refusing = RefusingUser(match); refusing && PickUserTeam(*refusing, fixture)) {
                if (match.SetupFixture(&fixture)) kickedOff = match.KickOff(LiveMatch::kKickOffStep);
            }
        }
    }
    if (kickedOff != 1) {
        played.live = false;
        played.note = refused;
        match.Reset();
        fixture.Play();
        world.Informer().DeleteAllWithId(FixtureList::kMatchDayMessage);
        return {};
    }

    std::function<void(std::int64_t)> onFrame;
    if (settings.onFrame) onFrame = [&](std::int64_t frame) { settings.onFrame(match, frame); };
    played.frames = PlayFrames(match, settings.frameStep, settings.maxFrames, onFrame);
    if (!played.frames.ended) {
        // Where it stands, for whoever looks into the stall: a displayed
        // step of no length with as many engine steps as frames is a
        // situation that never moves on.
        char clock[16] = {};
        match.FormatClock(TextTarget{clock, sizeof(clock)}, 3);
        char state[160];
        std::snprintf(
            state, sizeof(state),
            "clock %s, phase %d, situation %d, displayed step %.2f + %.2f ticks, screen mode %d, %lld engine "
            "steps",
            clock, match.CurrentPlayState(), match.CurrentSituation(), match.CurrentStepStart(),
            match.CurrentStepDuration(), match.ScreenMode(), static_cast<long long>(played.frames.steps));
        const std::string error = "the watched match " + MatchName(world, fixture) + " did not end within " +
                                  std::to_string(settings.maxFrames) + " frames (" + state + ")";
        match.RestoreUserTactic();
        match.Reset();
        return error;
    }
    if (settings.beforeLeaving) settings.beforeLeaving(match);
    // Leaving the finished match, as the match page does.
    if (match.LeaveFinishedMatch() != 1)
        return "the watched match " + MatchName(world, fixture) + " was not written back";
    return {};
}

std::string PlayUserMatchDay(GameWorld& world, const WorldRequestServer& serve,
                             const std::function<std::string(Fixture& fixture)>& play) {
    const ObjectRef user = CurrentUserClub();
    FixtureSystem* system = world.Competitions().GetFixtureSystem();
    if (!user.IsClub() || !system) return {};
    FixtureList* day = system->GetDayList(Today(world));
    // Each fixture of the user's club today that is still to be played, as
    // the match-day message announces it.
    for (Fixture* mine = day ? day->FindClubFixture(user, ObjectRef(), false) : nullptr; mine;
         mine = day->FindClubFixture(user, ObjectRef(), false)) {
        if (!serve(kRequestPlayOtherMatches))
            return "the other matches of the user's match day were not played";
        std::string stopped = play(*mine);
        if (!stopped.empty()) return stopped;
        // A fixture the match could not mark as played is not taken again.
        if (!mine->IsPlayed()) break;
    }
    return {};
}

}  // namespace varnok
