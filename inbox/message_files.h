#pragma once
// The three message files of a language folder:
//
//   MESSAGES.BIN  16-byte header (the signed 32-bit record count at offset 8;
//                 bytes 0-7 and 12-15 carry nothing), then 8-byte records:
//                   0  u16 body text number     (index into MESSAGES.SOF)
//                   2  u16 subject text number  (index into MESSAGES.SOF)
//                   4  u32 packed word: bits 0-11 definition id, 12-14 delay
//                      in days, 15-16 message class, 17-26 posting flags
//                      0..9; bits 27-31 carry nothing
//   MESSAGES.SOF  u32 offset into MESSAGES.SIN per text number, no header
//   MESSAGES.SIN  the template texts, each NUL-terminated
//
// The .SOF/.SIN pair is a string table; the record layout is read and
// written here and nowhere else.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/packed_field.h"

namespace varnok {

class ByteReader;
class ByteWriter;

inline constexpr const char* kMessagesBinFile = "MESSAGES.BIN";
inline constexpr const char* kMessagesSofFile = "MESSAGES.SOF";
inline constexpr const char* kMessagesSinFile = "MESSAGES.SIN";

struct MessageFileRecord {
    static constexpr std::size_t kSize = 8;
    static constexpr std::size_t kHeaderSize = 16;
    static constexpr std::size_t kCountOffset = 8;

    using IdField = PackedField<0, 12>;
    using DelayField = PackedField<12, 3>;
    using ClassField = PackedField<15, 2>;
    using FlagsField = PackedField<17, 10>;

    std::uint16_t bodyText = 0;
    std::uint16_t subjectText = 0;
    std::uint32_t packed = 0;

    std::int32_t Id() const { return static_cast<std::int32_t>(IdField::Get(packed)); }
    std::int32_t Delay() const { return static_cast<std::int32_t>(DelayField::Get(packed)); }
    std::int32_t Class() const { return static_cast<std::int32_t>(ClassField::Get(packed)); }
    // Posting flags 0..9 as bits 0..9.
    std::uint32_t Flags() const { return FlagsField::Get(packed); }

    // A record from its fields (each cut to its width).
    static MessageFileRecord Make(std::int32_t id, std::int32_t delay, std::int32_t messageClass,
                                  std::uint32_t flags, std::uint16_t bodyText, std::uint16_t subjectText);

    // Reads 8 bytes; false (the reader failed) when fewer remain.
    bool Read(ByteReader& in);
    void Write(ByteWriter& out) const;
};

// The records of a MESSAGES.BIN image. False, with `error` saying why and
// `records` emptied, when the file is shorter than its header or its count
// is negative or names more records than the file holds.
bool ReadMessageFileRecords(std::span<const std::uint8_t> file, std::vector<MessageFileRecord>& records,
                            std::string& error);

// A whole MESSAGES.BIN image of the records (header bytes not read are 0).
std::vector<std::uint8_t> BuildMessageFile(const std::vector<MessageFileRecord>& records);

}  // namespace varnok
