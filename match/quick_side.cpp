/*
 * Holds the state of a quick match and moves it forward window by window. Init builds both sheets
 * from the fixture and the clubs' own team sheets. Commit then takes the part of a projected state
 * that falls in a window: spread figures first, next a key event that may change the line-up, then
 * penalties, goals and bookings by their minute. It ends by resetting the projected state to the
 * committed line-up, so the next projection starts from what has really happened. A minute of 0
 * marks an empty goal or penalty slot, or no booking.
 */
#include "match/quick_side.h"

#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/fixture.h"
#include "inbox/message_manager.h"
#include "match/challenge_table.h"
#include "match/injury_news.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/injuries.h"
#include "people/injury.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_globals.h"

namespace varnok {

namespace {

// Redraws of an injury kind meant for goalkeepers, for an outfield player.
constexpr std::int32_t kKindRedraws = 50;

using E = QuickSheetEntry;

// Zero counts as not set, so a competition whose field holds 0 gets the default size or limit
// rather than none.
std::uint8_t OrDefault(std::uint32_t value, std::uint8_t fallback) {
    return value == 0 ? fallback : static_cast<std::uint8_t>(value);
}

}  // namespace

// Order matters here: the competition index and the club references must be in place before the
// clubs' team sheets are prepared, and those must be ready before FillSheet copies them.
std::int32_t QuickSide::Init(ObjectRef fixtureRef_, const Fixture& fixture, std::int32_t owner) {
    FreeLineups();
    std::uint8_t bench = kDefaultBench;
    std::uint8_t maxSubs = kDefaultMaxSubstitutions;
    if (const Competition* competition = fixture.GetCompetition()) {
        bench = OrDefault(Competition::BenchSubsField::Get(competition->Rules1()), kDefaultBench);
        maxSubs = OrDefault(Competition::MaxSubsField::Get(competition->Rules2()), kDefaultMaxSubstitutions);
    }
    CreateSheets(bench, maxSubs);
    ownerFlag = owner;
    fixtureRef = fixtureRef_;
    events_.clear();
    record.ClearStatistics();
    // Has to come before the clubs, venue and attendance are written below.
    record.Clear();
    flags = 0;
    competitionIndex = fixture.GetDefinitionRef().index;
    homeManager = ObjectRef();
    awayManager = ObjectRef();
    // Both club references depend on the home club being found. The away reference is set even
    // when the away club does not resolve; just its manager then stays empty.
    if (const Club* homeClub = fixture.GetHomeClub()) {
        record.homeBlock.club = ObjectRef(static_cast<std::uint16_t>(fixture.HomeId()), ObjectType::kClub);
        record.awayBlock.club = ObjectRef(static_cast<std::uint16_t>(fixture.AwayId()), ObjectType::kClub);
        if (homeClub->GetRoster()) homeManager = homeClub->GetRoster()->GetManager();
        if (const Club* awayClub = fixture.GetAwayClub(); awayClub && awayClub->GetRoster()) {
            awayManager = awayClub->GetRoster()->GetManager();
        }
    }
    record.header.venue = fixture.GetVenue();
    record.header.attendance = 0;
    record.header.words = {};
    // A failed selection does not stop the setup: the result is not used, and FillSheet copies
    // whatever the club's sheet holds.
    PrepareClubTeamSheet(record.homeBlock.club);
    PrepareClubTeamSheet(record.awayBlock.club);
    FillSheet(0);
    FillSheet(1);
    return 0;
}

// The old sheets are destroyed here, so pointers taken earlier from GetSheet or FindSheetEntry are
// no longer valid.
void QuickSide::CreateSheets(std::uint8_t benchSize, std::uint8_t maxSubstitutions) {
    home_ = std::make_unique<QuickTeamSheet>();
    away_ = std::make_unique<QuickTeamSheet>();
    home_->Init(benchSize, maxSubstitutions, 0);
    away_->Init(benchSize, maxSubstitutions, 0);
}

// Makes sure the club has a team picked for this competition. It changes the club's own sheet, not
// the quick one, and reads competitionIndex, which must already be set.
std::int32_t QuickSide::PrepareClubTeamSheet(ObjectRef clubRef) {
    Club* club = refs::ToClub(clubRef);
    GameWorld* world = CurrentWorld();
    if (!club || !world || !club->GetTeamSheet()) return kSetupFailed;
    TeamSheet& sheet = *club->GetTeamSheet();
    const ObjectRef manager = club->GetRoster() ? club->GetRoster()->GetManager() : ObjectRef();
    const ObjectRef definition(competitionIndex, ObjectType::kLeagueDefinition);
    // A user's own selection is kept as long as the sheet does not ask for a new one. Other
    // managers' teams are picked afresh each time.
    if (manager.IsUser() && !sheet.NeedsSelection(definition)) return 0;
    Tactic* tactic = world->Tactics().GetTactic(club->m_tactic.index);
    return sheet.AutoSelect(tactic, TeamSheet::kSubstitutesUsed, definition) ? 0 : kSetupFailed;
}

// Copies the club's sheet into the quick sheet. Without a quick sheet, a club or a club sheet, it
// returns and leaves the quick sheet as it was.
void QuickSide::FillSheet(std::int32_t side) {
    QuickTeamSheet* quick = GetSheet(side);
    const Club* club = refs::ToClub(record.Block(side).club);
    if (!quick || !club || !club->GetTeamSheet()) return;
    const TeamSheet& sheet = *club->GetTeamSheet();
    for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
        const SheetEntry& from = sheet.starters[static_cast<std::size_t>(i)];
        // The entry is reset first so that figures and cards from earlier use do not stay with the
        // new player.
        quick->Starter(i) = QuickSheetEntry{};
        quick->Starter(i).position = from.position;
        // Just the index is kept; the reference type is dropped, and PlayerRef supplies a full
        // reference when one is needed.
        quick->Starter(i).player = from.player.index;
    }
    for (std::int32_t i = 0; i < QuickTeamSheet::kBench; ++i) {
        const SheetEntry& from = sheet.substitutes[static_cast<std::size_t>(i)];
        quick->BenchEntry(i) = QuickSheetEntry{};
        quick->BenchEntry(i).position = from.position;
        quick->BenchEntry(i).player = from.player.index;
    }
    quick->header[0] = club->m_ref;
    // Slot 0 holds the club, so staff entry k - 1 lands in slot k.
    for (std::int32_t k = 1; k < QuickTeamSheet::kHeaderRefs; ++k) {
        quick->header[static_cast<std::size_t>(k)] = sheet.staff[static_cast<std::size_t>(k - 1)];
    }
}

// Makes a deep copy: each state owns its own sheets, so later changes to one do not reach the
// other. A sheet missing in the source is dropped here as well.
void QuickSide::Assign(const QuickSide& other) {
    // Without this test, Reset would clear the events and statistics of the very object being
    // copied.
    if (&other == this) return;
    Reset();
    auto copySheet = [](std::unique_ptr<QuickTeamSheet>& mine,
                        const std::unique_ptr<QuickTeamSheet>& theirs) {
        if (!theirs) {
            mine.reset();
            return;
        }
        if (!mine) mine = std::make_unique<QuickTeamSheet>();
        mine->Assign(*theirs);
    };
    copySheet(home_, other.home_);
    copySheet(away_, other.away_);
    fixtureRef = other.fixtureRef;
    competitionIndex = other.competitionIndex;
    homeManager = other.homeManager;
    awayManager = other.awayManager;
    balance = other.balance;
    ownerFlag = other.ownerFlag;
    flags = other.flags;
    events_ = other.events_;
    record.Assign(other.record);
    homeLineup = other.homeLineup;
    awayLineup = other.awayLineup;
}

// Clears what a projection builds up; the sheets, references, flags and lineups stay.
void QuickSide::Reset() {
    events_.clear();
    balance.Clear();
    record.ClearStatistics();
}

// Clearing a vector keeps its capacity, so shrink_to_fit then asks for the memory to be given
// back.
void QuickSide::FreeLineups() {
    homeLineup.clear();
    homeLineup.shrink_to_fit();
    awayLineup.clear();
    awayLineup.shrink_to_fit();
}

// Looks through the home sheet before the away sheet and returns null when the player is on
// neither. The entry is writable although the method is const, so callers can change the sheet
// through it.
QuickSheetEntry* QuickSide::FindSheetEntry(ObjectRef player) const {
    for (const auto* sheet : {home_.get(), away_.get()}) {
        if (!sheet) continue;
        if (QuickSheetEntry* entry = const_cast<QuickTeamSheet*>(sheet)->FindEntry(player)) return entry;
    }
    return nullptr;
}

void QuickSide::AddEvent(std::int32_t type, std::int32_t minute, ObjectRef player, std::int32_t side,
                         std::int32_t value) {
    QuickEvent event;
    event.type = type;
    // The minute is narrowed to a signed byte, so it must not go above 127; a match of 120 minutes
    // fits.
    event.minute = static_cast<std::int8_t>(minute);
    event.player = player;
    event.side = static_cast<std::uint8_t>(side);
    event.value = value;
    auto at = events_.begin();
    while (at != events_.end() && at->minute >= event.minute) ++at;
    events_.insert(at, event);
}

const QuickEvent* QuickSide::FindKeyEvent(std::int32_t minute) const {
    for (const QuickEvent& event : events_) {
        // Strictly later than the given minute: asked with 30, an event at 30 is passed over and
        // one at 31 can match.
        if (event.minute > minute && event.IsKey()) return &event;
    }
    return nullptr;
}

// Both ends are included, unlike the commit windows, which leave out their last minute.
const QuickEvent* QuickSide::FindEvent(std::int32_t type, std::int32_t from, std::int32_t to) const {
    for (const QuickEvent& event : events_) {
        if (event.type == type && event.minute >= from && event.minute <= to) return &event;
    }
    return nullptr;
}

std::int32_t QuickSide::CountEvents(std::int32_t type, std::int32_t side) const {
    std::int32_t n = 0;
    for (const QuickEvent& event : events_) n += (event.type == type && event.side == side) ? 1 : 0;
    return n;
}

// Carries one window of the projected state into this one. The other state is not left as it was:
// its events, balance and statistics are gone afterwards, so it must be projected again before the
// next commit.
std::int32_t QuickSide::Commit(QuickSide& other, std::int32_t from, std::int32_t to) {
    const std::int32_t length = MatchLength();
    // Spread before the key event is applied, while the sheets still hold the line-up from before
    // it.
    record.Spread(other.record, from, to, length);
    if (home_ && other.home_) home_->Spread(*other.home_, from, to, length);
    if (away_ && other.away_) away_->Spread(*other.away_, from, to, length);
    // At most one key event is applied in a commit. The remaining projected events are discarded
    // by ResetToThis, since the changed line-up calls for a new projection.
    if (const QuickEvent* key = other.FindKeyEvent(from)) {
        if (key->type == QuickEvent::kInjuryFoul) {
            ApplyInjuryFoul(other, *key);
        } else if (key->type == QuickEvent::kSendingOff) {
            CommitSendingOff(*key);
        }
    }
    // These follow the key event because CommitBookings relies on the red card minute that
    // CommitSendingOff writes.
    CommitPenalties(other, from, to);
    CommitGoals(other, from, to);
    CommitBookings(other, from, to);
    ResetToThis(other);
    return 0;
}

// Turns a projected injury foul into a real injury: draws its kind, records it in the match, sets
// it on the player and then replaces him or leaves his side short.
void QuickSide::ApplyInjuryFoul(const QuickSide& other, const QuickEvent& foul) {
    // The drawn value is thrown away. The step is taken ahead of the early returns, so it moves
    // the generator on even when no injury follows.
    NextGlobalRandom();
    // The injury may come up to two minutes after its foul: a foul at 40 finds an injury at 40, 41
    // or 42.
    const QuickEvent* hurt = other.FindEvent(QuickEvent::kInjured, foul.minute, foul.minute + 2);
    if (!hurt) return;
    const Player* fouler = refs::ToPlayer(foul.player);
    Club* foulerClub = fouler ? refs::ToClub(fouler->GetClubRef()) : nullptr;
    if (!foulerClub || !foulerClub->CanFieldTeam(CompetitionRef())) return;
    Player* injured = refs::ToPlayer(hurt->player);
    // A player who is already injured keeps the injury he has.
    if (!injured || injured->IsInjured()) return;
    std::int32_t kind = Injury::DrawKind(4);
    if (injured->GetPosition().Group() != kGroupGoalkeeper) {
        // Bounded like the clubs' own injury draws: a table of goalkeepers'
        // kinds only ends with the last draw instead of looping.
        for (std::int32_t redraw = 0; IsGoalkeeperOnlyKind(kind) && redraw < kKindRedraws; ++redraw) {
            kind = Injury::DrawKind(4);
        }
    }
    GameWorld* world = CurrentWorld();
    Injury injury;
    injury.start = world ? world->Clock().GetMinutes() : 0;
    injury.Start(kind, injured->GetClubRef());
    // Kind 0 also marks a free record slot, so such an injury could not be told from an empty
    // slot.
    if (injury.kind == 0) return;
    QuickSideBlock& block = record.Block(hurt->side);
    QuickSideBlock::InjuryRecord* slot = nullptr;
    for (auto& r : block.injuries) {
        if (r.kind == 0) {
            slot = &r;
            break;
        }
    }
    // With no free slot the injury is dropped before SetInjury, so the player never carries one
    // that the match record lacks.
    if (!slot) return;
    *slot = QuickSideBlock::InjuryRecord{injured->GetRef(), injury.kind, foul.player,
                                         static_cast<std::uint8_t>(hurt->minute)};
    SetInjury(*injured, injury);
    if (world) PostMatchInjuryNews(*world, injured->GetRef(), MessageArg(fixtureRef));
    // The injury and its news stand even if the player has no entry on this sheet; the code below
    // deals with the line-up alone.
    QuickTeamSheet* sheet = GetSheet(hurt->side);
    const QuickSheetEntry* entry = sheet ? sheet->FindEntry(injured->GetRef()) : nullptr;
    if (!entry) return;
    // Chosen from the injured player's entry while it still describes him, before Substitute
    // changes the sheet.
    const ObjectRef substitute = sheet->PickReplacement(*entry);
    // A refused substitution (the limit reached) leaves the side a player short.
    if (substitute.IsNull() || !sheet->Substitute(injured->GetRef(), substitute, hurt->minute)) {
        sheet->MarkPlayerLost(injured->GetRef());
    }
}

// Takes a sent-off player out of the line-up and writes the card to his entry, the side's total
// and his own counters. If he has no sheet entry, none of these card figures are written.
void QuickSide::CommitSendingOff(const QuickEvent& event) {
    if (QuickTeamSheet* sheet = GetSheet(event.side)) sheet->MarkPlayerLost(event.player);
    QuickSheetEntry* entry = FindSheetEntry(event.player);
    if (!entry) return;
    const std::int32_t minute = event.minute;
    // A red card minute other than 0 later makes CommitBookings pass over this player.
    entry->w1 = E::RedCardMinute::Set(entry->w1, static_cast<std::uint32_t>(minute));
    entry->w4 = E::SendingOffKind::Set(entry->w4, static_cast<std::uint32_t>(event.value));
    // ResetToThis copies the entries, so this mark also reaches the next projection.
    entry->w4 = E::OffPitch::Set(entry->w4, 1);
    QuickSideBlock& block = record.Block(event.side);
    block.word2 = QuickSideBlock::SendingsOff::Add(block.word2, 1);
    AddQuickSimEvent();
    if (Player* player = refs::ToPlayer(event.player); player && player->IsActive()) {
        varnok::ApplySendingOff(player->MatchCounters(), CompetitionRef(), player->GetRef());
    }
    if (event.value == QuickEvent::kSecondBooking) {
        entry->w3 = E::Bookings::Add(entry->w3, 1);
        AddQuickSimEvent();
        // Sets an earlier minute for the first booking, going back by at most half the time
        // played. Sent off at 61 with u = 0.5: 61 / 2 is 30, half of that is 15, so the booking is
        // put at 46.
        const float u = RandomUnit();
        const std::int32_t booked = minute - static_cast<std::int32_t>(static_cast<float>(minute / 2) * u);
        entry->w1 = E::BookingMinute::Set(entry->w1, static_cast<std::uint32_t>(booked));
    }
}

void QuickSide::CommitPenalties(const QuickSide& other, std::int32_t from, std::int32_t to) {
    for (std::int32_t side = 0; side < 2; ++side) {
        for (const auto& kick : other.record.Block(side).penalties) {
            // The window includes its start but not its end, so a kick at minute 30 belongs to the
            // window from 30 and not to the one ending at 30. Adjoining windows therefore never
            // take it twice.
            if (kick.minute == 0 || kick.minute < from || kick.minute >= to) continue;
            for (auto& mine : record.Block(side).penalties) {
                // Looks for the first free slot. If none is left, the kick is dropped and the
                // other side's conceded count stays unchanged.
                if (mine.minute != 0) continue;
                mine.taker = kick.taker;
                mine.type = kick.type;
                mine.minute = kick.minute;
                // The block being filled belongs to the side that took the kick, so the penalty is
                // charged to the opposite block.
                QuickSideBlock& against = record.Block(side == 0 ? 1 : 0);
                against.word0 = QuickSideBlock::PenaltiesConceded::Add(against.word0, 1);
                break;
            }
        }
    }
}

void QuickSide::CommitGoals(const QuickSide& other, std::int32_t from, std::int32_t to) {
    for (std::int32_t side = 0; side < 2; ++side) {
        QuickSideBlock& mine = record.Block(side);
        const QuickSideBlock& theirs = other.record.Block(side);
        for (std::int32_t g = 0; g < QuickSideBlock::kMaxGoals; ++g) {
            // Read again on each pass because every goal taken raises it; it is also the index of
            // the next free slot. With two goals stored, the next goes to index 2.
            const std::int32_t count = mine.GoalCount();
            if (count >= QuickSideBlock::kMaxGoals) break;
            const QuickSideBlock::Goal& goal = theirs.goals[static_cast<std::size_t>(g)];
            if (goal.minute == 0 || goal.minute < from || goal.minute >= to) continue;
            mine.goals[static_cast<std::size_t>(count)] = goal;
            mine.word0 = QuickSideBlock::Goals::Add(mine.word0, 1);
            if (QuickTeamSheet* sheet = GetSheet(side)) {
                // A scorer missing from this side's sheet gets no personal goal, though the goal
                // still counts for the side.
                if (QuickSheetEntry* scorer = sheet->FindEntry(goal.scorer)) {
                    scorer->w3 = E::Goals::Add(scorer->w3, 1);
                }
            }
        }
    }
}

void QuickSide::CommitBookings(const QuickSide& other, std::int32_t from, std::int32_t to) {
    for (std::int32_t side = 0; side < 2; ++side) {
        QuickTeamSheet* sheet = GetSheet(side);
        const QuickTeamSheet* theirs = other.GetSheet(side);
        if (!sheet || !theirs) continue;
        for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
            QuickSheetEntry& entry = sheet->Starter(i);
            // Sent-off players already had their bookings written by CommitSendingOff, and taking
            // the projected minute here would overwrite that.
            if (!entry.HoldsPlayer() || E::RedCardMinute::Get(entry.w1) != 0) continue;
            // Matched by player rather than by slot, since a substitution earlier in this commit
            // may have changed the line-up.
            const QuickSheetEntry* projected = theirs->FindEntry(entry.PlayerRef());
            if (!projected) continue;
            const std::int32_t minute = static_cast<std::int32_t>(E::BookingMinute::Get(projected->w1));
            // Also keeps old bookings from counting again. ResetToThis copies them into the
            // projection with their minute, so one from minute 20 falls outside a window from 30
            // to 45.
            if (minute == 0 || minute < from || minute >= to) continue;
            // Set rather than added, because the projected entry began as a copy of this one and
            // already includes earlier bookings.
            entry.w3 = E::Bookings::Set(entry.w3, E::Bookings::Get(projected->w3));
            entry.w1 = E::BookingMinute::Set(entry.w1, static_cast<std::uint32_t>(minute));
            QuickSideBlock& block = record.Block(side);
            block.word1 = QuickSideBlock::Bookings::Add(block.word1, 1);
            AddQuickSimEvent();
        }
    }
}

// Changes the other state and not this one. Players, cards and marks are taken over from here, so
// the next projection leaves out those who have gone off.
void QuickSide::ResetToThis(QuickSide& other) const {
    for (std::int32_t side = 0; side < 2; ++side) {
        QuickTeamSheet* theirs = other.GetSheet(side);
        const QuickTeamSheet* mine = GetSheet(side);
        // A side missing either sheet is passed over, but the events, balance and statistics below
        // are still cleared.
        if (!theirs || !mine) continue;
        theirs->entries = mine->entries;
        // The entries already show the current line-up, so the projected state starts with an
        // empty substitution record.
        theirs->log = {};
        theirs->substitutionsMade = 0;
    }
    other.events_.clear();
    other.balance.Clear();
    other.record.ClearStatistics();
}

}  // namespace varnok
