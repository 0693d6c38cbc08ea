#pragma once
// Message variant selectors. Every message id that can be posted has one: a
// small function that checks the post's arguments, stores them into the
// shared message parameters the template tokens read, and picks one of
// several text variants (definitions) at random, or refuses.
//
// A selector answers 0 to post the variant it chose (none chosen also
// prevents the post) and a small non-zero code to refuse. Most selectors are
// one of two shared functions driven by a row of data: the arguments to
// store (kind, slot, required reference type, refusal code) and the variant
// list to pick from.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "inbox/message_args.h"
#include "inbox/message_parameters.h"

namespace varnok {

class MessageDefinition;
class MessageManager;

// One run of a selector.
struct SelectorCall {
    // The id being posted.
    std::int32_t id = 0;
    MessageArgReader args;
    MessageParameters& params;
    const MessageManager& manager;
    // The variant chosen; null when none.
    const MessageDefinition* chosen = nullptr;
};

// How one argument is stored.
struct ArgRule {
    enum Kind : std::uint8_t { kRef, kInt };

    Kind kind = kRef;
    // A ParamRef slot for a reference, a ParamInt slot for an integer.
    std::uint8_t slot = 0;
    // The reference type required (one of two when type2 is not 0); with
    // both 0 the reference is stored without a check, empty or not.
    std::uint8_t type1 = 0;
    std::uint8_t type2 = 0;
    // What the selector answers when the reference fails its check.
    std::uint8_t refusal = 0;

    static constexpr ArgRule Ref(ParamRef slot, std::uint8_t type, std::uint8_t refusal,
                                 std::uint8_t type2 = 0) {
        return ArgRule{kRef, static_cast<std::uint8_t>(slot), type, type2, refusal};
    }
    static constexpr ArgRule AnyRef(ParamRef slot) {
        return ArgRule{kRef, static_cast<std::uint8_t>(slot), 0, 0, 0};
    }
    static constexpr ArgRule Int(ParamInt slot) {
        return ArgRule{kInt, static_cast<std::uint8_t>(slot), 0, 0, 0};
    }
};

// The definition ids a selector picks from.
struct VariantList {
    static constexpr std::size_t kMaxVariants = 6;

    std::array<std::int16_t, kMaxVariants> ids{};
    std::uint8_t count = 0;

    // id, id + 1, ..., id + n - 1 (n at most kMaxVariants).
    static constexpr VariantList Run(std::int32_t id, std::int32_t n) {
        VariantList list;
        for (std::int32_t i = 0; i < n && i < static_cast<std::int32_t>(kMaxVariants); ++i) {
            list.ids[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(id + i);
            ++list.count;
        }
        return list;
    }
    static constexpr VariantList Of(std::initializer_list<std::int16_t> ids) {
        VariantList list;
        for (std::int16_t id : ids) {
            if (list.count == kMaxVariants) break;
            list.ids[list.count++] = id;
        }
        return list;
    }
};

// A selector's row of data.
struct SelectorRow {
    static constexpr std::size_t kMaxArgs = 4;

    std::array<ArgRule, kMaxArgs> args{};
    std::uint8_t argCount = 0;
    VariantList list;

    static SelectorRow Make(std::initializer_list<ArgRule> args, const VariantList& list);
};

using MessageSelector = std::int32_t (*)(SelectorCall& call, const SelectorRow& row);

struct SelectorSlot {
    MessageSelector fn = nullptr;
    SelectorRow row;
};

// The selector of every message id 0..2382.
class SelectorTable {
public:
    static constexpr std::int32_t kSize = 2383;

    // Empties every slot.
    void Clear();
    // Sets the id's selector; false (nothing changes) for an id outside
    // 0..2382 or a null function.
    bool Set(std::int32_t id, MessageSelector fn, const SelectorRow& row = SelectorRow());
    // The id's slot; null when the id is out of range or has no selector.
    const SelectorSlot* Get(std::int32_t id) const;
    // Ids that have a selector.
    std::int32_t Count() const;

private:
    std::vector<SelectorSlot> slots_ = std::vector<SelectorSlot>(kSize);
};

// Stores the row's arguments in order; 0, or the refusal code of the first
// reference that fails its check (later slots are left as they were).
std::int32_t StoreArguments(SelectorCall& call, const SelectorRow& row);
// Picks from the list: one value of the global generator, index = value mod
// the list's length. An empty list chooses nothing and draws nothing.
// Always 0.
std::int32_t PickVariant(SelectorCall& call, const VariantList& list);
// The shared selector: StoreArguments, then PickVariant from the row's list.
std::int32_t StoreAndPick(SelectorCall& call, const SelectorRow& row);

// The selectors that pick from a fixed list and store nothing (151 ids).
void InstallFixedSelectors(SelectorTable& table);
// The selectors that store their arguments and pick from a fixed list, or
// from a list an integer argument chooses (100 ids).
void InstallArgumentSelectors(SelectorTable& table);

}  // namespace varnok
