#pragma once
// The readable source form of a string table, and its conversion to and from
// the .SIN/.SOF pair the game loads.
//
// Syntax, one text per line:
//
//     # a comment (a line whose first non-blank character is '#')
//     <id> <text>
//     <id>
//
// <id> is a decimal text number from 0 to kMaxTextId. One space separates it
// from the text; everything after that space is the text, spaces included.
// A line holding only the id gives an empty text. Blank lines are ignored, a
// carriage return before the line end is dropped (files written on Windows).
// Escapes inside a text: \n (line feed), \t (tab), \r (carriage return),
// \\ (backslash), \xHH (the byte HH, two hex digits, not 00). Other bytes are
// taken as they stand (the game's 8-bit character set), except a NUL byte,
// which would end the text early and is refused.
//
// Ids may come in any order; each may appear once. Numbers missing below the
// highest id become empty texts, because every number below the count must
// name a text in the table.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

class StringTable;

// Highest text number the source form accepts (keeps a typo from asking for
// a multi-gigabyte offsets file).
inline constexpr std::int32_t kMaxTextId = 999999;

// A string table as its two files hold it.
struct StringTableImage {
    std::vector<std::uint8_t> sin;  // the texts, each NUL-terminated
    std::vector<std::uint8_t> sof;  // u32 little-endian offset per text number
};

// Parses the source form into texts indexed by number. On failure returns
// false, leaves `texts` untouched and sets `error` to "line N: what is wrong".
bool ParseStringTableText(std::string_view source, std::vector<std::string>& texts, std::string& error);

// Builds the .SIN/.SOF pair for texts indexed by number. Equal texts are
// stored once and share one offset. No text may contain a NUL byte (the
// parser never produces one).
StringTableImage BuildStringTableImage(const std::vector<std::string>& texts);

// The source form of a loaded table: one line per text number, in order.
// A text the table refused at load (bad offset) becomes a comment line
// naming the number, so the dump stays readable and parses back.
std::string FormatStringTableText(const StringTable& table);

// Appends number `id`'s line of that source form to `out` (for writing a
// big table a line at a time).
void AppendStringTableLine(const StringTable& table, std::int32_t id, std::string& out);

// One text written with the escapes above (no id, no line end).
std::string EscapeStringTableText(std::string_view text);

}  // namespace varnok
