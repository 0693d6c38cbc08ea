/*
 * Checks name lookup in the shared menu callback table, then fills it to capacity and checks that
 * further entries are refused; the entries added stay in the shared instance after the test.
 */
#include "ui/elements/menu_callbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/output_hooks.h"

namespace varnok::ui {
namespace {

std::int32_t Answer7(cUI_Element*, std::int32_t) {
    return 7;
}

TEST(MenuCallbackTable, BuiltInEntries) {
    cUI_MenuCallbackTable& table = cUI_MenuCallbackTable::Instance();
    struct Case {
        const char* name;
        std::int32_t answer;
    };
    const Case cases[] = {{"test1", 1}, {"test2", 1}, {"test3", 1}, {"test4", 1}, {"formation", 0}};
    for (const Case& c : cases) {
        MenuCallback f = table.Find(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f(nullptr, 0), c.answer) << c.name;
    }
    EXPECT_EQ(table.Find(nullptr), nullptr);
    EXPECT_EQ(table.Find("test5"), nullptr);
}

// A function-local static, so the hook lambda, which captures nothing, can reach the same lines as
// the test body.
std::vector<std::string>& Log() {
    static std::vector<std::string> lines;
    return lines;
}

// A full table refuses further entries instead of writing past its end.
TEST(MenuCallbackTable, FullTableRefusesRegistration) {
    cUI_MenuCallbackTable& table = cUI_MenuCallbackTable::Instance();
    static const char* const kNames[] = {"Match", "Tactics", "Training"};
    std::int32_t last = 0;
    // Names repeat every three entries, so this also needs duplicates to be accepted. If the table
    // were already full, the loop would not run and last would stay 0.
    for (int i = 0; table.Count() < cUI_MenuCallbackTable::kCapacity; ++i) {
        last = table.Register(Answer7, kNames[i % 3]);
        ASSERT_GE(last, 0);
    }
    EXPECT_EQ(last, cUI_MenuCallbackTable::kCapacity - 1);
    std::vector<std::string>& log = Log();
    log.clear();
    const OutputHook saved = DebugOutputHook;
    DebugOutputHook = [](const char* line) { Log().emplace_back(line); };
    EXPECT_EQ(table.Register(Answer7, "Staff"), -1);
    EXPECT_EQ(table.Register(Answer7, "Staff"), -1);
    // Restored before the ASSERT below, which returns from the test on failure and would otherwise
    // leave the hook in place.
    DebugOutputHook = saved;
    ASSERT_EQ(log.size(), 1u);  // once
    EXPECT_EQ(log[0], kMenuCallbacksFullLine);
    EXPECT_EQ(table.Count(), cUI_MenuCallbackTable::kCapacity);
    EXPECT_EQ(table.Find("Staff"), nullptr);
    ASSERT_NE(table.Find("Tactics"), nullptr);
    EXPECT_EQ(table.Find("Tactics")(nullptr, 1), 7);
    EXPECT_EQ(table.Find("test3")(nullptr, 1), 1);
}

}  // namespace
}  // namespace varnok::ui
