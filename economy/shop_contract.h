#pragma once
// The building contract of a facility upgrade (kind 2, chunk "CONSHOP"):
// made when the user accepts an upgrade of the club shop, the medical centre
// or the training centre, it pays the cost in weekly instalments and, when
// the building time is over, raises the facility to its new level.

#include <cstdint>
#include <memory>

#include "economy/contract.h"
#include "economy/offer.h"

namespace varnok {

class ShopContract : public Contract {
public:
    static constexpr std::int32_t kRecordSize = 60;
    static constexpr std::int32_t kInstalmentCategory = 35;
    static constexpr std::int32_t kStadiumCategory = 16;

    ShopContract() { ShopContract::Reset(); }

    // Start now, end now + weeks, the first instalment a week on; the terms'
    // fields; a stadium holder (type 16) pays cost / weeks a week. A null
    // source becomes the holder.
    void Init(ObjectRef clubRef, ObjectRef holderRef, const UpgradeTerms& terms, ObjectRef sourceRef,
              std::uint32_t now);

    // After the end: the facility takes its new level and the user is told
    // (kEndedAfterAction: the last instalment is paid, then it goes);
    // before: kActionDue when the next instalment date has passed.
    std::int32_t Update(const GameClock& clock) override;
    // One instalment, and the next a week later.
    std::int32_t DoPeriodicAction(std::int32_t step) override;
    void Reset() override;
    std::int32_t GetKind() const override { return kShopContractKind; }
    std::uint32_t Checksum() const override;
    std::int32_t GetRecordSize() const override { return kRecordSize; }
    void SaveRecord(ByteWriter& out) const override;
    bool LoadRecord(ByteReader& in) override;

    std::int32_t levelThen = 0;
    std::int32_t targetLevel = 0;
    std::int32_t amount = 0;
    std::int32_t weeks = 0;
    std::uint32_t completion = 0;
};

std::unique_ptr<Contract> MakeShopContractKind();

}  // namespace varnok
