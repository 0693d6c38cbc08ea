#pragma once
// A club's facility records: the club shop (reference type 30), the medical
// centre (33) and the training centre (60). Each holds the facility's level
// (1-3) and builds the quote for upgrading it; an accepted quote becomes a
// ShopContract that pays the cost weekly and raises the level at completion.
// The kinds add their weekly or monthly income, fees and events. All of them
// live in the world's OfferList, which runs and saves them.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/object_ref.h"
#include "base/time_units.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class Contract;
class GameClock;

// The quote for an upgrade, as MakeRandom fills it and ShopContract::Init reads it.
struct UpgradeTerms {
    std::int32_t levelThen = 0;
    std::int32_t targetLevel = 0;
    std::int32_t cost = 0;
    std::uint8_t weeks = 0;
    std::uint32_t completion = 0;
};

class Offer {
public:
    static constexpr std::int32_t kRecordSize = 12;
    static constexpr std::uint32_t kUpgradeInProgress = 0x1;
    // Levels are three bits in the save record; only 1-3 are real levels.
    static constexpr std::int32_t kTopLevel = 3;

    Offer() = default;
    virtual ~Offer() = default;
    Offer(const Offer&) = delete;
    Offer& operator=(const Offer&) = delete;

    // Reset; own reference {club index, type}; level 1, or 2 for a club of
    // team strength 75 or more.
    virtual void Setup(ObjectRef clubRef, std::uint8_t type);
    // 2 (run DoWeekly) on a new-week step, else 1.
    virtual std::int32_t GetDueState(const GameClock& clock);
    virtual std::int32_t DoWeekly(std::int32_t) { return 1; }
    // Both references, the event date, the level and the in-progress bit cleared.
    virtual void Reset();
    // The language string naming a level of the facility.
    virtual std::int32_t GetCaption() const;
    // The quote to upgrade to the target level, the same every time within a
    // game: the completion date, or 0 (cost, weeks, date 0) for a target
    // outside 1-3.
    virtual std::uint32_t MakeRandom(std::int32_t targetLevel, UpgradeTerms& terms) const;
    // Turns the quote into an upgrade contract in the world's contract list
    // and marks the upgrade in progress: ContractList::Add's answer (0
    // without a world).
    virtual std::int32_t Accept(const UpgradeTerms& terms);
    // The running upgrade contract, or null.
    Contract* FindContract() const;
    // The record of its kind: -1 when `size` is below the record size, else
    // the bytes written.
    virtual std::int32_t SaveRecord(ByteWriter& out, std::size_t size) const;
    // False for a record that is short.
    virtual bool LoadRecord(ByteReader& in);
    virtual std::uint32_t Checksum() const;

    std::uint8_t Type() const { return ownRef.type; }
    bool UpgradeInProgress() const { return (flags & kUpgradeInProgress) != 0; }
    // The level when it is a real one (1-3), else 0.
    std::int32_t ValidLevel() const { return level >= 1 && level <= kTopLevel ? level : 0; }

    ObjectRef ownRef;
    ObjectRef club;
    std::uint32_t eventDate = 0;
    std::int32_t level = 0;
    std::uint32_t flags = 0;

protected:
    // The first two values of the club's quote generator.
    void QuoteDraws(std::uint32_t& x1, std::uint32_t& x2) const;
    // The quote to the target level from the facilities' or (medical) the
    // medical centre's price table; 0 for a level outside 1..top.
    std::uint32_t QuoteToLevel(std::int32_t targetLevel, UpgradeTerms& terms, bool medical) const;
};

// The club shop: weekly merchandise income and a weekly running fee.
class FacClubOffer : public Offer {
public:
    std::int32_t DoWeekly(std::int32_t step) override;
    std::int32_t GetCaption() const override;
};

// The training centre: a weekly running fee.
class FacTranOffer : public Offer {
public:
    std::int32_t DoWeekly(std::int32_t step) override;
};

// The medical centre: a monthly fee; at the top level with a top physio,
// requests from other clubs to treat their players for a fee.
class FacMedOffer : public Offer {
public:
    static constexpr std::int32_t kMedRecordSize = 24;
    // Time between requests (90 days).
    static constexpr std::uint32_t kRequestInterval = 90u * kMinutesPerDay;

    std::int32_t GetDueState(const GameClock& clock) override;
    // The request event.
    std::int32_t DoWeekly(std::int32_t step) override;
    void Reset() override;
    std::uint32_t MakeRandom(std::int32_t targetLevel, UpgradeTerms& terms) const override;
    std::int32_t Accept(const UpgradeTerms& terms) override;
    std::int32_t SaveRecord(ByteWriter& out, std::size_t size) const override;
    bool LoadRecord(ByteReader& in) override;
    std::uint32_t Checksum() const override;

    // The requesting club pays the fee (the user agreed).
    void AcceptRequest();
    // The request is turned down.
    void ClearRequest();
    // Draws a request: players 0-4, a fee, and a club of another
    // competition of a main country; all zero when there is none.
    void MakeRequest();

    std::uint32_t topLevelDate = 0;
    ObjectRef requestingClub;
    std::int32_t fee = 0;
    std::uint8_t players = 0;
    std::int32_t further = 0;
};

// The language string naming a facility level: 567 for 1, 695 for 2, 566 for
// 3, the placeholder 306 for any other.
std::int32_t GetOfferTypeName(std::int32_t level);

// A default-constructed record of the type (30, 33, 60); null for another.
std::unique_ptr<Offer> MakeOffer(std::uint8_t type);

// The club shop's weekly income before the commercial manager's share is
// taken, for a base `a`: see the .cpp. Exposed for the tests.
std::int32_t ShopIncome(ObjectRef club, std::int64_t a);

}  // namespace varnok
