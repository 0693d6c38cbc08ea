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

bool IsBookedSituation(std::int32_t s) {
    return s == 3 || s == 5 || s == 45 || s == 46 || s == 47 || s == 50 || s == 51 || s == 64 || s == 65 ||
           s == 66 || s == 73;
}

}  // namespace

bool LiveMatch::IsRecordedEvent(std::int32_t code) {
    switch (code) {
        case 3:
        case 5:
        case 18:
        case 43:
        case 51:
        case 55:
        case 56:
        case 57:
        case 64:
        case 65:
        case 66:
            return true;
        default:
            return false;
    }
}

bool LiveMatch::RecordEvent(std::int32_t code, ObjectRef player) {
    if (!IsRecordedEvent(code) || eventCount_ >= kEvents) return false;
    MatchEvent e;
    e.player = player.index;
    bool away = false;
    if (player.type == ObjectRef::kTypePlayer && player.index != 0) {
        const Player* p = refs::ToPlayer(player);
        away = p && p->GetClubRef() == away_.GetClubRef();
    }
    std::uint32_t word = MatchEvent::MinuteField::Set(0, static_cast<std::uint32_t>(EventMinute()));
    word = MatchEvent::CodeField::Set(word, static_cast<std::uint32_t>(code));
    e.word = MatchEvent::AwayField::Set(word, away ? 1u : 0u);
    events_[static_cast<std::size_t>(eventCount_++)] = e;
    status_ = static_cast<std::uint16_t>(status_ | kStatisticsChanged);
    return true;
}

void LiveMatch::ApplyInjury(MatchPlayer* injured, MatchPlayer* fouler) {
    Player* player = injured->GetWorldPlayer();
    if (!player || !injured->side) return;
    Injury injury;
    injury.Clear();
    std::int32_t kind = Injury::DrawKind(4);
    if (!injured->IsGoalkeeper()) {
        for (std::int32_t draws = 1; IsGoalkeeperOnlyKind(kind) && draws < kOutfieldKindDraws; ++draws) {
            kind = Injury::DrawKind(4);
        }
        if (IsGoalkeeperOnlyKind(kind)) return;
    }
    const ObjectRef club = injured->side->GetClubRef();
    injury.Start(kind, club);
    const GameWorld* world = CurrentWorld();
    injury.start = world ? world->Clock().GetMinutes() : 0;
    injury.DrawDuration(club);
    SetInjury(*player, injury);
    injured->side->AddInjury(injured, fouler);
}

void LiveMatch::ApplyDisplayedEvents() {
    const std::int32_t s = CurrentSituation();
    MatchPlayer* holder = ball_.GetHolder();
    MatchPlayer* fouler = ball_.GetFoulingPlayer();
    MatchPlayer* fouled = ball_.GetFouledPlayer();
    switch (s) {
        case 3:
        case 5:
            RecordEvent(s, ObjectRef());
            break;
        case 45:
        case 46:
        case 47:
            if (holder && holder->side) {
                holder->AddPassPlayed();
                const MatchPlayer* target = ball_.GetPassTarget();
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
        case 50:
            if (holder) {
                const Player* p = holder->GetWorldPlayer();
                const std::int32_t pos = p ? p->GetPosition().Code() : 0;
                const std::int32_t group = PositionGroup(pos);
                // Central players and defenders win a tackle one time in five.
                const bool rare = (IsCentral(pos) || group == kGroupDefender) && group != kGroupAttacker;
                if (!rare || NextGlobalRandom() % 5 == 0) holder->AddTackleWon();
            }
            break;
        case 51:
            if (fouler) fouler->AddFoul();
            break;
        case 64:
            if (fouler && fouler->side) {
                fouler->side->AddBooking(fouler, 0);
                if (fouler->CountYellowCards() >= 2) fouler->side->AddBooking(fouler, 1);
            }
            break;
        case 65:
            if (fouler && fouler->side) fouler->side->AddBooking(fouler, 1);
            break;
        case 66:
            if (fouled && fouler) ApplyInjury(fouled, fouler);
            break;
        case 73:
            ShowShootoutKick(*this, ball_.GetTaker());
            break;
        case 75:
            SettleShootoutMarks(home_, away_);
            break;
        default:
            break;
    }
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

void LiveMatch::ApplyDisplayedShotEvents() {
    const std::int32_t s = CurrentSituation();
    MatchPlayer* holder = ball_.GetHolder();
    MatchPlayer* shooter = ball_.GetTaker();
    switch (s) {
        case 18:
            if (holder) {
                holder->AddCornerTaken();
                RecordEvent(18, holder->player);
            }
            break;
        case 23:
        case 43:
            if (holder) holder->AddShot();
            break;
        case 56:
            if (shooter) {
                shooter->AddShotOnTarget();
                shooter->AddShot();
                if (MatchSide* other = shooter->GetOpponentSide()) other->Player(0).AddSave();
                RecordEvent(56, shooter->player);
            }
            break;
        case 57:
        case 58:
            if (shooter) {
                shooter->AddShot();
                RecordEvent(57, shooter->player);
            }
            break;
        case 59:
        case 60:
            if (shooter) {
                shooter->AddShot();
                shooter->AddShotOffTargetB();
            }
            break;
        case 61:
            if (shooter && shooter->side) {
                shooter->AddShotOnTarget();
                shooter->AddShot();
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
