#pragma once
// The ledger's 500-byte image inside the user's save record, field by field
// in the ledger's member order (little-endian):
//     0   4  zero
//     4  92  this month's 23 buckets (i32 each)
//    96  92  last month's buckets
//   188  92  this season's buckets
//   280  92  last season's buckets
//   372  16  balance, last month's balance, season balance, last season's balance
//   388  16  month, last month's, season and last season's income
//   404  16  month, last month's, season and last season's expenses
//   420   4  season-start cash
//   424  16  the four price levels
//   440   4  the further word
//   444   4  club {u16 index, u8 type, u8 0}
//   448  40  two booking slots {i32 kind, i32 date, i32 fee, i32 extra, u8 flags, 3 x 0}
//   488   4  star signing {u16 index, u8 type, u8 0}
//   492   4  last sponsor bonus
//   496   2  the low 16 bits of the flag word
//   498   2  zero

#include <cstddef>
#include <cstdint>

namespace varnok {

class ByteReader;
class ByteWriter;
class FinanceLedger;

inline constexpr std::size_t kLedgerImageSize = 500;

// Appends the 500 bytes.
void WriteLedgerImage(const FinanceLedger& ledger, ByteWriter& out);
// Reads 500 bytes back; the flag word's high half stays as it was. False,
// with the ledger unchanged, when fewer than 500 bytes remain.
bool ReadLedgerImage(FinanceLedger& ledger, ByteReader& in);

}  // namespace varnok
