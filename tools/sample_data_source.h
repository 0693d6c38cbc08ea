#pragma once
// The readable table form of the sample data sources (data/world/*.txt).
//
// One row per line, its fields separated by '|'; blanks around a field are
// dropped. A line whose first non-blank character is '#' is a comment, a blank
// line is skipped, and a carriage return before the line end is dropped.
// Every row of a table has the same number of fields.
//
// Errors name the line (and the field), so a mistake in a source is found at
// once: "line 7, field 'capacity': 200000 is above 131071".

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnok::sampledata {

struct SourceRow {
    std::int32_t line = 0;
    std::vector<std::string> fields;
};

inline std::string_view TrimBlanks(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Splits `source` into rows of exactly `columns.size()` fields. On failure
// returns false, leaves `rows` untouched and sets `error`.
inline bool ParseSourceRows(std::string_view source, const std::vector<std::string_view>& columns,
                            std::vector<SourceRow>& rows, std::string& error) {
    std::vector<SourceRow> parsed;
    std::int32_t lineNumber = 0;
    while (!source.empty()) {
        std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view content = TrimBlanks(line);
        if (content.empty() || content.front() == '#') continue;

        SourceRow row;
        row.line = lineNumber;
        while (true) {
            std::size_t bar = line.find('|');
            row.fields.emplace_back(TrimBlanks(line.substr(0, bar)));
            if (bar == std::string_view::npos) break;
            line.remove_prefix(bar + 1);
        }
        if (row.fields.size() != columns.size()) {
            error = "line " + std::to_string(lineNumber) + ": " + std::to_string(row.fields.size()) +
                    " fields, expected " + std::to_string(columns.size());
            return false;
        }
        parsed.push_back(std::move(row));
    }
    rows = std::move(parsed);
    return true;
}

// Reads field `column` of `row` as a decimal integer within [min, max].
inline bool ParseSourceNumber(const SourceRow& row, const std::vector<std::string_view>& columns,
                              std::size_t column, std::int64_t min, std::int64_t max, std::int64_t& out,
                              std::string& error) {
    const std::string& text = row.fields.at(column);
    std::string where =
        "line " + std::to_string(row.line) + ", field '" + std::string(columns.at(column)) + "': ";
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        error = where + "'" + text + "' is not a whole number";
        return false;
    }
    if (value < min) {
        error = where + text + " is below " + std::to_string(min);
        return false;
    }
    if (value > max) {
        error = where + text + " is above " + std::to_string(max);
        return false;
    }
    out = value;
    return true;
}

// Reads field `column` of `row` as a name: printable ASCII only (the game's
// texts are 8-bit; a UTF-8 sequence would show as stray characters), and not
// empty unless `mayBeEmpty`.
inline bool ParseSourceName(const SourceRow& row, const std::vector<std::string_view>& columns,
                            std::size_t column, bool mayBeEmpty, std::string& out, std::string& error) {
    const std::string& text = row.fields.at(column);
    std::string where =
        "line " + std::to_string(row.line) + ", field '" + std::string(columns.at(column)) + "': ";
    if (text.empty() && !mayBeEmpty) {
        error = where + "a name is needed";
        return false;
    }
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            error = where + "only printable ASCII characters are allowed";
            return false;
        }
    }
    out = text;
    return true;
}

}  // namespace varnok::sampledata
