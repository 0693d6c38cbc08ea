#include "people/player_generation.h"

#include <cstring>

#include "base/packed_date.h"
#include "base/random.h"
#include "competitions/competition_definition_table.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_career.h"
#include "people/player_database.h"
#include "people/player_ratings.h"
#include "people/player_services.h"
#include "people/staff.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::int32_t kYoungestAgeLimit = 17;
constexpr std::int32_t kClubLowBelowStrength = 32;
constexpr std::int32_t kClubHighBelowStrength = 2;
constexpr std::int32_t kDefaultLow = 38;
constexpr std::int32_t kDefaultHigh = 58;
constexpr std::int32_t kExplicitBoundsRaise = 8;
constexpr std::int32_t kLowestLow = 30;
constexpr std::int32_t kHighestLow = 70;
constexpr std::int32_t kLowestHigh = 40;
// The new player's base ability lies this far below his template's rating.
constexpr std::int32_t kBaseBelowTemplate = 8;
constexpr std::int32_t kLowestBase = 30;

// The club's league (a definition) can be used for new players: it exists,
// is active and has its competition.
bool LeagueAvailable(const Club& club, ObjectRef* country) {
    if (club.m_league.type != ObjectType::kLeagueDefinition || club.m_league.index == 0) return false;
    const CompetitionDefinition* league = FindDefinition(club.m_league);
    if (!league || !league->IsActive() || !league->GetCompetition()) return false;
    *country = league->Country();
    return true;
}

ObjectRef DrawCountry(const Club* club, ObjectRef country) {
    if (country.type == Country::kType && country.index != 0) return country;
    ObjectRef leagueCountry;
    if (club && LeagueAvailable(*club, &leagueCountry)) {
        return NextGlobalRandom() % 7 != 0 ? leagueCountry : ObjectRef();
    }
    if (club) return NextGlobalRandom() % 7 != 0 ? club->m_country : ObjectRef();
    return ObjectRef();
}

// The template: a random player of the table (slots drawn on the global
// generator while empty, GetRandomItem) rated low..min(high, 80), drawn
// again up to kTemplateDraws times; then the last one drawn. The record being
// filled is never its own template; with no other player at all there is
// none.
const Player* DrawTemplate(const PlayerDatabase& players, const Player& self, std::int32_t low,
                           std::int32_t high) {
    const std::int32_t top = high < kTemplateRatingCap ? high : kTemplateRatingCap;
    bool anyOther = false;
    players.ForEachConst([&](const Player& p) { anyOther = anyOther || &p != &self; });
    if (!anyOther) return nullptr;
    const Player* last = nullptr;
    for (std::int32_t i = 0; i < kTemplateDraws || !last; ++i) {
        const Player* drawn = players.GetRandomItem();
        if (!drawn || drawn == &self) continue;
        last = drawn;
        const std::int32_t rating = drawn->CurrentRating();
        if (rating >= low && rating <= top) return drawn;
    }
    return last;
}

}  // namespace

void GenerationRatingRange(std::int32_t clubStrength, bool hasClub, std::int32_t low, std::int32_t high,
                           std::int32_t* outLow, std::int32_t* outHigh) {
    std::int32_t lo = hasClub ? clubStrength - kClubLowBelowStrength : kDefaultLow;
    std::int32_t hi = hasClub ? clubStrength - kClubHighBelowStrength : kDefaultHigh;
    if (low != 0 && high != 0) {
        lo = low + kExplicitBoundsRaise;
        hi = high + kExplicitBoundsRaise;
    }
    if (lo < kLowestLow) lo = kLowestLow;
    if (hi < kLowestHigh) hi = kLowestHigh;
    if (lo > kHighestLow) lo = kHighestLow;
    *outLow = lo;
    *outHigh = hi;
}

namespace {

constexpr std::uint32_t kSurnameRedraws = 8;

// Another player of the club shows the same short name ("F surname").
bool ClubHasShortName(const Club& club, const Player& player) {
    if (!club.GetRoster()) return false;
    char own[64];
    player.GetShortName(own, sizeof(own));
    for (const ObjectRef& member : club.GetRoster()->Members()) {
        if (!member.IsPlayer() || member == player.GetRef()) continue;
        const Player* other = refs::ToPlayer(member);
        if (!other) continue;
        char theirs[64];
        other->GetShortName(theirs, sizeof(theirs));
        if (std::strcmp(own, theirs) == 0) return true;
    }
    return false;
}

}  // namespace

void KeepSurnameUniqueInClub(Player& player, ObjectRef club, std::uint32_t seed) {
    const Club* owner = club.IsClub() ? refs::ToClub(club) : nullptr;
    if (!owner || player.GetSurnameId() == 0) return;
    PlayerServices& services = GetPlayerServices();
    for (std::uint32_t k = 1; k <= kSurnameRedraws && ClubHasShortName(*owner, player); ++k) {
        const std::uint16_t id = services.RandomSurname(seed + k, player.GetCountryRef());
        if (id != 0) player.SetSurnameId(id);
    }
}

std::int32_t Generate(Player& player, ObjectRef club, ObjectRef country, std::int32_t ageLimit,
                      std::int32_t low, std::int32_t high) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    PlayerServices& services = GetPlayerServices();
    player.SetRecordedAge(0);

    // Birth date: a random day of a random month, in the year he turns 17
    // or up to (age limit - 18) years before it.
    PackedDate today;
    today.SetFromMinutes(CurrentGameMinutes());
    const std::int32_t limit = ageLimit < kYoungestAgeLimit ? kYoungestAgeLimit : ageLimit;
    const auto month = static_cast<std::int32_t>(NextGlobalRandom() % 12) + 1;
    std::int32_t year = today.Year() - kYoungestAgeLimit;
    if (limit != kYoungestAgeLimit) {
        year -= static_cast<std::int32_t>(NextGlobalRandom() %
                                          static_cast<std::uint32_t>(limit - kYoungestAgeLimit));
    }
    const auto day =
        static_cast<std::int32_t>(NextGlobalRandom() % static_cast<std::uint32_t>(DaysInMonth(month, year))) +
        1;
    player.SetBirthDate(PackedDate::Make(static_cast<std::uint32_t>(year), static_cast<std::uint32_t>(month),
                                         static_cast<std::uint32_t>(day))
                            .ToMinutes());

    // Nationality and names.
    const Club* owner = club.IsClub() ? refs::ToClub(club) : nullptr;
    player.SetCountryRef(DrawCountry(owner, country));
    const std::uint32_t nameSeed = CurrentGameMinutes() + player.GetBirthDate();
    player.SetFirstNameId(services.RandomFirstName(nameSeed, player.GetCountryRef()));
    player.SetSurnameId(services.RandomSurname(nameSeed, player.GetCountryRef()));
    KeepSurnameUniqueInClub(player, club, nameSeed);
    player.SetKnownAsNameId(0);

    // A free agent until a club takes him: leaving for no club asks for the
    // released status (a generated player keeps status 1: the release is
    // refused for him).
    player.SetClub(ObjectRef(0, ObjectType::kClub));
    player.SetLoanClub(0);

    std::int32_t lo = 0;
    std::int32_t hi = 0;
    GenerationRatingRange(owner ? owner->TeamStrength() : 0, owner != nullptr, low, high, &lo, &hi);
    const Player* source = DrawTemplate(world->Players(), player, lo, hi);
    if (!source) return 0;

    player.SetPositionCode(source->GetPosition().Code());
    player.NormalisePosition();
    player.SetSquadNumber(source->IsOnLoan() ? source->GetLoanSquadNumber() : source->GetSquadNumber());
    SetFitness(player, 100);
    // A template rated 8 or less would leave nothing of a base ability.
    const std::int32_t base = source->CurrentRating() - kBaseBelowTemplate;
    player.SetBaseAbility(base > 0 ? base : kLowestBase);

    for (std::int32_t index = 7; index <= Player::kLastAttribute; ++index) {
        // The template's skill as his age shows it, not as his club trains it.
        const std::int32_t e = UntrainedAttribute(*source, source->GetStoredAttribute(index));
        const std::int32_t v = e > 0 ? e - 2 : e;
        player.SetStoredAttribute(index, AttributeFromEffective(player, v));
        if (EffectiveAttribute(player, index) < kGeneratedSkillFloor) {
            player.SetStoredAttribute(
                index,
                AttributeFromEffective(player, 10 + static_cast<std::int32_t>(NextGlobalRandom() % 10)));
        }
    }

    SetPotential(player, PotentialForAge(player, AgeAt(player, CurrentGameMinutes())));
    AgeFactor(player, CurrentGameMinutes());
    player.SetNotSelectable(0);
    player.SetActive(1);
    return 1;
}

void YouthCoachRange(std::int32_t band, std::int32_t strength, bool lucky, std::int32_t* low,
                     std::int32_t* high) {
    if (band < 1 || band > 6) {
        *low = 0;
        *high = 0;
        return;
    }
    // Band 1 finds players 50..40 below the club's strength; each band up
    // five nearer; luck gives ten more at the top.
    const std::int32_t below = 50 - 5 * (band - 1);
    *low = strength - below;
    *high = strength - below + (lucky ? 20 : 10);
}

std::int32_t GenerateYouthPlayer(Player& player, ObjectRef club, ObjectRef country, std::int32_t ageLimit) {
    std::int32_t low = 0;
    std::int32_t high = 0;
    const Club* owner = club.IsClub() ? refs::ToClub(club) : nullptr;
    const ClubRoster* roster = owner ? owner->GetRoster() : nullptr;
    const Coach* youthCoach = roster ? roster->GetYouthCoach() : nullptr;
    if (youthCoach) {
        const bool lucky = NextGlobalRandom() % 10 == 0;
        YouthCoachRange(youthCoach->GetAbilityBand(), owner->TeamStrength(), lucky, &low, &high);
    }
    return Generate(player, club, country, ageLimit, low, high);
}

}  // namespace varnok
