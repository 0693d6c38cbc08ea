// Every language text the game quotes has words in every sample language.
// The ids come from two places: the tables the code keeps (type names, round
// names, injury names, positions, ability bands), asked through the code's
// own functions, and the ids the code quotes by a fixed number, listed here
// by the screen or line that shows them. A text missing from a language table
// shows as an empty box (or, in a question, an empty question whose OK loses
// the game), so each one is a fault.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/object_types.h"
#include "base/string_table.h"
#include "competitions/competition.h"
#include "economy/money_formatter.h"
#include "economy/offer.h"
#include "frontend/choice_fields.h"
#include "people/injuries.h"
#include "people/person.h"
#include "people/playing_position.h"
#include "tests/support/sample_data.h"

namespace varnok {
namespace {

struct QuotedRange {
    std::int32_t first;
    std::int32_t last;
    const char* what;
};

// Ids quoted by a fixed number in the code, grouped by what shows them.
constexpr QuotedRange kQuotedByNumber[] = {
    {1, 37, "weekdays, months, short weekdays and months"},
    {926, 926, "the short May"},
    {38, 40, "ordinal suffixes"},
    {80, 80, "ordinal suffix of the first"},
    {253, 255, "days, weeks, months"},
    {326, 326, "years"},
    {247, 248, "a year, a month of a contract"},
    {307, 309, "money periods"},
    {437, 437, "million"},
    {864, 865, "thousands and millions letters"},
    {257, 260, "coach roles"},
    {310, 315, "coaches' status lines, no contract, the commercial manager"},
    {331, 331, "the physio's status line"},
    {333, 336, "transfer statuses: settled, free agent, listed"},
    {339, 341, "unsettled; the scout's status lines"},
    {751, 757, "detailed transfer statuses"},
    {900, 916, "the hub's rows and sub-menus"},
    {881, 881, "the hub's game group"},
    {840, 840, "the save chooser's title and the game group's row"},
    {703, 703, "all countries"},
    {803, 803, "stadium"},
    {855, 855, "player search"},
    {866, 868, "staff context actions"},
    {870, 874, "staff, chairman and facility actions"},
    {876, 880, "watch opponent, the live match's menu"},
    {882, 885, "search country, watch club, transfer list"},
    {887, 899, "player context actions"},
    {919, 923, "confirm, training plans, clear price, any name"},
    {925, 925, "substitute"},
    {927, 928, "swap marks"},
    {730, 730, "sent off"},
    {471, 471, "a goal"},
    {722, 722, "the penalty mark"},
    {828, 828, "kick-off"},
    {917, 918, "home and away letters"},
    {452, 452, "home"},
    {702, 702, "the score separator"},
    {705, 705, "a match"},
    {448, 448, "a friendly"},
    {715, 715, "week"},
    {795, 795, "e-mail"},
    {251, 252, "the public, chairman"},
    {194, 194, "no club"},
    {721, 721, "an empty save slot"},
    {831, 831, "the save slot list"},
    {834, 836, "the close and save-over questions"},
    {838, 839, "the save-over caption, the load chooser's title"},
    {514, 521, "cup rounds"},
    {820, 820, "play-offs"},
    {478, 478, "a cup's league stage"},
    {566, 567, "facility levels"},
    {695, 695, "standard facilities"},
    {152, 156, "board confidence"},
    {779, 792, "chairman's wealth and season expectations"},
    {671, 671, "any"},
    {673, 693, "search choices"},
    {319, 325, "person kinds"},
    {337, 337, "marked"},
    {466, 467, "chosen, not chosen"},
    {699, 701, "won, drawn, lost"},
    {723, 728, "passing and marking"},
    {731, 736, "team instructions"},
    {187, 187, "a scout's price estimate"},
    {303, 304, "a scout's price estimate"},
    {570, 574, "a coach's assessment"},
    {576, 588, "assessments and scout reports"},
    {590, 593, "assessments"},
    {594, 594, "an assessment"},
    {596, 599, "assessments"},
    {600, 608, "scout reports"},
    {610, 614, "an assessment"},
    {616, 628, "assessments and scout reports"},
    {630, 633, "a keeper's assessment"},
    {635, 642, "a keeper's assessment"},
    {644, 649, "a keeper's assessment"},
    {811, 811, "an unjudged role"},
    {306, 306, "no value"},
};

// Every id the code can quote from the language table.
std::set<std::int32_t> QuotedIds() {
    std::set<std::int32_t> ids;
    for (const QuotedRange& range : kQuotedByNumber) {
        for (std::int32_t id = range.first; id <= range.last; ++id) ids.insert(id);
    }
    for (std::int32_t code = 0; code < kObjectTypeCount; ++code) {
        ids.insert(static_cast<std::int32_t>(GetObjectTypeInfo(static_cast<std::uint8_t>(code)).nameId));
    }
    for (std::uint32_t round = 0; round <= 20; ++round) ids.insert(Competition::RoundTypeNameId(round));
    for (std::int32_t kind = 0; kind <= kInjuryKindCount; ++kind) ids.insert(InjuryKindRow(kind).nameId);
    for (std::int32_t code = kFirstPositionCode; code <= kLastPositionCode; ++code)
        ids.insert(PositionNameId(code));
    for (std::int32_t group = kGroupDefender; group <= kGroupGoalkeeper; ++group)
        ids.insert(GroupNameId(group));
    for (std::int32_t level = 1; level <= 3; ++level) ids.insert(GetOfferTypeName(level));
    ids.insert(frontend::kAnyString);
    ids.insert(kNoTextId);
    ids.insert(MoneyFormatter::kMillionsWordString);
    ids.insert(MoneyFormatter::kThousandsLetterString);
    ids.insert(MoneyFormatter::kMillionsLetterString);
    return ids;
}

TEST(QuotedStrings, EveryQuotedTextHasWordsInEverySampleLanguage) {
    const std::set<std::int32_t> ids = QuotedIds();
    // The issue's own examples, so a table that lost them cannot pass by
    // losing them from the list too.
    for (std::int32_t id : {84, 126, 415, 471, 479, 481, 722, 741, 749, 825, 828, 834, 839, 840, 917, 918}) {
        EXPECT_TRUE(ids.count(id)) << id;
    }
    for (const char* language : {"ENGLISH", "FRENCH"}) {
        StringTable table;
        const std::string path = test::SampleDataFolder() + "/ASSETS/" + language + "/P_STRING.SIN";
        ASSERT_EQ(table.Load(path.c_str(), 0), 1) << path;
        ASSERT_TRUE(table.GetLoadError().empty()) << table.GetLoadError();
        for (std::int32_t id : ids) {
            const char* text = table.GetString(id);
            EXPECT_TRUE(text && *text) << language << " has no text " << id;
        }
    }
}

}  // namespace
}  // namespace varnok
