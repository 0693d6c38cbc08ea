// Fuzzes the string-table loader and its readable source form.
//
// Input: a mode byte, then
//  - mode even: a u16 split point, then .SIN bytes up to it and .SOF bytes
//    after it. Every text the table answers must end inside its block.
//  - mode odd: source text. Whatever parses must build, load and dump back
//    to the same texts.

#include "base/string_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "tools/lib/string_table_text.h"

using namespace varnok;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void LoadBlocks(std::span<const std::uint8_t> input) {
    if (input.size() < 2) return;
    std::size_t split = static_cast<std::size_t>(input[0] | (input[1] << 8));
    input = input.subspan(2);
    if (split > input.size()) split = input.size();
    StringTable table;
    table.LoadFromMemory(input.first(split), input.subspan(split));
    std::size_t total = 0;
    for (std::int32_t id = -1; id <= table.GetCount(); ++id) {
        if (const char* text = table.GetString(id)) total += std::strlen(text);
    }
    for (std::int32_t band = -1; band < 8; ++band) {
        if (const char* text = table.AbilityBandText(band)) total += std::strlen(text);
    }
    std::string dumped = FormatStringTableText(table);
    std::vector<std::string> texts;
    std::string error;
    Check(ParseStringTableText(dumped, texts, error));
    (void)total;
}

void RoundTrip(std::span<const std::uint8_t> input) {
    std::string source(input.begin(), input.end());
    std::vector<std::string> texts;
    std::string error;
    if (!ParseStringTableText(source, texts, error)) return;
    // Huge numbers only make the run slow (every lower number becomes an
    // empty text); the loader half covers large tables.
    if (texts.size() > 4096) return;
    StringTableImage image = BuildStringTableImage(texts);
    StringTable table;
    table.LoadFromMemory(image.sin, image.sof);
    Check(table.GetCount() == static_cast<std::int32_t>(texts.size()));
    Check(table.GetRefusedCount() == 0);
    for (std::size_t i = 0; i < texts.size(); ++i)
        Check(texts[i] == table.GetString(static_cast<std::int32_t>(i)));
    std::vector<std::string> again;
    Check(ParseStringTableText(FormatStringTableText(table), again, error));
    Check(again == texts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::span<const std::uint8_t> input(data + 1, size - 1);
    if (data[0] & 1)
        RoundTrip(input);
    else
        LoadBlocks(input);
    return 0;
}
