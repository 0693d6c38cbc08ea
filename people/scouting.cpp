// A scout's assignments: searching a country for players who fit the
// user's criteria, watching a player until a report is written, and
// watching a club. The scouts table advances them once a day.

#include <cstdio>
#include <vector>

#include "base/random.h"
#include "base/string_table.h"
#include "base/time_units.h"
#include "economy/player_price.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/message_parameters.h"
#include "inbox/message_tokens.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_squad_list.h"
#include "people/player.h"
#include "people/player_career.h"
#include "people/playing_position.h"
#include "people/search_sides.h"
#include "people/staff.h"
#include "people/staff_text.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::int32_t kReportRequest = msgid::kScoutReportRequest;
constexpr std::int32_t kSearchRequest = msgid::kScoutingCountry;
constexpr std::int32_t kClubWatchRequest = msgid::kScoutWatchingClub;
constexpr std::int32_t kPlayersFound = 1141;
constexpr std::int32_t kNobodyFound = 1129;
constexpr std::int32_t kPlayerReport = msgid::kScoutPlayerReport;
constexpr std::int32_t kClubWatchDone = 1144;
constexpr std::int32_t kCandidateRoom = 1000;
constexpr std::int32_t kAnyPosition = 5;

// The average current rating of the club's squad; 0 without players.
std::int32_t SquadAverage(const Club* club) {
    if (!club) return 0;
    const std::vector<Player*> squad = SquadPlayerList(*club);
    if (squad.empty()) return 0;
    std::int32_t sum = 0;
    for (const Player* p : squad) sum += p->CurrentRating();
    return sum / static_cast<std::int32_t>(squad.size());
}

}  // namespace

// --- Report ------------------------------------------------------------------

void ScoutReport::Init(ObjectRef scoutRef, ObjectRef playerRef) {
    // Ability, rating, squad average and prices are copied in here, so later changes to the scout
    // or player don't alter them. A scout who can't be found leaves squadAverage and scoutAbility
    // at 0, a missing player leaves rating at 0.
    Clear();
    scout = scoutRef;
    player = playerRef;
    const Scout* s = refs::ToScout(scoutRef);
    squadAverage = s ? SquadAverage(refs::ToClub(s->GetClubRef())) : 0;
    scoutAbility = s ? s->GetAbility() : 0;
    const Player* p = refs::ToPlayer(playerRef);
    rating = p ? p->CurrentRating() : 0;
    const ObjectRef buyer = GetStaffServices().CurrentUserClub();
    price1 = static_cast<std::int32_t>(PlayerAskingPrice(playerRef, buyer, false));
    price2 = static_cast<std::int32_t>(PlayerAskingPrice(playerRef, buyer, false));
}

std::int32_t ScoutReport::Variant() const {
    // Seeded from the two references and the stored ability, so one report gives the same variant,
    // 0 to 2, on each call and its three texts share it.
    MinStdRandom generator(PackedTypeIndex(scout) + PackedTypeIndex(player) +
                           static_cast<std::uint32_t>(scoutAbility));
    return static_cast<std::int32_t>(generator.Next() % 3);
}

std::int32_t ScoutReport::CompareTextId() const {
    if (!player.IsPlayer()) return 0;
    // With a rating of 78 against an average of 70, d is 8 and base 581; variant 2 then gives 581
    // + 40 = 621. A d of -10 or less keeps 585.
    const std::int32_t d = rating - squadAverage;
    std::int32_t base = 585;
    if (d > 10) {
        base = 580;
    } else if (d >= 6) {
        base = 581;
    } else if (d >= 1) {
        base = 582;
    } else if (d >= -4) {
        base = 583;
    } else if (d >= -9) {
        base = 584;
    }
    return base + 20 * Variant();
}

std::int32_t ScoutReport::AgeTextId() const {
    if (!player.IsPlayer()) return 0;
    // Scouts below ability band 3 get the blank text instead of a judgement of age. PriceTextId
    // asks for band 5, and CompareTextId has no such limit.
    if (AbilityBand(scoutAbility) < 3) return kSpaceText;
    const Player* p = refs::ToPlayer(player);
    if (!p) return 0;
    const std::int32_t age = static_cast<std::int32_t>(p->GetAge());
    std::int32_t base = 587;
    if (age < PeakAge(*p)) {
        base = 588;
    } else if (age > DeclineAge(*p)) {
        base = 586;
    }
    return base + 20 * Variant();
}

std::int32_t ScoutReport::PriceTextId() const {
    if (!player.IsPlayer()) return 0;
    if (AbilityBand(scoutAbility) < 5) return kSpaceText;
    // These ids are not 20 apart like those of the other texts, so the variant picks from a table.
    constexpr std::int32_t kIds[3] = {187, 303, 304};
    return kIds[Variant()];
}

void ScoutReport::CompareText(char* buffer, std::size_t size) const {
    const std::int32_t id = CompareTextId();
    // An id of 0 leaves the buffer as the caller passed it, so it should hold valid text
    // beforehand.
    if (id != 0) CopyLanguageString(id, buffer, size);
}

void ScoutReport::AgeText(char* buffer, std::size_t size) const {
    const std::int32_t id = AgeTextId();
    if (id == kSpaceText) {
        if (buffer && size > 0) std::snprintf(buffer, size, " ");
    } else if (id != 0) {
        CopyLanguageString(id, buffer, size);
    }
}

void ScoutReport::PriceText(char* buffer, std::size_t size) const {
    const std::int32_t id = PriceTextId();
    if (id == 0 || !buffer || size == 0) return;
    if (id == kSpaceText) {
        std::snprintf(buffer, size, " ");
        return;
    }
    const StringTable* strings = LanguageStrings();
    const char* templ = strings ? strings->GetString(id) : nullptr;
    MessageParameters& params = CurrentMessageParameters();
    params.Int(ParamInt::I100) = price2;
    ExpandMessageTokens(buffer, size, templ, params);
}

// --- Assignments -------------------------------------------------------------

std::int32_t Scout::DailyUpdate(const GameClock& clock) {
    const std::uint32_t now = clock.GetMinutes();
    switch (state) {
        case kWatchPlayer:
            WatchPlayer(now);
            break;
        case kSearchCountry:
            SearchCountry(now);
            break;
        case kWatchClub:
            WatchClub(now);
            break;
        default:
            break;
    }
    PackedDate today;
    clock.GetDate(today);
    // Once a month, at the new day of the 17th, the value drops by 2 but not below 0: 5 becomes 3,
    // 1 becomes 0.
    if (clock.IsNewDay() && today.Day() == 17 && GetBits9to11() != 0) {
        SetBits9to11(GetBits9to11() > 2 ? GetBits9to11() - 2 : 0);
    }
    return 0;
}

void Scout::SetAssignment(const ScoutAssignment& a) {
    // This compares with the old state and country, so it must come before they are overwritten. A
    // new order to search the same country keeps found, which lets SearchCountry pass over players
    // it already holds. The method doesn't touch start.
    if (state == kSearchCountry && !(a.state == kSearchCountry && a.country == country)) found.clear();
    state = a.state;
    player = a.player;
    country = a.country;
    club = a.club;
    minAge = a.minAge;
    maxAge = a.maxAge;
    positionFilter = a.positionFilter;
    sideFilter = a.sideFilter;
}

ScoutAssignment Scout::GetAssignment() const {
    ScoutAssignment a;
    a.state = state;
    a.player = player;
    a.country = country;
    a.club = club;
    a.minAge = minAge;
    a.maxAge = maxAge;
    a.positionFilter = positionFilter;
    a.sideFilter = sideFilter;
    return a;
}

void Scout::StartStandingAssignment() {
    ClearAssignment();
    // DailyUpdate has no step for this state, so it lasts until another assignment or a clearing
    // replaces it.
    state = kStanding;
    start = CurrentGameMinutes();
}

void Scout::RequestPlayerReport(ObjectRef target) const {
    PostWorldMessage(GetRef(), kReportRequest, {target}, target);
}

void Scout::PostMessage380() const {
    PostWorldMessage(GetRef(), kClubWatchRequest, {club});
}

void Scout::PostMessage377() const {
    PostWorldMessage(GetRef(), kSearchRequest, {country});
}

ObjectRef Scout::FoundPlayer(std::int32_t n) const {
    if (n < 0 || n >= static_cast<std::int32_t>(found.size())) return ObjectRef();
    return found[static_cast<std::size_t>(n)];
}

void Scout::RatingWindow(std::int32_t& low, std::int32_t& high) const {
    std::int32_t best = 0;
    const Club* own = refs::ToClub(GetClubRef());
    if (own) {
        for (const Player* p : SquadPlayerList(*own)) {
            // Only squad players in the wanted group set the mark; filter 0 takes the whole squad.
            // If nobody sets it, the low byte of the team strength is used.
            if (positionFilter != 0 && PositionGroup(p->GetPosition().Code()) != positionFilter) continue;
            if (p->CurrentRating() > best) best = p->CurrentRating();
        }
        if (best == 0) best = own->TeamStrength() & 0xFF;
    }
    const std::int32_t a = GetAbility();
    // An abler scout searches a narrower window: 10 points wide above ability 90, 30 wide at 30 or
    // below. With ability 80 and a best of 70 it runs from 68 to 82.
    std::int32_t below = 10, above = 20;
    if (a > 90) {
        below = 0, above = 10;
    } else if (a > 75) {
        below = 2, above = 12;
    } else if (a > 60) {
        below = 4, above = 14;
    } else if (a > 45) {
        below = 6, above = 16;
    } else if (a > 30) {
        below = 8, above = 18;
    }
    low = best - below;
    high = best + above;
    // A best of 95 with ability 95 gives 95 to 105, which becomes 85 to 100, so a very strong
    // squad still leaves a window of some width.
    if (low >= 90) low = 85;
    if (high > 100) high = 100;
}

bool Scout::FitsSearch(const Player& p, std::int32_t low, std::int32_t high) const {
    const std::int32_t age = static_cast<std::int32_t>(p.GetAge());
    // Lower bounds are included and upper bounds are not, for age and for rating: 20 to 25 accepts
    // ages 20 to 24.
    if (age < minAge || age >= maxAge) return false;
    const std::int32_t code = p.GetPosition().Code();
    if (positionFilter != kAnyPosition && positionFilter != PositionGroup(code)) return false;
    const std::int32_t rating = p.CurrentRating();
    if (rating < low || rating >= high) return false;
    // A filter outside the list fits nobody.
    const SearchSide* side = SideOfScoutFilter(sideFilter);
    if (!side || !OnSide(*side, code)) return false;
    const Club* at = refs::ToClub(p.GetClubRef());
    return !(at && at->IsHumanManaged());
}

std::int32_t Scout::FindCount() const {
    const std::int32_t a = GetAbility();
    // The draw is made before the ability is looked at, so each call uses up one global number.
    // Abler scouts get a smaller figure: 1 to 3 above ability 90, 6 to 11 at 30 or below.
    const std::uint32_t r = NextGlobalRandom();
    if (a > 90) return 1 + static_cast<std::int32_t>(r % 3);
    if (a > 75) return 2 + static_cast<std::int32_t>(r % 3);
    if (a > 60) return 3 + static_cast<std::int32_t>(r % 3);
    if (a > 45) return 4 + static_cast<std::int32_t>(r % 3);
    if (a > 30) return 4 + static_cast<std::int32_t>(r % 4);
    return 6 + static_cast<std::int32_t>(r % 6);
}

void Scout::WatchPlayer(std::uint32_t now) {
    if (player.type != ObjectType::kPlayer || start == 0) return;
    StaffServices& services = GetStaffServices();
    // This runs on each update while the watch lasts, so a player taken off the shortlist in the
    // meantime is put back.
    if (services.HasUserManager() && !services.IsShortlisted(player)) services.AddToShortlist(player);
    // Exactly a fortnight is still too early; the report comes at the first update after it.
    if (now - start <= kMinutesPerFortnight) return;
    ScoutReport made;
    made.Init(GetRef(), player);
    report = made;
    services.AddScoutReport(made);
    PostWorldMessage(GetRef(), kPlayerReport, {player}, player);
    // Comes last because the report and the message both need player, which this empties.
    ClearAssignment();
}

void Scout::WatchClub(std::uint32_t now) {
    if (start == 0 || now - start < kMinutesPerWeek) return;
    // Zero stops the next update from posting again; state and club stay as they are.
    start = 0;
    PostWorldMessage(GetRef(), kClubWatchDone, {club});
}

void Scout::SearchCountry(std::uint32_t now) {
    GameWorld* world = CurrentWorld();
    if (start == 0 || now - start <= kMinutesPerFortnight || !world) return;
    std::int32_t low = 0, high = 0;
    RatingWindow(low, high);
    std::vector<ObjectRef> candidates;
    ClubTable& clubs = world->Clubs();
    for (std::int32_t slot = 1; slot < clubs.SlotCount() && candidates.size() < kCandidateRoom; ++slot) {
        const Club* c = clubs.GetItem(slot);
        if (!c || !(c->m_country == country)) continue;
        for (const Player* p : SquadPlayerList(*c)) {
            if (candidates.size() >= kCandidateRoom) break;
            if (FitsSearch(*p, low, high)) candidates.push_back(p->GetRef());
        }
    }
    const std::int32_t count = static_cast<std::int32_t>(candidates.size());
    std::int32_t n = FindCount();
    if (n > count) n = count;
    // Emptied slots are drawn again without counting; the guard only stops
    // a draw that could never end.
    std::int32_t k = 0, guard = 0;
    while (k < n && count > 0 && guard++ < 100 * count) {
        // count stays the size of the whole list, emptied slots included, so the index remains in
        // range.
        ObjectRef& slot = candidates[NextGlobalRandom() % static_cast<std::uint32_t>(count)];
        if (slot.IsNull()) continue;
        bool known = false;
        // found may hold players from an earlier search of the same country, so a drawn player is
        // checked against it.
        for (const ObjectRef& f : found) known = known || f == slot;
        if (!known) {
            // slot refers into candidates, so it must be copied to found before it is emptied.
            // Emptying it prevents a second pick.
            found.push_back(slot);
            slot = ObjectRef();
            --n;
        }
        ++k;
    }
    while (found.size() > kFoundKept) found.erase(found.begin());
    // Judged by the whole list, so earlier finds kept for this country also count as players
    // found.
    PostWorldMessage(GetRef(), found.empty() ? kNobodyFound : kPlayersFound, {country});
}

}  // namespace varnok
