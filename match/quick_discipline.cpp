// The projection's discipline step: a side's fouls, bookings and
// sendings-off for the rest of the match, injury fouls with their victims,
// and the timed events that end the commit windows.

#include "base/random.h"
#include "match/challenge_table.h"
#include "match/quick_constants.h"
#include "match/quick_figures.h"
#include "match/quick_projection.h"
#include "match/quick_side.h"
#include "people/club.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

using E = QuickSheetEntry;
using B = QuickSideBlock;

// Takes aggression as a fraction and scales it by the share of its band, so the result is a chance
// that SimulateDiscipline compares with a unit draw. A q exactly on a border belongs to the band
// above it.
float FoulChance(float q) {
    if (q < quick::kCalmBelow) return quick::kCalmFoulShare * q;
    if (q < quick::kSteadyBelow) return quick::kSteadyFoulShare * q;
    return quick::kHotFoulShare * q;
}

// Tested from the highest threshold down, because an average above the top one also passes the
// lower ones. The weight multiplies the booking spread: at full spread 2, weight 4 adds 8 bookings
// before the cap and weight 1 adds 2.
std::int32_t BookingWeight(float aggression) {
    if (aggression > quick::kAggressionHigh) return 4;
    if (aggression > quick::kAggressionMiddle) return 3;
    if (aggression > quick::kAggressionLow) return 2;
    return 1;
}

// Turns one draw into a count. The thresholds must be tested from the rarest case down, or a high
// draw would stop at 1.
std::int32_t SendingsOffFor(float u) {
    if (u > quick::kThreeSendingsOff) return 3;
    if (u > quick::kTwoSendingsOff) return 2;
    if (u > quick::kOneSendingOff) return 1;
    return 0;
}

// The line rule: which opponents a fouler of this position may foul.
bool LineAllows(std::int32_t foulerCode, std::int32_t victimCode) {
    const std::int32_t fouler = PositionGroup(foulerCode);
    const std::int32_t victim = PositionGroup(victimCode);
    if (fouler == kGroupDefender || fouler == kGroupMidfielder) {
        return victim == kGroupAttacker || victim == kGroupMidfielder;
    }
    if (fouler == kGroupAttacker) return victim == kGroupDefender;
    // Foulers of every remaining group land here. This test mixes raw position codes with a group,
    // so a change to the position codes has to be carried into it.
    return victimCode == 2 || victimCode == 4 || victim == kGroupMidfielder;
}

// The side rule: a wide fouler meets the other flank or the centre.
bool SideAllows(std::int32_t foulerCode, std::int32_t victimCode) {
    if (IsCentral(foulerCode)) return true;
    if (IsLeftSided(foulerCode)) return IsRightSided(victimCode) || IsCentral(victimCode);
    if (IsRightSided(foulerCode)) return IsLeftSided(victimCode) || IsCentral(victimCode);
    // A fouler whose code is neither central nor on a flank may foul nobody, which leaves
    // PickFoulVictim without candidates.
    return false;
}

// The entries PickRandomOutfielder returns in practice (2..10: entry 11
// comes up only on the top draw) that can still take what `fits` asks.
template <typename Fits>
bool AnyPickable(const QuickTeamSheet& sheet, Fits fits) {
    // Starter counts from zero, so i from 1 to 9 covers the entries 2 to 10 named above.
    for (std::int32_t i = 1; i <= 9; ++i) {
        const QuickSheetEntry& e = sheet.Starter(i);
        // A red-card minute of 0 stands for "not sent off".
        if (e.HoldsPlayer() && E::RedCardMinute::Get(e.w1) == 0 && fits(e)) return true;
    }
    return false;
}

}  // namespace

std::int32_t QuickProjection::MatchLength() const {
    // The length comes from the committed state, not from the working state that this projection
    // is filling.
    return committed_.MatchLength();
}

// Turns a share of the match into a minute, cutting off the fraction: 0.5 of 90 minutes is minute
// 45 when no lift applies. Only a ratio below kLateRatio uses up a random number, so a change to
// that threshold also shifts every later draw.
std::int32_t QuickProjection::EventMinute(float ratio) const {
    if (ratio < quick::kLateRatio) ratio += quick::kLateSpread * RandomUnit();
    return static_cast<std::int32_t>(ratio * static_cast<float>(MatchLength()));
}

// Both clubs must pass, whichever side is being simulated: one club that is missing, not set up or
// unable to field a team turns the step off for both sides.
bool QuickProjection::DisciplineApplies() const {
    const ObjectRef competition = working_.CompetitionRef();
    for (std::int32_t side = 0; side < 2; ++side) {
        Club* club = refs::ToClub(working_.record.Block(side).club);
        if (!club || !club->IsSetUp() || !club->CanFieldTeam(competition)) return false;
    }
    return true;
}

// Draws the side's totals into its record block first, then spreads them over the sheet: fouls,
// cards, and last the sendings-off the cards did not use. All steps share one random generator, so
// moving a draw changes the results that follow it.
void QuickProjection::SimulateDiscipline(std::int32_t side) {
    QuickTeamSheet* sheet = Sheet(side);
    const QuickTeamSheet* other = Sheet(side == 0 ? 1 : 0);
    if (!sheet || !other) return;
    QuickSheetEntry opponents[QuickTeamSheet::kStarters];
    other->CopyStarters(opponents);
    // Checked before the first draw, so a match without discipline leaves the random sequence
    // untouched here.
    if (!DisciplineApplies()) return;

    float aggression = 0.0f;
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
        const QuickSheetEntry& entry = sheet->Starter(i);
        // The goalkeeper and players not in play stay out of the average, and n counts only those
        // added.
        if (entry.position == kGoalkeeperCode || !IsInPlay(entry.PlayerRef())) continue;
        aggression += QuickAttribute(*refs::ToPlayer(entry.PlayerRef()), kAttributeAggression);
        ++n;
    }
    // Dividing by 100 as well as n gives a fraction: ten players with 60 each make 600 / 1000 =
    // 0.6. With nobody counted the average is 0 instead of a division by zero.
    const float avg = n == 0 ? 0.0f : aggression / (100.0f * static_cast<float>(n));
    const std::int32_t totalFouls =
        quick::kBaseFouls + static_cast<std::int32_t>(quick::kFoulsPerAggression * avg);
    B& block = working_.record.Block(side);
    block.word2 = B::Fouls::Set(block.word2, static_cast<std::uint32_t>(totalFouls));

    const std::int32_t weight = BookingWeight(avg);
    // Kept in a variable because the same draw is used again below for the number of cards handed
    // to GiveCards.
    const float u1 = RandomUnit();
    float spread = 2.0f * RandomUnit();
    // Both ends of the spread are snapped, so very low draws add nothing and very high ones add
    // twice the weight.
    if (spread < quick::kBookingSpreadNone) spread = 0.0f;
    if (spread > quick::kBookingSpreadFull) spread = 2.0f;
    // The 0.5 makes the cut-off round to nearest. With weight 2, spread 1.0 and u1 0.6 the sum is
    // 2 + 2.4 + 0.5 = 4.9, so 4 bookings before the cap.
    std::int32_t bookings = static_cast<std::int32_t>(spread * static_cast<float>(weight) + 4.0f * u1 + 0.5f);
    if (bookings > quick::kMaxBookings) bookings = quick::kMaxBookings;
    block.word1 = B::Bookings::Set(block.word1, static_cast<std::uint32_t>(bookings));
    // The block stores the drawn number; the local variable is then counted down as GiveCards and
    // GiveSendingsOff hand them out.
    std::int32_t sendingsOff = SendingsOffFor(RandomUnit());
    block.word2 = B::SendingsOff::Set(block.word2, static_cast<std::uint32_t>(sendingsOff));

    // Every foul goes to a player: the entries are tried in order, from the
    // first again after each foul, until all are given.
    bool anyPlayer = false;
    for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
        anyPlayer = anyPlayer || refs::ToPlayer(sheet->Starter(i).PlayerRef()) != nullptr;
    }
    // Without a single player no foul could be given and the loop below would never end, so the
    // count drops to 0.
    std::int32_t fouls = anyPlayer ? totalFouls : 0;
    while (fouls > 0) {
        for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
            QuickSheetEntry& entry = sheet->Starter(i);
            const Player* player = entry.HoldsPlayer() ? refs::ToPlayer(entry.PlayerRef()) : nullptr;
            if (!player) continue;
            const float p = FoulChance(QuickAttribute(*player, kAttributeAggression) / 100.0f);
            if (RandomUnit() > p) continue;
            // Lowered before InjuryFoul is called, so the ratio there uses the fouls still left:
            // the first of 20 fouls passes 19.
            --fouls;
            entry.w3 = E::Fouls::Add(entry.w3, 1);
            if (NextGlobalRandom() % quick::kInjuryFoulOneIn == 0) {
                InjuryFoul(side, entry, opponents, fouls, totalFouls);
            }
            // Leaving the inner loop restarts at the first entry, so players early on the sheet
            // are tried more often than late ones.
            break;
        }
    }

    // u1 of 0.6 gives 2 cards. sendingsOff goes in by reference, and what remains of it is the
    // next call's workload.
    GiveCards(side, static_cast<std::int32_t>(4.0f * u1), sendingsOff, totalFouls);
    GiveSendingsOff(side, sendingsOff, totalFouls);
}

// Times the foul by the share of fouls left, so 19 of 20 gives 0.95 and later fouls get earlier
// minutes until the late lift applies. The caller guarantees that totalFouls is above 0.
void QuickProjection::InjuryFoul(std::int32_t side, const QuickSheetEntry& fouler,
                                 const QuickSheetEntry (&opponents)[11], std::int32_t foulsLeft,
                                 std::int32_t totalFouls) {
    float ratio = static_cast<float>(foulsLeft) / static_cast<float>(totalFouls);
    if (ratio < quick::kLateRatio) ratio += quick::kLateSpread * RandomUnit();
    // The victim is drawn before the checks below, so a rejected injury has still used up its
    // random numbers.
    const ObjectRef victim = PickFoulVictim(fouler, opponents);
    const Player* hurt = victim.IsPlayer() ? refs::ToPlayer(victim) : nullptr;
    const std::int32_t otherSide = side == 0 ? 1 : 0;
    if (!hurt || hurt->IsInjured() ||
        working_.CountEvents(QuickEvent::kInjured, otherSide) >= quick::kMaxInjuryEvents) {
        return;
    }
    const auto minute = static_cast<std::int32_t>(ratio * static_cast<float>(MatchLength()));
    // The two events are added together or not at all, with the same minute: the foul under the
    // fouler's side, the injury under the victim's.
    working_.AddEvent(QuickEvent::kInjuryFoul, minute, fouler.PlayerRef(), side, QuickEvent::kInjuryValue);
    working_.AddEvent(QuickEvent::kInjured, minute, victim, otherSide, QuickEvent::kInjuryValue);
}

ObjectRef QuickProjection::PickFoulVictim(const QuickSheetEntry& fouler,
                                          const QuickSheetEntry (&opponents)[11]) const {
    ObjectRef candidates[QuickTeamSheet::kStarters];
    std::uint32_t count = 0;
    // Starts at 1, so the first starter is never a victim.
    for (std::int32_t i = 1; i < QuickTeamSheet::kStarters; ++i) {
        const QuickSheetEntry& entry = opponents[i];
        if (!IsInPlay(entry.PlayerRef())) continue;
        if (!LineAllows(fouler.position, entry.position) || !SideAllows(fouler.position, entry.position))
            continue;
        candidates[count++] = entry.PlayerRef();
    }
    // Must come before the draw, since a remainder by zero is undefined. The empty reference makes
    // InjuryFoul give up.
    if (count == 0) return ObjectRef();
    return candidates[NextGlobalRandom() % count];
}

// Marks the entry and adds the event in one place so they agree. The kind keeps the player from
// being sent off again, and the minute takes him out of AnyPickable.
void QuickProjection::SendOff(std::int32_t side, QuickSheetEntry& entry, std::int32_t minute) {
    entry.w4 = E::SendingOffKind::Set(entry.w4, QuickEvent::kSecondBooking);
    entry.w1 = E::RedCardMinute::Set(entry.w1, static_cast<std::uint32_t>(minute));
    working_.AddEvent(QuickEvent::kSendingOff, minute, entry.PlayerRef(), side, QuickEvent::kSecondBooking);
}

// Each card becomes a first booking, or a sending-off if the picked player is already booked and
// sendings-off remain. Those used here are taken off the caller's count.
void QuickProjection::GiveCards(std::int32_t side, std::int32_t cards, std::int32_t& sendingsOff,
                                std::int32_t totalFouls) {
    QuickTeamSheet& sheet = *Sheet(side);
    while (cards > 0) {
        // Drawn once per card and kept through repeated picks, so picking again does not move the
        // minute.
        const std::int32_t minute = EventMinute(static_cast<float>(cards) / static_cast<float>(totalFouls));
        for (;;) {
            QuickSheetEntry* entry = sheet.PickRandomOutfielder();
            if (!entry) return;
            const bool booked = E::Bookings::Get(entry->w3) != 0;
            // A second card needs a sending-off left to spend.
            if (E::SendingOffKind::Get(entry->w4) == 0 && booked && sendingsOff > 0) {
                SendOff(side, *entry, minute);
                --sendingsOff;
                break;
            }
            if (!booked) {
                entry->w3 = E::Bookings::Set(entry->w3, 1);
                entry->w1 = E::BookingMinute::Set(entry->w1, static_cast<std::uint32_t>(minute));
                break;
            }
            // A booked player with no sending-off left: pick again while some
            // player the pick can return could still take the card, else the
            // pass ends.
            const bool open = AnyPickable(sheet, [&](const QuickSheetEntry& e) {
                // Mirrors the two branches above that can use the card. Change them together, or
                // the loop may spin without a taker or stop too early.
                return E::Bookings::Get(e.w3) == 0 || (sendingsOff > 0 && E::SendingOffKind::Get(e.w4) == 0);
            });
            if (!open) return;
        }
        --cards;
    }
}

// Hands out what GiveCards left over, here without asking for an earlier booking.
void QuickProjection::GiveSendingsOff(std::int32_t side, std::int32_t& sendingsOff, std::int32_t totalFouls) {
    QuickTeamSheet& sheet = *Sheet(side);
    while (sendingsOff > 0) {
        // Ends when no player the pick can return is free to be sent off.
        const bool open = AnyPickable(sheet, [](const QuickSheetEntry& e) {
            return E::SendingOffKind::Get(e.w4) == 0 && refs::ToPlayer(e.PlayerRef()) != nullptr;
        });
        if (!open) return;
        // Drawn on each pass before the pick, even when that pick is then rejected.
        const std::int32_t minute =
            EventMinute(static_cast<float>(sendingsOff) / static_cast<float>(totalFouls));
        QuickSheetEntry* entry = sheet.PickRandomOutfielder();
        if (!entry) return;
        const float u = RandomUnit();
        const Player* player = refs::ToPlayer(entry->PlayerRef());
        const float calm = player ? QuickAttribute(*player, kAttributeAggression) / 100.0f : 1.0f;
        // A rejected pick leaves the count unchanged, and the next pass tries again with fresh
        // draws.
        if (u >= calm && E::SendingOffKind::Get(entry->w4) == 0) {
            SendOff(side, *entry, minute);
            --sendingsOff;
        }
    }
}

void QuickProjection::DrawSentOffMinutes() {
    QuickTeamSheet* sheet = Sheet(0);
    if (!sheet) return;
    const std::int32_t length = MatchLength();
    for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
        QuickSheetEntry& entry = sheet->Starter(i);
        if (E::SendingOffKind::Get(entry.w4) == 0) continue;
        // The floor plus a random part of the remaining length, so the figure runs from the floor
        // up to the match length. It is drawn independently of RedCardMinute.
        const auto minutes = quick::kSentOffMinutesFloor +
                             static_cast<std::int32_t>(
                                 static_cast<float>(length - quick::kSentOffMinutesFloor) * RandomUnit());
        entry.w2 = E::MinutesPlayed::Set(entry.w2, static_cast<std::uint32_t>(minutes));
    }
}

}  // namespace varnok
