#pragma once
// A running agreement between two parties: a manager's, a club shop's, a
// sponsor's, the television company's, a player's or a staff member's
// contract. Every contract lives in the world's ContractList, which runs it
// once per step of the clock, removes it when it has ended and saves each
// kind in a chunk of its own.
//
// Contract holds what all kinds share: two flag bits, four party references
// and four dates (game minutes). A kind adds its own fields and behaviour by
// overriding the virtual operations and extends the 40-byte head of the save
// record with its own fields.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/object_ref.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class GameClock;

// The six kinds.
enum ContractKind : std::int32_t {
    kManagerContractKind = 1,
    kShopContractKind = 2,
    kSponsorContractKind = 3,
    kTvContractKind = 4,
    kPlayerContractKind = 5,
    kStaffContractKind = 6,
};
inline constexpr std::int32_t kContractKinds = 6;

class Contract {
public:
    // Flag bits; only these two are saved.
    static constexpr std::uint8_t kFlagActive = 0x01;
    static constexpr std::uint8_t kFlagEnded = 0x02;
    static constexpr std::uint8_t kSavedFlags = kFlagActive | kFlagEnded;

    // Answers of Update.
    static constexpr std::int32_t kRunning = 1;
    static constexpr std::int32_t kRemove = 2;
    static constexpr std::int32_t kActionDue = 3;
    static constexpr std::int32_t kEndedAfterAction = 4;

    // Salaries are paid on this day of every month.
    static constexpr std::int32_t kSalaryDay = 2;
    // True on the first tick of a salary day.
    static bool IsSalaryDay(const GameClock& clock);

    // The shared head of every save record, and the largest record.
    static constexpr std::size_t kHeadSize = 40;
    static constexpr std::size_t kMaxRecordSize = 256;

    Contract() { Contract::Reset(); }
    virtual ~Contract() = default;
    Contract(const Contract&) = default;
    Contract& operator=(const Contract&) = default;

    // Once per step: kRunning (nothing due), kRemove (remove without a final
    // action), kActionDue (run the periodic action) or kEndedAfterAction
    // (run it once more, then remove). The base form: when the interval is
    // not 0 and at least the interval has passed since the last action, the
    // action is due and the last action becomes now; before the end kActionDue
    // when due, else kRunning; from the end on kActionDue when due, else
    // kEndedAfterAction.
    virtual std::int32_t Update(const GameClock& clock);
    // The kind's payments and messages; the answer is not used.
    virtual std::int32_t DoPeriodicAction(std::int32_t step) = 0;
    // Clears flag bits 0-1, the four references (the source's type becomes
    // 19) and the four dates.
    virtual void Reset();
    // Extends by new terms: the new term starts when this one would have
    // ended (end := terms' end + this end - now, unsigned).
    virtual void Renew(const Contract& terms, std::uint32_t now);
    virtual std::int32_t GetKind() const = 0;
    // The base checksum plus the kind's own fields.
    virtual std::uint32_t Checksum() const { return BaseChecksum(); }
    // Bytes of the kind's save record (at most kMaxRecordSize).
    virtual std::int32_t GetRecordSize() const = 0;
    // The kind word, the head and the kind's own fields.
    virtual void SaveRecord(ByteWriter& out) const;
    // Reads a record SaveRecord wrote; false (the contract may be half
    // read: the caller drops it) when the record is not one of this kind.
    virtual bool LoadRecord(ByteReader& in);

    // Sets or clears flag bit 0; a change marks the world's contract list
    // changed.
    void SetActive(bool active);
    bool IsActive() const { return (flags_ & kFlagActive) != 0; }
    bool IsEnded() const { return (flags_ & kFlagEnded) != 0; }
    void SetEnded(bool ended);
    std::uint8_t Flags() const { return flags_; }

    // Flag bits 0 and 1, the four reference indexes and the low 12 bits of
    // each date.
    std::uint32_t BaseChecksum() const;
    // The 36 bytes of the head after the kind word.
    void SaveBase(ByteWriter& out) const;
    // False when a type does not fit its 8 bits.
    bool LoadBase(ByteReader& in);

    // Time left to the end, in whole years (a remainder of 315 days or more
    // counts as a year), in whole years counting 360 days as a year (signed),
    // in seasons (whole years, plus one after May) and in 30-day months.
    std::uint32_t GetYearsLeft(const GameClock& clock) const;
    std::int32_t GetFullYearsLeft(const GameClock& clock) const;
    std::uint32_t GetSeasonsLeft(const GameClock& clock) const;
    // The seasons left to an end date, as GetSeasonsLeft counts them.
    static std::uint32_t SeasonsLeftUntil(std::uint32_t end, const GameClock& clock);
    std::uint32_t GetMonthsLeft(const GameClock& clock) const;

    ObjectRef source;
    ObjectRef holder;
    ObjectRef club;
    ObjectRef fourthParty;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // Minutes between periodic actions; 0 = none.
    std::uint32_t interval = 0;
    std::uint32_t lastAction = 0;

private:
    std::uint8_t flags_ = 0;
};

// A default-constructed contract of a kind; null for a kind that is not one
// of the six or has no class in this build.
std::unique_ptr<Contract> MakeContract(std::int32_t kind);

// Makes a default-constructed contract of one kind. Each kind's class
// installs its maker in the table of contract.cpp; SetContractMaker replaces
// one (null removes it) and answers the one it replaced, so that a test can
// stand in a kind of its own.
using ContractMaker = std::unique_ptr<Contract> (*)();
ContractMaker SetContractMaker(std::int32_t kind, ContractMaker maker);

}  // namespace varnok
