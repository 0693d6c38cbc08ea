/*
 * Keeps the handlers of all script actions in one shared table and calls them by index.
 * RegisterActionHandlers fills it through Store, first with the do-nothing answers listed here and
 * then with the families' lists, and has to run before Run, Begin or Finish can reach those
 * handlers. A missing handler answers 0, just as a do-nothing action does, so callers cannot tell
 * the two apart. A separate list gives the form screen for an index and needs no registration.
 */
#include "inbox/scripts/script_actions.h"

#include <algorithm>

#include "inbox/scripts/script_action_families.h"

namespace varnok {

namespace {

// The records that do nothing on purpose: the answers a script offers after
// which the talk simply goes on with the action node's first child.
constexpr std::array kRegistered{
    ScriptActionEntry{47, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{54, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{56, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{60, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{62, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{65, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{67, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{83, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{84, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{88, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{90, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{93, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{95, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{104, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{107, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{118, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{122, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{137, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{139, {kAnswersZero, nullptr, nullptr}},
    ScriptActionEntry{143, {kAnswersZero, nullptr, nullptr}},
};

// Index -> the form screen the front end opens for it.
struct ScreenEntry {
    std::int16_t index;
    std::int16_t screen;
};
// Several indices may share a screen, as 117 and 124 do with the manager terms. The order of rows
// has no meaning, but if an index stood here twice the first row would win.
constexpr std::array kScreens{
    ScreenEntry{14, 1},   ScreenEntry{16, 1},  ScreenEntry{20, 1},  ScreenEntry{21, 1},  ScreenEntry{23, 6},
    ScreenEntry{24, 4},   ScreenEntry{28, 5},  ScreenEntry{30, 5},  ScreenEntry{31, 9},  ScreenEntry{36, 6},
    ScreenEntry{38, 5},   ScreenEntry{40, 6},  ScreenEntry{46, 3},  ScreenEntry{48, 3},  ScreenEntry{52, 11},
    ScreenEntry{53, 3},   ScreenEntry{55, 3},  ScreenEntry{58, 3},  ScreenEntry{61, 3},  ScreenEntry{63, 3},
    ScreenEntry{66, 3},   ScreenEntry{86, 3},  ScreenEntry{89, 3},  ScreenEntry{91, 3},  ScreenEntry{94, 3},
    ScreenEntry{100, 10}, ScreenEntry{105, 2}, ScreenEntry{117, 8}, ScreenEntry{124, 8}, ScreenEntry{135, 3},
    ScreenEntry{138, 3},  ScreenEntry{140, 3},
};

}  // namespace

// The range is tested on the signed index before the cast, as a negative one would become a huge
// position. Callers must expect nullptr.
const ScriptAction* ScriptActionTable::Get(std::int32_t index) const {
    return index >= 0 && index < kCount ? &records_[static_cast<std::size_t>(index)] : nullptr;
}

ScriptAction* ScriptActionTable::Get(std::int32_t index) {
    return index >= 0 && index < kCount ? &records_[static_cast<std::size_t>(index)] : nullptr;
}

// Merges instead of overwriting: a null pointer leaves the stored handler alone, so two entries
// for one index can supply run and the form pair separately. A non-null pointer replaces what was
// there, and an index outside the table is dropped without notice.
void ScriptActionTable::Store(const ScriptActionEntry& entry) {
    ScriptAction* record = Get(entry.index);
    if (!record) return;
    if (entry.action.run) record->run = entry.action.run;
    if (entry.action.begin) record->begin = entry.action.begin;
    if (entry.action.finish) record->finish = entry.action.finish;
}

std::int32_t ScriptActionTable::Run(std::int32_t index, ScriptPlayer& player) const {
    const ScriptAction* record = Get(index);
    return record && record->run ? record->run(player) : 0;
}

// Begin and Finish are the two halves of a form action; in the manager forms Begin writes the
// player's buffer and Finish decodes it.
std::int32_t ScriptActionTable::Begin(std::int32_t index, ScriptPlayer& player) const {
    const ScriptAction* record = Get(index);
    return record && record->begin ? record->begin(player) : 0;
}

std::int32_t ScriptActionTable::Finish(std::int32_t index, ScriptPlayer& player) const {
    const ScriptAction* record = Get(index);
    return record && record->finish ? record->finish(player) : 0;
}

// The table is built on the first call and every caller shares that one instance, so handlers
// stored through one reference are seen by all.
ScriptActionTable& ScriptActions() {
    static ScriptActionTable table;
    return table;
}

std::int32_t RegisterActionHandlers() {
    ScriptActionTable& table = ScriptActions();
    // Stored first, so a family that names the same index takes its place. Among the families the
    // later one wins.
    for (const ScriptActionEntry& entry : kRegistered) table.Store(entry);
    for (const auto family :
         {BidActionEntries(), LoanActionEntries(), StaffActionEntries(), PlayerActionEntries(),
          BoardActionEntries(), UserActionEntries(), SituationActionEntries()}) {
        // Only the pointers are copied into the table. A second registration writes the same ones
        // again.
        for (const ScriptActionEntry& entry : family) table.Store(entry);
    }
    return 1;
}

std::int32_t ScriptActionReturnsZero(ScriptPlayer&) {
    return 0;
}

// Answers 0 for an index without a form screen, which is why no row uses screen 0.
std::int32_t ScriptActionScreen(std::int32_t index) {
    const auto* found = std::find_if(kScreens.begin(), kScreens.end(),
                                     [index](const ScreenEntry& e) { return e.index == index; });
    return found != kScreens.end() ? found->screen : 0;
}

}  // namespace varnok
