// The club's squad and season operations: team roles, remembered targets,
// players on loan at the club, transfer windows, squad reviews, counts over
// the squad, the injuries of a new game and the club's fixed random values.

#include <array>

#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_table.h"
#include "people/club.h"
#include "people/club_loan_desk.h"
#include "people/club_roles.h"
#include "people/club_roster.h"
#include "people/injuries.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_ratings.h"
#include "people/player_services.h"
#include "people/playing_position.h"
#include "people/squad_groups.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// These functions work on a club's own fields and roster, and reach the clock, the tactics and the
// competitions through the current world. The role functions reach m_role_holders through
// kRoleSlot, and roles of one group share a holder, so picking or clearing one role changes its
// partners too. The counts, the list of foreign players and the initial injuries run a small
// function over the squad through ForEachSquadPlayer. Transfer windows reduce to WindowPhase,
// which turns a time and two bounds into a phase number. Where the world or roster is needed and
// absent, the functions give up early with a neutral answer.
constexpr std::int32_t kRoles = 8;
// Where each role is stored in m_role_holders (roles 4 and 5 change places).
constexpr std::array<std::size_t, kRoles> kRoleSlot{0, 1, 2, 3, 5, 4, 6, 7};
// The first role of each role's group and how many roles the group has.
constexpr std::array<std::int32_t, kRoles> kGroupFirst{0, 1, 1, 3, 3, 3, 6, 7};
// Role 4 has first 3 and size 3, so loops from first to first + size - 1 visit roles 3, 4 and 5.
// The two tables must agree for all roles of a group, or a pick through one role would leave its
// partners with another holder.
constexpr std::array<std::int32_t, kRoles> kGroupSize{1, 2, 2, 3, 3, 3, 1, 1};
// Injuries of a new game last at most 21 days.
constexpr std::uint32_t kLongestInitialInjury = 21u * kMinutesPerDay;
// Redraws of a kind for an outfield player, and of an injury that lasts too long.
constexpr std::int32_t kKindRedraws = 50;
constexpr std::int32_t kDurationRedraws = 50;

// Two empty references also compare as the same.
bool SameRef(ObjectRef a, ObjectRef b) {
    return a.index == b.index && a.type == b.type;
}

// The squad players (active, not on loan elsewhere) as players.
template <typename Fn>
void ForEachSquadPlayer(const Club& club, Fn&& fn) {
    const ClubRoster* roster = club.GetRoster();
    if (!roster) return;
    RefList list;
    // The list needs its room before the roster fills it; when that fails, no player is visited
    // and the counts stay 0.
    if (!list.Resize(100)) return;
    roster->ListSquadPlayers(&list);
    for (const ObjectRef& ref : list) {
        if (Player* player = refs::ToPlayer(ref)) fn(*player);
    }
}

std::int32_t Attribute(const Player& player, std::int32_t index) {
    return EffectiveAttribute(player, index);
}

// A role's score for a candidate; -1 when he may not hold it.
std::int32_t RoleScore(std::int32_t role, const Player& player) {
    // The group matters only to the corner and own-half roles. PickRoleHolder accepts only scores
    // above 0, so -1 shuts a candidate out, and so does a plain score of 0.
    const std::int32_t group = PositionGroup(player.GetPosition().Code());
    switch (role) {
        case Club::kRoleCaptain:
            return player.CurrentRating() + Attribute(player, kAttributeAggression);
        case Club::kRoleCornerTaker1:
        case Club::kRoleCornerTaker2:
            return group == kGroupGoalkeeper ? -1 : Attribute(player, kAttributePassing);
        case Club::kRoleWideFreeKick1:
        case Club::kRoleDirectFreeKick:
        case Club::kRoleWideFreeKick2:
            return Attribute(player, kAttributeFinishing) + Attribute(player, kAttributePassing);
        case Club::kRoleOwnHalfFreeKick:
            return group == kGroupDefender ? Attribute(player, kAttributePassing) : -1;
        default:
            return Attribute(player, kAttributeFinishing) + Attribute(player, kAttributeShotPower);
    }
}

}  // namespace

ObjectRef Club::GetRoleHolder(std::int32_t role) const {
    if (role < 0 || role >= kRoles) return ObjectRef();
    // Role 4 is read from slot 5 and role 5 from slot 4, so code that touches m_role_holders
    // directly has to map the role first.
    return m_role_holders[kRoleSlot[static_cast<std::size_t>(role)]];
}

// Writes this one role only, unlike PickRoleHolder, so partners in a group can hold different
// players afterwards.
void SetRoleHolder(Club& club, std::int32_t role, ObjectRef holder) {
    if (role < 0 || role >= kRoles) return;
    club.m_role_holders[kRoleSlot[static_cast<std::size_t>(role)]] = holder;
}

void Club::ClearRole(std::int32_t role) {
    if (role < 0 || role >= kRoles) return;
    const std::int32_t first = kGroupFirst[static_cast<std::size_t>(role)];
    // Clearing role 2 also empties role 1, because its group starts at 1 and has two roles.
    for (std::int32_t r = first; r < first + kGroupSize[static_cast<std::size_t>(role)]; ++r) {
        m_role_holders[kRoleSlot[static_cast<std::size_t>(r)]] = ObjectRef();
    }
}

void Club::ClearRoleHolders() {
    for (std::int32_t role = 0; role < kRoles; ++role) ClearRole(role);
}

// Chooses the best-scoring starter for the role's whole group. Nothing is written until the scan
// ends, so each early return leaves the present holders as they were.
void Club::PickRoleHolder(std::int32_t role) {
    if (role < 0 || role >= kRoles) return;
    GameWorld* world = CurrentWorld();
    // The club must be the very object in the world's table; a copy of it picks nothing.
    if (!world || world->Clubs().GetItem(m_ref.index) != this) return;
    TeamSheet* sheet = nullptr;
    const ObjectRef managerRef = m_roster ? m_roster->GetManager() : ObjectRef();
    // The manager's own sheet comes first; the club's sheet for the league serves only when the
    // roster names no manager that resolves.
    if (const Manager* manager = refs::ToManager(managerRef)) {
        sheet = manager->PrepareTeamSheet(m_league);
    } else {
        sheet = GetTeamSheetForMatch(m_league);
    }
    if (!sheet) return;

    const std::int32_t first = kGroupFirst[static_cast<std::size_t>(role)];
    const std::int32_t last = first + kGroupSize[static_cast<std::size_t>(role)];
    const Player* best = nullptr;
    std::int32_t bestScore = 0;
    // Starter slot 0 is never considered for a role.
    for (std::int32_t slot = 1; slot < TeamSheet::kStarters; ++slot) {
        const Player* player = refs::ToPlayer(sheet->starters[static_cast<std::size_t>(slot)].player);
        if (!player || !player->IsActive()) continue;
        for (std::int32_t r = first; r < last; ++r) {
            // A group whose holder is still an active starter is left alone, even if a better
            // candidate was met in an earlier slot.
            if (SameRef(GetRoleHolder(r), player->GetRef())) return;
        }
        // Scoring uses the group's first role, so asking for role 5 ranks the players exactly as
        // asking for role 3 does.
        const std::int32_t score = RoleScore(first, *player);
        // Only a strictly higher score replaces the best, so of two starters on 70 the one in the
        // lower slot wins.
        if (score > bestScore) {
            best = player;
            bestScore = score;
        }
    }
    ObjectRef holder;
    if (best) {
        // The captaincy alone has a fallback: the player in starter slot 1, even if he is not
        // active. Other roles without a candidate keep their old holder.
        holder = best->GetRef();
    } else if (role == kRoleCaptain && refs::ToPlayer(sheet->starters[1].player)) {
        holder = sheet->starters[1].player;
    } else {
        return;
    }
    for (std::int32_t r = first; r < last; ++r)
        m_role_holders[kRoleSlot[static_cast<std::size_t>(r)]] = holder;
}

void Club::PickRoleHolders() {
    // With an unchanged sheet each shared group is settled once: after role 1 is picked, the scan
    // for role 2 meets the new holder among the starters and stops.
    for (std::int32_t role = 0; role < kRoles; ++role) PickRoleHolder(role);
}

void Club::OnPlayerLeft(ObjectRef player) {
    if (player.type != ObjectType::kPlayer) return;
    static constexpr std::array<std::int32_t, 7> kOrder{
        kRoleCaptain,       kRoleOwnHalfFreeKick, kRoleDirectFreeKick, kRoleWideFreeKick1,
        kRoleWideFreeKick2, kRoleCornerTaker1,    kRoleCornerTaker2};
    // PickRoleHolder stops at an active starter who already holds the role, so the leaver must be
    // off the sheet or inactive by now for the role to pass on. A successful pick also rewrites
    // the partners, which then no longer match him later in this order.
    for (std::int32_t role : kOrder) {
        if (SameRef(GetRoleHolder(role), player)) PickRoleHolder(role);
    }
    // The user's club keeps his own penalty order: his manager replaces the
    // player there (and in role 7); any other club picks role 7 again.
    UserManager* user = CurrentUserManager();
    if (user && user->GetClubRef().IsClub() && user->GetClubRef().index == m_ref.index) {
        user->OnPlayerLeft(player);
    } else if (SameRef(GetRoleHolder(kRolePenaltyTaker), player)) {
        PickRoleHolder(kRolePenaltyTaker);
    }
}

// Keeps each target once. A free slot is used before anything is overwritten, and filling one does
// not move the cursor, so the entry replaced later need not be the oldest.
void Club::RememberTarget(ObjectRef ref) {
    for (const ObjectRef& entry : m_watch_list) {
        if (SameRef(entry, ref)) return;
    }
    for (ObjectRef& entry : m_watch_list) {
        if (entry.index == 0) {
            entry = ref;
            return;
        }
    }
    // The remainder is taken before indexing as well, so the slot is in range whatever value the
    // cursor holds. From cursor 0, slot 0 is replaced and the cursor moves to 1.
    m_watch_list[m_watch_cursor % kWatchSlots] = ref;
    m_watch_cursor = static_cast<std::uint16_t>((m_watch_cursor + 1) % kWatchSlots);
}

bool Club::IsRememberedTarget(ObjectRef ref) const {
    for (const ObjectRef& entry : m_watch_list) {
        if (SameRef(entry, ref)) return true;
    }
    return false;
}

void Club::ForgetTarget(ObjectRef ref) {
    for (ObjectRef& entry : m_watch_list) {
        // Leaves a hole instead of moving the later entries up; the next new target fills it.
        if (SameRef(entry, ref)) entry = ObjectRef();
    }
}

// When no slot is free the player is silently not stored, so the caller should ask CanTakeLoan
// beforehand.
void Club::AddLoanPlayer(ObjectRef player) {
    for (ObjectRef& entry : m_loan_list) {
        if (SameRef(entry, player)) return;
        if (entry.index == 0 && entry.type == 0) {
            entry = player;
            return;
        }
    }
}

void Club::RemoveLoanPlayer(ObjectRef player) {
    for (ObjectRef& entry : m_loan_list) {
        if (SameRef(entry, player)) {
            entry = ObjectRef();
            return;
        }
    }
}

// Answers 1 when the loan can be taken, 254 when the limit on loans is reached and 253 when the
// list has no place for him.
std::int32_t Club::CanTakeLoan(ObjectRef player) const {
    const Player* found = refs::ToPlayer(player);
    const Club* lender = found ? refs::ToClub(found->GetClubRef()) : nullptr;
    // The lower limit applies only when both clubs play in league 1, and the same flag goes to the
    // desk's count. With two such loans already counted a third gets 254, while a lender from
    // another league is measured against 5.
    const bool topLeagues = m_league.index == 1 && lender && lender->m_league.index == 1;
    const std::int32_t limit = topLeagues ? 2 : 5;
    if (GetClubLoanDesk().CountLoansIn(m_ref, topLeagues) >= limit) return 254;
    for (const ObjectRef& entry : m_loan_list) {
        if (SameRef(entry, player) || entry.index == 0 || entry.type != ObjectType::kPlayer) return 1;
    }
    return 253;
}

// Answers 1 outside the window, 3 inside it, 4 in its last month, 5 in its last week and 6 in its
// last day. Both bounds belong to the window. The subtractions are unsigned, so end has to be at
// least a month of minutes for the late phases to be found.
std::int32_t Club::WindowPhase(std::uint32_t now, std::uint32_t start, std::uint32_t end) {
    if (start > end || now < start || now > end) return 1;
    // The shortest span is tested first because the longer ones contain it. With end 100000,
    // minute 98560 gives 6 and minute 98559 gives 5.
    if (now >= end - kMinutesPerDay) return 6;
    if (now >= end - kMinutesPerWeek) return 5;
    if (now >= end - kMinutesPerMonth) return 4;
    return 3;
}

std::int32_t Club::TransferWindowState(bool lateDay) const {
    const GameWorld* world = CurrentWorld();
    // A club without a league counts as having an open window.
    if (!world || m_league.index == 0) return 3;
    const GameClock& clock = world->Clock();
    const std::uint32_t now = clock.GetMinutes();
    // Leagues 2 to 4 have a single window, and lateDay makes no difference to them.
    if (m_league.index >= 2 && m_league.index <= 4) {
        return WindowPhase(now, clock.SummerWindowOpen(), clock.LowerLeagueWindowEnd());
    }
    const std::uint32_t extra = lateDay ? kMinutesPerDay : 0u;
    // WindowPhase includes its end, so the 1 is taken off to keep the closing minute itself
    // outside. A close at 100000 gives 99999 as the last open minute, or 101439 with the late day.
    const std::int32_t summer =
        WindowPhase(now, clock.SummerWindowOpen(), clock.SummerWindowClose() + extra - 1);
    if (summer != 1) return summer;
    return WindowPhase(now, clock.WinterWindowOpen(), clock.WinterWindowClose() + extra - 1);
}

std::uint32_t Club::NextWindowOpening() const {
    const GameWorld* world = CurrentWorld();
    if (!world) return 0;
    const GameClock& clock = world->Clock();
    const std::uint32_t now = clock.GetMinutes();
    if (TransferWindowState(false) != 1) return now;
    if (now < clock.WinterWindowOpen()) return clock.WinterWindowOpen();
    // The winter opening has passed by now, so the next one is the summer opening a year on from
    // the clock's present one.
    if (m_league.index != 0) return clock.SummerWindowOpen() + kMinutesPerYear;
    return now;
}

void Club::GetWindowDates(std::uint32_t* firstStart, std::uint32_t* firstEnd, std::uint32_t* secondStart,
                          std::uint32_t* secondEnd) const {
    const GameWorld* world = CurrentWorld();
    // The first pair of pointers is required and the second is optional. When this returns, the
    // caller's variables keep their old values.
    if (!firstStart || !firstEnd || !world) return;
    std::uint32_t dates[4] = {0, 0, 0, 0};
    // Clubs outside the main countries get zeros for all dates, and leagues 2 to 4 get zeros for
    // the second window.
    if (IsMainCountry(m_country.index)) {
        const GameClock& clock = world->Clock();
        if (m_league.index >= 2 && m_league.index <= 4) {
            if (!world->Definitions().GetItem(m_league.index)) return;
            dates[0] = clock.SummerWindowOpen();
            dates[1] = clock.LowerLeagueWindowEnd();
        } else {
            dates[0] = clock.SummerWindowOpen();
            dates[1] = clock.SummerWindowClose();
            dates[2] = clock.WinterWindowOpen();
            // These are the clock's plain dates; TransferWindowState already treats the closing
            // minute as closed.
            dates[3] = clock.WinterWindowClose();
        }
    }
    *firstStart = dates[0];
    *firstEnd = dates[1];
    if (secondStart) *secondStart = dates[2];
    if (secondEnd) *secondEnd = dates[3];
}

// Dividing by the minutes of a day drops the time of day, so days counts calendar days. With 0 the
// result can lie earlier today than the present minute.
void Club::ScheduleReview(std::int32_t days) {
    const std::uint32_t day =
        (CurrentGameMinutes() + kMinutesPerDay * static_cast<std::uint32_t>(days)) / kMinutesPerDay;
    // The club index spreads reviews over the hours 1 to 22. Club 45 on day 100 gets hour 45 % 22
    // + 1 = 2, so minute (2400 + 2) * 60 = 144120.
    m_next_review_time = (day * 24u + (m_ref.index % 22u) + 1u) * 60u;
}

std::int32_t Club::CountInjuredPlayers() const {
    std::int32_t count = 0;
    ForEachSquadPlayer(*this, [&count](Player& player) { count += player.IsInjured() ? 1 : 0; });
    return count;
}

std::int32_t Club::CountTransferListed() const {
    std::int32_t count = 0;
    ForEachSquadPlayer(*this, [&count](Player& player) { count += player.IsTransferListed() ? 1 : 0; });
    return count;
}

std::int32_t Club::CountWithTransferStatus(std::uint32_t mask) const {
    std::int32_t count = 0;
    // One shared bit is enough to count a player, and he counts once however many match; a mask of
    // 0 counts nobody.
    ForEachSquadPlayer(
        *this, [&count, mask](Player& player) { count += (player.GetTransferStatus() & mask) ? 1 : 0; });
    return count;
}

ObjectRef Club::CreateGeneratedPlayer(std::uint8_t position) {
    GameWorld* world = CurrentWorld();
    if (!world || !m_roster) return ObjectRef();
    const ObjectRef ref = world->Players().CreateGeneratedPlayer(m_ref, m_country);
    Player* player = refs::ToPlayer(ref);
    if (!player) return ObjectRef();
    player->SetCountryRef(m_country);
    player->SetPositionCode(position);
    player->NormalisePosition();
    // He joins the roster last, with country and position already set, and a reference that does
    // not resolve never gets this far.
    m_roster->AddMember(ref);
    return ref;
}

namespace {

// Compares exact position codes, not position groups.
bool HoldsPosition(const std::vector<ObjectRef>& fit, std::uint8_t position) {
    for (ObjectRef ref : fit) {
        const Player* player = refs::ToPlayer(ref);
        if (player && player->GetPosition().Code() == position) return true;
    }
    return false;
}

}  // namespace

// Creates at most one player, for the first goalkeeper slot of the tactic whose exact position no
// fit player holds. An empty answer means either that none was needed or that he could not be
// created.
ObjectRef Club::FillGoalkeeperSlot(ObjectRef competition) {
    GameWorld* world = CurrentWorld();
    if (!world || !m_roster || m_tactic.index == 0) return ObjectRef();
    const Tactic* tactic = world->Tactics().GetTactic(m_tactic.index);
    if (!tactic) return ObjectRef();
    const std::vector<ObjectRef> fit = m_roster->FitPlayers(competition);
    for (const TacticSlot& slot : tactic->slots) {
        if (PositionGroup(slot.position) != kGroupGoalkeeper || HoldsPosition(fit, slot.position)) continue;
        return CreateGeneratedPlayer(slot.position);
    }
    return ObjectRef();
}

std::int32_t Club::FillSquad(ObjectRef competition) {
    constexpr std::int32_t kFilledSquad = 16;
    GameWorld* world = CurrentWorld();
    if (!world || !m_roster) return 0;
    // The list is taken once and not refreshed. Two tactic slots with the same uncovered position
    // therefore each get a new player, as the first one does not appear in it.
    const std::vector<ObjectRef> fit = m_roster->FitPlayers(competition);
    const auto n = static_cast<std::int32_t>(fit.size());
    if (n >= kFilledSquad) return 0;
    std::int32_t created = 0;
    const Tactic* tactic = m_tactic.index != 0 ? world->Tactics().GetTactic(m_tactic.index) : nullptr;
    if (tactic) {
        for (const TacticSlot& slot : tactic->slots) {
            if (n + created >= kFilledSquad) break;
            if (HoldsPosition(fit, slot.position)) continue;
            if (CreateGeneratedPlayer(slot.position).IsNull()) return created;
            ++created;
        }
    }
    // Tops up without setting a position. With 11 fit players and two uncovered slots, the tactic
    // loop creates 2, this loop adds 3 to reach 16, and the answer is 5.
    while (n + created < kFilledSquad) {
        const ObjectRef ref = world->Players().CreateGeneratedPlayer(m_ref, m_country);
        Player* player = refs::ToPlayer(ref);
        if (!player) break;
        player->SetCountryRef(m_country);
        m_roster->AddMember(ref);
        ++created;
    }
    return created;
}

ObjectRef Club::GetBestPlayer() const {
    if (!m_roster) return ObjectRef();
    RefList list;
    if (!list.Resize(100)) return ObjectRef();
    m_roster->ListMembers(ObjectType::kPlayer, list);
    ObjectRef best;
    std::int32_t bestRating = 0;
    for (const ObjectRef& ref : list) {
        const Player* player = refs::ToPlayer(ref);
        // A rating must beat 0, and the earlier roster member wins a tie.
        if (player && player->CurrentRating() > bestRating) {
            best = ref;
            bestRating = player->CurrentRating();
        }
    }
    return best;
}

std::int32_t Club::ListForeignPlayers(IndexList& list) const {
    std::int32_t count = 0;
    ForEachSquadPlayer(*this, [&](Player& player) {
        // The whole country reference is compared with the club's own, and the list receives bare
        // player indices. It is not emptied here first.
        if (!player.IsActive() || SameRef(player.GetCountryRef(), m_country)) return;
        ++count;
        list.Add(player.GetRef().index);
    });
    return count;
}

// Blanks excluded entries in place and closes no gaps. The answer is the length that was passed
// in: five candidates with two excluded still give 5, so the caller must skip empty references.
std::int32_t Club::FilterCandidates(ObjectRef* refs, std::int32_t count, const RefList& excluded) {
    if (!refs || count <= 0) return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        for (const ObjectRef& ref : excluded) {
            if (SameRef(refs[i], ref)) {
                refs[i] = ObjectRef();
                break;
            }
        }
    }
    return count;
}

void Club::InitialInjuries() {
    ForEachSquadPlayer(*this, [this](Player& player) {
        // Each player has a 1 in 25 chance. The draw comes before the injury test, so an injured
        // player uses up a random number too.
        if (NextGlobalRandom() % 25 != 0 || player.IsInjured()) return;
        const bool outfield = PositionGroup(player.GetPosition().Code()) != kGroupGoalkeeper;
        Injury injury;
        // Both redraws are bounded: a table whose kinds all last too long, or
        // are all for goalkeepers, ends with the last draw instead of looping.
        for (std::int32_t attempt = 0; attempt <= kDurationRedraws; ++attempt) {
            // The first attempt is not a redraw, so at most 51 injuries are started for one
            // player. Goalkeeper-only kinds are redrawn for outfield players alone.
            std::int32_t kind = Injury::DrawAnyKind();
            for (std::int32_t redraw = 0; outfield && IsGoalkeeperOnlyKind(kind) && redraw < kKindRedraws;
                 ++redraw) {
                kind = Injury::DrawAnyKind();
            }
            injury.StartNow(kind, m_ref, 0);
            injury.DrawDuration(m_ref);
            if (injury.duration <= kLongestInitialInjury) break;
        }
        // Reached with a long duration only when all attempts failed; it is then cut to 21 days.
        if (injury.duration > kLongestInitialInjury) injury.duration = kLongestInitialInjury;
        SetInjury(player, injury);
    });
}

std::uint16_t Club::RandomClubSeedValue() const {
    const GameWorld* world = CurrentWorld();
    const std::uint32_t worldSeed = world ? world->WorldSeed() : 0;
    const std::uint32_t r1 = NextGlobalRandom();
    std::uint32_t seed = 0;
    if ((r1 & 1u) == 0) {
        // The type sits in the top byte above the index, which keeps equal indices of different
        // types apart before the world seed is added.
        seed = ((static_cast<std::uint32_t>(m_ref.type) << 24) | m_ref.index) + worldSeed;
    } else {
        DefinitionFacts league;
        if (m_league.type != ObjectType::kLeagueDefinition || m_league.index == 0 ||
            !GetPlayerServices().FindDefinition(m_league, &league)) {
            // Without a usable league this branch gives a plain random number, which does not
            // repeat from call to call.
            return static_cast<std::uint16_t>(NextGlobalRandom());
        }
        seed = ((static_cast<std::uint32_t>(league.secondRef.type) << 24) | league.secondRef.index) +
               ((static_cast<std::uint32_t>(ObjectType::kLeagueDefinition) << 24) | m_league.index) +
               worldSeed;
    }
    MinStdRandom generator(seed);
    std::array<std::uint16_t, 5> values{};
    for (std::uint16_t& value : values) value = static_cast<std::uint16_t>(generator.Next() & 0xFFFFu);
    // The generator yields the same five values for the same seed, and only the choice among them
    // is random. While world seed and league stay the same, a club with a usable league gets at
    // most ten different values, five from each kind of seed.
    return values[NextGlobalRandom() % 5];
}

void Club::GroupSquadByPosition(SquadGroups* out, bool includeInjured) const {
    if (!out) return;
    *out = SquadGroups();
    if (!m_roster) return;
    RefList list;
    if (!list.Resize(100)) return;
    out->total = static_cast<std::uint32_t>(m_roster->ListSquadPlayers(&list));
    const GameWorld* world = CurrentWorld();
    if (const Tactic* tactic = world ? world->Tactics().GetTactic(m_tactic.index) : nullptr) {
        for (const TacticSlot& slot : tactic->slots) {
            bool matched = false;
            for (std::uint32_t g = 0; g < out->groupCount; ++g) {
                SquadGroup& group = out->groups[g];
                // The loop does not stop at a match, so one tactic slot can count in several
                // groups it suits.
                if (PositionSuitability(slot.position, group.position) >= 1.0f) {
                    ++group.slots;
                    matched = true;
                }
            }
            // A slot that fits no group opens its own with its position as the group's. Once all
            // groups are in use, further unmatched slots are left out.
            if (!matched && out->groupCount < SquadGroups::kGroups) {
                SquadGroup& group = out->groups[out->groupCount++];
                group.position = slot.position;
                group.slots = 1;
            }
        }
    }
    for (const ObjectRef& ref : list) {
        const Player* player = refs::ToPlayer(ref);
        if (!player) continue;
        if (player->GetTransferStatus() & kStatusListedByClub) {
            ++out->listed;
        } else {
            ++out->notListed;
        }
        AddToSquadGroups(*player, *out, includeInjured);
    }
}

void Club::AddToSquadGroups(const Player& player, SquadGroups& groups, bool includeInjured) {
    if (!includeInjured && player.IsInjured()) return;
    // Without a tactic there are no groups; the players are then only counted as listed or not
    // listed.
    if (groups.groupCount == 0) return;
    constexpr float kBestFit = 1.1f;
    std::uint32_t best = 0;
    float bestSuitability = 0.0f;
    for (std::uint32_t g = 0; g < groups.groupCount; ++g) {
        float suitability = PositionSuitability(groups.groups[g].position, player.GetPosition().Code());
        // The cap stops a very high suitability from outweighing rating: a player rated 80 scores
        // at most 88. Groups that reach the cap tie, and the earliest one takes him.
        if (suitability > kBestFit) suitability = kBestFit;
        if (suitability > bestSuitability) {
            bestSuitability = suitability;
            best = g;
        }
    }
    // A player who suits no group lands in group 0 with a score of 0.
    SquadGroup& group = groups.groups[best];
    const float score = static_cast<float>(player.CurrentRating()) * bestSuitability;
    std::int32_t place = 0;
    // Candidates are kept from highest to lowest, and a newcomer goes ahead of an equal score.
    // With 80, 70 and 60 present, a new 70 takes place 1.
    while (place < SquadGroup::kCandidates && group.candidates[static_cast<std::size_t>(place)].score > score)
        ++place;
    if (place == SquadGroup::kCandidates) return;
    // Moves from the back so that no entry is overwritten before it is copied; when the group is
    // full the last one drops out.
    for (std::int32_t i = SquadGroup::kCandidates - 1; i > place; --i) {
        group.candidates[static_cast<std::size_t>(i)] = group.candidates[static_cast<std::size_t>(i - 1)];
    }
    group.candidates[static_cast<std::size_t>(place)] = SquadCandidate{score, player.GetRef()};
    if (group.players < SquadGroup::kCandidates) ++group.players;
}

// The definition is handed back even when the league has no running competition; the pointer is
// set to null when there is no league.
Competition* Club::RunningLeague(const CompetitionDefinition** definition) const {
    const GameWorld* world = CurrentWorld();
    const CompetitionDefinition* league =
        world && m_league.index != 0 ? world->Definitions().GetItem(m_league.index) : nullptr;
    if (definition) *definition = league;
    return league && league->HasRunningCompetition() ? league->GetCompetition() : nullptr;
}

std::int32_t Club::LeaguePositionPercent() const {
    Competition* competition = RunningLeague();
    if (!competition) return 100;
    const CompetitionTable& table = competition->GetCurrentTable();
    const std::int32_t row = table.GetClubRowIndex(m_ref);
    const std::int32_t teams = table.RowCount();
    // Rows count from 1, so 0 or less means the club is not in the table, which reads the same as
    // last place.
    if (row <= 0 || teams <= 0) return 100;
    // Lower is better and the division rounds down: first of 20 gives 5, first of 24 gives 4, and
    // last gives 100.
    return row * 100 / teams;
}

}  // namespace varnok
