// Substitutions and injuries of a side: the user's match screen and the
// computer bring players on from the bench, a computer side replaces tired
// and injured players itself, and the user's physio reports injuries.

#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/message_parameters.h"
#include "match/challenge_table.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/injuries.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// Announcements of the user's substitutions.
constexpr std::int32_t kStarGoesOff = msgid::kMatchStarGoesOff;
constexpr std::int32_t kTwoGoalScorerGoesOff = msgid::kMatchTwoGoalScorerGoesOff;
constexpr std::int32_t kEarlyChange = msgid::kMatchEarlyChange;
constexpr std::int32_t kPoorPlayerGoesOff = msgid::kMatchPoorPlayerGoesOff;
// The physio's words on an injury, and the inbox news of it.
constexpr std::int32_t kInjury = msgid::kMatchPlayerHurt;
constexpr std::int32_t kSeriousInjury = msgid::kMatchPlayerBadlyHurt;
constexpr std::int32_t kInjuryNews = msgid::kMatchInjuryReport;

// The first five substitutes may come on.
constexpr std::int32_t kBenchChoices = 5;
constexpr std::int32_t kTiredSubstitutionLimit = 3;

}  // namespace

std::int32_t MatchSide::Substitute(std::int32_t s, std::int32_t b, bool /*notify*/) {
    if (!owner_ || s < 0 || s >= kStarters || b < 0 || b >= kStarters) return 0;
    MatchPlayer& starter = Player(s);
    MatchPlayer& bench = Player(kStarters + b);
    // Both records must hold a player; one who went off lies on the bench
    // named as an outgoing player and cannot come back.
    if (starter.player.index == 0 || bench.player.index == 0) return 0;
    if (bench.FindSubstitution(nullptr, nullptr) != 0) return 0;
    SideSubstitution* entry = nullptr;
    for (SideSubstitution& e : substitutions_) {
        if (e.outgoing == 0) {
            entry = &e;
            break;
        }
    }
    if (!entry) return 0;

    const std::int32_t rating = starter.CurrentRating();
    const std::int32_t goals = starter.CountGoals();
    const std::int32_t minute = owner_->GetMinute();
    const MatchSide* other = GetOpponentSide();
    const std::int32_t ownGoals = CountGoals(-1, -1);
    const std::int32_t theirGoals = other ? other->CountGoals(-1, -1) : 0;

    entry->minute = static_cast<std::uint8_t>(minute);
    entry->outgoing = starter.player.index;
    entry->incoming = bench.player.index;

    if (IsHumanClub()) {
        const ObjectRef outgoing = starter.player;
        std::int32_t id = 0;
        if (rating >= 95) {
            if (ownGoals <= theirGoals) id = kStarGoesOff;
        } else if (goals == 2) {
            id = kTwoGoalScorerGoesOff;
            // The announcement's reset keeps this slot: the text names the
            // opponents.
            CurrentMessageParameters().Ref(ParamRef::R6) = other ? other->GetClubRef() : ObjectRef();
        } else if (owner_->CurrentPlayState() >= kPhaseHalfTime) {
            if (rating <= 55) id = kPoorPlayerGoesOff;
        } else if (starter.FindInjury(nullptr, nullptr) == 0) {
            id = kEarlyChange;
        }
        if (id != 0) owner_->Announce(outgoing, ObjectRef(), id);
    }

    // The incoming player takes the starter record, where the outgoing one
    // stood and moved; the outgoing one keeps the bench record.
    MatchPlayer temporary;
    temporary.Assign(starter);
    starter.Assign(bench);
    bench.Assign(temporary);
    starter.positionCode = temporary.positionCode;
    starter.displayPosition = temporary.displayPosition;
    starter.track = temporary.track;
    starter.live = temporary.live;
    starter.homeCell = temporary.homeCell;
    std::swap(starter.shirtSlot, bench.shirtSlot);

    // The substitution's code is not one the event list keeps.
    owner_->RecordEvent(kMatchEventSubstitution, starter.player);
    AssignSetPieceRoles();
    owner_->SetStatusBits(LiveMatch::kStatisticsChanged);
    return 1;
}

std::int32_t MatchSide::SubstituteBestFit(MatchPlayer* outgoing) {
    if (!outgoing || !owner_) return 0;
    std::int32_t starterSlot = -1;
    for (std::int32_t i = 0; i < kStarters; ++i) {
        if (&Player(i) == outgoing) starterSlot = i;
    }
    // Only a starter can be replaced.
    if (starterSlot == -1) return 0;
    std::int32_t choice = -1;
    float best = -1.0f;
    for (std::int32_t b = 0; b < kBenchChoices; ++b) {
        const MatchPlayer& candidate = Player(kStarters + b);
        if (candidate.FindSubstitution(nullptr, nullptr) != 0) continue;
        const varnok::Player* p = candidate.GetWorldPlayer();
        if (!p) continue;
        const float fit = PositionSuitability(outgoing->positionCode, p->GetPosition().Code());
        if (fit > best) {
            best = fit;
            choice = b;
        }
    }
    if (choice == -1) return 0;
    return Substitute(starterSlot, choice, false);
}

void MatchSide::AutoSubstituteTired() {
    if (!owner_ || !owner_->IsPausableMoment()) return;
    if (CountSubstitutions() >= kTiredSubstitutionLimit || IsHumanClub()) return;
    const std::int32_t m = owner_->GetMinute();
    if (m < 50 || m > 88) return;
    // The chance per step grows from 1.1 percent at minute 50 to 2 percent
    // at minute 88: the minute over 88 is a fraction.
    const float t = 100.0f - 2.0f * (static_cast<float>(m) / 88.0f);
    if (RandomUnit() * 100.0f < t) return;
    const float limit = 95.0f - 10.0f * RandomUnit();
    for (std::int32_t i = 0; i < kStarters; ++i) {
        MatchPlayer& mp = Player(i);
        const varnok::Player* p = mp.GetWorldPlayer();
        // A player sent off cannot be replaced.
        if (!p || mp.IsSentOff() != 0) continue;
        if (static_cast<float>(GetAttribute5Raw(*p)) <= limit) {
            SubstituteBestFit(&mp);
            return;
        }
    }
}

void MatchSide::AddInjury(MatchPlayer* injured, MatchPlayer* other) {
    if (!injured || !other || !owner_) return;
    SideInjury* entry = nullptr;
    for (SideInjury& e : injuries_) {
        if (e.player == 0) {
            entry = &e;
            break;
        }
    }
    if (!entry) return;
    const varnok::Player* hurt = injured->GetWorldPlayer();
    entry->player = injured->player.index;
    entry->kind = static_cast<std::int8_t>(hurt ? hurt->GetInjury().kind : 0);
    entry->minute = static_cast<std::uint8_t>(owner_->GetMinute());
    owner_->RecordEvent(kMatchEventInjury, injured->player);
    ScorersText();
    if (!IsHumanClub()) {
        SubstituteBestFit(injured);
        return;
    }
    const Club* club = GetClub();
    const Physio* physio = club && club->GetRoster() ? club->GetRoster()->GetPhysio() : nullptr;
    const ObjectRef speaker =
        physio ? physio->GetRef() : ObjectRef(GetClubRef().index, ObjectType::kChairman);
    const std::int32_t grade = InjuryKindRow(entry->kind).grade;
    owner_->Announce(speaker, injured->player, grade == 'A' || grade == 'B' ? kSeriousInjury : kInjury);
    const MatchSide* opponents = GetOpponentSide();
    if (GameWorld* world = CurrentWorld()) {
        world->Informer().PostMessage(
            speaker, kInjuryNews,
            {MessageArg(injured->player), MessageArg(opponents ? opponents->GetClubRef() : ObjectRef())});
    }
}

bool MatchSide::IsSubstituteUsed(ObjectRef ref) const {
    if (ref.type != ObjectType::kPlayer || ref.index == 0) return false;
    for (const SideSubstitution& e : substitutions_) {
        if (e.outgoing != 0 && e.incoming == ref.index) return true;
    }
    return false;
}

}  // namespace varnok
