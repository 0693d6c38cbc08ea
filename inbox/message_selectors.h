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
    // The manager posting: some selectors change its carried number or a
    // definition's delivery delay.
    MessageManager& manager;
    // The variant chosen; null when none.
    const MessageDefinition* chosen = nullptr;
    // An argument a deriving selector reads but stores in no slot.
    ObjectRef scratch;
};

// The slot number of SelectorCall::scratch in argument rules and steps.
inline constexpr std::uint8_t kScratchSlot = 14;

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
    // A reference kept in SelectorCall::scratch rather than a slot.
    static constexpr ArgRule Scratch(std::uint8_t type, std::uint8_t refusal, std::uint8_t type2 = 0) {
        return ArgRule{kRef, kScratchSlot, type, type2, refusal};
    }
};

// One derivation of a deriving selector: a parameter slot filled from the
// world by what another slot names. With a refusal, a result that is empty
// or not of the kind the step gives refuses the post with it.
struct DeriveStep {
    enum Op : std::uint8_t {
        // Reference results (dst is a ParamRef slot or kScratchSlot).
        kClubOf,           // the club of the person in src (15)
        kLeagueOf,         // the league of the club in src (21)
        kStadiumOf,        // the stadium of the club in src (16)
        kCountryOf,        // the country of the club in src (18)
        kPersonCountry,    // the country of the person in src (18)
        kManagerOf,        // the manager on the roster of the club in src (4 or 23)
        kManagerOrUserOf,  // the user at a human-run club, else kManagerOf
        kStaffManagerOf,   // the manager of the staff member's club, the user at his own club
        kUser,             // the current user (23)
        kUserClub,         // the current user's club (15)
        kCopy,             // the reference in src, any non-empty one
        // Integer results (dst is a ParamInt slot).
        kAge,             // the age of the person in src
        kCarriedNumber,   // the message manager's carried number
        kContractMonths,  // Player::ContractMonthsLeft of the player in src
        kMarketValue,     // the market value of the player in src
        kWageLevel,       // the stored wage of the player in src
        kOne,             // 1
    };
    Op op = kCopy;
    std::uint8_t dst = 0;
    std::uint8_t src = 0;
    std::uint8_t refusal = 0;

    static constexpr DeriveStep Ref(Op op, ParamRef dst, ParamRef src, std::uint8_t refusal = 0) {
        return DeriveStep{op, static_cast<std::uint8_t>(dst), static_cast<std::uint8_t>(src), refusal};
    }
    static constexpr DeriveStep FromScratch(Op op, ParamRef dst, std::uint8_t refusal = 0) {
        return DeriveStep{op, static_cast<std::uint8_t>(dst), kScratchSlot, refusal};
    }
    static constexpr DeriveStep Int(Op op, ParamInt dst, ParamRef src = ParamRef::R0) {
        return DeriveStep{op, static_cast<std::uint8_t>(dst), static_cast<std::uint8_t>(src), 0};
    }
};

// The definition ids a selector picks from.
struct VariantList {
    static constexpr std::size_t kMaxVariants = 9;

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

    static constexpr std::size_t kMaxSteps = 6;

    std::array<ArgRule, kMaxArgs> args{};
    std::uint8_t argCount = 0;
    std::array<DeriveStep, kMaxSteps> steps{};
    std::uint8_t stepCount = 0;
    VariantList list;

    static SelectorRow Make(std::initializer_list<ArgRule> args, const VariantList& list);
    static SelectorRow Make(std::initializer_list<ArgRule> args, std::initializer_list<DeriveStep> steps,
                            const VariantList& list);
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

// A transfer negotiation's steps name the player of their messages through
// the negotiation itself: a transfer record stands for its player (empty
// when the record is gone); any other reference stands for itself.
ObjectRef PlayerOfArgument(ObjectRef ref);

// Stores the row's arguments in order; 0, or the refusal code of the first
// reference that fails its check (later slots are left as they were).
std::int32_t StoreArguments(SelectorCall& call, const SelectorRow& row);
// Picks from the list: one value of the global generator, index = value mod
// the list's length. An empty list chooses nothing and draws nothing.
// Always 0.
std::int32_t PickVariant(SelectorCall& call, const VariantList& list);
// The shared selector: StoreArguments, then PickVariant from the row's list.
std::int32_t StoreAndPick(SelectorCall& call, const SelectorRow& row);
// Runs the row's derivations in order; 0, or the refusal of the first
// required one that finds nothing fitting.
std::int32_t RunDerivations(SelectorCall& call, const SelectorRow& row);
// The deriving selector: StoreArguments, RunDerivations, then PickVariant.
std::int32_t DeriveAndPick(SelectorCall& call, const SelectorRow& row);

// The selectors that pick from a fixed list and store nothing (151 ids).
void InstallFixedSelectors(SelectorTable& table);
// The selectors that store their arguments and pick from a fixed list, or
// from a list an integer argument chooses (100 ids).
void InstallArgumentSelectors(SelectorTable& table);
// The selectors that also derive parameters from the world (118 ids).
void InstallDerivedSelectors(SelectorTable& table);
// The selectors that choose their list from the state of the world.
void InstallWorldSelectors(SelectorTable& table);

}  // namespace varnok
