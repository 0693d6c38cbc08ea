#pragma once
// The design of the sample formation data: the 25 formation files (one per
// tactic code, "352A" .. "541N") and the position table "posinfo.bin", in
// the files' own layouts, for a side attacking toward increasing z (its own
// goal line is row 0). All cells are coarse (1,000 x 1,000 units).
//
// Home cells come from the code: its three digits are the sizes of the back
// line, midfield and forward line, spread two columns apart around the
// centre column (5); the lines stand on rows 3, 6 and 9. The style letter
// moves them: D one row back, A one row forward, I a midfield drawn together
// one column apart, C the back line one row up and the forwards one row back
// (a compact block), S the back line's middle player one row behind it (a
// sweeper).
//
// The position table: a player whose home cell is (hc, hr) stands, with the
// ball in cell (bc, br), at column hc + (bc - hc) x 35 / 100 and row
// hr + (br - hr) x 30 / 100 (integer division, toward the ball), two rows
// further forward when his side has the ball; clamped to the grid.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_io.h"

namespace varnok::formationdesign {

// The codes in the archive's order, which is the records' order.
inline constexpr std::array<const char*, 25> kCodes = {
    "352A", "352D", "352N", "352S", "424A", "424D", "424N", "433A", "433D", "433N", "442A", "442C", "442D",
    "442I", "442N", "451A", "451D", "451N", "532A", "532D", "532N", "532S", "541A", "541D", "541N"};

struct Cell {
    std::int16_t column = -1;
    std::int16_t row = -1;
};

struct Formation {
    std::string name;
    std::int32_t backLine = 0;
    std::int32_t midfield = 0;
    std::int32_t forwards = 0;
    std::array<Cell, 10> cells{};
};

inline std::int32_t Clamp(std::int32_t v, std::int32_t low, std::int32_t high) {
    return v < low ? low : v > high ? high : v;
}

// The columns of a line of n players `spacing` apart around column 5.
inline std::vector<std::int16_t> LineColumns(std::int32_t n, std::int32_t spacing) {
    std::vector<std::int16_t> columns;
    for (std::int32_t i = 0; i < n; ++i) {
        // (2i - (n - 1)) x spacing / 2, rounded down.
        const std::int32_t twice = (2 * i - (n - 1)) * spacing;
        const std::int32_t offset = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
        columns.push_back(static_cast<std::int16_t>(Clamp(5 + offset, 0, 10)));
    }
    return columns;
}

// The formation of a code such as "442N"; counts 0 for a code that is not
// three digits adding up to 10 and a letter.
inline Formation Design(std::string_view code) {
    Formation f;
    if (code.size() != 4) return f;
    const std::int32_t b = code[0] - '0';
    const std::int32_t m = code[1] - '0';
    const std::int32_t a = code[2] - '0';
    if (b < 0 || m < 0 || a < 0 || b + m + a != 10) return f;
    const char style = code[3];
    f.backLine = b;
    f.midfield = m;
    f.forwards = a;
    static const char* const kStyleNames[] = {"normal", "defensive", "attacking",
                                              "narrow", "compact",   "sweeper"};
    const std::string_view letters = "NDAICS";
    const std::size_t styleIndex = letters.find(style);
    f.name = std::to_string(b) + "-" + std::to_string(m) + "-" + std::to_string(a) + " " +
             (styleIndex == std::string_view::npos ? "unknown" : kStyleNames[styleIndex]);
    std::int32_t shift = style == 'D' ? -1 : style == 'A' ? 1 : 0;
    const std::int32_t rows[3] = {3 + shift + (style == 'C' ? 1 : 0), 6 + shift,
                                  9 + shift - (style == 'C' ? 1 : 0)};
    const std::int32_t counts[3] = {b, m, a};
    std::size_t slot = 0;
    for (std::int32_t line = 0; line < 3; ++line) {
        const std::int32_t spacing = line == 1 && style == 'I' ? 1 : 2;
        const std::vector<std::int16_t> columns = LineColumns(counts[line], spacing);
        for (std::int32_t i = 0; i < counts[line]; ++i) {
            std::int32_t row = rows[line];
            // The sweeper: the middle of an odd back line drops one row.
            if (line == 0 && style == 'S' && counts[0] % 2 == 1 && i == counts[0] / 2) row -= 1;
            f.cells[slot++] =
                Cell{columns[static_cast<std::size_t>(i)], static_cast<std::int16_t>(Clamp(row, 0, 16))};
        }
    }
    return f;
}

// Where a player of home cell (hc, hr) stands with the ball in (bc, br).
inline Cell Target(std::int32_t hc, std::int32_t hr, bool withBall, std::int32_t bc, std::int32_t br) {
    const std::int32_t column = hc + (bc - hc) * 35 / 100;
    const std::int32_t row = hr + (br - hr) * 30 / 100 + (withBall ? 2 : 0);
    return Cell{static_cast<std::int16_t>(Clamp(column, 0, 10)),
                static_cast<std::int16_t>(Clamp(row, 0, 16))};
}

inline void WriteCell(ByteWriter& out, const Cell& cell) {
    out.i16(cell.column);
    out.i16(cell.row);
    out.u8(0);  // coarse
    out.u8(0);
}

// A formation file: a 16-byte header, the 32-byte name, the three counts and
// the ten home cells.
inline std::vector<std::uint8_t> FormationFile(std::string_view code) {
    const Formation f = Design(code);
    ByteWriter out;
    out.fixedString("VARNOK FORMATION", 16);
    out.fixedString(f.name, 32);
    out.i32(f.backLine);
    out.i32(f.midfield);
    out.i32(f.forwards);
    for (const Cell& cell : f.cells) WriteCell(out, cell);
    return out.take();
}

// "posinfo.bin": a 16-byte header, then per home cell (column x 17 + row),
// per half (without, with the ball), per ball cell (column x 17 + row) the
// target cell.
inline std::vector<std::uint8_t> PositionFile() {
    ByteWriter out;
    out.fixedString("VARNOK POSINFO", 16);
    for (std::int32_t hc = 0; hc < 11; ++hc) {
        for (std::int32_t hr = 0; hr < 17; ++hr) {
            for (std::int32_t half = 0; half < 2; ++half) {
                for (std::int32_t bc = 0; bc < 11; ++bc) {
                    for (std::int32_t br = 0; br < 17; ++br)
                        WriteCell(out, Target(hc, hr, half == 1, bc, br));
                }
            }
        }
    }
    return out.take();
}

}  // namespace varnok::formationdesign
