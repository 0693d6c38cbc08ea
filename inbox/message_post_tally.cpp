/*
 * Counts the outcomes of posts per message id and tells which selector family an id belongs to.
 * Note files each attempt under one outcome; refusals are split further by code, so their total is
 * summed on demand. The family lookup does not use the counts: it installs the four selector sets
 * into tables of its own and asks which one knows the id.
 */
#include "inbox/message_post_tally.h"

#include <array>

#include "inbox/message_selectors.h"

namespace varnok {

std::int32_t PostOutcomes::Refused() const {
    std::int32_t total = 0;
    for (const auto& [code, count] : refusals) total += count;
    return total;
}

void PostOutcomes::Add(const PostOutcomes& other) {
    attempts += other.attempts;
    posted += other.posted;
    notChosen += other.notChosen;
    filtered += other.filtered;
    inboxFull += other.inboxFull;
    noSelector += other.noSelector;
    // A code not yet present starts at zero: {3:2} plus {3:1, 7:4} becomes {3:3, 7:4}, which
    // Refused sums to 7.
    for (const auto& [code, count] : other.refusals) refusals[code] += count;
}

void MessagePostTally::Note(std::int32_t id, Outcome outcome, std::int32_t code) {
    PostOutcomes& counts = byId_[id];
    ++counts.attempts;
    switch (outcome) {
        case Outcome::kPosted:
            ++counts.posted;
            break;
        case Outcome::kRefused:
            ++counts.refusals[code];
            break;
        case Outcome::kNotChosen:
            ++counts.notChosen;
            break;
        case Outcome::kFiltered:
            ++counts.filtered;
            break;
        case Outcome::kInboxFull:
            ++counts.inboxFull;
            break;
        case Outcome::kNoSelector:
            ++counts.noSelector;
            break;
    }
}

PostOutcomes MessagePostTally::Of(std::int32_t id) const {
    const auto found = byId_.find(id);
    // Uses find because indexing would add an entry for an id that was never attempted.
    return found == byId_.end() ? PostOutcomes{} : found->second;
}

SelectorFamily FamilyOfSelector(std::int32_t id) {
    // Each family installed into a table of its own, once.
    struct Families {
        std::array<SelectorTable, 4> tables;
        Families() {
            InstallFixedSelectors(tables[0]);
            InstallArgumentSelectors(tables[1]);
            InstallDerivedSelectors(tables[2]);
            InstallWorldSelectors(tables[3]);
        }
    };
    static const Families families;
    // Tables and kSelectorFamilies are paired by index, so the install order above must match that
    // array. The first table that has the id decides.
    for (std::size_t f = 0; f < families.tables.size(); ++f)
        if (families.tables[f].Get(id)) return kSelectorFamilies[f];
    return SelectorFamily::kNone;
}

const char* SelectorFamilyName(SelectorFamily family) {
    switch (family) {
        case SelectorFamily::kFixed:
            return "fixed";
        case SelectorFamily::kArgument:
            return "argument";
        case SelectorFamily::kDerived:
            return "deriving";
        case SelectorFamily::kWorld:
            return "world-reading";
        case SelectorFamily::kNone:
            break;
    }
    return "none";
}

}  // namespace varnok
