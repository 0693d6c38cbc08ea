#pragma once
// The design of the sample formation data: the 25 formation files (one per
// tactic code, "352A" .. "541N") and the position table "posinfo.bin", in
// the files' own layouts, for a side attacking toward increasing z (its own
// goal line is row 0; column 0 is its left touch line). All cells are coarse
// (1,000 x 1,000 units).
//
// Home cells are the formation as a coach draws it on the whole pitch, each
// slot in the pitch zone of its role: the back line on rows 3-4 (full backs
// a row higher than the centre backs, wing-backs of a five two rows higher),
// midfield on rows 6-9 (a holding player deepest, wide players highest) and
// the forwards on rows 11-13, the lines left to right. The style letter
// moves the drawing: D every line one row back, A one row forward, C the
// back line one row up and the forwards one row back (a compact block), I a
// narrow midfield (a diamond of four), S the back line's middle player one
// row behind it (a sweeper).
//
// The position table squeezes the drawing into the block a team keeps on the
// pitch. A drawn row hr stands at D + (hr - 3) x L / 9 (the drawn back line
// at D, the drawn forwards L rows further up) and a drawn column hc at
// 5 + (hc - 5) x W + (bc - 5) x S, where (bc, br) is the ball's cell:
//   without the ball  D = 1 + br x 6 / 16 (the back line drops to the edge of
//                     its box and never passes the halfway line), L = 5,
//                     W = 0.7 (the block narrows) and S = 0.4 (it slides
//                     toward the ball);
//   with the ball     D = 2 + br x 7 / 16, L = 7, W = 1 (full width) and
//                     S = 0.2;
// rounded to the nearest cell and clamped to the grid. With the ball nobody
// stands on or beyond the opponents' back line: a row is held one short of
// the row where that line (the same design, drawn on row 4, without the
// ball) stands, unless the player is level with or behind the ball.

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

// a / b rounded to the nearest whole number, halves away from zero (b > 0).
inline std::int32_t RoundDiv(std::int32_t a, std::int32_t b) {
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// The drawn cells of one line of n players, left to right, on base row
// `row`; `line` 0 back line, 1 midfield, 2 forwards; `narrow` draws the
// midfield as a diamond.
inline std::vector<Cell> LineCells(std::int32_t line, std::int32_t n, std::int32_t row, bool narrow) {
    struct Spot {
        std::int32_t column, rowOffset;
    };
    std::vector<Spot> spots;
    if (line == 0) {
        if (n == 3) spots = {{3, 0}, {5, 0}, {7, 0}};
        if (n == 4) spots = {{1, 1}, {4, 0}, {6, 0}, {9, 1}};
        if (n == 5) spots = {{0, 2}, {3, 0}, {5, 0}, {7, 0}, {10, 2}};
    } else if (line == 1) {
        if (n == 2) spots = {{4, 0}, {6, 0}};
        if (n == 3) spots = {{3, 1}, {5, -1}, {7, 1}};
        if (n == 4) {
            spots = narrow ? std::vector<Spot>{{3, 1}, {5, -1}, {5, 3}, {7, 1}}
                           : std::vector<Spot>{{1, 1}, {4, 0}, {6, 0}, {9, 1}};
        }
        if (n == 5) spots = {{0, 1}, {3, 1}, {5, -1}, {7, 1}, {10, 1}};
    } else {
        if (n == 1) spots = {{5, 1}};
        if (n == 2) spots = {{4, 0}, {6, 0}};
        if (n == 3) spots = {{1, 0}, {5, 1}, {9, 0}};
        if (n == 4) spots = {{1, -1}, {4, 0}, {6, 0}, {9, -1}};
    }
    std::vector<Cell> cells;
    for (const Spot& s : spots) {
        cells.push_back(Cell{static_cast<std::int16_t>(s.column),
                             static_cast<std::int16_t>(Clamp(row + s.rowOffset, 0, 16))});
    }
    return cells;
}

// The formation of a code such as "442N"; counts 0 for a code that is not
// three digits adding up to 10 and a letter, or whose lines have no drawing.
inline Formation Design(std::string_view code) {
    Formation f;
    if (code.size() != 4) return f;
    const std::int32_t b = code[0] - '0';
    const std::int32_t m = code[1] - '0';
    const std::int32_t a = code[2] - '0';
    if (b < 0 || m < 0 || a < 0 || b > 9 || m > 9 || a > 9 || b + m + a != 10) return f;
    const char style = code[3];
    static const char* const kStyleNames[] = {"normal", "defensive", "attacking",
                                              "narrow", "compact",   "sweeper"};
    const std::string_view letters = "NDAICS";
    const std::size_t styleIndex = letters.find(style);
    const std::int32_t shift = style == 'D' ? -1 : style == 'A' ? 1 : 0;
    const std::int32_t rows[3] = {3 + shift + (style == 'C' ? 1 : 0), 7 + shift,
                                  12 + shift - (style == 'C' ? 1 : 0)};
    const std::int32_t counts[3] = {b, m, a};
    std::size_t slot = 0;
    for (std::int32_t line = 0; line < 3; ++line) {
        std::vector<Cell> cells = LineCells(line, counts[line], rows[line], style == 'I');
        if (static_cast<std::int32_t>(cells.size()) != counts[line]) return Formation{};
        // The sweeper: the middle of an odd back line drops one row.
        if (line == 0 && style == 'S' && counts[0] % 2 == 1) {
            Cell& middle = cells[static_cast<std::size_t>(counts[0] / 2)];
            middle.row = static_cast<std::int16_t>(Clamp(middle.row - 1, 0, 16));
        }
        for (const Cell& cell : cells) f.cells[slot++] = cell;
    }
    f.name = std::to_string(b) + "-" + std::to_string(m) + "-" + std::to_string(a) + " " +
             (styleIndex == std::string_view::npos ? "unknown" : kStyleNames[styleIndex]);
    f.backLine = b;
    f.midfield = m;
    f.forwards = a;
    return f;
}

// The row (x 144) where drawn row hr stands with the ball in row br.
inline std::int32_t BlockRow144(std::int32_t hr, bool withBall, std::int32_t br) {
    // D x 144 and L x 16 (so (hr - 3) x L / 9 x 144 = (hr - 3) x L16).
    const std::int32_t back = withBall ? 288 + br * 63 : 144 + br * 54;
    const std::int32_t length16 = withBall ? 7 * 16 : 5 * 16;
    return back + (hr - 3) * length16;
}

// Where a player of home cell (hc, hr) stands with the ball in (bc, br).
inline Cell Target(std::int32_t hc, std::int32_t hr, bool withBall, std::int32_t bc, std::int32_t br) {
    // Columns in tenths: W and S as 7 and 4, or 10 and 2.
    const std::int32_t column10 = 50 + (hc - 5) * (withBall ? 10 : 7) + (bc - 5) * (withBall ? 2 : 4);
    std::int32_t row = RoundDiv(BlockRow144(hr, withBall, br), 144);
    if (withBall) {
        // The opponents' back line, in this side's rows.
        const std::int32_t line = 16 - RoundDiv(BlockRow144(4, false, 16 - br), 144);
        const std::int32_t highest = line - 1 > br ? line - 1 : br;
        if (row > highest) row = highest;
    }
    return Cell{static_cast<std::int16_t>(Clamp(RoundDiv(column10, 10), 0, 10)),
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
