/*
 * Turns a ledger into its fixed 500-byte image and back. Both directions run through VisitFields,
 * so the fields between the leading zeros and the flag word share a single order; the writer
 * passes steps that append values, the reader steps that assign them. The flag word is handled
 * apart because only its low half is stored.
 */
#include "economy/finance_ledger_image.h"

#include "base/byte_io.h"
#include "base/object_ref.h"
#include "economy/finance_ledger.h"

namespace varnok {

namespace {

// The members from offset 4 to 495, in order, each handed to the step for
// its kind (an i32, a reference slot or a booking slot): one walk serves
// both the writer and the reader.
template <typename Ledger, typename I32, typename Ref, typename Booking>
void VisitFields(Ledger& ledger, I32 i32, Ref ref, Booking booking) {
    // The order of these steps is the byte layout, so moving one makes images already written read
    // back into the wrong fields.
    for (auto& period : ledger.buckets) {
        for (auto& bucket : period) i32(bucket);
    }
    for (auto* total :
         {&ledger.balance, &ledger.lastMonthBalance, &ledger.seasonBalance, &ledger.lastSeasonBalance,
          &ledger.monthIncome, &ledger.lastMonthIncome, &ledger.seasonIncome, &ledger.lastSeasonIncome,
          &ledger.monthExpenses, &ledger.lastMonthExpenses, &ledger.seasonExpenses,
          &ledger.lastSeasonExpenses, &ledger.seasonStartCash}) {
        i32(*total);
    }
    for (auto& level : ledger.priceLevels) i32(level);
    i32(ledger.further);
    ref(ledger.club);
    for (auto& slot : ledger.bookings) booking(slot);
    ref(ledger.starSigning);
    i32(ledger.lastSponsorBonus);
}

// Four i32 values and one flag byte make 17 bytes; 3 more bring a slot to 20.
constexpr std::size_t kBookingPadding = 3;

}  // namespace

void WriteLedgerImage(const FinanceLedger& ledger, ByteWriter& out) {
    out.zeros(4);
    VisitFields(
        ledger, [&](std::int32_t value) { out.i32(value); }, [&](ObjectRef ref) { ref.WriteSlot(out); },
        [&](const BookingSlot& slot) {
            out.i32(slot.kind);
            out.i32(slot.date);
            out.i32(slot.fee);
            out.i32(slot.extra);
            out.u8(slot.flags);
            out.zeros(kBookingPadding);
        });
    out.u16(static_cast<std::uint16_t>(ledger.flags & FinanceLedger::kLowHalf));
    out.zeros(2);
}

bool ReadLedgerImage(FinanceLedger& ledger, ByteReader& in) {
    // The full size is checked before the first assignment, so a short image does not leave the
    // ledger half filled.
    if (!in.has(kLedgerImageSize)) {
        in.fail();
        return false;
    }
    in.skip(4);
    VisitFields(
        ledger, [&](std::int32_t& value) { value = in.i32(); },
        [&](ObjectRef& ref) { ref = ObjectRef::ReadSlot(in); },
        [&](BookingSlot& slot) {
            slot.kind = in.i32();
            slot.date = in.i32();
            slot.fee = in.i32();
            slot.extra = in.i32();
            slot.flags = in.u8();
            in.skip(kBookingPadding);
        });
    // A stored 0x1000 read into flags of 0x00020001 gives 0x00021000.
    ledger.flags = (ledger.flags & ~FinanceLedger::kLowHalf) | in.u16();
    in.skip(2);
    return true;
}

}  // namespace varnok
