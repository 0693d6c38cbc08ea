#include "match/live/match_side.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "base/random.h"
#include "base/string_table.h"
#include "competitions/fixture.h"
#include "match/live/live_match.h"
#include "match/live/pitch_constants.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// The sending-off word of the scorer lines.
constexpr std::int32_t kSentOffText = 730;

// A line-up entry naming a player who cannot play in the competition: he no
// longer resolves, is injured or is suspended for it. Entries without a
// player reference are not asked about.
bool CannotPlay(ObjectRef player, ObjectRef competition) {
    if (player.type != ObjectType::kPlayer || player.index == 0) return false;
    const varnok::Player* world = refs::ToPlayer(player);
    return !world || world->IsInjured() || IsSuspendedFor(world->MatchCounters(), competition);
}

bool Conflicts(const MatchVector& a, const MatchVector& b) {
    return std::fabs(a.x - b.x) < 10.0f && std::fabs(a.y - b.y) < 10.0f && std::fabs(a.z - b.z) < 10.0f;
}

const char* SurnameOf(std::uint16_t index) {
    const Player* p = refs::ToPlayer(ObjectRef(index, ObjectType::kPlayer));
    const char* name = p ? p->GetSurname() : nullptr;
    return name ? name : "";
}

// The name a scorer line gives a player: his surname, or his short name
// ("T. Gorsedine") where another player of the lines has that surname too,
// so that two players' goals never read as one man's.
std::string LineName(std::uint16_t index, std::span<const std::uint16_t> listed) {
    const std::string surname = SurnameOf(index);
    const bool shared = std::any_of(listed.begin(), listed.end(), [&](std::uint16_t other) {
        return other != index && surname == SurnameOf(other);
    });
    const Player* p = refs::ToPlayer(ObjectRef(index, ObjectType::kPlayer));
    if (!shared || !p) return surname;
    char name[64] = {};
    p->GetShortName(name, sizeof(name));
    return name;
}

}  // namespace

MatchSide::MatchSide() {
    Reset();
}

MatchSide::~MatchSide() {
    Reset();
}

void MatchSide::Reset() {
    owner_ = nullptr;
    shape_ = TeamShape{};
    for (MatchPlayer& p : players_) p.Reset();
    goals_.fill(0);
    bookings_.fill(0);
    substitutions_.fill(SideSubstitution{});
    injuries_.fill(SideInjury{});
    possession_.fill(0.0f);
    setPieceWord_ = kInitialSetPieceWord;
    suddenDeathWord_ = 0;
    cornerTakers_.fill(-1);
    roles_.fill(-1);
    kickOrder_.fill(-1);
    cornerKind_ = 3;
    kickOrderMode_ = 0;
    goalCountText_.Clear();
    firstHalfText_.Clear();
    for (TextTarget& t : scorerLines_) t.Clear();
    for (TextTarget& t : statisticTexts_) t.Clear();
    statisticBars_.fill(nullptr);
}

std::int32_t MatchSide::Setup(LiveMatch* match) {
    Reset();
    if (!match) return 0;
    owner_ = match;
    const Fixture* fixture = match->GetFixture();
    GameWorld* world = CurrentWorld();
    Club* club = GetClub();
    if (!fixture || !fixture->GetDefinition() || !club || !world || !club->GetTeamSheet()) return 0;
    TeamSheet& sheet = *club->GetTeamSheet();
    const ObjectRef competition = fixture->GetDefinitionRef();
    SelectKickOffSheet(*club, competition, sheet);
    const UserManager* user =
        IsHumanClub() && club->GetRoster() ? refs::ToUser(club->GetRoster()->GetManager()) : nullptr;
    if (user) {
        shape_.mode = user->teamInstructions.mode;
        shape_.marking = user->teamInstructions.style;
        shape_.levels = user->teamInstructions.levels;
    }
    for (std::int32_t i = 0; i < kStarters; ++i) {
        const SheetEntry& e = sheet.starters[static_cast<std::size_t>(i)];
        players_[static_cast<std::size_t>(i)].Setup(this, e.player, e.position, i);
    }
    for (std::int32_t i = 0; i < TeamSheet::kBench; ++i) {
        const SheetEntry& e = sheet.substitutes[static_cast<std::size_t>(i)];
        players_[static_cast<std::size_t>(kStarters + i)].Setup(this, e.player, e.position, kStarters + i);
    }
    AssignSetPieceRoles();
    // The user picked his line-up himself and it may hold injured or
    // suspended players: his squad is topped up once for each of them, so
    // that he finds fit players to pick in their place.
    if (IsHumanClub() && CheckAvailability() != 1) {
        std::int32_t unavailable = 0;
        for (std::int32_t i = 0; i < kStarters + TeamSheet::kSubstitutesUsed; ++i) {
            unavailable += CannotPlay(Player(i).player, competition) ? 1 : 0;
        }
        for (std::int32_t i = 0; i < unavailable; ++i) club->FillSquad(competition);
    }
    return 1;
}

std::int32_t MatchSide::CheckAvailability() const {
    const Fixture* fixture = owner_ ? owner_->GetFixture() : nullptr;
    const ObjectRef competition = fixture ? fixture->GetDefinitionRef() : ObjectRef();
    for (std::int32_t i = 0; i < kStarters; ++i) {
        if (CannotPlay(Player(i).player, competition)) return 0;
    }
    for (std::int32_t i = 0; i < TeamSheet::kSubstitutesUsed; ++i) {
        if (CannotPlay(Player(kStarters + i).player, competition)) return -1;
    }
    return 1;
}

bool MatchSide::CanField(ObjectRef player) const {
    const Fixture* fixture = owner_ ? owner_->GetFixture() : nullptr;
    return player.IsPlayer() && !CannotPlay(player, fixture ? fixture->GetDefinitionRef() : ObjectRef());
}

MatchSide* MatchSide::GetOpponentSide() const {
    if (!owner_) return nullptr;
    return IsHomeSide() ? &owner_->Away() : &owner_->Home();
}

bool MatchSide::IsHomeSide() const {
    return owner_ && this == &owner_->Home();
}

std::uint8_t MatchSide::GetDirection() const {
    if (!owner_) return 0;
    return IsHomeSide() ? (owner_->EndsFlag() == 0 ? 1 : 0) : (owner_->EndsFlag() == 1 ? 1 : 0);
}

bool MatchSide::TakesPeriodKickOff() const {
    return IsHomeSide() && owner_->HalfFlag() == 0;
}

bool MatchSide::HasBall() const {
    if (!owner_) return false;
    const MatchPlayer* holder = owner_->Ball().GetHolder();
    if (!holder) return false;
    for (std::int32_t i = 0; i < kStarters; ++i) {
        if (&Player(i) == holder) return true;
    }
    return false;
}

ObjectRef MatchSide::GetClubRef() const {
    const Fixture* fixture = owner_ ? owner_->GetFixture() : nullptr;
    if (!fixture) return ObjectRef();
    return IsHomeSide() ? fixture->HomeRef() : fixture->AwayRef();
}

Club* MatchSide::GetClub() const {
    return refs::ToClub(GetClubRef());
}

bool MatchSide::IsHumanClub() const {
    const Club* club = GetClub();
    return club && club->IsHumanManaged();
}

Manager* MatchSide::GetManager() const {
    const Club* club = GetClub();
    if (!club || !club->GetRoster()) return nullptr;
    const ObjectRef ref = club->GetRoster()->GetManager();
    if (ref.IsNull()) return nullptr;
    if (ref.type == ObjectType::kComputerManager) return refs::ToManager(ref);
    if (ref.type == ObjectType::kUserManager) return refs::ToUser(ref);
    return nullptr;
}

ObjectRef MatchSide::GetTacticRef() const {
    if (const Manager* m = GetManager()) return m->preferredTactic;
    if (const Club* club = GetClub()) return club->m_tactic;
    return ObjectRef(1, ObjectType::kTactic);
}

Tactic* MatchSide::GetTactic() const {
    GameWorld* world = CurrentWorld();
    if (!world) return nullptr;
    std::int32_t number = 1;
    if (const Manager* m = GetManager()) {
        number = m->preferredTactic.index;
    } else if (const Club* club = GetClub()) {
        number = club->m_tactic.index;
    }
    return world->Tactics().GetTactic(number == 0 ? 1 : number);
}

namespace {

ObjectRef LineTactic(ObjectRef ref) {
    return ref.index == 0 ? ObjectRef(1, ObjectType::kTactic) : ref;
}

}  // namespace

std::int32_t MatchSide::BackLineCount() const {
    return owner_ ? owner_->Formations().BackLineCount(LineTactic(GetTacticRef())) & 0xFF : 0;
}

std::int32_t MatchSide::MidfieldCount() const {
    return owner_ ? owner_->Formations().MidfieldCount(LineTactic(GetTacticRef())) & 0xFF : 0;
}

std::int32_t MatchSide::ForwardCount() const {
    return owner_ ? owner_->Formations().ForwardCount(LineTactic(GetTacticRef())) & 0xFF : 0;
}

std::int32_t MatchSide::GetKitColour() const {
    const Fixture* fixture = owner_ ? owner_->GetFixture() : nullptr;
    if (!fixture) return Fixture::kNoKitColour;
    return IsHomeSide() ? fixture->HomeKitColour() : fixture->AwayKitColour();
}

std::int32_t MatchSide::GetSecondKitColour() const {
    const Fixture* fixture = owner_ ? owner_->GetFixture() : nullptr;
    if (!fixture) return Fixture::kNoKitColour;
    return IsHomeSide() ? fixture->HomeSecondKitColour() : fixture->AwaySecondKitColour();
}

MatchPlayer* MatchSide::FindPlayer(ObjectRef ref) {
    for (MatchPlayer& p : players_) {
        if (p.player.index == ref.index && p.player.type == ref.type) return &p;
    }
    return nullptr;
}

std::int32_t MatchSide::ListPlayersInArea(std::int32_t* slots, const MatchPlayer* excluded) const {
    if (!slots || !owner_) return 0;
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < kStarters; ++i) {
        const MatchPlayer& p = Player(i);
        if (&p == excluded || !p.IsActive()) continue;
        if (owner_->Pitch().IsInAttackingPenaltyArea(p.GetDestination(), &p)) slots[n++] = i;
    }
    return n;
}

std::int32_t MatchSide::CountGoals(std::int32_t from, std::int32_t to) const {
    std::int32_t n = 0;
    for (std::uint32_t e : goals_) {
        if (EntryPlayer::Get(e) == 0) break;
        const auto m = static_cast<std::int32_t>(EntryMinute::Get(e));
        bool counted = false;
        if (from == -1 && to == -1) {
            counted = true;
        } else if (from == -1) {
            counted = m <= to;
        } else if (to == -1) {
            counted = m >= from;
        } else {
            counted = from <= m && m <= to;
        }
        if (counted) ++n;
    }
    return n;
}

std::int32_t MatchSide::CountFirstHalfGoals() const {
    if (!owner_ || owner_->CurrentPlayState() <= kPhaseHalfTimeWhistle) return 0;
    std::int32_t n = 0;
    for (std::uint32_t e : goals_) {
        if (EntryPlayer::Get(e) == 0) break;
        if (EntryMinute::Get(e) < 46) ++n;
    }
    return n;
}

std::int32_t MatchSide::CountCards(std::int32_t kind) const {
    std::int32_t n = 0;
    for (std::uint32_t e : bookings_) {
        if (EntryPlayer::Get(e) == 0) break;
        if (kind == 2 || static_cast<std::int32_t>(EntryFlag::Get(e)) == kind) ++n;
    }
    return n;
}

std::int32_t MatchSide::CountSubstitutions() const {
    std::int32_t n = 0;
    for (const SideSubstitution& s : substitutions_) {
        if (s.outgoing == 0) break;
        ++n;
    }
    return n;
}

std::int32_t MatchSide::CountInjuries() const {
    std::int32_t n = 0;
    for (const SideInjury& i : injuries_) {
        if (i.player == 0) break;
        ++n;
    }
    return n;
}

namespace {

template <typename Field>
std::int32_t SumField(const std::array<MatchPlayer, MatchSide::kPlayers>& players, bool fromA) {
    std::int32_t n = 0;
    for (const MatchPlayer& p : players)
        n += static_cast<std::int32_t>(Field::Get(fromA ? p.countersA : p.countersB));
    return n;
}

}  // namespace

std::int32_t MatchSide::CountFouls() const {
    return SumField<MatchPlayer::FoulsCommitted>(players_, true);
}
std::int32_t MatchSide::CountEvent18() const {
    return SumField<MatchPlayer::CornersTaken>(players_, true);
}
std::int32_t MatchSide::CountReceiverMarks() const {
    return SumField<MatchPlayer::Offsides>(players_, true);
}
std::int32_t MatchSide::CountShots() const {
    return SumField<MatchPlayer::Shots>(players_, false);
}
std::int32_t MatchSide::CountShotsOnTarget() const {
    return SumField<MatchPlayer::ShotsOnTarget>(players_, false);
}
std::int32_t MatchSide::CountTacklesWon() const {
    return SumField<MatchPlayer::TacklesWon>(players_, false);
}

std::int32_t MatchSide::PassCompletionPercent() const {
    const auto played = static_cast<std::uint32_t>(SumField<MatchPlayer::PassesPlayed>(players_, true));
    const auto completed = static_cast<std::uint32_t>(SumField<MatchPlayer::PassesCompleted>(players_, true));
    if (played == 0 || completed == 0) return 0;
    return static_cast<std::int32_t>(completed * 100u / played);
}

std::int32_t MatchSide::CountShootoutGoals() const {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < kStarters; ++i) {
        if (MatchPlayer::ShootoutKick::Get(Player(i).countersB) == 2) ++n;
    }
    return n;
}

std::int32_t MatchSide::CountShootoutKicks() const {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < kStarters; ++i) {
        if (MatchPlayer::ShootoutKick::Get(Player(i).countersB) != 0) ++n;
    }
    return n;
}

std::int32_t MatchSide::GetPossessionPercent() const {
    const MatchSide* other = GetOpponentSide();
    if (!owner_ || !other) return 50;
    const float elapsed = owner_->Clock();
    if (elapsed <= 0.0f) return 50;
    const float own = possession_[0];
    const float unassigned = elapsed - own - other->possession_[0];
    const float share = unassigned > 0.0f ? own + unassigned / 2.0f : own;
    return static_cast<std::int32_t>(std::floor(share / elapsed * 100.0f + 0.5f));
}

std::int32_t MatchSide::AddPossessionTime(const MatchVector& ball, float ticks) {
    const std::int32_t third = ball.z < pitch::kThird ? 0 : ball.z < pitch::kTwoThirds ? 1 : 2;
    if (owner_ && owner_->CurrentPlayState() >= kPhaseFirstHalf) {
        possession_[0] += ticks;
        possession_[static_cast<std::size_t>(third + 1)] += ticks;
    }
    return third;
}

bool MatchSide::AddGoal(MatchPlayer* scorer, std::uint8_t flag) {
    if (!scorer || !owner_) return false;
    auto free =
        std::find_if(goals_.begin(), goals_.end(), [](std::uint32_t e) { return EntryPlayer::Get(e) == 0; });
    if (free == goals_.end()) return false;
    std::uint32_t e = EntryPlayer::Set(0, scorer->player.index);
    e = EntryMinute::Set(e, static_cast<std::uint32_t>(owner_->EventMinute()));
    *free = EntryFlag::Set(e, flag & 1u);
    owner_->RecordEvent(kMatchEventGoal, scorer->player);
    ScorersText();
    return true;
}

bool MatchSide::AddBooking(MatchPlayer* player, std::uint8_t kind) {
    if (kind > 1 || !player || !owner_) return false;
    auto free = std::find_if(bookings_.begin(), bookings_.end(),
                             [](std::uint32_t e) { return EntryPlayer::Get(e) == 0; });
    if (free == bookings_.end()) return false;
    std::uint32_t e = EntryPlayer::Set(0, player->player.index);
    e = EntryMinute::Set(e, static_cast<std::uint32_t>(owner_->EventMinute()));
    *free = EntryFlag::Set(e, kind);
    owner_->RecordEvent(kind == 1 ? kMatchEventSendingOff : kMatchEventBooking, player->player);
    if (kind == 1) ReplaceSetPieceTakers(player->shirtSlot);
    ScorersText();
    return true;
}

void MatchSide::ClearPlayerHistories() {
    for (std::int32_t i = 0; i < kStarters; ++i) Player(i).ClearHistory();
}

void MatchSide::PushHistories() {
    for (std::int32_t i = 0; i < kStarters; ++i) Player(i).PushTrack();
}

void MatchSide::PopHistories() {
    for (std::int32_t i = 0; i < kStarters; ++i) Player(i).PopTrack();
}

void MatchSide::SnapToDestinations() {
    for (std::int32_t i = 0; i < kStarters; ++i) Player(i).SnapToDestination();
}

void MatchSide::ScaleMoves(float f) {
    for (std::int32_t i = 0; i < kStarters; ++i) Player(i).ScaleMove(f);
}

void MatchSide::InvalidateHomeCells() {
    for (std::int32_t i = 0; i < kStarters; ++i) Player(i).homeCellDirty = 1;
}

void MatchSide::PrepareNewPeriod() {
    for (std::int32_t i = 0; i < kStarters; ++i) {
        MatchPlayer& p = Player(i);
        p.RecoverAtBreak();
        p.homeCellDirty = 1;
        PitchCell cell;
        p.GetHomeCell(&cell, false);
    }
}

std::int32_t MatchSide::SeparatePlayers(std::int32_t maxRestarts) {
    MatchSide* other = GetOpponentSide();
    if (!owner_ || !other) return 0;
    const MatchPlayer* holder = owner_->Ball().GetHolder();
    std::int32_t restarts = 0;
    for (std::int32_t i = 0; i < kStarters; ++i) {
        MatchPlayer& p = Player(i);
        if (&p == holder) continue;
        bool conflict = false;
        for (const MatchSide* s :
             {static_cast<const MatchSide*>(this), static_cast<const MatchSide*>(other)}) {
            for (std::int32_t k = 0; k < kStarters && !conflict; ++k) {
                const MatchPlayer& q = s->Player(k);
                if (&q != &p && Conflicts(p.live.destination, q.live.destination)) conflict = true;
            }
        }
        if (conflict && restarts < maxRestarts) {
            owner_->Pitch().ScatterPoint(&p.live.destination, 0.1f, 50);
            ++restarts;
            i = -1;
            continue;
        }
        owner_->Pitch().ClampToPitch(&p.live.destination, GetDirection() == 0, false);
    }
    return restarts;
}

void MatchSide::RunPlayers() {
    for (std::int32_t i = 0; i < kStarters; ++i) {
        if (Player(i).IsActive()) Player(i).Update();
    }
    PostManagerRemark();
    AutoSubstituteTired();
}

void MatchSide::BeginStep() {
    // A new step starts from where the last one ended.
    for (std::int32_t i = 0; i < kStarters; ++i) {
        MatchPlayer& p = Player(i);
        p.live.position = p.live.destination;
    }
}

void MatchSide::UpdatePlayerRecords() {
    for (std::int32_t i = 0; i < kStarters; ++i) Player(i).live.moveTime = 1.0f;
}

void MatchSide::EndStep() {
    SeparatePlayers();
}

std::int32_t MatchSide::ScorerLineCount() const {
    std::int32_t n = 0;
    for (std::uint32_t e : goals_) {
        if (EntryPlayer::Get(e) != 0) ++n;
    }
    return n;
}

void MatchSide::ScorersText() {
    if (!owner_ || !goalCountText_.IsSet() || !firstHalfText_.IsSet() || !scorerLines_[0].IsSet()) return;
    const std::int32_t n = ScorerLineCount();
    goalCountText_.Write("%d", n);
    if (owner_->CurrentPlayState() > kPhaseHalfTimeWhistle) firstHalfText_.Write("%d", CountFirstHalfGoals());
    // Every player the lines name: the scorers, then those sent off.
    std::array<std::uint16_t, kScorerLines> listed{};
    std::size_t named = 0;
    auto list = [&](std::uint16_t index) {
        if (std::find(listed.begin(), listed.begin() + named, index) == listed.begin() + named)
            listed[named++] = index;
    };
    for (std::uint32_t e : goals_)
        if (EntryPlayer::Get(e) != 0) list(static_cast<std::uint16_t>(EntryPlayer::Get(e)));
    for (std::uint32_t e : bookings_)
        if (EntryPlayer::Get(e) != 0 && EntryFlag::Get(e) != 0)
            list(static_cast<std::uint16_t>(EntryPlayer::Get(e)));
    const std::span<const std::uint16_t> names(listed.data(), named);
    // One line per scorer, his goals' minutes joined on it in the order
    // they came.
    std::array<std::uint16_t, kScorerLines> lineScorer{};
    std::int32_t lines = 0;
    for (std::int32_t g = 0; g < kGoalEntries; ++g) {
        const std::uint32_t e = goals_[static_cast<std::size_t>(g)];
        const auto scorer = static_cast<std::uint16_t>(EntryPlayer::Get(e));
        if (scorer == 0) continue;
        const auto minute = static_cast<std::int32_t>(EntryMinute::Get(e));
        std::int32_t line = 0;
        while (line < lines && lineScorer[static_cast<std::size_t>(line)] != scorer) ++line;
        const TextTarget& target = scorerLines_[static_cast<std::size_t>(line)];
        if (line == lines) {
            lineScorer[static_cast<std::size_t>(lines++)] = scorer;
            target.Write(" ");
            target.Write("%s %d", LineName(scorer, names).c_str(), minute);
        } else {
            target.Append(", %d", minute);
        }
    }
    // Lines beyond the scorers' are blank until a sending-off takes them.
    for (std::int32_t line = lines; line < kScorerLines; ++line)
        scorerLines_[static_cast<std::size_t>(line)].Write(" ");
    const StringTable* strings = LanguageStrings();
    const char* sentOff = strings ? strings->GetString(kSentOffText) : nullptr;
    for (std::uint32_t e : bookings_) {
        if (lines >= kScorerLines) break;
        if (EntryPlayer::Get(e) == 0 || EntryFlag::Get(e) == 0) continue;
        scorerLines_[static_cast<std::size_t>(lines++)].Write(
            "%s %s %d", LineName(static_cast<std::uint16_t>(EntryPlayer::Get(e)), names).c_str(),
            sentOff ? sentOff : "", static_cast<std::int32_t>(EntryMinute::Get(e)));
    }
    UpdateStatisticsPanel();
}

void MatchSide::UpdateStatisticsPanel() {
    const MatchSide* other = GetOpponentSide();
    if (!owner_ || !other) return;
    for (std::int32_t i = 0; i < kStatisticItems; ++i) {
        if (!statisticTexts_[static_cast<std::size_t>(i)].IsSet() ||
            !statisticBars_[static_cast<std::size_t>(i)]) {
            return;
        }
    }
    auto values = [](const MatchSide& s) {
        std::int32_t reds = 0;
        for (std::uint32_t e : s.bookings_) {
            if (EntryPlayer::Get(e) != 0 && EntryFlag::Get(e) != 0) ++reds;
        }
        return std::array<std::int32_t, kStatisticItems>{s.CountShots(),
                                                         s.CountShotsOnTarget(),
                                                         s.CountEvent18(),
                                                         s.CountReceiverMarks(),
                                                         s.CountFouls(),
                                                         s.CountCards(0),
                                                         reds,
                                                         s.GetPossessionPercent()};
    };
    const auto own = values(*this);
    const auto theirs = values(*other);
    for (std::int32_t i = 0; i < kStatisticItems; ++i) {
        const auto k = static_cast<std::size_t>(i);
        statisticTexts_[k].Write("%d", own[k]);
        if (i == kStatisticItems - 1) {
            *statisticBars_[k] = static_cast<float>(own[k]) / 100.0f;
        } else {
            const std::int32_t sum = own[k] + theirs[k];
            *statisticBars_[k] = sum == 0 ? 0.0f : static_cast<float>(own[k]) / static_cast<float>(sum);
        }
    }
}

void MatchSide::SetScoreTexts(TextTarget goals, TextTarget firstHalfGoals) {
    goalCountText_ = goals;
    firstHalfText_ = firstHalfGoals;
}

void MatchSide::SetScorerLine(std::int32_t line, TextTarget target) {
    if (line >= 0 && line < kScorerLines) scorerLines_[static_cast<std::size_t>(line)] = target;
}

void MatchSide::SetStatisticText(std::int32_t item, TextTarget target) {
    if (item >= 0 && item < kStatisticItems) statisticTexts_[static_cast<std::size_t>(item)] = target;
}

void MatchSide::SetStatisticBar(std::int32_t item, float* bar) {
    if (item >= 0 && item < kStatisticItems) statisticBars_[static_cast<std::size_t>(item)] = bar;
}

void SelectKickOffSheet(const Club& club, ObjectRef competition, TeamSheet& sheet) {
    GameWorld* world = CurrentWorld();
    const ObjectRef manager = club.GetRoster() ? club.GetRoster()->GetManager() : ObjectRef();
    if (club.IsHumanManaged()) {
        if (UserManager* user = refs::ToUser(manager)) sheet.CopyFromTactic(user->PreferredTactic());
        return;
    }
    if (!world) return;
    const Manager* computer =
        manager.type == ObjectType::kComputerManager ? refs::ToManager(manager) : nullptr;
    const std::int32_t number = computer ? computer->preferredTactic.index : club.m_tactic.index;
    sheet.AutoSelect(world->Tactics().GetTactic(number), TeamSheet::kSubstitutesUsed, competition);
}

}  // namespace varnok
