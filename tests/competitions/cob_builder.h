/*
 * Writes competition system files into a memory buffer. The constructor puts down the header, each
 * Add call appends one record and returns the builder for chaining, and Bytes hands out a copy of
 * everything written so far. The header counts are taken as given and are not compared with the
 * records added, so they must be chosen to match unless a test wants a mismatch.
 */
#pragma once
// Builds competition system files byte by byte, so a test can make any
// record, good or damaged, in a few lines.

#include <cstdint>
#include <vector>

#include "base/byte_io.h"
#include "base/packed_date.h"

namespace varnok::test {

struct CobDay {
    std::int32_t index = 0;
    std::uint32_t type = 0;
    std::uint32_t extra = 0;
};

struct CobOutput {
    std::uint32_t tPos = 0;
    std::uint32_t tTo = 0;
    std::uint32_t plug = 0;
    std::uint32_t command = 0;
    std::uint16_t target = 0;
    std::uint32_t targetType = 1;
};

struct CobCompetition {
    std::uint16_t id = 0;
    std::uint32_t kind = 1;
    std::uint32_t roundType = 1;
    std::uint32_t teamAmount = 4;
    std::uint32_t accessId = 1;
    std::uint32_t pointsWin = 3;
    std::uint32_t pointsDraw = 1;
    std::uint32_t playAmount = 2;
    std::vector<std::uint16_t> clubs = {};
    std::vector<CobOutput> outputs = {};
    std::vector<CobDay> days = {};
    std::uint32_t typeNumber = 1;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
};

struct CobLink {
    std::uint16_t id = 0;
    std::uint32_t qIndex = 0;
    std::vector<CobOutput> outputs = {};
};

class CobBuilder {
public:
    CobBuilder(std::int32_t count, std::int32_t highest) {
        out_.u8('C');
        out_.u8('M');
        out_.u8('P');
        out_.u8(0);
        out_.i32(count);
        out_.i32(highest);
    }

    CobBuilder& Add(const CobCompetition& c) {
        out_.u32((c.typeNumber << 24) | c.id);
        out_.u32(c.kind);
        // The fields are shifted without masks, so a value too wide for its bits spills into the
        // next field. pointsWin has three bits, 18 to 20, so 8 would set the lowest bit of
        // pointsDraw.
        out_.u32(1u | (c.roundType << 1) | (c.teamAmount << 6) | (c.playAmount << 14) | (c.pointsWin << 18) |
                 (c.pointsDraw << 21) | (5u << 24) | (3u << 28));
        out_.u32((5u << 4) | (c.accessId << 9));
        out_.zeros(8);
        out_.u32(c.reserved1);
        out_.u32(c.reserved2);
        out_.zeros(4);
        out_.i16(static_cast<std::int16_t>(c.outputs.size()));
        // The club count is one signed byte, so more than 127 clubs would be written as a negative
        // number.
        out_.i8(static_cast<std::int8_t>(c.clubs.size()));
        out_.u8(0);
        for (std::uint16_t club : c.clubs) out_.u16(club);
        // Clubs take two bytes each, so an odd number is padded to a multiple of four: three clubs
        // fill 8 bytes.
        if (c.clubs.size() % 2 != 0) out_.u16(0);
        Outputs(c.outputs);
        out_.u32(static_cast<std::uint32_t>(c.days.size()));
        // Each day takes 40 bytes, with the type at offset 12 and extra in the last four.
        for (const CobDay& d : c.days) {
            out_.u32(0);
            out_.u32(0);
            out_.i32(d.index);
            out_.u32(d.type);
            out_.zeros(20);
            out_.u32(d.extra);
        }
        return *this;
    }

    CobBuilder& Add(const CobLink& l) {
        out_.u32((4u << 24) | l.id);
        out_.zeros(32);
        out_.i16(static_cast<std::int16_t>(l.outputs.size()));
        out_.zeros(2);
        Outputs(l.outputs);
        out_.zeros(8);
        out_.u32(l.qIndex);
        return *this;
    }

    // Raw bytes, for damaged records.
    ByteWriter& Raw() { return out_; }
    std::vector<std::uint8_t> Bytes() const { return out_.data(); }

private:
    void Outputs(const std::vector<CobOutput>& outputs) {
        for (const CobOutput& o : outputs) {
            // tPos has 8 bits, tTo 16, plug 3 and command 5, again without masks.
            out_.u32(o.tPos | (o.tTo << 8) | (o.plug << 24) | (o.command << 27));
            out_.u32((o.targetType << 24) | o.target);
        }
    }

    ByteWriter out_;
};

// The date new games in these tests start on.
inline PackedDate TestToday() {
    return PackedDate::Make(2006, 6, 25);
}

}  // namespace varnok::test
