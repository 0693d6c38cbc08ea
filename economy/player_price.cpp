/*
 * Prices a player by multiplying a base from his ability by step-table factors in single
 * precision, then rounding to money steps. ComputedValue gives the market value that PlayerValue
 * returns; AskingPrice starts from it and adds the premium, the pair-seeded factor and the
 * contract cuts; PlayerBidPrice picks a point between the two. A set price, where the caller
 * allows it, replaces the calculation. Player, club and part of the pair seed come from the
 * TransferWorld, so one must be installed first.
 */
#include "economy/player_price.h"

#include <array>

#include "base/random.h"
#include "economy/money_formatter.h"
#include "economy/transfer_world.h"
#include "people/transfer_status.h"

namespace varnok {

namespace {

constexpr std::int32_t kFeeScale = 1;
constexpr std::int32_t kTopMix = 100;
constexpr std::uint32_t kLowestValue = 1000;

// Ability-mix factors for mixes 65..100; every mix up to 64 has 0.015.
constexpr std::array<float, 36> kMixFactors{
    0.016f, 0.02f, 0.025f, 0.03f, 0.035f, 0.036f, 0.037f, 0.038f, 0.039f, 0.04f, 0.045f, 0.05f,
    0.055f, 0.06f, 0.065f, 0.07f, 0.08f,  0.09f,  0.10f,  0.12f,  0.14f,  0.16f, 0.18f,  0.20f,
    0.225f, 0.25f, 0.26f,  0.27f, 0.28f,  0.29f,  0.30f,  0.32f,  0.34f,  0.36f, 0.38f,  0.40f,
};

// Ages 28..37.
constexpr std::array<float, 10> kAgeFactors{1.0f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.1f, 0.05f, 0.05f, 0.05f};

// Playing-time percentage / 5, 0..20.
constexpr std::array<float, 21> kPlayingTimeFactors{
    0.65f, 0.65f, 0.65f, 0.70f, 0.70f, 0.75f, 0.75f, 0.80f, 0.80f, 0.85f, 0.85f,
    0.90f, 0.90f, 0.95f, 0.95f, 1.0f,  1.0f,  1.0f,  1.0f,  1.0f,  1.0f,
};

// Average ratings up to 500, 525, ... 975 in steps of 25; above: 1.75.
constexpr std::array<float, 20> kRatingFactors{
    0.35f, 0.4f, 0.45f, 0.5f, 0.55f, 0.6f, 0.7f,  0.8f, 0.9f,  1.0f,
    1.1f,  1.2f, 1.3f,  1.4f, 1.45f, 1.5f, 1.55f, 1.6f, 1.65f, 1.7f,
};

bool HasClub(const TransferPlayerFacts& player) {
    return player.club.IsClub();
}

// PlayerValue without the set price: 0 without a club unless allowNoClub.
std::uint32_t ComputedValue(const TransferPlayerFacts& player, bool allowNoClub) {
    const bool hasClub = HasClub(player);
    if (!allowNoClub && !hasClub) return 0;
    const std::int32_t mix = AbilityMix(player);
    // The clamp to 0..100 keeps a negative mix from wrapping to a huge unsigned number, and holds
    // the fourth power at or below 100,000,000, which fits 32 bits.
    const std::uint32_t index = static_cast<std::uint32_t>(mix < 0 ? 0 : (mix > kTopMix ? kTopMix : mix));
    // A mix of 80 gives 40,960,000 x 0.07, about 2,867,200 before the other factors.
    float value = static_cast<float>(index * index * index * index) *
                  AbilityMixFactor(static_cast<std::int32_t>(index));
    value *= PositionPriceFactor(player.group);
    // Goalkeepers last longer: they count two years younger.
    const std::int32_t age = player.group == 4 ? player.age - 2 : player.age;
    // A goalkeeper of 32 is read at 30 and keeps 0.8, where an outfield player of 32 has 0.4.
    value *= ValueAgeFactor(age);
    value *= PlayingTimeFactor(player.playingTimePercent);
    // Below ten matches the average is left out, so a few games can't swing the value.
    if (player.matchCount >= 10) value *= AverageRatingFactor(player.averageRating);
    if (hasClub) {
        TransferClubFacts club;
        if (GetTransferWorld().GetClub(player.club, &club)) value *= ClubLevelFactor(club.level);
    }
    const std::uint32_t rounded = RoundMoney(static_cast<std::uint32_t>(value), kFeeScale);
    return rounded < kLowestValue ? kLowestValue : rounded;
}

// Dearer players get a smaller premium, and class 0 gets more than class 1: a base of 6,000,000
// lies in band 2, so 1.25 or 1.15. Any other class gets none.
float PremiumFactor(std::int32_t premiumClass, std::uint32_t base) {
    const std::int32_t band = base < 2500000u    ? 0
                              : base < 5000000u  ? 1
                              : base < 10000000u ? 2
                              : base < 20000000u ? 3
                                                 : 4;
    if (premiumClass == 0) {
        constexpr std::array<float, 5> factors{1.45f, 1.35f, 1.25f, 1.15f, 1.05f};
        return factors[static_cast<std::size_t>(band)];
    }
    if (premiumClass == 1) {
        constexpr std::array<float, 5> factors{1.35f, 1.25f, 1.15f, 1.05f, 1.0f};
        return factors[static_cast<std::size_t>(band)];
    }
    return 1.0f;
}

// The higher the rating, the deeper the cut: 95 leaves 0.2 of the price, 50 or less leaves 0.45.
float OptionBFactor(std::int32_t rating) {
    if (rating > 90) return 0.2f;
    if (rating > 80) return 0.25f;
    if (rating > 70) return 0.3f;
    if (rating > 60) return 0.35f;
    if (rating > 50) return 0.4f;
    return 0.45f;
}

}  // namespace

// Before the decline age, current 80 and raw 90 give (240 + 180) / 5 = 84; from that age on the
// same player gives 80.
std::int32_t AbilityMix(const TransferPlayerFacts& player) {
    const std::int32_t h = player.age >= player.declineAge ? player.currentRating : player.rawAbility;
    return (3 * player.currentRating + 2 * h) / 5;
}

float AbilityMixFactor(std::int32_t mix) {
    if (mix > kTopMix) mix = kTopMix;
    if (mix <= 64) return 0.015f;
    return kMixFactors[static_cast<std::size_t>(mix - 65)];
}

float ValueAgeFactor(std::int32_t age) {
    if (age < 28) age = 28;
    if (age > 37) age = 37;
    return kAgeFactors[static_cast<std::size_t>(age - 28)];
}

float PlayingTimeFactor(std::int32_t percent) {
    // 47 percent gives slot 9 and 0.85; the clamps keep the index inside the 21 entries.
    std::int32_t slot = percent / 5;
    if (slot < 0) slot = 0;
    if (slot > 20) slot = 20;
    return kPlayingTimeFactors[static_cast<std::size_t>(slot)];
}

float AverageRatingFactor(std::int32_t average) {
    for (std::size_t i = 0; i < kRatingFactors.size(); ++i) {
        // The first step not below the average wins: 640 stops at 650, slot 6, for 0.7.
        if (average <= 500 + 25 * static_cast<std::int32_t>(i)) return kRatingFactors[i];
    }
    return 1.75f;
}

float PositionPriceFactor(std::int32_t group) {
    switch (group) {
        case 1:
            return 0.8f;
        case 2:
            return 0.95f;
        case 3:
            return 1.2f;
        case 4:
            return 0.75f;
        default:
            return 1.0f;
    }
}

float ClubLevelFactor(std::int32_t level) {
    switch (level) {
        case 2:
            return 0.8f;
        case 3:
            return 0.6f;
        case 4:
            return 0.4f;
        default:
            return 1.0f;
    }
}

std::uint32_t PlayerValue(ObjectRef player, ObjectRef, bool allowNoClub, bool useSetPrice) {
    TransferPlayerFacts facts;
    if (!GetTransferWorld().GetPlayer(player, &facts)) return 0;
    if (useSetPrice && facts.setPrice != -1) return static_cast<std::uint32_t>(facts.setPrice);
    return ComputedValue(facts, allowNoClub);
}

namespace {

std::uint32_t AskingPrice(const TransferPlayerFacts& facts, ObjectRef player, ObjectRef buyer,
                          bool useSetPrice) {
    TransferWorld& world = GetTransferWorld();
    if (!HasClub(facts)) return 0;
    // -1 marks no set price, while 0 is a real one. This answer comes before the contract and
    // free-agent checks, so those can't turn it into 0.
    if (useSetPrice && facts.setPrice != -1) return static_cast<std::uint32_t>(facts.setPrice);
    const std::uint32_t base = ComputedValue(facts, false);
    float price = static_cast<float>(base);
    // A player with either listed status is offered from his plain value, without premium or pair
    // factor.
    if ((facts.transferStatus & (kStatusListedByClub | kStatusListedPlayingTime)) == 0) {
        price *= PremiumFactor(facts.premiumClass & 3, base);
        // The same buyer asking about the same player always meets the same
        // factor: the draw is seeded from the pair and the world.
        MinStdRandom pair(RefWord(buyer) + RefWord(player) + world.ValueSeed());
        const std::uint32_t x = pair.Next();
        // The remainder 0..25 is a percentage: 10 makes the factor 1.10.
        price *= 1.0f + static_cast<float>(x % 26u) / 100.0f;
    }
    if (facts.monthsLeft <= 0) return 0;
    // Six months left cuts the price to 0.6; from ten months on there is no cut.
    if (facts.monthsLeft < 10) price *= static_cast<float>(facts.monthsLeft) / 10.0f;
    if (facts.freeAgent) return 0;
    if (facts.optionB) {
        TransferClubFacts club;
        if (world.GetClub(facts.club, &club) && club.salesClass == 2)
            price *= OptionBFactor(facts.currentRating);
    }
    const std::uint32_t whole = static_cast<std::uint32_t>(price);
    return whole == 0 ? 0 : RoundMoney(whole, kFeeScale);
}

}  // namespace

std::uint32_t PlayerAskingPrice(ObjectRef player, ObjectRef buyer, bool useSetPrice) {
    TransferPlayerFacts facts;
    if (!GetTransferWorld().GetPlayer(player, &facts)) return 0;
    return AskingPrice(facts, player, buyer, useSetPrice);
}

std::uint32_t PlayerAskingPrice(const TransferPlayerFacts& player, ObjectRef buyer, bool useSetPrice) {
    // The pair seed uses player.ref here, so it must name the same player for both overloads to
    // agree.
    return AskingPrice(player, player.ref, buyer, useSetPrice);
}

std::uint32_t PlayerBidPrice(ObjectRef player, ObjectRef buyer) {
    const std::uint32_t value = PlayerValue(player, buyer, false, true);
    const std::uint32_t asking = PlayerAskingPrice(player, buyer, true);
    // Returning here also skips the global draw. It covers a player without a club who has a set
    // price, since his asking price is 0.
    if (asking < value) return asking;
    const std::uint32_t r = NextGlobalRandom() % 11u;
    // Value 1,000,000 and asking 1,250,000 give steps of 25,000, so r = 4 bids 1,100,000. With a
    // set price the gap is 0 and the bid is that price, rounded.
    const std::uint64_t bid = static_cast<std::uint64_t>(value) + r * ((asking - value) / 10u);
    return RoundMoney(bid > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bid), kFeeScale);
}

}  // namespace varnok
