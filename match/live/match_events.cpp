// What happens in a watched match is booked when the screen shows it: the
// engine runs 25 steps ahead, and these rules apply to the step the display
// has just reached. They raise the players' counters, hand goals, bookings
// and injuries to the sides, credit possession time and keep the event list
// the match page shows.

#include "base/random.h"
#include "match/live/live_match.h"
#include "match/live/shoot_out_handlers.h"
#include "people/injuries.h"
#include "people/injury.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// An outfield player's injury kind is drawn again while it is one only
// goalkeepers get, this many times at most; after that he is not injured.
constexpr std::int32_t kOutfieldKindDraws = 50;

// Asked only when ApplyDisplayedEvents finds nobody to credit possession to: these situations
// still mark the statistics as changed, while the rest leave the panels alone.
bool IsBookedSituation(std::int32_t s) {
    switch (s) {
        case kSituationKickOffPass:
        case kSituationStandStill:
        case kSituationBallHolderDecision:
        case kSituationLongBallIntoSpace:
        case kSituationThroughBallIntoSpace:
        case kSituationTackleBall:
        case kSituationFoulTackle:
        case kSituationBookingPause:
        case kSituationSentOffPlayerLeaves:
        case kSituationInjuredPlayerLeaves:
        case kSituationShootoutKick:
            return true;
        default:
            return false;
    }
}

}  // namespace

// RecordEvent's filter. For kick-offs and stand-stills ApplyDisplayedEvents passes the situation
// number itself as the code, so such a step enters the list only if its number is one of these
// codes.
bool LiveMatch::IsRecordedEvent(std::int32_t code) {
    switch (code) {
        case kMatchEventKickOff:
        case kMatchEventStandStill:
        case kMatchEventCorner:
        case kMatchEventPenaltyKick:
        case kMatchEventFoul:
        case kMatchEventGoal:
        case kMatchEventShotSaved:
        case kMatchEventShotMissed:
        case kMatchEventBooking:
        case kMatchEventSendingOff:
        case kMatchEventInjury:
            return true;
        default:
            return false;
    }
}

// Appends one event and returns whether it was stored. A full list takes no more: nothing is
// overwritten, later events are refused. The away bit is set only when the player resolves and his
// club is the away club, so an event without a player, such as a kick-off, is kept with the bit at
// 0.
bool LiveMatch::RecordEvent(std::int32_t code, ObjectRef player) {
    if (!IsRecordedEvent(code) || eventCount_ >= kEvents) return false;
    MatchEvent e;
    e.player = player.index;
    bool away = false;
    if (player.type == ObjectType::kPlayer && player.index != 0) {
        const Player* p = refs::ToPlayer(player);
        away = p && p->GetClubRef() == away_.GetClubRef();
    }
    // Minute, code and away bit share one word. Each Set works on the result of the one before, so
    // the word has to be passed along the chain.
    std::uint32_t word = MatchEvent::MinuteField::Set(0, static_cast<std::uint32_t>(EventMinute()));
    word = MatchEvent::CodeField::Set(word, static_cast<std::uint32_t>(code));
    e.word = MatchEvent::AwayField::Set(word, away ? 1u : 0u);
    events_[static_cast<std::size_t>(eventCount_++)] = e;
    // The next Update that finds this bit refreshes both statistics panels and clears it.
    status_ = static_cast<std::uint16_t>(status_ | kStatisticsChanged);
    return true;
}

// The injury is built in a local record, stored on the world player and then noted on his side
// together with the fouler. A missing world player or side ends the method before anything is
// drawn.
void LiveMatch::ApplyInjury(MatchPlayer* injured, MatchPlayer* fouler) {
    Player* player = injured->GetWorldPlayer();
    if (!player || !injured->side) return;
    Injury injury;
    injury.Clear();
    std::int32_t kind = Injury::DrawKind(4);
    if (!injured->IsGoalkeeper()) {
        // The draw above counts as the first, so the loop adds at most 49 more, 50 in all. The
        // check after the loop is needed because the last draw can still be a goalkeeper's kind.
        for (std::int32_t draws = 1; IsGoalkeeperOnlyKind(kind) && draws < kOutfieldKindDraws; ++draws) {
            kind = Injury::DrawKind(4);
        }
        if (IsGoalkeeperOnlyKind(kind)) return;
    }
    const ObjectRef club = injured->side->GetClubRef();
    injury.Start(kind, club);
    const GameWorld* world = CurrentWorld();
    // Without a world there is no clock to read, and the injury then starts at 0.
    injury.start = world ? world->Clock().GetMinutes() : 0;
    injury.DrawDuration(club);
    SetInjury(*player, injury);
    injured->side->AddInjury(injured, fouler);
}

// Update calls this once the clock has passed the end of the displayed step, and before that step
// is popped from the histories. Corners, shots and goals are left to ApplyDisplayedShotEvents,
// which runs after the pop on the step that has just come up.
void LiveMatch::ApplyDisplayedEvents() {
    const std::int32_t s = CurrentSituation();
    MatchPlayer* holder = ball_.GetHolder();
    MatchPlayer* fouler = ball_.GetFoulingPlayer();
    MatchPlayer* fouled = ball_.GetFouledPlayer();
    switch (s) {
        case kSituationKickOffPass:
        case kSituationStandStill:
            RecordEvent(s, ObjectRef());
            break;
        case kSituationBallHolderDecision:
        case kSituationLongBallIntoSpace:
        case kSituationThroughBallIntoSpace:
            if (holder && holder->side) {
                holder->AddPassPlayed();
                const MatchPlayer* target = ball_.GetPassTarget();
                // A pass is completed when a team-mate other than the passer is heading for the
                // very point where the flight ends. SimulateStep uses the same match of points to
                // hand the ball to the target.
                if (target && target != holder && target->side == holder->side &&
                    target->GetDestination().Equals(ball_.GetFlightEnd())) {
                    holder->AddPassCompleted();
                }
                // One time in twenty the goalkeeper is credited with a pass
                // too, completed two times in three.
                if (NextGlobalRandom() % 20 == 0) {
                    MatchPlayer& keeper = holder->side->Player(0);
                    if (keeper.IsOnPitch()) keeper.AddPassPlayed();
                    if (NextGlobalRandom() % 3 != 0) keeper.AddPassCompleted();
                }
            }
            break;
        case kSituationTackleBall:
            if (holder) {
                const Player* p = holder->GetWorldPlayer();
                const std::int32_t pos = p ? p->GetPosition().Code() : 0;
                const std::int32_t group = PositionGroup(pos);
                // Central players and defenders win a tackle one time in five.
                const bool rare = (IsCentral(pos) || group == kGroupDefender) && group != kGroupAttacker;
                if (!rare || NextGlobalRandom() % 5 == 0) holder->AddTackleWon();
            }
            break;
        case kSituationFoulTackle:
            if (fouler) fouler->AddFoul();
            break;
        case kSituationBookingPause:
            if (fouler && fouler->side) {
                fouler->side->AddBooking(fouler, 0);
                // The count reads the side's booking entries, so the new card has to be added
                // first: one earlier yellow plus this one makes 2.
                if (fouler->CountYellowCards() >= 2) fouler->side->AddBooking(fouler, 1);
            }
            break;
        case kSituationSentOffPlayerLeaves:
            if (fouler && fouler->side) fouler->side->AddBooking(fouler, 1);
            break;
        case kSituationInjuredPlayerLeaves:
            if (fouled && fouler) ApplyInjury(fouled, fouler);
            break;
        case kSituationShootoutKick:
            ShowShootoutKick(*this, ball_.GetTaker());
            break;
        case kSituationShootoutFinish:
            SettleShootoutMarks(home_, away_);
            break;
        default:
            break;
    }
    // The first of these that is set wins, so a step credits one side at most.
    MatchPlayer* owner = holder             ? holder
                         : ball_.GetTaker() ? ball_.GetTaker()
                         : fouled           ? fouled
                                            : ball_.GetReceiver();
    if (owner && owner->side) {
        owner->side->AddPossessionTime(ball_.DisplayPosition(), CurrentStepDuration());
    } else if (!IsBookedSituation(s)) {
        return;
    }
    SetStatusBits(kStatisticsChanged);
}

// Runs after Update has popped the finished step and pushed a new one, so a shot's outcome is
// booked as its step begins to show. A situation without a case returns early and leaves the
// statistics unflagged.
void LiveMatch::ApplyDisplayedShotEvents() {
    const std::int32_t s = CurrentSituation();
    MatchPlayer* holder = ball_.GetHolder();
    MatchPlayer* shooter = ball_.GetTaker();
    switch (s) {
        case kSituationCornerDelivery:
            if (holder) {
                holder->AddCornerTaken();
                RecordEvent(kMatchEventCorner, holder->player);
            }
            break;
        case kSituationDirectFreeKickShot:
        case kSituationPenaltyKick:
            if (holder) holder->AddShot();
            break;
        case kSituationShotSaved:
            if (shooter) {
                shooter->AddShotOnTarget();
                shooter->AddShot();
                // Slot 0 is the goalkeeper, so the save goes to the other side's Player(0). A
                // shooter without a side has no opponent side, and the save is skipped.
                if (MatchSide* other = shooter->GetOpponentSide()) other->Player(0).AddSave();
                RecordEvent(kMatchEventShotSaved, shooter->player);
            }
            break;
        case kSituationShotWide:
        case kSituationShotOver:
            if (shooter) {
                shooter->AddShot();
                RecordEvent(kMatchEventShotMissed, shooter->player);
            }
            break;
        case kSituationShotOffTargetA:
        case kSituationShotOffTargetB:
            // Both kinds count on the shooter but add nothing to the event list, unlike the wide
            // and high shots above.
            if (shooter) {
                shooter->AddShot();
                shooter->AddShotOffTargetB();
            }
            break;
        case kSituationGoalScoredPause:
            if (shooter && shooter->side) {
                shooter->AddShotOnTarget();
                shooter->AddShot();
                // The shooter was read before the switch, so clearing the viewed taker afterwards
                // does not lose him.
                shooter->side->AddGoal(shooter, 0);
                ball_.ClearViewedTaker();
            }
            break;
        default:
            return;
    }
    SetStatusBits(kStatisticsChanged);
}

}  // namespace varnok
