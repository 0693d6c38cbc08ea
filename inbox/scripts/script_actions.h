#pragma once
// The script action table: a conversation node names what should happen at
// it by a 9-bit action index; indices 0..143 name records of this table.
// An immediate action has a Run function that works at once and answers a
// branch key; a deferred one has Begin, which prepares a form in the
// player's buffer for the front end, and Finish, which reads the form back
// after the user closed it and answers the branch key. Result 0 means no
// branch (the player goes on to the action node's first child); 1..16 are
// matched against the children's answer keys.
//
// The table is program-wide and filled by RegisterActionHandlers from the
// list of registered actions before any script runs (the world's
// construction and the new game's "Init Emotions" stage); a second
// registration changes nothing.

#include <array>
#include <cstdint>

namespace varnok {

class ScriptPlayer;

using ScriptActionFn = std::int32_t (*)(ScriptPlayer& player);

struct ScriptAction {
    ScriptActionFn run = nullptr;
    ScriptActionFn begin = nullptr;
    ScriptActionFn finish = nullptr;

    bool IsEmpty() const { return !run && !begin && !finish; }
};

// One entry of a registration list.
struct ScriptActionEntry {
    std::int32_t index;
    ScriptAction action;
};

class ScriptActionTable {
public:
    static constexpr std::int32_t kCount = 144;

    // The record of an index; null outside 0..143.
    const ScriptAction* Get(std::int32_t index) const;
    ScriptAction* Get(std::int32_t index);
    // Stores each non-null function of the entry into its record.
    void Store(const ScriptActionEntry& entry);

    // The calls the player makes. A missing record or Run answers 0; a
    // missing Begin or Finish does nothing and answers 0.
    std::int32_t Run(std::int32_t index, ScriptPlayer& player) const;
    std::int32_t Begin(std::int32_t index, ScriptPlayer& player) const;
    std::int32_t Finish(std::int32_t index, ScriptPlayer& player) const;

private:
    std::array<ScriptAction, kCount> records_{};
};

// The program's table.
ScriptActionTable& ScriptActions();

// Fills the table from the registered actions; 1. Calling it again leaves
// the table as it is.
std::int32_t RegisterActionHandlers();

// The shared function of the records that do nothing: answers 0.
std::int32_t ScriptActionReturnsZero(ScriptPlayer& player);
inline constexpr ScriptActionFn kAnswersZero = &ScriptActionReturnsZero;

// The screen the front end shows while a deferred action is pending (the
// conversation question's answer); 0 for an index without a form.
std::int32_t ScriptActionScreen(std::int32_t index);

}  // namespace varnok
