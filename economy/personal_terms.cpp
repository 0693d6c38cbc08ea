// The player's view of the personal terms of a transfer record: his
// satisfaction with them, the satisfaction he requires, and the terms he
// asks for himself.

#include "economy/money_formatter.h"
#include "economy/player_price.h"
#include "economy/transfer_record.h"
#include "economy/transfer_world.h"
#include "people/player_contract.h"
#include "people/transfer_status.h"

namespace varnok {

namespace {

constexpr std::int32_t kWageScale = 0;
// Added to the base of 100, so a free agent or a premium demand starts from 150.
constexpr std::int32_t kFreeAgentDemand = 50;

// The cap is tested on the float before the cast, because converting a ratio too large for the
// integer type is undefined.
std::int32_t Capped(float ratio, std::int32_t cap) {
    return ratio >= static_cast<float>(cap) ? cap : static_cast<std::int32_t>(ratio);
}

// min(trunc(bonus / (level x share)), cap); 0 without a wage level.
std::int32_t BonusScore(std::uint32_t bonus, float level, float share, std::int32_t cap) {
    const float unit = level * share;
    if (unit <= 0.0f) return 0;
    // With a level of 1000 and a share of 0.05 one point costs 50, so a bonus of 250 scores 5 and
    // a cap of 10 is reached at 500.
    return Capped(static_cast<float>(bonus) / unit, cap);
}

// Steps an amount up by wage steps until the test holds; stops when the
// amount no longer moves.
template <typename Test>
std::uint32_t StepUpUntil(std::uint32_t amount, Test holds) {
    // The starting amount is tested too and may come back unchanged. When the steps stop moving,
    // the result can still fail the test.
    while (!holds(amount)) {
        const std::uint32_t next = RoundMoneyUp(amount, kWageScale);
        if (next == amount) break;
        amount = next;
    }
    return amount;
}

}  // namespace

std::int32_t TransferRecord::ScoreWage(const TransferRecord* demand) const {
    // A demand of 8000 gives a unit of 100, so meeting it exactly scores 80. A demand below 80
    // would give a unit of 0 and is divided by 1 instead.
    if (demand) {
        // Against a demanded wage, in whole 80ths of it.
        const std::uint32_t unit = demand->wage_ / 80u;
        return static_cast<std::int32_t>(wage_ / (unit == 0 ? 1u : unit));
    }
    TransferPlayerFacts player;
    if (!GetTransferWorld().GetPlayer(player_, &player) || player.wageLevel <= 0.0f) return 0;
    // A wage equal to the player's wage level scores 80 here as well, which leaves the rest of the
    // required satisfaction to the other terms.
    const float score = static_cast<float>(wage_) / (player.wageLevel / 80.0f);
    return score >= 32767.0f ? 32767 : static_cast<std::int32_t>(score);
}

std::int32_t TransferRecord::ScoreYears(const TransferRecord* demand) const {
    if (demand) {
        // Too short a contract loses 100 points, an exact match earns 10, and a longer one is
        // neither punished nor rewarded.
        if (contractYears_ < demand->contractYears_) return -100;
        return contractYears_ == demand->contractYears_ ? 10 : 0;
    }
    TransferPlayerFacts player;
    GetTransferWorld().GetPlayer(player_, &player);
    std::int32_t years = contractYears_;
    if (years < 1) years = 1;
    if (years > 8) years = 8;
    // The length table holds ages 16..36; younger players use the row for
    // 16 and older ones the row for 36.
    return ContractYearsScore(player.age, years);
}

std::int32_t TransferRecord::ScoreGoalBonus() const {
    TransferPlayerFacts player;
    if (!GetTransferWorld().GetPlayer(player_, &player)) return 0;
    // The share sets the price of a point and the cap sets how much the bonus can matter. At a
    // level of 1000, group 3 pays 30 a point and reaches its 40 points at 1200.
    switch (player.group) {
        case 1:
            return BonusScore(goalBonus_, player.wageLevel, 0.05f, 10);
        case 2:
            return BonusScore(goalBonus_, player.wageLevel, 0.02f, 20);
        case 3:
            return BonusScore(goalBonus_, player.wageLevel, 0.03f, 40);
        default:
            return 0;
    }
}

std::int32_t TransferRecord::ScoreCleanSheetBonus() const {
    TransferPlayerFacts player;
    if (!GetTransferWorld().GetPlayer(player_, &player)) return 0;
    switch (player.group) {
        case 1:
            return BonusScore(cleanSheetBonus_, player.wageLevel, 0.0375f, 4);
        case 4:
            return BonusScore(cleanSheetBonus_, player.wageLevel, 0.03f, 5);
        default:
            return 0;
    }
}

std::int32_t TransferRecord::ScoreSigningFee() const {
    // The flag gives the same 5 points that MakeAskingTerms aims for, whatever the fee is.
    if (headFlags_ & kHeadSigningFeeSatisfies) return 5;
    const std::uint32_t value = PlayerValue(player_, buyer_, true, true);
    std::uint32_t base = static_cast<std::uint32_t>(static_cast<float>(value) * 0.02f);
    // The floor applies to values under about 12,500 and keeps the divisor above zero. For a value
    // of 1,000,000 the base is 20,000, so a fee of 100,000 scores 5.
    if (base < 250u) base = 250u;
    const std::uint32_t score = signingFee_ / base;
    return score > 10u ? 10 : static_cast<std::int32_t>(score);
}

std::int16_t TransferRecord::ScorePersonalTerms(const TransferRecord* demand) {
    std::int32_t score = ScoreWage(demand) + ScoreYears(demand) + ScoreGoalBonus() + ScoreCleanSheetBonus() +
                         ScoreSigningFee();
    if (GetOptionA()) score += 1;
    if (GetOptionC()) score += 1;
    if (GetOptionB()) score += 5;
    // Capped before the narrowing to 16 bits, where a larger sum would not fit.
    if (score > 32767) score = 32767;
    satisfaction_ = static_cast<std::int16_t>(score);
    return satisfaction_;
}

std::int32_t TransferRecord::ClubLevelGap() const {
    TransferPlayerFacts player;
    if (!GetTransferWorld().GetPlayer(player_, &player) || !player.club.IsClub()) return 0;
    if (player.transferStatus & (kStatusTransferRequest | kStatusListedPlayingTime)) return 0;
    // Positive when the buyer is the weaker side: a move from strength 70 to 60 gives 10, which
    // raises what the player requires.
    return MarketClub(player.club).teamStrength - MarketClub(buyer_).teamStrength;
}

std::int16_t TransferRecord::ComputeRequiredSatisfaction(bool compareStrength) {
    TransferWorld& world = GetTransferWorld();
    TransferPlayerFacts player;
    std::int32_t required = 100;
    if (player_.IsPlayer() && world.GetPlayer(player_, &player)) {
        if (player.freeAgent || (headFlags_ & kHeadPremiumDemand)) {
            required += kFreeAgentDemand;
        } else {
            required += ClubLevelGap();
            const bool listed = IsTransferListedStatus(player.transferStatus);
            // Being listed only takes away a surplus; a requirement already below 100 stays there.
            if (listed && required > 100) required = 100;
        }
        // Added after the limit for listed players, so it can lift them above 100 again. A rating
        // of 65 against a strength of 60 adds 50.
        if (compareStrength && buyer_.IsClub())
            required += (player.currentRating - MarketClub(buyer_).teamStrength) * 10;
    }
    requiredSatisfaction_ = static_cast<std::int16_t>(required);
    return requiredSatisfaction_;
}

std::int32_t TransferRecord::PreferredYears() const {
    TransferPlayerFacts player;
    GetTransferWorld().GetPlayer(player_, &player);
    return PreferredContractYears(player.age);
}

void TransferRecord::MakeAskingTerms() {
    TransferPlayerFacts player;
    if (!GetTransferWorld().GetPlayer(player_, &player)) return;
    // Seeded from the player before the chance draws below. The age limits exclude each other, so
    // at most one draw is made.
    SeedTransferRandom(player_);
    contractYears_ = static_cast<std::uint16_t>(PreferredYears());
    // The scoring methods read the record's own fields, so each trial amount is stored in the
    // field before it is scored.
    signingFee_ = StepUpUntil(1u, [this](std::uint32_t fee) {
        signingFee_ = fee;
        return ScoreSigningFee() >= 5;
    });
    goalBonus_ = 0;
    cleanSheetBonus_ = 0;
    if (player.group == 1 || player.group == 4) {
        // These are the caps of ScoreCleanSheetBonus for the two groups, so he asks for the full
        // score.
        const std::int32_t wanted = player.group == 1 ? 4 : 5;
        cleanSheetBonus_ = StepUpUntil(0u, [this, wanted](std::uint32_t bonus) {
            cleanSheetBonus_ = bonus;
            return ScoreCleanSheetBonus() >= wanted;
        });
    } else {
        goalBonus_ = StepUpUntil(0u, [this](std::uint32_t bonus) {
            goalBonus_ = bonus;
            return ScoreGoalBonus() > 0;
        });
    }
    SetOptionA(player.age < 25 && TransferRandomChance(25));
    SetOptionC(player.age > 32 && TransferRandomChance(10));
    SetOptionB(MarketClub(buyer_).teamStrength < player.currentRating);
    const std::int32_t required = ComputeRequiredSatisfaction(false);
    // The wage is settled last because the loop scores the whole record: years, signing fee,
    // bonuses and options must already be in place. ScorePersonalTerms also stores its result, so
    // satisfaction_ matches the final wage.
    std::uint32_t stepped = 250;
    wage_ = stepped;
    while (ScorePersonalTerms(nullptr) < required) {
        const std::uint32_t next = RoundMoneyUp(stepped, kWageScale);
        if (next == stepped) break;
        stepped = next;
        // The loop steps on from the unrounded amount, so rounding the stored wage cannot hold
        // back the climb.
        wage_ = RoundMoney(stepped, kWageScale);
    }
}

}  // namespace varnok
