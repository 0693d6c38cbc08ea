// Carrying a finished watched match into the world: the fixture's match
// record (player lines, bookings, goals, substitutions, injuries, the score
// and the extra-time and shoot-out marks), the inbox, and the credits the
// match gives the players and their contracts. A match is written back
// once; a second call before the match is reset changes nothing.

#include <cmath>

#include "competitions/competition_definition.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "economy/player_contract.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "match/fixture_stats.h"
#include "match/injury_news.h"
#include "match/live/live_match.h"
#include "match/match_credits.h"
#include "match/quick_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/match_report.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_stats.h"
#include "people/stats_key_library.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// The records of a side that have a line: the starters and the first five
// substitutes.
constexpr std::int32_t kLineRecords = MatchReport::kLinesPerSide;
// The substitutions the match record holds.
constexpr std::int32_t kRecordedSubstitutions = MatchReport::kSubstitutionSlots;

// The division by 25 and then by 60 turns ticks, at 25 a second, into minutes, and truncation
// drops the started minute: 105000 ticks give 70, 104999 give 69.
std::int32_t MinutesPlayed(const MatchPlayer& p) {
    return static_cast<std::int32_t>(std::trunc(p.playingTime / 25.0f / 60.0f));
}

// Passes completed x 100 / passes played; 0 without passes.
std::int32_t PassCompletion(const MatchPlayer& p) {
    // The early 0 avoids a division by zero. The division is a whole-number one and rounds down: 7
    // completed of 9 played give 700 / 9 = 77.
    const std::uint32_t played = MatchPlayer::PassesPlayed::Get(p.countersA);
    return played == 0
               ? 0
               : static_cast<std::int32_t>(MatchPlayer::PassesCompleted::Get(p.countersA) * 100u / played);
}

// Swaps two records whole through a temporary.
void SwapRecords(MatchPlayer& a, MatchPlayer& b) {
    MatchPlayer temporary;
    temporary.Assign(a);
    a.Assign(b);
    b.Assign(temporary);
}

// Puts the players who started back into the starter records: every
// recorded substitution whose two players are among the records with a line
// is undone, so the lines follow the kick-off's line-up.
void UndoSubstitutions(MatchSide& side) {
    // Both players are searched for anew for each entry, by player index and not by slot, because
    // an earlier swap in this loop may have moved them to other records.
    for (std::int32_t s = 0; s < kRecordedSubstitutions; ++s) {
        const SideSubstitution& e = side.Substitutions()[static_cast<std::size_t>(s)];
        // An outgoing index of 0 marks an empty entry. Empty entries are skipped, not taken as the
        // end of the list.
        if (e.outgoing == 0) continue;
        MatchPlayer* outgoing = nullptr;
        MatchPlayer* incoming = nullptr;
        for (std::int32_t i = 0; i < kLineRecords && (!outgoing || !incoming); ++i) {
            MatchPlayer& p = side.Player(i);
            if (!outgoing && p.player.index == e.outgoing) {
                outgoing = &p;
            } else if (!incoming && p.player.index == e.incoming) {
                incoming = &p;
            }
        }
        // Both must be found. If one of them is not among the records with a line, the pair stays
        // as it is.
        if (outgoing && incoming) SwapRecords(*outgoing, *incoming);
    }
}

// Line n of the report is taken from record n, so UndoSubstitutions must have run on the side
// first. A record without a player is skipped and its line is not written here; the later ones
// keep their numbers.
void WriteLines(MatchSide& side, std::int32_t sideNo, MatchReport& report, StatsKeyLibrary& library) {
    using P = MatchPlayer;
    for (std::int32_t n = 0; n < kLineRecords; ++n) {
        const MatchPlayer& p = side.Player(n);
        if (!refs::ToPlayer(p.player)) continue;
        MatchLine line;
        line.player = p.player.index;
        // These five figures are not put in the line itself. The library finds or adds their
        // combination and the line keeps only its key, so whoever reads them back needs the same
        // library. That is why EndMatch writes no lines without a world.
        line.statsKey = static_cast<std::uint32_t>(
            library.FindOrAdd(static_cast<std::int32_t>(P::Shots::Get(p.countersB)),
                              static_cast<std::int32_t>(P::ShotsOnTarget::Get(p.countersB)),
                              static_cast<std::int32_t>(P::FoulsCommitted::Get(p.countersA)),
                              static_cast<std::int32_t>(P::Saves::Get(p.countersB)),
                              static_cast<std::int32_t>(P::Offsides::Get(p.countersA))));
        line.figure6 = static_cast<std::int32_t>(P::TacklesWon::Get(p.countersB));
        line.shootout = static_cast<std::int32_t>(P::ShootoutKick::Get(p.countersB));
        line.selection = static_cast<std::int8_t>(p.positionCode);
        // Only the low eight bits of the count are kept, so the value lies in 0..255. The
        // percentage in the line is worked out from the full count.
        line.figure7 = static_cast<std::int32_t>(P::PassesPlayed::Get(p.countersA) & 0xFFu);
        line.minutes = MinutesPlayed(p);
        line.success = PassCompletion(p);
        report.WriteLine(sideNo, n, line);
    }
}

// Bookings and goals are packed words holding a player, a minute and a flag, where player 0 means
// an unused entry. The flag of a booking is passed on as a number, that of a goal as true or
// false.
void WriteLists(MatchSide& side, std::int32_t sideNo, Fixture& fixture, GameWorld* world) {
    using S = MatchSide;
    MatchReport& report = fixture.Report();
    for (std::int32_t i = 0; i < S::kBookingEntries; ++i) {
        const std::uint32_t e = side.BookingEntry(i);
        if (S::EntryPlayer::Get(e) == 0) continue;
        report.AddBooking(sideNo, S::EntryPlayer::Get(e), static_cast<std::int32_t>(S::EntryMinute::Get(e)),
                          static_cast<std::int32_t>(S::EntryFlag::Get(e)));
    }
    for (std::int32_t i = 0; i < S::kGoalEntries; ++i) {
        const std::uint32_t e = side.GoalEntry(i);
        if (S::EntryPlayer::Get(e) == 0) continue;
        report.AddGoal(sideNo, S::EntryPlayer::Get(e), static_cast<std::int32_t>(S::EntryMinute::Get(e)),
                       S::EntryFlag::Get(e) != 0);
    }
    for (std::int32_t i = 0; i < kRecordedSubstitutions; ++i) {
        const SideSubstitution& e = side.Substitutions()[static_cast<std::size_t>(i)];
        // Unlike the two lists above, the entries go over without a check, so an empty one is
        // passed on with its zeros.
        report.AddSubstitution(sideNo, e.incoming, e.outgoing, e.minute);
    }
    for (std::int32_t i = 0; i < S::kInjuryEntries; ++i) {
        const SideInjury& e = side.Injuries()[static_cast<std::size_t>(i)];
        // The injury keeps its slot number i in the report, and an empty slot is written as well.
        // Only the news below needs a player and a world.
        report.SetMatchInjury(sideNo, i, MatchInjury{e.player, static_cast<std::uint8_t>(e.kind), e.minute});
        if (e.player == 0 || !world) continue;
        PostMatchInjuryNews(*world, ObjectRef(e.player, ObjectType::kPlayer), MessageArg(&fixture));
    }
}

// What the season statistics read of the watched fixture: its report's
// lines and ratings as well.
class LiveStatsFixture : public FixtureStats {
public:
    // Only a pointer to the library is kept, so the library must outlive this object. It is null
    // when RatePlayers runs without a world.
    LiveStatsFixture(const Fixture& fixture, const StatsKeyLibrary* library)
        : FixtureStats(fixture), library_(library) {}
    bool FindLine(ObjectRef player, MatchLineFigures* line) const override {
        const MatchReport& report = fixture_.Report();
        std::int32_t side = 0, n = 0;
        // The side and line number found here serve only to show that the player has a line; the
        // figures below are fetched by player. On false, `line` is left untouched.
        if (!line || !report.FindLine(player, side, n)) return false;
        line->minutesPlayed = report.PlayerField(player, 5, library_);
        line->successPercent = report.PlayerField(player, 1, library_);
        line->goals = report.PlayerField(player, 2, library_);
        line->figure1 = report.PlayerField(player, 9, library_);
        line->figure2 = report.PlayerField(player, 10, library_);
        line->figure6 = report.PlayerField(player, 12, library_);
        line->cautions = report.PlayerField(player, 17, library_);
        line->dismissed = report.PlayerField(player, 18, library_);
        return true;
    }
    float RatePlayer(std::int32_t side, ObjectRef player) const override {
        return fixture_.Report().RatePlayer(side, player, library_);
    }

private:
    const StatsKeyLibrary* library_;
};

}  // namespace

// Returns 1 when this call wrote the match back and 0 when it changed nothing: already written, no
// fixture, or play not yet in the end phase. The report is filled before the credits are given,
// because RatePlayers reads its ratings from it.
std::int32_t LiveMatch::EndMatch() {
    if (writtenBack_ || !fixture_ || CurrentPlayState() != kEndPhase) return 0;
    GameWorld* world = CurrentWorld();
    if (world) world->Informer().DeleteAllWithId(FixtureList::kMatchDayMessage);
    MatchReport& report = fixture_->Report();
    std::array<MatchSide*, 2> sides{&home_, &away_};
    for (std::int32_t s = 0; s < 2; ++s) {
        // This must come before the lines are written, and it runs without a world too, since the
        // credit methods below walk the same records.
        UndoSubstitutions(*sides[static_cast<std::size_t>(s)]);
        if (world) WriteLines(*sides[static_cast<std::size_t>(s)], s, report, world->StatsKeys());
    }
    // The score of each side over the whole match.
    report.SetScoreNibble(0, home_.CountGoals(-1, -1));
    report.SetScoreNibble(1, away_.CountGoals(-1, -1));
    for (std::int32_t s = 0; s < 2; ++s) WriteLists(*sides[static_cast<std::size_t>(s)], s, *fixture_, world);
    report.SetExtraTimePlayed((status_ & kExtraTimePlayed) != 0);
    report.SetShootoutPlayed((status_ & kShootoutPlayed) != 0);
    CreditCleanSheetClauses();
    CreditGoals();
    RatePlayers();
    CreditDiscipline();
    writtenBack_ = true;
    return 1;
}

// A side earns the credit when its opponents scored no goal, and only if its club is managed by a
// human. Friendlies give none.
void LiveMatch::CreditCleanSheetClauses() {
    if (!fixture_ || fixture_->IsFriendly()) return;
    GameWorld* world = CurrentWorld();
    for (MatchSide* side : {&home_, &away_}) {
        const Club* club = side->GetClub();
        const MatchSide* other = side->GetOpponentSide();
        if (!club || !club->IsHumanManaged() || !other || other->CountGoals(-1, -1) != 0) continue;
        for (std::int32_t n = 0; n < kLineRecords; ++n) {
            const MatchPlayer& p = side->Player(n);
            const Player* player = refs::ToPlayer(p.player);
            // A player sent off after 70 minutes still counts.
            if (!player || MinutesPlayed(p) < QuickMatch::kCleanSheetMinutes) continue;
            // A player for whom no such contract is found is passed over.
            if (PlayerContract* contract = FindClauseContract(world, *player)) contract->AddCleanSheet();
        }
    }
}

void LiveMatch::CreditGoals() {
    if (!fixture_ || fixture_->IsFriendly()) return;
    GameWorld* world = CurrentWorld();
    const bool european = fixture_->IsEuropeanMatch();
    for (MatchSide* side : {&home_, &away_}) {
        if (side->CountGoals(-1, -1) == 0) continue;
        for (std::int32_t n = 0; n < kLineRecords; ++n) {
            const MatchPlayer& p = side->Player(n);
            Player* player = refs::ToPlayer(p.player);
            // Without a player the count stays 0, so the dereference in the next line is reached
            // only with a player.
            const std::int32_t goals = player ? p.CountGoals() : 0;
            if (goals != 0) CreditMatchGoals(world, *player, goals, european);
        }
    }
}

// Needs the report already filled by EndMatch, as the rating and the figures behind the season
// statistics come from there and not from the live records.
void LiveMatch::RatePlayers() {
    if (!fixture_ || fixture_->IsFriendly()) return;
    GameWorld* world = CurrentWorld();
    const StatsKeyLibrary* library = world ? &world->StatsKeys() : nullptr;
    const LiveStatsFixture stats(*fixture_, library);
    const bool european = fixture_->IsEuropeanMatch();
    std::array<MatchSide*, 2> sides{&home_, &away_};
    for (std::int32_t s = 0; s < 2; ++s) {
        for (std::int32_t n = 0; n < kLineRecords; ++n) {
            const MatchPlayer& p = sides[static_cast<std::size_t>(s)]->Player(n);
            // A playing time of exactly 0 marks a substitute who was never used: he gets no
            // rating, no statistics and no appearance.
            Player* player = p.playingTime != 0.0f ? refs::ToPlayer(p.player) : nullptr;
            if (!player) continue;
            const float x = fixture_->Report().RatePlayer(s, p.player, library);
            // The rating is carried on in whole hundredths, cut off and not rounded: 6.75 becomes
            // 675.
            const auto points = static_cast<std::int32_t>(std::trunc(x * 100.0f));
            player->Stats().AddLiveMatch(&stats, player);
            CreditRatedAppearance(*player, points, european);
            if (PlayerContract* contract = FindClauseContract(world, *player))
                AddAppearanceClauseCount(*contract, 1);
        }
    }
}

// Unlike the other credits this one also runs for friendlies, where fouls and sendings-off are
// counted but domestic bookings are not.
void LiveMatch::CreditDiscipline() {
    if (!fixture_) return;
    using F = BookingFields;
    const CompetitionDefinition* definition = fixture_->GetDefinition();
    const ObjectRef d = definition ? definition->GetRef() : ObjectRef();
    const bool european = fixture_->IsEuropeanMatch();
    const bool friendly = fixture_->IsFriendly();
    for (MatchSide* side : {&home_, &away_}) {
        const Club* club = side->GetClub();
        // Without a club the whole side is left out, the players' own counters included.
        if (!club) continue;
        // Every squad player of the club serves one match of a running
        // suspension for the competition, whether he played or not.
        if (definition && club->GetRoster()) {
            RefList squad;
            club->GetRoster()->ListSquadPlayers(&squad);
            for (const ObjectRef& ref : squad) {
                if (ref.type != ObjectType::kPlayer || ref.index == 0) continue;
                if (Player* player = refs::ToPlayer(ref))
                    ServeSuspensionMatch(player->MatchCounters(), d, ref);
            }
        }
        // This loop has to follow the serving of suspensions. Otherwise a ban earned in this match
        // would be shortened by the same match.
        for (std::int32_t n = 0; n < kLineRecords; ++n) {
            const MatchPlayer& p = side->Player(n);
            Player* player = refs::ToPlayer(p.player);
            if (!player) continue;
            PlayerMatchCounters& counters = player->MatchCounters();
            const auto fouls = static_cast<std::int32_t>(MatchPlayer::FoulsCommitted::Get(p.countersA));
            const std::int32_t cautions = p.CountYellowCards();
            const bool sentOff = p.IsSentOff() != 0;
            if (european) {
                AddEuropeanMatchFigure(counters, fouls);
                if (cautions > 0) SetEuropeanBookings(counters, GetEuropeanBookings(counters) + cautions);
                if (sentOff) {
                    ApplySendingOff(counters, d, p.player);
                    // The European and the domestic dismissals are fields of one shared word, so
                    // the word is read, one field raised and the whole put back, which keeps the
                    // other fields.
                    counters.SetWord(F::kDomesticWord,
                                     F::EuropeanDismissals::Add(counters.Word(F::kDomesticWord), 1));
                }
                // European figures are kept apart, so the domestic counting below must not run for
                // the same match.
                continue;
            }
            AddDomesticMatchFigure(counters, fouls);
            if (!friendly && cautions > 0) {
                // The new total is stored first, so ApplyBookings works on counters that already
                // include this match.
                counters.SetBookings(counters.GetBookings() + cautions);
                if (definition) ApplyBookings(counters, d, p.player);
            }
            if (sentOff) {
                // A player who already has a ban, be it an older one or one just given for his
                // bookings, gets no second one for the sending-off. The dismissal is counted
                // either way.
                if (definition && GetBanMatches(counters) == 0) ApplySendingOff(counters, d, p.player);
                counters.SetWord(F::kDomesticWord,
                                 F::DomesticDismissals::Add(counters.Word(F::kDomesticWord), 1));
            }
        }
    }
}

std::int32_t LiveMatch::LeaveFinishedMatch() {
    Fixture* fixture = fixture_;
    const std::int32_t written = EndMatch();
    // The managers are told and the table is changed only if this very call wrote the match back,
    // so a repeated call cannot enter the result twice. Friendlies do neither.
    if (written == 1 && fixture && !fixture->IsFriendly()) {
        fixture->TellManagersPlayed(Fixture::ManagerOf(fixture->GetHomeClub()),
                                    Fixture::ManagerOf(fixture->GetAwayClub()));
        fixture->AddResultToTable();
    }
    // The tactic is stored before Reset, and both steps run even when nothing was written back.
    StoreUserTactic();
    Reset();
    return written;
}

}  // namespace varnok
