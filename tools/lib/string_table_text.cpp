/*
 * Converts a string table between its editable text form and the two byte arrays of the binary
 * pair. Reading goes through ParseStringTableText, which splits the source into lines, has ParseId
 * and Unescape take each one apart and collects the texts by number; BuildStringTableImage then
 * lays the resulting vector out as bytes. The way back starts from a loaded table and writes one
 * line per number, with escapes that Unescape reads back to the same bytes. The parser stops at
 * the first bad line.
 */
#include "tools/lib/string_table_text.h"

#include <map>
#include <unordered_map>

#include "base/byte_io.h"
#include "base/string_table.h"

namespace varnok {
namespace {

// Returns 0 to 15, or -1 for any other character, so callers need only test for a negative value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Resolves the escapes of one text; false with a message on a bad escape.
bool Unescape(std::string_view in, std::string& out, std::string& error) {
    // The output is cleared first and filled as the scan goes, so after a failure it holds the
    // part before the bad escape.
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '\0') {
            error = "a NUL byte inside a text (it would end the text there)";
            return false;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i + 1 >= in.size()) {
            error = "a backslash ends the line (write \\\\ for a backslash)";
            return false;
        }
        // Steps onto the letter after the backslash; the loop's own increment then moves past it.
        char e = in[++i];
        switch (e) {
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case 'x': {
                // A digit cut off by the end of the text counts as -1, the same as a wrong
                // character, so both give one message.
                int hi = i + 1 < in.size() ? HexValue(in[i + 1]) : -1;
                int lo = i + 2 < in.size() ? HexValue(in[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    error = "\\x needs two hex digits";
                    return false;
                }
                // For \x4A this is 4 * 16 + 10 = 74, the letter J.
                int value = hi * 16 + lo;
                if (value == 0) {
                    error = "\\x00 is not allowed: a NUL byte ends a text";
                    return false;
                }
                out.push_back(static_cast<char>(value));
                // Skips the two digits; i stands on the x here, and the loop adds the last step.
                i += 2;
                break;
            }
            default:
                error = std::string("unknown escape \\") + e;
                return false;
        }
    }
    return true;
}

bool ParseId(std::string_view digits, std::int32_t& id) {
    // Seven digits reach at most 9999999, which fits the 32-bit value, so the sum below cannot
    // overflow. Leading zeros count as digits: 0000012 is 12, but one more zero is refused.
    if (digits.empty() || digits.size() > 7) return false;
    std::int32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxTextId) return false;
    id = value;
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

bool ParseStringTableText(std::string_view source, std::vector<std::string>& texts, std::string& error) {
    std::map<std::int32_t, std::string> byId;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    while (pos < source.size()) {
        std::size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        // Goes past the line feed, so a source that ends with one yields no extra empty line.
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) ++first;
        // Must come before the test for leading blanks, so that indented comments and lines of
        // blanks are skipped and not refused.
        if (first == line.size() || line[first] == '#') continue;
        if (first != 0) {
            error = "line " + std::to_string(lineNo) + ": a text line must start with its number";
            return false;
        }

        // Only a space ends the number. A tab after it becomes part of the digits, and ParseId
        // then refuses the line.
        std::size_t space = line.find(' ');
        std::string_view digits = line.substr(0, space);
        std::int32_t id = 0;
        if (!ParseId(digits, id)) {
            error = "line " + std::to_string(lineNo) + ": expected a text number from 0 to " +
                    std::to_string(kMaxTextId) + " followed by a space";
            return false;
        }
        std::string text;
        std::string why;
        // Without a space the text stays empty. Only the first space is dropped, so further ones
        // belong to the text.
        if (space != std::string_view::npos && !Unescape(line.substr(space + 1), text, why)) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        }
        // emplace leaves an existing entry alone and reports it, which is how a repeated number is
        // found.
        if (!byId.emplace(id, std::move(text)).second) {
            error = "line " + std::to_string(lineNo) + ": text " + std::to_string(id) + " is given twice";
            return false;
        }
    }

    std::vector<std::string> result;
    // The map is sorted, so its last key is the highest number: with 0 and 3 given the size is 4,
    // and 1 and 2 stay empty.
    if (!byId.empty()) result.resize(static_cast<std::size_t>(byId.rbegin()->first) + 1);
    for (auto& [id, text] : byId) result[static_cast<std::size_t>(id)] = std::move(text);
    texts = std::move(result);
    return true;
}

StringTableImage BuildStringTableImage(const std::vector<std::string>& texts) {
    ByteWriter sin;
    ByteWriter sof;
    std::unordered_map<std::string, std::uint32_t> placed;
    for (const std::string& text : texts) {
        // The offset is the size of the text bytes before this text is added, so it points at its
        // first byte. The texts "ab", "" and "ab" get the offsets 0, 3 and 0.
        auto [it, added] = placed.emplace(text, static_cast<std::uint32_t>(sin.size()));
        if (added) sin.cString(text);
        sof.u32(it->second);
    }
    return StringTableImage{sin.take(), sof.take()};
}

std::string EscapeStringTableText(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed; as an unsigned byte, values from 0x80 up are not taken for
        // control characters and pass through unchanged.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\x";
                    // The high half comes first, as the parser expects: byte 0x1B is written as
                    // \x1B.
                    out.push_back(kHex[byte >> 4]);
                    out.push_back(kHex[byte & 15]);
                } else {
                    out.push_back(c);
                }
        }
    }
    return out;
}

void AppendStringTableLine(const StringTable& table, std::int32_t id, std::string& out) {
    const char* text = table.GetString(id);
    if (!text) {
        // The leading # makes the parser skip the line. The number then comes back as an empty
        // text if a higher one follows; at the end of the table it is dropped.
        out += "# " + std::to_string(id) + " refused: its offset does not name a text inside the .SIN file\n";
        return;
    }
    out += std::to_string(id);
    // An empty text is written as the bare number, without a trailing space.
    if (*text) {
        out.push_back(' ');
        out += EscapeStringTableText(text);
    }
    out.push_back('\n');
}

std::string FormatStringTableText(const StringTable& table) {
    std::string out;
    for (std::int32_t id = 0; id < table.GetCount(); ++id) AppendStringTableLine(table, id, out);
    return out;
}

}  // namespace varnok
