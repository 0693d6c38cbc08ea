#include "tools/watched_fixtures.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/packed_date.h"
#include "competitions/competition.h"
#include "competitions/competition_services.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "inbox/message_manager.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/world_tick.h"

namespace varnok {

namespace {

// The kick-off's step, as the match page starts a match.
constexpr float kKickOffStep = 256.0f;

// The world's date, as the fixture system reads today.
PackedDate Today(const GameWorld& world) {
    PackedDate today;
    world.Clock().GetDate(today);
    today.ClearTime();
    return today;
}

std::string DateText(PackedDate date) {
    return std::to_string(date.Day()) + "-" + std::to_string(date.Month()) + "-" +
           std::to_string(date.Year());
}

std::string PlayerName(std::uint16_t index) {
    const Player* player = refs::ToPlayer(ObjectRef(index, ObjectRef::kTypePlayer));
    if (!player) return "player " + std::to_string(index);
    char name[160] = {};
    player->GetFullName(name, sizeof(name));
    return name[0] ? std::string(name) : "player " + std::to_string(index);
}

std::string ClubName(const Club* club, ObjectRef ref) {
    const char* name = club ? club->GetName() : nullptr;
    return name && *name ? std::string(name) : "club " + std::to_string(ref.index);
}

// "position P, played P, won W, drawn D, lost L, goals F-A, points P" of the
// club's row in the competition's table; empty without one.
std::string TableRowText(const Fixture& fixture, ObjectRef club) {
    Competition* competition = fixture.GetCompetition();
    if (!competition) return {};
    const CompetitionTable& table = competition->Table();
    std::int32_t position = 0;
    for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
        const CompetitionTableRow* row = table.RowAt(slot);
        if (!row || row->ClubId() == 0) continue;
        ++position;
        if (row->ClubId() != club.index) continue;
        const std::uint32_t played = row->Won() + row->Drawn() + row->Lost();
        return "position " + std::to_string(position) + ", played " + std::to_string(played) + ", won " +
               std::to_string(row->Won()) + ", drawn " + std::to_string(row->Drawn()) + ", lost " +
               std::to_string(row->Lost()) + ", goals " + std::to_string(row->GoalsFor()) + "-" +
               std::to_string(row->GoalsAgainst()) + ", points " + std::to_string(row->Points());
    }
    return {};
}

// What the side did in the match, read before the write-back.
void ReadSide(const MatchSide& side, WatchedSide& out) {
    using S = MatchSide;
    out.goals = side.CountGoals(-1, -1);
    for (std::int32_t i = 0; i < S::kGoalEntries; ++i) {
        const std::uint32_t e = side.GoalEntry(i);
        if (S::EntryPlayer::Get(e) == 0) break;
        out.scorers.push_back({PlayerName(static_cast<std::uint16_t>(S::EntryPlayer::Get(e))),
                               static_cast<std::int32_t>(S::EntryMinute::Get(e))});
    }
    for (std::int32_t i = 0; i < S::kBookingEntries; ++i) {
        const std::uint32_t e = side.BookingEntry(i);
        if (S::EntryPlayer::Get(e) == 0) break;
        out.cards.push_back({PlayerName(static_cast<std::uint16_t>(S::EntryPlayer::Get(e))),
                             static_cast<std::int32_t>(S::EntryMinute::Get(e)), S::EntryFlag::Get(e) != 0});
    }
    for (const SideSubstitution& s : side.Substitutions()) {
        if (s.outgoing == 0) break;
        out.substitutions.push_back({s.minute, PlayerName(s.incoming), PlayerName(s.outgoing)});
    }
    out.shots = side.CountShots();
    out.shotsOnTarget = side.CountShotsOnTarget();
    out.corners = side.CountEvent18();
    out.fouls = side.CountFouls();
    out.possession = side.GetPossessionPercent();
    out.shootoutGoals = side.CountShootoutGoals();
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
    for (std::int32_t s = 0; s < kTacticSlots; ++s) {
        tactic->slots[static_cast<std::size_t>(s)].player =
            sheet->starters[static_cast<std::size_t>(s)].player;
    }
    for (std::int32_t s = 0; s < kTacticSubstitutes; ++s) {
        tactic->substitutes[static_cast<std::size_t>(s)] =
            sheet->substitutes[static_cast<std::size_t>(s)].player;
    }
    return true;
}

std::string Joined(const std::vector<std::string>& items) {
    if (items.empty()) return "none";
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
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

WatchedFixtures::WatchedFixtures(WatchSettings settings) : settings_(std::move(settings)) {}

float WatchedFixtures::FrameStep() const {
    return static_cast<float>(1 << settings_.speed);
}

std::string WatchedFixtures::Start() {
    std::string error;
    if (!settings_.tracePath.empty() && !trace_.Open(settings_.tracePath, error)) return error;
    if (!settings_.framesFolder.empty()) {
        std::error_code code;
        std::filesystem::create_directories(settings_.framesFolder, code);
        if (!std::filesystem::is_directory(settings_.framesFolder, code)) {
            return "the frames folder " + settings_.framesFolder + " cannot be made";
        }
    }
    return {};
}

std::string WatchedFixtures::Finish() {
    std::string error;
    if (!trace_.Close(error)) return error;
    return pictureError_;
}

std::string WatchedFixtures::AfterDay(GameWorld& world, const WorldRequestServer& serve) {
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
        std::string stopped = Watch(world, *mine);
        if (!stopped.empty()) return stopped;
        if (!pictureError_.empty()) return pictureError_;
        // A fixture the match could not mark as played is not taken again.
        if (!mine->IsPlayed()) break;
    }
    return {};
}

void WatchedFixtures::Record(const LiveMatch& match, std::int64_t frame) {
    const std::int32_t number = static_cast<std::int32_t>(matches_.size());
    trace_.WriteFrame(number, frame, match);
    if (settings_.framesFolder.empty() || !pictureError_.empty() || (frame - 1) % settings_.every != 0)
        return;
    if (!picture_) picture_.emplace();
    DrawPitchFrame(match, *picture_);
    const std::string path =
        (std::filesystem::path(settings_.framesFolder) / FrameFileName(number, frame)).string();
    SavePitchPicture(*picture_, path, pictureError_);
}

std::string WatchedFixtures::Watch(GameWorld& world, Fixture& fixture) {
    WatchedMatch record;
    record.number = static_cast<std::int32_t>(matches_.size()) + 1;
    record.date = DateText(Today(world));
    const Competition* competition = fixture.GetCompetition();
    record.competition = competition && competition->GetName() ? competition->GetName() : "friendly";
    record.sides[0].club = ClubName(fixture.GetHomeClub(), fixture.HomeRef());
    record.sides[1].club = ClubName(fixture.GetAwayClub(), fixture.AwayRef());
    matches_.push_back(record);
    WatchedMatch& watched = matches_.back();

    LiveMatch& match = world.GetLiveMatch();
    std::int32_t kickedOff = 0;
    const char* refused =
        !LiveMatch::CanWatch(&fixture) ? "the fixture cannot be watched" : "the match could not be set up";
    if (match.SetupFixture(&fixture)) {
        refused = "a side cannot field its team";
        kickedOff = match.KickOff(kKickOffStep);
        // The user picks his team again from the players who may play.
        if (kickedOff != 1) {
            if (UserManager* refusing = RefusingUser(match); refusing && PickUserTeam(*refusing, fixture)) {
                if (match.SetupFixture(&fixture)) kickedOff = match.KickOff(kKickOffStep);
            }
        }
    }
    if (kickedOff != 1) {
        watched.watched = false;
        watched.note = refused;
        match.Reset();
        fixture.Play();
        world.Informer().DeleteAllWithId(FixtureList::kMatchDayMessage);
        for (std::int32_t s = 0; s < 2; ++s) {
            watched.sides[s].goals = fixture.Goals(s);
            watched.sides[s].tableRow = TableRowText(fixture, s == 0 ? fixture.HomeRef() : fixture.AwayRef());
        }
        return {};
    }

    watched.frames = PlayFrames(match, FrameStep(), settings_.maxFrames,
                                [&](std::int64_t frame) { Record(match, frame); });
    if (!watched.frames.ended) {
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
            match.CurrentStepDuration(), match.ScreenMode(), static_cast<long long>(watched.frames.steps));
        const std::string error = "the watched match " + watched.sides[0].club + " v " +
                                  watched.sides[1].club + " on " + watched.date + " did not end within " +
                                  std::to_string(settings_.maxFrames) + " frames (" + state + ")";
        match.RestoreUserTactic();
        match.Reset();
        return error;
    }
    ReadSide(match.Home(), watched.sides[0]);
    ReadSide(match.Away(), watched.sides[1]);
    watched.extraTime = (match.Status() & LiveMatch::kExtraTimePlayed) != 0;
    watched.shootout = (match.Status() & LiveMatch::kShootoutPlayed) != 0;

    // Leaving the finished match, as the match page does.
    const std::int32_t written = match.LeaveFinishedMatch();
    if (written != 1)
        return "the watched match " + watched.sides[0].club + " v " + watched.sides[1].club + " on " +
               watched.date + " was not written back";
    watched.sides[0].tableRow = TableRowText(fixture, fixture.HomeRef());
    watched.sides[1].tableRow = TableRowText(fixture, fixture.AwayRef());
    return {};
}

std::string WatchedFixtures::Report() const {
    std::string out = "watched matches: " + std::to_string(matches_.size()) + " (frame step " +
                      std::to_string(1 << settings_.speed) + " ticks)\n";
    static constexpr const char* kSideNames[2] = {"home", "away"};
    for (const WatchedMatch& m : matches_) {
        const std::string id = "watched match " + std::to_string(m.number);
        out += id + ": " + m.date + " " + m.competition + ", " + m.sides[0].club + " " +
               std::to_string(m.sides[0].goals) + "-" + std::to_string(m.sides[1].goals) + " " +
               m.sides[1].club;
        if (m.extraTime) out += " after extra time";
        if (m.shootout) {
            out += ", shoot-out " + std::to_string(m.sides[0].shootoutGoals) + "-" +
                   std::to_string(m.sides[1].shootoutGoals);
        }
        if (!m.watched) {
            out += ", played by the quick match: " + m.note + "\n";
        } else {
            out += ", frames " + std::to_string(m.frames.frames) + ", steps " +
                   std::to_string(m.frames.steps) + "\n";
        }
        for (std::int32_t s = 0; s < 2; ++s) {
            const WatchedSide& side = m.sides[s];
            const std::string prefix = id + " " + kSideNames[s] + " ";
            if (m.watched) {
                out += prefix + side.club + ": shots " + std::to_string(side.shots) + " (on target " +
                       std::to_string(side.shotsOnTarget) + "), corners " + std::to_string(side.corners) +
                       ", fouls " + std::to_string(side.fouls) + ", possession " +
                       std::to_string(side.possession) + "%\n";
                std::vector<std::string> items;
                for (const WatchedGoal& g : side.scorers)
                    items.push_back(g.scorer + " " + std::to_string(g.minute));
                out += prefix + "scorers: " + Joined(items) + "\n";
                items.clear();
                for (const WatchedCard& c : side.cards) {
                    items.push_back(c.player + " " + std::to_string(c.minute) + (c.red ? " red" : " yellow"));
                }
                out += prefix + "cards: " + Joined(items) + "\n";
                items.clear();
                for (const WatchedSubstitution& u : side.substitutions) {
                    items.push_back(std::to_string(u.minute) + " " + u.incoming + " for " + u.outgoing);
                }
                out += prefix + "substitutions: " + Joined(items) + "\n";
            }
            if (!side.tableRow.empty()) out += prefix + "table: " + side.club + ", " + side.tableRow + "\n";
        }
    }
    return out;
}

}  // namespace varnok
