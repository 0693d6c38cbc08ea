// The data-field registry as the UI system fills it at start-up on the
// sample data: every registered field swept.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "frontend/field_registrars.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/ui_session.h"
#include "ui/runtime/data_registry.h"

namespace varnok::frontend {
namespace {

class FieldRegistryTest : public test::UISession {
protected:
    void SetUp() override {
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(test::SampleDataFolder());
        platform::InvalidatePathCache();
        UISession::SetUp();
    }
    void TearDown() override {
        UISession::TearDown();
        platform::SetBaseFolder(previous_);
        platform::InvalidatePathCache();
    }
    std::string previous_;
};

// Indices that never have a callback.
const std::set<std::int32_t> kUnbound = {0,   69,  74,  75,  221, 222, 298, 299, 308, 309, 310,
                                         343, 366, 409, 435, 437, 467, 477, 506, 507, 508, 513,
                                         533, 631, 684, 685, 686, 687, 688, 691, 703};

TEST_F(FieldRegistryTest, EveryRegisteredFieldIsUniqueNamedAndOfARegistrarsContext) {
    const ui::cUI_DataRegistry& registry = System().DataRegistry();
    std::set<std::int32_t> registrarContexts;
    for (const ContextRegistrarEntry& entry : ContextRegistrars()) {
        EXPECT_TRUE(registrarContexts.insert(entry.context).second) << entry.context;
        EXPECT_GE(entry.context, 1);
        EXPECT_LE(entry.context, 33);
    }
    std::map<std::int32_t, std::int32_t> contextOf;
    for (std::int32_t context = 0; context < ui::cUI_DataRegistry::kContexts; ++context) {
        for (std::int32_t index = 0; index < ui::cUI_DataRegistry::kFields; ++index) {
            if (!registry.GetCallback(context, index)) continue;
            SCOPED_TRACE(std::to_string(context) + "/" + std::to_string(index));
            EXPECT_EQ(kUnbound.count(index), 0u);
            EXPECT_TRUE(contextOf.emplace(index, context).second) << "also in " << contextOf[index];
            // The friendly match's opponent is a club field its own screens register.
            if (context != 4 || index != 50) {
                EXPECT_EQ(registrarContexts.count(context), 1u);
            }
            EXPECT_EQ(registry.UserData(context, index), 0u);
            // The field name table names it (its entry's index is the field's).
            EXPECT_EQ(registry.Field(index).idWord & 0x3FFu, static_cast<std::uint32_t>(index));
        }
    }
    // The slot list: six fields of context 26, and its message (why a load
    // or save did not happen); the slot number answers the count query and
    // is so flagged.
    for (std::int32_t index = 353; index <= 358; ++index) EXPECT_EQ(contextOf[index], 26) << index;
    EXPECT_EQ(contextOf[351], 26);
    EXPECT_NE(registry.Field(355).idWord & ui::cUI_DataRegistry::kIndexField, 0u);
    EXPECT_EQ(registry.Field(356).idWord & ui::cUI_DataRegistry::kIndexField, 0u);
    // The inbox, hub and friendly screens.
    for (std::int32_t index = 36; index <= 46; ++index) EXPECT_EQ(contextOf[index], 18) << index;
    EXPECT_EQ(contextOf[625], 18);
    for (std::int32_t index : {215, 216, 223, 414, 438, 499, 500, 501, 502, 503, 504, 531, 661, 662, 663}) {
        EXPECT_EQ(contextOf[index], 19) << index;
    }
    for (std::int32_t index = 424; index <= 433; ++index) EXPECT_EQ(contextOf[index], 19) << index;
    for (std::int32_t index : {48, 49, 51, 644}) EXPECT_EQ(contextOf[index], 20) << index;
    EXPECT_EQ(contextOf[50], 4);
    // The player's fields are context 1's; the lists among them are so flagged.
    for (std::int32_t index :
         {1,   10,  22,  47,  70,  71,  81,  89,  109, 325, 334, 411, 468, 497, 505, 536, 620,
          621, 622, 630, 632, 633, 645, 646, 647, 689, 690, 692, 693, 694, 695, 699, 700}) {
        EXPECT_EQ(contextOf[index], 1) << index;
    }
    // The club's fields, its money book among them, are context 4's.
    for (std::int32_t index : {25,  27,  55,  60,  61,  68,  88,  113, 115, 146, 147, 164, 166, 214, 217,
                               329, 583, 605, 610, 649, 652, 655, 656, 659, 680, 681, 682, 683, 696, 698}) {
        EXPECT_EQ(contextOf[index], 4) << index;
    }
    for (std::int32_t index : {10, 81, 88, 536, 620, 630, 696}) {
        EXPECT_NE(registry.Field(index).idWord & ui::cUI_DataRegistry::kListField, 0u) << index;
    }
}

}  // namespace
}  // namespace varnok::frontend
