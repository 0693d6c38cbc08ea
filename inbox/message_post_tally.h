#pragma once
// What became of every message post since the world was made: per message
// id, how often it was asked for and whether a message came of it, was
// refused by its selector (by the selector's code), chose no variant, was
// held back by the relevance filter, found the inbox full, or had no
// selector. Nothing here is saved; the world runner's report prints it.
// Each message id also belongs to one family of selectors (fixed, argument,
// deriving, world-reading), for the per-family totals.

#include <cstdint>
#include <map>

namespace varnok {

struct PostOutcomes {
    std::int32_t attempts = 0;
    std::int32_t posted = 0;
    std::int32_t notChosen = 0;
    std::int32_t filtered = 0;
    std::int32_t inboxFull = 0;
    std::int32_t noSelector = 0;
    // Refusals by the selector's code.
    std::map<std::int32_t, std::int32_t> refusals;

    std::int32_t Refused() const;
    // Adds another id's counts (for totals).
    void Add(const PostOutcomes& other);
};

class MessagePostTally {
public:
    enum class Outcome : std::uint8_t { kPosted, kRefused, kNotChosen, kFiltered, kInboxFull, kNoSelector };

    // Notes one attempt at posting `id`; `code` is the selector's refusal
    // (read for kRefused only).
    void Note(std::int32_t id, Outcome outcome, std::int32_t code = 0);
    // Every id attempted, in id order.
    const std::map<std::int32_t, PostOutcomes>& ById() const { return byId_; }
    // The counts of one id (all zero when it was never attempted).
    PostOutcomes Of(std::int32_t id) const;
    void Clear() { byId_.clear(); }

private:
    std::map<std::int32_t, PostOutcomes> byId_;
};

// The selector families, in the order the report lists them.
enum class SelectorFamily : std::uint8_t { kNone, kFixed, kArgument, kDerived, kWorld };
inline constexpr SelectorFamily kSelectorFamilies[] = {SelectorFamily::kFixed, SelectorFamily::kArgument,
                                                       SelectorFamily::kDerived, SelectorFamily::kWorld};
// The family whose installer sets the id's selector; kNone for an id
// without one.
SelectorFamily FamilyOfSelector(std::int32_t id);
const char* SelectorFamilyName(SelectorFamily family);

}  // namespace varnok
