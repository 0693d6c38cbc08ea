// The selling club's view of a bid: the offer score and its parts, the
// preparation of a computer club's bid and the computer seller's
// counter-offer.

#include <array>

#include "base/random.h"
#include "economy/money_formatter.h"
#include "economy/player_price.h"
#include "economy/transfer_record.h"
#include "economy/transfer_world.h"

namespace varnok {

namespace {

constexpr std::int32_t kFeeScale = 1;
constexpr std::int32_t kTopFeeScore = 150;

}  // namespace

std::int32_t TransferRecord::UpfrontScore(std::int32_t upfrontPercent) {
    switch (upfrontPercent) {
        case 50:
            return -4;
        case 60:
            return -3;
        case 70:
            return -2;
        case 80:
        case 90:
            return -1;
        default:
            return 0;
    }
}

std::int32_t TransferRecord::InstalmentScore(std::int32_t months) {
    constexpr std::array<std::int32_t, 13> scores{0, -1, -1, -1, -1, -2, -3, -1, -2, -3, -4, -5, -6};
    if (months < 0 || months > 12) return 0;
    return scores[static_cast<std::size_t>(months)];
}

std::int32_t AppearanceClauseAgeFactor(std::int32_t age) {
    if (age <= 31) return 1;
    if (age >= 35) return 5;
    return age - 30;
}

std::int32_t GoalClauseAgeFactor(std::int32_t age) {
    if (age < 30) return 2;
    if (age < 32) return 3;
    if (age < 34) return 4;
    return 5;
}

namespace {

// What a fee is measured against: the asking price for this buyer when a
// human-managed club takes part, else the value; 0 for a player without a
// club. False when the record names no player.
bool FeeBasis(const TransferRecord& record, std::uint32_t* basis, bool* hasClub, bool* human) {
    TransferPlayerFacts player;
    if (!GetTransferWorld().GetPlayer(record.GetPlayer(), &player)) return false;
    *hasClub = player.club.IsClub();
    *human = IsUserManagedClub(record.GetSeller()) || IsUserManagedClub(record.GetBuyer());
    const bool setPrice = (record.GetRecordFlags() & TransferRecord::kFlagSetPrice) != 0;
    *basis = 0;
    if (*hasClub) {
        *basis = *human ? PlayerAskingPrice(record.GetPlayer(), record.GetBuyer(), setPrice)
                        : PlayerValue(record.GetPlayer(), record.GetBuyer(), false, true);
    }
    return true;
}

}  // namespace

std::int32_t TransferRecord::ScoreFee() const {
    std::uint32_t basis = 0;
    bool hasClub = false;
    bool human = false;
    if (!FeeBasis(*this, &basis, &hasClub, &human)) return 0;
    if (fee_ == 0) {
        // No fee scores nothing, unless nothing is asked for him.
        return hasClub && human && basis == 0 ? kTopFeeScore : 0;
    }
    if (basis <= fee_ / 8u) return kTopFeeScore;
    return static_cast<std::int32_t>(static_cast<float>(fee_) * 100.0f / static_cast<float>(basis));
}

std::int32_t TransferRecord::ScorePaymentTerms() const {
    if (instalmentMonths_ == 0) return 0;
    return UpfrontScore(upfrontPercent_) + InstalmentScore(instalmentMonths_);
}

std::int32_t TransferRecord::ScoreAppearanceClause() const {
    if (appearancePercent_ == 0) return 0;
    if (appearanceTarget_ == 0 || appearanceTarget_ > 100 || appearanceTarget_ % 10 != 0) return 0;
    TransferPlayerFacts player;
    GetTransferWorld().GetPlayer(player_, &player);
    return -(appearancePercent_ / 5) - (appearanceTarget_ / 10) * AppearanceClauseAgeFactor(player.age);
}

std::int32_t TransferRecord::ScoreGoalClause() const {
    if (goalPercent_ == 0 || goalTarget_ == 0) return 0;
    TransferPlayerFacts player;
    GetTransferWorld().GetPlayer(player_, &player);
    // Defenders and goalkeepers cannot be given a goal clause; one that
    // reaches the score anyway costs the seller nothing.
    if (player.group != 2 && player.group != 3) return 0;
    constexpr std::array<std::int32_t, 5> midfielder{-5, -10, -20, -40, -80};
    constexpr std::array<std::int32_t, 5> attacker{-2, -4, -8, -16, -32};
    std::int32_t base = 0;
    if (goalTarget_ % 10 == 0 && goalTarget_ <= 50) {
        const std::size_t slot = static_cast<std::size_t>(goalTarget_ / 10 - 1);
        if (player.group == 2) base = midfielder[slot];
        if (player.group == 3) base = attacker[slot];
    }
    return (GoalClauseAgeFactor(player.age) / 2) * (base - goalPercent_);
}

std::int32_t TransferRecord::ScoreSellOnClause() const {
    if (sellOnPercent_ == 0 || sellOnPercent_ > 30 || sellOnPercent_ % 5 != 0) return 0;
    std::int32_t points = 2 * (sellOnPercent_ / 5);
    TransferPlayerFacts player;
    GetTransferWorld().GetPlayer(player_, &player);
    if (player.age >= 32) {
        points /= 4;
    } else if (player.age >= 30) {
        points /= 3;
    } else if (player.age >= 27) {
        points /= 2;
    }
    return points;
}

std::int16_t TransferRecord::ScoreOffer() {
    const std::int32_t score =
        ScoreFee() + ScorePaymentTerms() + ScoreAppearanceClause() + ScoreGoalClause() + ScoreSellOnClause();
    offerScore_ = static_cast<std::int16_t>(score);
    return offerScore_;
}

void TransferRecord::PrepareBid(std::int32_t, bool randomTerms) {
    TransferWorld& world = GetTransferWorld();
    // The terms of one buyer for one player come out the same every time.
    MinStdRandom pair((RefWord(buyer_) + RefWord(player_)) & 0x7FFFFFFFu);
    TransferPlayerFacts player;
    const bool havePlayer = world.GetPlayer(player_, &player);
    const bool playerHasClub = havePlayer && player.club.IsClub();
    if (!playerHasClub && !buyer_.IsClub()) return;
    if (IsUserManagedClub(buyer_) || (playerHasClub && IsUserManagedClub(player.club))) {
        fee_ = PlayerValue(player_, buyer_, false, true);
    } else {
        fee_ = PlayerBidPrice(player_, buyer_);
    }
    if ((recordFlags_ & kFlagFreeMove) || (havePlayer && player.freeAgent)) fee_ = 0;
    if (!randomTerms || fee_ == 0) return;
    const std::uint32_t kind = pair.Next() % 3u;
    if (kind == 0) {
        for (std::uint32_t n = pair.Next() % 5u + 1u; n > 0; --n) LowerUpfront();
        for (std::uint32_t n = pair.Next() % 5u + 1u; n > 0; --n) AddInstalmentMonth();
    } else if (kind == 1) {
        for (std::uint32_t n = pair.Next() % 4u + 1u; n > 0; --n) RaiseAppearanceTarget();
        for (std::uint32_t n = pair.Next() % 6u + 1u; n > 0; --n) RaiseAppearancePercent();
    }
    for (std::uint32_t n = pair.Next() % 4u;; --n) {
        if (ScoreOffer() >= kRequiredScore || n == 0) break;
        RaiseFee();
    }
}

void TransferRecord::MakeCounterOffer() {
    if (IsUserManagedClub(buyer_)) {
        const std::uint64_t asking = PlayerAskingPrice(player_, buyer_, (recordFlags_ & kFlagSetPrice) != 0);
        // 5.75 % of the asking price for every turn still left.
        const std::uint64_t fee = asking + turnsLeft_ * (asking * 23u / 400u);
        SetFee(fee > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(fee));
        return;
    }
    std::int32_t score = offerScore_;
    if ((recordFlags_ & kFlagSetPrice) && score < 60) {
        recordFlags_ = static_cast<std::uint8_t>(recordFlags_ & ~kFlagSetPrice);
        score = ScoreOffer();
        turnsLeft_ = 0;
    }
    const std::uint32_t step = (static_cast<std::uint32_t>(100 - score) >> 2) * (4u - turnsLeft_);
    std::int32_t gain = static_cast<std::int32_t>(step);
    if (gain == 0) gain = 1;
    const std::int32_t target = score + gain;
    // The fee rises one step at a time; it stops once the fee no longer
    // moves or covers eight times its basis (from there on every fee scores
    // the same), since no higher fee could reach a target beyond that.
    auto raiseUntil = [this](std::int32_t goal) {
        while (ScoreOffer() < goal) {
            std::uint32_t basis = 0;
            bool hasClub = false;
            bool human = false;
            if (!FeeBasis(*this, &basis, &hasClub, &human) || basis <= fee_ / 8u) break;
            const std::uint32_t before = fee_;
            RaiseFee();
            if (fee_ == before) break;
        }
    };
    raiseUntil(target);
    if (turnsLeft_ == 0) raiseUntil(kRequiredScore);
}

}  // namespace varnok
