#pragma once
// The registration lists of the script action families; RegisterActionHandlers
// stores each of them into the table.

#include <span>

#include "inbox/scripts/script_actions.h"

namespace varnok {

std::span<const ScriptActionEntry> BidActionEntries();
std::span<const ScriptActionEntry> LoanActionEntries();
std::span<const ScriptActionEntry> StaffActionEntries();
std::span<const ScriptActionEntry> PlayerActionEntries();
std::span<const ScriptActionEntry> BoardActionEntries();
std::span<const ScriptActionEntry> UserActionEntries();
std::span<const ScriptActionEntry> SituationActionEntries();

}  // namespace varnok
