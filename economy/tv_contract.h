#pragma once
// The one television deal of the game (kind 4, chunk "CONTV"): a world
// object that pays the human user's club a season payment on 20 July by
// division, a monthly merit payment by league position and, after
// relegation from the top league, a parachute payment. It is renewed for two
// to four years at a time with 5-10 % more money (message 919), and runs
// only while a user manages a club.

#include <array>
#include <cstdint>
#include <memory>

#include "economy/contract.h"
#include "inbox/message_ids.h"

namespace varnok {

class ContractList;

class TvContract : public Contract {
public:
    static constexpr std::int32_t kRecordSize = 192;
    static constexpr std::int32_t kRenewalMessage = msgid::kTelevisionRenewal;
    static constexpr std::int32_t kSeasonCategory = 25;
    static constexpr std::int32_t kMeritCategory = 26;
    static constexpr std::size_t kDivisions = 4;  // 1, 2, 3 and the others
    static constexpr std::size_t kFurtherValues = 17;
    static constexpr std::size_t kPercentBytes = 32;

    TvContract() { TvContract::Reset(); }

    // Not active: kRunning. Past its end: renewed, kRunning. On a new-day
    // step kActionDue on 20 July and at each month start; else kRunning.
    std::int32_t Update(const GameClock& clock) override;
    // The season, parachute and merit payments to the user's club. A club
    // with no place in its league's table earns no merit.
    std::int32_t DoPeriodicAction(std::int32_t step) override;
    // The base reset and every default.
    void Reset() override;
    std::int32_t GetKind() const override { return kTvContractKind; }
    // The last further value plus the 32 percentage bytes; nothing else.
    std::uint32_t Checksum() const override;
    std::int32_t GetRecordSize() const override { return kRecordSize; }
    void SaveRecord(ByteWriter& out) const override;
    bool LoadRecord(ByteReader& in) override;

    // A new deal from now: two to four years, the merit bases and season
    // payments raised by 5-10 %, message 919 to the user club's chairman.
    void RenewDeal(const GameClock& clock);

    // Division 1, 2, 3 or other (index 0..3) of a club's division number.
    static std::size_t DivisionSlot(std::int32_t division);

    std::uint8_t active = 0;
    std::array<std::int32_t, kDivisions> meritBase{};
    std::array<std::int32_t, kDivisions> meritStep{};
    std::array<std::int32_t, kDivisions> seasonPayment{};
    std::array<std::int32_t, kFurtherValues> further{};
    std::array<std::uint8_t, kPercentBytes> percents{};

    // At a new game: when the world has no television contract one is made,
    // kept by the world and added to its contract list. 1.
    static std::int32_t CreateForNewGame();
    // After a load: the first kind-4 contract in the list becomes the
    // world's television contract. 1 when found, else 0.
    static std::int32_t FindAfterLoad();
};

// The share of an amount a club of the country receives: the full amount in
// countries 29 and 45, nine tenths in 82, eight tenths in 36, seven tenths in
// 34 and 76, three tenths elsewhere; 0 for a country not loaded (flag bit 1)
// or no country. Worked out in 64 bits.
std::int32_t CountryScale(ObjectRef country, std::int32_t amount);

// The maker of kind 4 for the contract table.
std::unique_ptr<Contract> MakeTvContractKind();

}  // namespace varnok
