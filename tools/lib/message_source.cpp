/*
 * Turns message-definition text into three binary images in two separate steps. ParseMessageSource
 * cuts the source into lines, and ParseLine hands each line's fields to small parsers that check
 * ranges, flags and templates. Parsing stops at the first error, and the caller's entries are
 * replaced once the whole source has passed. BuildMessageFiles then expands the id runs into
 * records, gives equal texts one shared number and builds the images from both lists.
 */
#include "tools/lib/message_source.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "inbox/message_files.h"
#include "inbox/message_manager.h"
#include "inbox/message_tokens.h"
#include "tools/lib/string_table_text.h"

namespace varnok {

namespace {

constexpr std::size_t kFieldCount = 6;

std::string_view Trim(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Succeeds when the whole text is one decimal number within low..high. std::from_chars skips no
// blanks and takes no leading '+', so callers trim first; an empty text fails. `value` keeps its
// old content on failure.
bool ParseNumber(std::string_view text, std::int32_t low, std::int32_t high, std::int32_t& value) {
    std::int32_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

bool ParseIds(std::string_view text, MessageSourceEntry& entry, std::string& error) {
    // Without a dash, substr(0, npos) is the whole text and serves as both ends: "12" gives
    // 12..12, "12-15" gives 12..15. A leading dash leaves the first id empty, which ParseNumber
    // refuses.
    const std::size_t dash = text.find('-');
    const std::string_view first = Trim(text.substr(0, dash));
    const std::string_view last = dash == std::string_view::npos ? first : Trim(text.substr(dash + 1));
    if (!ParseNumber(first, 1, MessageManager::kDefinitionSlots, entry.firstId) ||
        !ParseNumber(last, 1, MessageManager::kDefinitionSlots, entry.lastId) ||
        entry.lastId < entry.firstId) {
        error = "ids '" + std::string(text) + "' are not an id or a run first-last within 1..2383";
        return false;
    }
    return true;
}

// Collects the listed numbers as bits: "0,7" gives 1 | 128 = 129. Repeating a flag changes
// nothing. An empty field or a trailing comma leaves an empty piece that fails to parse, so no
// flags must be written as "-".
bool ParseFlags(std::string_view text, std::uint32_t& flags, std::string& error) {
    flags = 0;
    if (text == "-") return true;
    while (true) {
        const std::size_t comma = text.find(',');
        std::int32_t flag = 0;
        if (!ParseNumber(Trim(text.substr(0, comma)), 0, 9, flag)) {
            error = "flags must be numbers 0..9 separated by commas, or '-'";
            return false;
        }
        flags |= 1u << flag;
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

// Resolves the escapes (as the string-table source does) and checks tokens.
bool ParseTemplate(std::string_view text, const char* what, std::string& out, std::string& error) {
    if (text.empty()) {
        error = std::string("the ") + what + " is empty";
        return false;
    }
    std::vector<std::string> texts;
    // Dresses the template as a one-entry string table so that both sources share one set of
    // escape rules.
    if (!ParseStringTableText("0 " + std::string(text) + "\n", texts, error)) {
        // Keeps the part behind the first colon and the character after it; ParseMessageSource
        // puts this source's own line number in front.
        error = std::string("in the ") + what + ": " + error.substr(error.find(':') + 2);
        return false;
    }
    out = texts.empty() ? std::string() : texts[0];
    // Runs on the resolved text, so a '%' written as an escape is checked like a plain one.
    for (std::size_t at = out.find('%'); at != std::string::npos; at = out.find('%', at + 1)) {
        if (TokenAt(out.c_str() + at) == 0) {
            error = std::string("in the ") + what + ": '" + out.substr(at, 3) + "' is not a token";
            return false;
        }
    }
    return true;
}

bool ParseLine(std::string_view line, MessageSourceEntry& entry, std::string& error) {
    std::string_view fields[kFieldCount];
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        // The first five fields end at the next bar. The sixth takes what remains, which is why a
        // body may contain '|' while a sixth bar causes no error.
        const std::size_t bar = i + 1 < kFieldCount ? line.find('|') : std::string_view::npos;
        if (i + 1 < kFieldCount && bar == std::string_view::npos) {
            error = "expected 6 fields separated by '|'";
            return false;
        }
        fields[i] = Trim(line.substr(0, bar));
        if (bar != std::string_view::npos) line.remove_prefix(bar + 1);
    }
    if (!ParseIds(fields[0], entry, error)) return false;
    if (!ParseNumber(fields[1], 0, 7, entry.delay)) {
        error = "delay '" + std::string(fields[1]) + "' is not 0..7";
        return false;
    }
    if (!ParseNumber(fields[2], 0, 3, entry.messageClass)) {
        error = "class '" + std::string(fields[2]) + "' is not 0..3";
        return false;
    }
    // The chain stops at the first failure, so `error` describes the leftmost bad field.
    return ParseFlags(fields[3], entry.flags, error) &&
           ParseTemplate(fields[4], "subject", entry.subject, error) &&
           ParseTemplate(fields[5], "body", entry.body, error);
}

}  // namespace

bool ParseMessageSource(std::string_view source, std::vector<MessageSourceEntry>& entries,
                        std::string& error) {
    std::vector<MessageSourceEntry> parsed;
    std::set<std::int32_t> seen;
    std::int32_t lineNumber = 0;
    while (!source.empty()) {
        const std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        // Counted before blank and comment lines are skipped, so messages match the line numbers
        // an editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view content = Trim(line);
        if (content.empty() || content.front() == '#') continue;

        MessageSourceEntry entry;
        entry.line = lineNumber;
        std::string what;
        if (!ParseLine(content, entry, what)) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        }
        // Checks every id of the run against all earlier lines: 10-12 followed by a line for 12 is
        // refused. Later steps rely on each id having one definition.
        for (std::int32_t id = entry.firstId; id <= entry.lastId; ++id) {
            if (!seen.insert(id).second) {
                error =
                    "line " + std::to_string(lineNumber) + ": id " + std::to_string(id) + " is defined twice";
                return false;
            }
        }
        parsed.push_back(std::move(entry));
    }
    // Replaces the caller's list, rather than adding to it, and is reached only after every line
    // passed.
    entries = std::move(parsed);
    return true;
}

bool BuildMessageFiles(const std::vector<MessageSourceEntry>& entries, MessageFilesImage& image,
                       std::string& error) {
    std::vector<std::string> texts;
    std::map<std::string, std::uint16_t> numbers;
    // Returns the number already given to an equal text or appends the text under the next one. A
    // number is the text's position in `texts`, so that vector must not be reordered before the
    // string table is built.
    auto numberOf = [&](const std::string& text, std::uint16_t& number) {
        auto found = numbers.find(text);
        if (found != numbers.end()) {
            number = found->second;
            return true;
        }
        // Numbers run from 0 to 65535. With 65,535 texts stored, the next still gets 65535; with
        // 65,536 stored, a further one would wrap to 0 and is refused.
        if (texts.size() > 0xFFFF) return false;
        number = static_cast<std::uint16_t>(texts.size());
        texts.push_back(text);
        numbers.emplace(text, number);
        return true;
    };

    // The map puts records in id order whatever the order of the source lines.
    std::map<std::int32_t, MessageFileRecord> records;
    for (const MessageSourceEntry& entry : entries) {
        std::uint16_t subject = 0;
        std::uint16_t body = 0;
        if (!numberOf(entry.subject, subject) || !numberOf(entry.body, body)) {
            error = "line " + std::to_string(entry.line) + ": more texts than 16-bit text numbers can number";
            return false;
        }
        for (std::int32_t id = entry.firstId; id <= entry.lastId; ++id) {
            // Body comes before subject in this call, the reverse of the source line. Both are
            // 16-bit numbers, so swapping them would compile unnoticed.
            records[id] =
                MessageFileRecord::Make(id, entry.delay, entry.messageClass, entry.flags, body, subject);
        }
    }

    std::vector<MessageFileRecord> ordered;
    ordered.reserve(records.size());
    for (const auto& [id, record] : records) ordered.push_back(record);
    StringTableImage strings = BuildStringTableImage(texts);
    image.bin = BuildMessageFile(ordered);
    image.sof = std::move(strings.sof);
    image.sin = std::move(strings.sin);
    return true;
}

}  // namespace varnok
