/*
 * Plays the user's fixtures as live matches frame by frame and gathers what happened in them, with
 * an optional trace and optional pictures. Start prepares the outputs and has to come before the
 * first day. AfterDay hands fixtures to Watch, which adds a match record and lets PlayUserFixture
 * run the match; that calls back into Record for frames and reads both sides before the match is
 * left. The records and figures build up over the whole run for Report. Finish closes the trace
 * and returns a write problem, if there was one.
 */
#include "tools/watched_fixtures.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/packed_date.h"
#include "competitions/competition.h"
#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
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

// The world's date as "day-month-year".
std::string DateText(const GameWorld& world) {
    PackedDate date;
    world.Clock().GetDate(date);
    return std::to_string(date.Day()) + "-" + std::to_string(date.Month()) + "-" +
           std::to_string(date.Year());
}

// Falls back to "player" and the number both when the index leads to no player and when the
// player's name is empty, so the report can still tell players apart.
std::string PlayerName(std::uint16_t index) {
    const Player* player = refs::ToPlayer(ObjectRef(index, ObjectType::kPlayer));
    if (!player) return "player " + std::to_string(index);
    char name[160] = {};
    player->GetFullName(name, sizeof(name));
    return name[0] ? std::string(name) : "player " + std::to_string(index);
}

// The reference is passed beside the club because its index is still known when the club itself is
// null.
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
    // Slots count from 1 and the size is an exclusive bound. Rows without a club are passed over
    // and do not raise the position: with clubs in slots 1 and 3 and slot 2 empty, the club in
    // slot 3 is reported at position 2.
    for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
        const CompetitionTableRow* row = table.RowAt(slot);
        if (!row || row->ClubId() == 0) continue;
        ++position;
        if (row->ClubId() != club.index) continue;
        // The matches played are derived from the results: 3 won, 1 drawn and 2 lost make 6.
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
    // Each entry packs a player and a minute into one number. Entries are taken from the front,
    // and the first with player 0 ends the list; the bound covers a list that is full.
    for (std::int32_t i = 0; i < S::kGoalEntries; ++i) {
        const std::uint32_t e = side.GoalEntry(i);
        if (S::EntryPlayer::Get(e) == 0) break;
        out.scorers.push_back({PlayerName(static_cast<std::uint16_t>(S::EntryPlayer::Get(e))),
                               static_cast<std::int32_t>(S::EntryMinute::Get(e))});
    }
    for (std::int32_t i = 0; i < S::kBookingEntries; ++i) {
        // Bookings are read like goals, with one more field: a flag that is not zero is reported
        // as a red card, otherwise as a yellow one.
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

std::string Joined(const std::vector<std::string>& items) {
    if (items.empty()) return "none";
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

WatchedFixtures::WatchedFixtures(WatchSettings settings) : settings_(std::move(settings)) {}

// The speed is a power of two: 0 gives a step of 1 tick, 3 gives 8.
float WatchedFixtures::FrameStep() const {
    return static_cast<float>(1 << settings_.speed);
}

std::string WatchedFixtures::Start() {
    std::string error;
    if (!settings_.tracePath.empty() && !trace_.Open(settings_.tracePath, error)) return error;
    if (!settings_.framesFolder.empty()) {
        std::error_code code;
        std::filesystem::create_directories(settings_.framesFolder, code);
        // The result of the creation is not used; what counts is whether a folder is there
        // afterwards. A folder that already existed is accepted, and a plain file of that name is
        // refused.
        if (!std::filesystem::is_directory(settings_.framesFolder, code)) {
            return "the frames folder " + settings_.framesFolder + " cannot be made";
        }
    }
    return {};
}

// A problem with the trace comes first; a picture problem is returned only when the trace closed
// well.
std::string WatchedFixtures::Finish() {
    std::string error;
    if (!trace_.Close(error)) return error;
    return pictureError_;
}

std::string WatchedFixtures::AfterDay(GameWorld& world, const WorldRequestServer& serve) {
    // The callback's text is empty while all goes well. Record cannot return an error, so a failed
    // picture is kept in pictureError_ and is passed on here once its match has been played.
    return PlayUserMatchDay(world, serve, [&](Fixture& fixture) {
        std::string stopped = Watch(world, fixture);
        if (stopped.empty()) stopped = pictureError_;
        return stopped;
    });
}

void WatchedFixtures::Record(const LiveMatch& match, std::int64_t frame) {
    // Watch adds the match's record before play starts, so the size is already this match's
    // number, 1 for the first.
    const std::int32_t number = static_cast<std::int32_t>(matches_.size());
    // A frame that shows a new step has its clock at that step's start.
    if (match.Clock() == match.CurrentStepStart()) figures_.AddStep(match);
    trace_.WriteFrame(number, frame, match);
    // Frames count from 1, so with an interval of 100 the pictures are of frames 1, 101, 201 and
    // so on. After the first failed picture no more are tried, while the trace goes on.
    if (settings_.framesFolder.empty() || !pictureError_.empty() || (frame - 1) % settings_.every != 0)
        return;
    // The picture is made when first needed and then reused for later frames and matches, so a run
    // without pictures does not pay for it.
    if (!picture_) picture_.emplace();
    DrawPitchFrame(match, *picture_);
    const std::string path =
        (std::filesystem::path(settings_.framesFolder) / FrameFileName(number, frame)).string();
    SavePitchPicture(*picture_, path, pictureError_);
}

std::string WatchedFixtures::Watch(GameWorld& world, Fixture& fixture) {
    WatchedMatch record;
    record.number = static_cast<std::int32_t>(matches_.size()) + 1;
    record.date = DateText(world);
    const Competition* competition = fixture.GetCompetition();
    record.competition = competition ? competition->GetName() : "friendly";
    record.sides[0].club = ClubName(fixture.GetHomeClub(), fixture.HomeRef());
    record.sides[1].club = ClubName(fixture.GetAwayClub(), fixture.AwayRef());
    matches_.push_back(record);
    // The callback below keeps this reference while the match plays. It stays good because Record
    // only reads the size of matches_; code that adds a record during play could break it.
    WatchedMatch& watched = matches_.back();

    UserMatchSettings play;
    play.frameStep = FrameStep();
    play.maxFrames = settings_.maxFrames;
    play.onFrame = [this](const LiveMatch& match, std::int64_t frame) { Record(match, frame); };
    // The sides are read in this callback because the live match is not available here after
    // PlayUserFixture returns.
    play.beforeLeaving = [this, &watched](const LiveMatch& match) {
        figures_.AddPlay(match);
        ReadSide(match.Home(), watched.sides[0]);
        ReadSide(match.Away(), watched.sides[1]);
        watched.extraTime = (match.Status() & LiveMatch::kExtraTimePlayed) != 0;
        watched.shootout = (match.Status() & LiveMatch::kShootoutPlayed) != 0;
    };
    UserMatchPlayed played;
    const std::string stopped = PlayUserFixture(world, fixture, play, played);
    // Copied before the stop test, so a match that stalled still shows its frame count in its
    // record.
    watched.watched = played.live;
    watched.note = played.note;
    watched.frames = played.frames;
    if (!stopped.empty()) return stopped;
    if (played.live) figures_.results.Add(fixture);
    // Without a live match the callback had no sides to read, so the score comes from the fixture.
    // The other counts stay unset, and Report leaves them out for such a match.
    if (!played.live) {
        for (std::int32_t s = 0; s < 2; ++s) watched.sides[s].goals = fixture.Goals(s);
    }
    // The rows are read after the fixture has been played, not when the record is made. They stay
    // empty when there is no competition or the club has no row.
    watched.sides[0].tableRow = TableRowText(fixture, fixture.HomeRef());
    watched.sides[1].tableRow = TableRowText(fixture, fixture.AwayRef());
    return {};
}

std::string WatchedFixtures::Report() const {
    std::string out = "watched matches: " + std::to_string(matches_.size()) + " (frame step " +
                      std::to_string(1 << settings_.speed) + " ticks)\n";
    out += "watched figures: " + LiveFiguresText(figures_) + "\n";
    out += "watched per match: " + SurveyText(figures_) + "\n";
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
        // A match that was not played live shows its note where the frame and step counts would
        // stand.
        if (!m.watched) {
            out += ", played by the quick match: " + m.note + "\n";
        } else {
            out += ", frames " + std::to_string(m.frames.frames) + ", steps " +
                   std::to_string(m.frames.steps) + "\n";
        }
        for (std::int32_t s = 0; s < 2; ++s) {
            const WatchedSide& side = m.sides[s];
            const std::string prefix = id + " " + kSideNames[s] + " ";
            // Shots, scorers, cards and substitutions exist only for a match played live; the
            // table line below is written for both kinds.
            if (m.watched) {
                out += prefix + side.club + ": shots " + std::to_string(side.shots) + " (on target " +
                       std::to_string(side.shotsOnTarget) + "), corners " + std::to_string(side.corners) +
                       ", fouls " + std::to_string(side.fouls) + ", possession " +
                       std::to_string(side.possession) + "%\n";
                // One list serves the three lines in turn and must be cleared between them, or the
                // scorers would show up again among the cards. An empty list prints as "none".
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
