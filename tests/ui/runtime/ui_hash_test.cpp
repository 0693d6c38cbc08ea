/*
 * Checks the 64-bit name hash, whose low word mixes the characters and whose high word counts
 * them, against values worked out by hand.
 */
#include "ui/runtime/ui_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace varnok::ui {
namespace {

TEST(HashName, Table) {
    struct Case {
        const char* text;
        std::uint32_t low, high;
    };
    // Each character is added as a signed byte and the sum multiplied by its position from 1, so A
    // gives (0 + 65) x 1.
    const Case cases[] = {
        {"", 0, 0},
        {"A", 65, 1},
        {"AB", 262, 2},            // (65 + 66) x 2
        {"\xE9", 0xFFFFFFE9u, 1},  // the byte counts as -23
        {"ABC", 987, 3},           // (262 + 67) x 3
    };
    for (const Case& c : cases) {
        const std::uint64_t h = HashName(c.text);
        EXPECT_EQ(static_cast<std::uint32_t>(h), c.low) << c.text;
        EXPECT_EQ(static_cast<std::uint32_t>(h >> 32), c.high) << c.text;
        EXPECT_EQ(HashNameLow(c.text), c.low) << c.text;
    }
    // Null hashes like the empty text.
    EXPECT_EQ(HashName(nullptr), 0u);
}

TEST(HashName, HighWordWrapsAfter1024Characters) {
    EXPECT_EQ(HashName(std::string(1024, 'x').c_str()) >> 32, 1024u);
    EXPECT_EQ(HashName(std::string(1025, 'x').c_str()) >> 32, 1u);
}

}  // namespace
}  // namespace varnok::ui
