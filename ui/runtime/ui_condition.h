#pragma once
// cUI_Condition: the fixed table of the 57 named conditions a menu element
// can be shown or hidden by. An element stores a condition number (0: none,
// else 1..57) and asks the condition with its data reference and itself; a
// predicate answers 1 or 0 and a few change the element on the way (hide it,
// set its selected reference) or switch a real-time exception.
//
// The conditions that only look at the reference's type are answered here.
// Those that read the running game are installed by the front end
// (RegisterFrontEnd), which knows the world; until one is installed its
// condition answers 0.
//
// Main thread only.

#include <array>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok::ui {

class cUI_Element;

// Answers 1 when the condition holds for the reference (and element, which
// may be null), else 0.
using UiConditionPredicate = std::int32_t (*)(ObjectRef ref, cUI_Element* element);

struct cUI_Condition {
    static constexpr std::size_t kNameChars = 100;
    std::int32_t number = 0;
    std::array<char, kNameChars> name{};
    UiConditionPredicate predicate = nullptr;
};

inline constexpr std::int32_t kUiConditionCount = 57;

// The numbers of the conditions referred to by number elsewhere.
namespace ui_condition {
inline constexpr std::int32_t kEnoughPlayableCountries = 9;
inline constexpr std::int32_t kCanFastForward = 18;
inline constexpr std::int32_t kCanGotoNextDay = 19;
inline constexpr std::int32_t kMessageIsConversation = 20;
inline constexpr std::int32_t kInConversation = 21;
inline constexpr std::int32_t kFirstToggle = 28;
inline constexpr std::int32_t kMessageIsYesNo = 38;
inline constexpr std::int32_t kLoadSlotValid = 39;
inline constexpr std::int32_t kMatchPlaying = 40;
inline constexpr std::int32_t kMessageIsMatch = 41;
inline constexpr std::int32_t kMessageIsPlayer = 42;
inline constexpr std::int32_t kTacticsGoingToMatch = 43;
inline constexpr std::int32_t kTacticsBackToMatch = 44;
inline constexpr std::int32_t kMessageIsPerson = 45;
inline constexpr std::int32_t kTacticsValidLineup = 46;
inline constexpr std::int32_t kAnyEmails = 47;
inline constexpr std::int32_t kEmptySpreadsheet = 48;
inline constexpr std::int32_t kHasDomesticCup = 49;
inline constexpr std::int32_t kUpgradingStadium = 50;
inline constexpr std::int32_t kUpgradingClubShop = 51;
inline constexpr std::int32_t kUpgradingTrainingCentre = 52;
inline constexpr std::int32_t kUpgradingMedicalCentre = 53;
inline constexpr std::int32_t kIsUserFixture = 54;
inline constexpr std::int32_t kUserHasJob = 55;
inline constexpr std::int32_t kEuroCurrency = 56;
inline constexpr std::int32_t kMessagePlayerWithClub = 57;
}  // namespace ui_condition

// The condition of a number 1..57; null for any other number (0 is "no
// condition", and nothing outside the table is read).
const cUI_Condition* FindUiCondition(std::int32_t number);
// Asks condition `number`: its predicate's answer, 0 for a number outside
// 1..57 or a condition whose predicate is not installed.
std::int32_t TestUiCondition(std::int32_t number, ObjectRef ref, cUI_Element* element);
// Installs the predicate of a condition 1..57 (null: the condition answers 0
// until one is installed); false for another number.
bool SetUiConditionPredicate(std::int32_t number, UiConditionPredicate predicate);
// Puts back the predicates the UI answers itself and removes every other.
void ResetUiConditionPredicates();

}  // namespace varnok::ui
