/*
 * Answers numbered yes-or-no questions about an object reference for menu elements. One table,
 * built on first use, holds a name and a predicate for each number; conditions that need only the
 * reference's type or the currency setting get their predicate here, and the rest stay null until
 * SetUiConditionPredicate installs one. TestUiCondition looks up the number and calls the
 * predicate, and ResetUiConditionPredicates returns the table to its first state. Numbers start at
 * 1 while array positions start at 0, hence the "- 1" at each access.
 */
#include "ui/runtime/ui_condition.h"

#include <cstring>

#include "ui/runtime/game_facts.h"

namespace varnok::ui {

namespace {

// A non-empty reference of the type.
template <std::uint8_t Type>
std::int32_t OfType(ObjectRef ref, cUI_Element*) {
    // Index 0 marks an empty reference, which fails whatever its type says.
    return ref.index != 0 && ref.type == Type ? 1 : 0;
}
// A manager: a computer manager or the user's manager.
std::int32_t IsManager(ObjectRef ref, cUI_Element* element) {
    return OfType<ObjectType::kComputerManager>(ref, element) |
           OfType<ObjectType::kUserManager>(ref, element);
}
// Staff by type alone: the index is not looked at.
std::int32_t IsStaff(ObjectRef ref, cUI_Element*) {
    // The user's manager is not in this list, so such a reference passes IsManager but not
    // IsStaff. A scout reference with index 0 passes here yet fails condition 12, which checks the
    // index.
    switch (ref.type) {
        case ObjectType::kComputerManager:
        case ObjectType::kScout:
        case ObjectType::kCoach:
        case ObjectType::kPhysio:
        case ObjectType::kAgent:
        case ObjectType::kChairman:
        case ObjectType::kCommercialManager:
            return 1;
        default:
            return 0;
    }
}
std::int32_t IsEuroCurrency(ObjectRef, cUI_Element*) {
    return MoneyShownInEuros() ? 1 : 0;
}

// The position gives the number: condition n is entry n - 1, so inserting or moving a name
// renumbers those after it. Every entry must be filled, because MakeTable copies each one as a
// string.
constexpr const char* kNames[kUiConditionCount] = {
    "Player",
    "Defender",
    "Midfielder",
    "Attacker",
    "Goalkeeper",
    "Club",
    "Stadium",
    "Country",
    "Enougn PNP Countries",
    "Manager",
    "Chairman",
    "Scout",
    "Physio",
    "Agent",
    "Com Manager",
    "Coach",
    "Staff",
    "HomeE - Can Fast Forward",
    "HomeE - Can Goto Next Day",
    "HomeE - Cur Mess a Conv",
    "HomeE - In Conversation",
    "Coach - First Team",
    "Coach - Youth",
    "Coach - Goalkeeping",
    "Coach - Fitness",
    "League",
    "Cup",
    "Toggle 1",
    "Toggle 2",
    "Toggle 3",
    "Toggle 4",
    "Toggle 5",
    "Toggle 6",
    "Toggle 7",
    "Toggle 8",
    "Toggle 9",
    "Toggle 10",
    "HomeE - Cur Mess a YESNO",
    "Load Slot Valid",
    "Match - Playing",
    "HomeE - Cur Mess a Match",
    "HomeE - Cur Mess a Player",
    "Tactics - Going To Match",
    "Tactics - Back To Match",
    "HomeE - Cur Mess a Person",
    "Tactics Valid Lineup",
    "Home Info - Any Emails",
    "Empty Spreadsheet",
    "Has DomCup 2",
    "Upgrading Stadium",
    "Upgrading Club Shop",
    "Upgrading Training Centre",
    "Upgrading Medical Centre",
    "Is User Fixture",
    "User Has Job",
    "Euro Currency",
    "HomeE - Cur Mess a Player - WITH CLUB",
};

struct OwnAnswer {
    std::int32_t number;
    UiConditionPredicate predicate;
};
// Numbers without a row, such as 2 to 5, start with a null predicate and answer 0. MakeTable uses
// the number as an index unchecked, so it must lie in 1..57.
constexpr OwnAnswer kOwnAnswers[] = {
    {1, OfType<ObjectType::kPlayer>},
    {6, OfType<ObjectType::kClub>},
    {7, OfType<ObjectType::kStadium>},
    {8, OfType<ObjectType::kCountry>},
    {10, IsManager},
    {11, OfType<ObjectType::kChairman>},
    {12, OfType<ObjectType::kScout>},
    {13, OfType<ObjectType::kPhysio>},
    {14, OfType<ObjectType::kAgent>},
    {15, OfType<ObjectType::kCommercialManager>},
    {16, OfType<ObjectType::kCoach>},
    {17, IsStaff},
    {26, OfType<ObjectType::kLeagueDefinition>},
    {27, OfType<ObjectType::kCupDefinition>},
    {56, IsEuroCurrency},
};

std::array<cUI_Condition, kUiConditionCount> MakeTable() {
    std::array<cUI_Condition, kUiConditionCount> table{};
    for (std::int32_t n = 1; n <= kUiConditionCount; ++n) {
        cUI_Condition& c = table[static_cast<std::size_t>(n - 1)];
        c.number = n;
        // The array starts zeroed and at most 99 characters are copied, so the name always ends
        // with a zero.
        std::strncpy(c.name.data(), kNames[n - 1], c.name.size() - 1);
    }
    for (const OwnAnswer& own : kOwnAnswers)
        table[static_cast<std::size_t>(own.number - 1)].predicate = own.predicate;
    return table;
}

std::array<cUI_Condition, kUiConditionCount>& Table() {
    // Building on first call makes the table usable even from another file's static initialisers.
    static std::array<cUI_Condition, kUiConditionCount> table = MakeTable();
    return table;
}

}  // namespace

const cUI_Condition* FindUiCondition(std::int32_t number) {
    if (number < 1 || number > kUiConditionCount) return nullptr;
    return &Table()[static_cast<std::size_t>(number - 1)];
}

std::int32_t TestUiCondition(std::int32_t number, ObjectRef ref, cUI_Element* element) {
    const cUI_Condition* condition = FindUiCondition(number);
    if (!condition || !condition->predicate) return 0;
    // Any non-zero answer becomes 1, so callers may compare with 1.
    return condition->predicate(ref, element) != 0 ? 1 : 0;
}

bool SetUiConditionPredicate(std::int32_t number, UiConditionPredicate predicate) {
    if (number < 1 || number > kUiConditionCount) return false;
    // This also replaces a predicate from kOwnAnswers; only a reset brings that one back.
    Table()[static_cast<std::size_t>(number - 1)].predicate = predicate;
    return true;
}

void ResetUiConditionPredicates() {
    // Assigns into the same array, so pointers handed out by FindUiCondition stay valid and see
    // the restored predicates.
    Table() = MakeTable();
}

}  // namespace varnok::ui
