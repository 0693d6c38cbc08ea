/*
 * Keeps a thread's live memos as a stack linked through outer_, each holding figures in vectors
 * indexed by club id.
 */
#include "people/team_strength_memo.h"

namespace varnok {

namespace {

thread_local TeamStrengthMemo* t_memo = nullptr;

}  // namespace

TeamStrengthMemo::TeamStrengthMemo() : outer_(t_memo) {
    t_memo = this;
}

TeamStrengthMemo::~TeamStrengthMemo() {
    // Memos must die in reverse order of creation, on their own thread.
    t_memo = outer_;
}

TeamStrengthMemo* TeamStrengthMemo::Current() {
    return t_memo;
}

bool TeamStrengthMemo::Find(std::uint16_t club, std::int32_t* strength) const {
    if (club == 0 || club >= kept_.size() || !kept_[club]) return false;
    *strength = figures_[club];
    return true;
}

void TeamStrengthMemo::Keep(std::uint16_t club, std::int32_t strength) {
    if (club == 0) return;
    // Both vectors grow together because Find checks only kept_'s size; club 40 needs 41 entries.
    if (club >= kept_.size()) {
        kept_.resize(club + 1u, false);
        figures_.resize(club + 1u, 0);
    }
    kept_[club] = true;
    figures_[club] = strength;
}

}  // namespace varnok
