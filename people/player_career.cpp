/*
 * Works out how a player's ability follows his age and what becomes of his record when his career
 * ends. The ages of peak, decline and retirement come from small seeded draws that are repeated on
 * demand. SetRef fixes the potential, rescales the attributes and sets the age factor; SeasonEnd
 * moves that factor on and sends a player who has reached his retirement age to EndCareer,
 * directly or by way of RetireToManager. EndCareer reports the end, then Regenerate writes a new
 * youngster over the same record, so anything wanted from the old player must be read before that.
 */
#include "people/player_career.h"

#include <cmath>

#include "base/news_feed.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "base/time_units.h"
#include "economy/loan.h"
#include "inbox/message_ids.h"
#include "people/player.h"
#include "people/player_contract.h"
#include "people/player_generation.h"
#include "people/player_ratings.h"
#include "people/player_services.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// Offsets that make each career age a stream of its own from the seed byte.
constexpr std::uint32_t kPeakSeedOffset = 100;
constexpr std::uint32_t kDeclineSeedOffset = 10;
constexpr std::uint32_t kRetirementSeedOffset = 123;
constexpr std::int32_t kLatestDeclineAge = 31;
// The ages at which the curve starts and ends.
constexpr std::int32_t kCurveStartAge = 16;
constexpr std::int32_t kCurveEndAge = 42;
// Nobody retires at the end of a season before this year is over.
constexpr std::int32_t kRetirementNews = msgid::kRetirementNews;
// One retiring player in this many at a computer club becomes a manager.
constexpr std::uint32_t kManagerOneIn = 50;
constexpr std::int32_t kEarlyRetirementRating = 35;
// A reused record is aged 16 up to 20.
constexpr std::uint32_t kRegeneratedMinAge = 16u * kMinutesPerYear;
constexpr std::uint32_t kRegeneratedAgeSpan = 4u * kMinutesPerYear;
constexpr std::uint32_t kRegenerateSeedOffset = 1234;
constexpr std::uint32_t kSurnameSeedOffset = 10;

bool IsGoalkeeper(const Player& player) {
    return player.GetPosition().Group() == kGroupGoalkeeper;
}

// The generator is made anew on each call, so a player and an offset give the same number however
// often, and in whatever order, the ages are asked for.
std::uint32_t SeedStep(const Player& player, std::uint32_t offset) {
    MinStdRandom generator(static_cast<std::uint32_t>(player.GetSeedByte()) + offset);
    return generator.Next();
}

std::int32_t Clamp(std::int32_t value, std::int32_t lo, std::int32_t hi) {
    if (value < lo) return lo;
    return value > hi ? hi : value;
}

std::int32_t CurrentYear() {
    PackedDate date;
    date.SetFromMinutes(CurrentGameMinutes());
    return date.Year();
}

// The factor for a share x of the potential: truncated to 0..255 steps, then
// the share it stands for is kept within 0.1..1.
std::int32_t FactorFromShare(float x) {
    float factor = std::trunc(x * 255.0f);
    float share = factor / 255.0f;
    // The lower limit comes out as 25, since 0.1 x 255 = 25.5 is truncated; a share of 1 gives
    // 255.
    if (share < 0.1f) share = 0.1f;
    if (share > 1.0f) share = 1.0f;
    return static_cast<std::int32_t>(std::trunc(share * 255.0f));
}

// The potential lost for every year before the peak (or after the decline
// age) when no recorded age gives the slope.
float CurveRate(float pot, float peak, float years) {
    return (pot - pot * static_cast<float>(kCurveStartAge) / peak) / years;
}

// Divides by the potential, so it must not be called when that is 0; AgeFactor settles that case
// first.
float ShareBeforePeak(const Player& player, std::int32_t age, std::int32_t peak) {
    std::int32_t recorded = player.GetRecordedAge();
    auto pot = static_cast<float>(player.GetPotential());
    auto base = static_cast<float>(player.GetBaseAbility());
    // From a recorded age the ability runs in a straight line from the base ability up to the
    // potential at the peak. Base 50, potential 80, recorded age 18, peak 24 and age 21 give 50 +
    // 30 x 0.5 = 65, a share of 0.8125. The strict comparison also keeps the divisor above zero.
    if (recorded != 0 && recorded < peak) {
        float k = static_cast<float>(age - recorded) / static_cast<float>(peak - recorded);
        return (base + (pot - base) * k) / pot;
    }
    float rate = CurveRate(pot, static_cast<float>(peak), static_cast<float>(peak - kCurveStartAge));
    // Only whole points are lost: potential 80, peak 24 and age 20 give 4 x 3.33 = 13.3, cut to
    // 13, and a share of 1 - 13/80 = 0.8375.
    float deficit = std::trunc(static_cast<float>(peak - age) * rate);
    return 1.0f - deficit / pot;
}

float ShareAfterDecline(const Player& player, std::int32_t age, std::int32_t peak, std::int32_t decline) {
    std::int32_t recorded = player.GetRecordedAge();
    auto pot = static_cast<float>(player.GetPotential());
    auto base = static_cast<float>(player.GetBaseAbility());
    if (recorded != 0 && recorded >= decline) {
        float rate = recorded == decline ? pot - base : (pot - base) / static_cast<float>(recorded - decline);
        return (pot - static_cast<float>(recorded - decline) * rate) / pot;
    }
    float rate = CurveRate(pot, static_cast<float>(peak), static_cast<float>(kCurveEndAge - decline));
    // The added 1 makes the decline age itself cost a year. Potential 80, peak 24, decline age 31
    // and age 33 lose 3 x 2.42 = 7.27, cut to 7, which leaves a share of 0.9125.
    float deficit = std::trunc(static_cast<float>(age - decline + 1) * rate);
    float lost = deficit / pot;
    if (lost > 1.0f) lost = 1.0f;
    return 1.0f - lost;
}

// A name id of 0 stays 0 and takes no number from the generator. When the service answers 0, the
// old name is kept.
void DrawNewNames(Player& player, MinStdRandom& generator) {
    PlayerServices& services = GetPlayerServices();
    if (player.GetFirstNameId() != 0) {
        std::uint16_t id = services.RandomFirstName(generator.Next(), player.GetCountryRef());
        if (id != 0) player.SetFirstNameId(id);
    }
    if (player.GetSurnameId() != 0) {
        std::uint16_t id =
            services.RandomSurname(generator.Next() + kSurnameSeedOffset, player.GetCountryRef());
        if (id != 0) player.SetSurnameId(id);
    }
}

}  // namespace

std::int32_t AgeBonus(std::int32_t age) {
    if (age < 16) return 0;
    if (age <= 20) return (21 - age) * 4;
    if (age <= 31) return 0;
    if (age <= 36) return (age - 31) * 4;
    return 3 * age - 93;
}

// A drawn value of 0.5 gives an outfield player 0.5 x 3.6 + 24.5 = 26.3, so a peak of 26; the same
// value puts a goalkeeper's peak three years later.
std::int32_t PeakAge(const Player& player) {
    MinStdRandom generator(static_cast<std::uint32_t>(player.GetSeedByte()) + kPeakSeedOffset);
    float u = MinStdRandomSignedUnit(&generator);
    if (IsGoalkeeper(player)) {
        return Clamp(static_cast<std::int32_t>(std::trunc(u * 3.0f * 1.2f + 27.5f)), 24, 31);
    }
    return Clamp(static_cast<std::int32_t>(std::trunc(u * 3.0f * 1.2f + 24.5f)), 21, 28);
}

// The remainder is 0..10. A peak of 28 and a remainder of 7 would give 36, which is cut to 31. A
// goalkeeper who peaks at 31 also declines from 31, so he has no level years in between.
std::int32_t DeclineAge(const Player& player) {
    std::uint32_t r = SeedStep(player, kDeclineSeedOffset);
    std::int32_t decline = PeakAge(player) + static_cast<std::int32_t>(r % 11u) + 1;
    return decline > kLatestDeclineAge ? kLatestDeclineAge : decline;
}

std::int32_t RetirementAge(const Player& player) {
    // The draw is a percentage cut into bands: 12 gives an outfield player 35. Moving a limit also
    // shifts the retirement of existing players, as the age is worked out again each time.
    std::uint32_t c = SeedStep(player, kRetirementSeedOffset) % 100u;
    if (IsGoalkeeper(player)) {
        if (c < 33) return 36;
        return c < 66 ? 37 : 38;
    }
    if (c < 5) return 34;
    if (c < 20) return 35;
    if (c < 50) return 36;
    return c < 75 ? 37 : 38;
}

std::int32_t AgeAt(const Player& player, std::uint32_t now) {
    // The clock minute must not lie before the birth date: the unsigned difference would wrap
    // round to an age of thousands of years.
    return static_cast<std::int32_t>((now - player.GetBirthDate()) / kMinutesPerYear);
}

std::int32_t PotentialForAge(Player& player, std::int32_t age) {
    std::int32_t peak = PeakAge(player);
    std::int32_t decline = DeclineAge(player);
    std::int32_t base = player.GetBaseAbility();
    if (!player.IsGenerated()) player.SetRecordedAge(age);
    // Base 50 at age 18 with a peak of 24 leaves room for 100 - 50 - 12 = 38 points; 38 x 6 / 8
    // gives 28 whole points and a potential of 78. From the peak until the decline age nothing is
    // added.
    std::int32_t room = 100 - base - AgeBonus(age);
    std::int32_t f = base;
    if (age < peak) {
        f = base + room * (peak - age) / (peak - kCurveStartAge);
    } else if (age >= decline) {
        f = base + room * (age - decline + 1) / (kCurveEndAge - decline);
    }
    // The room turns negative when base and bonus together pass 100, as in 100 - 95 - 20 = -15 at
    // age 16; the base ability is the answer then.
    if (f < base) return base;
    return f > 99 ? 99 : f;
}

void AgeFactor(Player& player, std::uint32_t now) {
    std::int32_t age = AgeAt(player, now);
    std::int32_t peak = PeakAge(player);
    std::int32_t decline = DeclineAge(player);
    // Between peak and decline, and with no potential to realise, he is at
    // his best.
    if ((age >= peak && age < decline) || player.GetPotential() == 0) {
        player.SetAgeFactor(FactorFromShare(1.0f));
        return;
    }
    float share =
        age < peak ? ShareBeforePeak(player, age, peak) : ShareAfterDecline(player, age, peak, decline);
    player.SetAgeFactor(FactorFromShare(share));
}

void Player::SetRef(const ObjectRef& ref) {
    Person::SetRef(ref);
    if (ref.index == 0 || ref.type == 0) return;
    // The order matters: PotentialForAge may record the age, and AgeFactor at the end reads both
    // that age and the new potential.
    SetStoredAttribute(kAttributePotential, PotentialForAge(*this, static_cast<std::int32_t>(GetAge())));
    RescaleAttributes(*this);
    AgeFactor(*this, CurrentGameMinutes());
}

void SeasonEnd(Player& player) {
    if (player.IsGenerated()) return;
    PlayerServices& services = GetPlayerServices();
    auto age = static_cast<std::int32_t>(player.GetAge());
    std::int32_t retirement = RetirementAge(player);
    // From the retirement age on the factor stays as it is, even when a loan or the first game
    // year puts the retirement off. A player who does retire gets a fresh factor in Regenerate.
    if (age < retirement) AgeFactor(player, CurrentGameMinutes());

    if (CurrentYear() > kFirstGameYear && age >= retirement && !player.IsOnLoan()) {
        ObjectRef club = player.GetClubRef();
        if (club.IsClub())
            services.PostMessage(MakeMessage(GeneralNews(), kRetirementNews, {player.GetRef()}));
        if (club.IsClub() && services.IsHumanClub(club)) {
            EndCareer(player);
        } else if (NextGlobalRandom() % kManagerOneIn == 0) {
            RetireToManager(player);
        } else {
            EndCareer(player);
        }
    }

    // The club is read again because the record may by now hold a new player, whom Regenerate
    // takes out of a human club. The lines below then apply to the newcomer.
    ObjectRef club = player.GetClubRef();
    ClubFacts facts;
    if (club.IsClub() && services.GetClubFacts(club, &facts)) {
        player.SetRelativeRating(static_cast<std::int8_t>(player.CurrentRating() - facts.teamStrength));
    }
    player.SetRecentMatchCount(0);
    player.SetRecentMatchBits(0);
}

bool ShouldRetireEarly(const Player& player) {
    if (static_cast<std::int32_t>(player.GetAge()) < DeclineAge(player)) return false;
    if (player.GetAppearances() != 0 || player.CurrentRating() > kEarlyRetirementRating) return false;
    ObjectRef club = player.GetClubRef();
    if (!club.IsClub()) return true;
    PlayerServices& services = GetPlayerServices();
    if (services.IsHumanClub(club)) return false;
    ClubCompetitionEntries entries;
    std::uint8_t flags = 0;
    // Club entries or a league definition that cannot be found count as a yes, so at a computer
    // club only a league found with bit 0 set keeps him playing.
    if (!services.GetClubEntries(club, &entries)) return true;
    if (!services.GetDefinitionFlagByte(entries.league, &flags)) return true;
    return (flags & 1u) == 0;
}

void EndCareer(Player& player) {
    // Comes first, while the record still describes the player who is leaving.
    GetPlayerServices().CareerEnded(player);
    Regenerate(player);
}

void Regenerate(Player& player) {
    PlayerServices& services = GetPlayerServices();
    GameWorld* world = CurrentWorld();
    // The seed depends on the record's index alone, so each reuse of a record draws the same
    // numbers; the birth date still moves with the clock. A seed of 0 is replaced because a
    // multiplicative generator never gets away from 0.
    std::uint32_t seed = player.GetRef().index + kRegenerateSeedOffset;
    MinStdRandom generator(seed != 0 ? seed : 1);
    // A loan he is playing out ends first: he goes back to his own club,
    // which then deals with the new player he becomes.
    if (world) world->Loans().EndRunningLoanOfPlayer(player.GetRef(), true);
    // Read only after the running loan has ended, so that the roster work below concerns the club
    // he went back to.
    ObjectRef club = player.GetClubRef();
    bool atClub = club.IsClub();
    bool humanClub = atClub && services.IsHumanClub(club);

    if (atClub) services.RemoveRosterMember(club, player.GetRef());
    services.CancelTransferBids(player.GetRef());
    if (world) world->Loans().EndLoansOfPlayer(player.GetRef());

    std::uint32_t now = CurrentGameMinutes();
    // The remainder is under four years, so he is 16 to 19 in whole years. This must come before
    // AgeFactor and RenewContract, which both work from his age.
    player.Person::SetBirthDate(now - kRegeneratedMinAge - generator.Next() % kRegeneratedAgeSpan);
    DrawNewNames(player, generator);
    // He stays at a computer club, which must not hold his new name twice.
    if (atClub && !humanClub) KeepSurnameUniqueInClub(player, club, seed + kSurnameSeedOffset);

    player.SetKnownAsNameId(0);
    if (!player.IsOnLoan()) player.StoreTransferStatus(kStatusNormal);
    // Without a recorded age, AgeFactor below uses the general slope and not the line drawn for
    // the old player.
    player.SetRecordedAge(0);
    player.SetNotSelectable(0);
    AgeFactor(player, now);

    if (atClub && humanClub) {
        // An empty club also brings the released status with it, through Player::SetClub.
        player.SetClub(ObjectRef(0, ObjectType::kClub));
    } else if (atClub) {
        services.AddRosterMember(club, player.GetRef());
        // The length follows his new age: 3 years at 16 to 18, 4 years at 19.
        RenewContract(player, true);
    } else {
        player.StoreTransferStatus(kStatusReleased);
    }

    player.MatchCounters().Reset();
    Injury& injury = player.GetInjury();
    injury.kind = 0;
    injury.start = 0;
    injury.duration = 0;
    player.SetLastInjuryKind(0);
}

ObjectRef RetireToManager(Player& player) {
    PlayerServices& services = GetPlayerServices();
    services.RemovePlayerContract(player.GetRef(), player.GetClubRef());
    // Has to come before EndCareer, which overwrites the record the manager is made from. The
    // record is reused even when no manager came of it.
    ObjectRef manager = services.CreateManagerFromPlayer(player);
    EndCareer(player);
    return manager;
}

}  // namespace varnok
