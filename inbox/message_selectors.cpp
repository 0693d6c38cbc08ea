/*
 * Keeps a table from message id to selector function and data row, and carries out the shared
 * selector that such rows drive. SelectorRow::Make builds a row, SelectorTable::Set files it and
 * Get hands it back for a post. StoreAndPick then reads the post's arguments into the shared
 * parameters and, unless one is refused, draws a variant into call.chosen. Arguments are read in
 * sequence, so a row must list them in the order they were posted.
 */
#include "inbox/message_selectors.h"

#include <algorithm>

#include "base/random.h"
#include "economy/transfer_record.h"
#include "economy/transfer_world.h"
#include "inbox/message_manager.h"
#include "inbox/selector_derivations.h"

namespace varnok {

SelectorRow SelectorRow::Make(std::initializer_list<ArgRule> args, const VariantList& list) {
    SelectorRow row;
    for (const ArgRule& arg : args) {
        // Arguments beyond the fourth are dropped without notice; steps beyond the sixth are
        // treated the same way below.
        if (row.argCount == kMaxArgs) break;
        row.args[row.argCount++] = arg;
    }
    row.list = list;
    return row;
}

SelectorRow SelectorRow::Make(std::initializer_list<ArgRule> args, std::initializer_list<DeriveStep> steps,
                              const VariantList& list) {
    SelectorRow row = Make(args, list);
    for (const DeriveStep& step : steps) {
        if (row.stepCount == kMaxSteps) break;
        row.steps[row.stepCount++] = step;
    }
    return row;
}

void SelectorTable::Clear() {
    std::fill(slots_.begin(), slots_.end(), SelectorSlot());
}

bool SelectorTable::Set(std::int32_t id, MessageSelector fn, const SelectorRow& row) {
    if (id < 0 || id >= kSize || !fn) return false;
    slots_[static_cast<std::size_t>(id)] = SelectorSlot{fn, row};
    return true;
}

const SelectorSlot* SelectorTable::Get(std::int32_t id) const {
    if (id < 0 || id >= kSize) return nullptr;
    const SelectorSlot& slot = slots_[static_cast<std::size_t>(id)];
    // A slot without a function counts as empty, so callers need only test for null.
    return slot.fn ? &slot : nullptr;
}

std::int32_t SelectorTable::Count() const {
    std::int32_t count = 0;
    for (const SelectorSlot& slot : slots_) count += slot.fn ? 1 : 0;
    return count;
}

namespace {}  // namespace

ObjectRef PlayerOfArgument(ObjectRef ref) {
    if (ref.type != ObjectType::kTransferRecord) return ref;
    const TransferRecord* record = derive::FindTransfer(ref);
    return record ? record->GetPlayer() : ObjectRef();
}

std::int32_t StoreArguments(SelectorCall& call, const SelectorRow& row) {
    for (std::size_t i = 0; i < row.argCount; ++i) {
        const ArgRule& arg = row.args[i];
        if (arg.kind == ArgRule::kInt) {
            call.params.ints[arg.slot] = call.args.NextInt();
            continue;
        }
        ObjectRef ref = call.args.NextRef();
        // A transfer record is swapped for its player before the type check, so it can satisfy a
        // rule that asks for a player.
        if (arg.type1 == ObjectType::kPlayer) ref = PlayerOfArgument(ref);
        (arg.slot == kScratchSlot ? call.scratch : call.params.refs[arg.slot]) = ref;
        if (arg.type1 == 0 && arg.type2 == 0) continue;
        const bool typeOk = ref.type == arg.type1 || (arg.type2 != 0 && ref.type == arg.type2);
        // The reference is already stored by now, so a refused one stays in its slot.
        if (ref.IsNull() || !typeOk) return arg.refusal;
    }
    return 0;
}

std::int32_t PickVariant(SelectorCall& call, const VariantList& list) {
    if (list.count == 0) return 0;
    const std::uint32_t value = NextGlobalRandom();
    // A value of 10 with three variants gives index 1. The empty list was turned away above, which
    // keeps the modulo from dividing by zero.
    call.chosen = call.manager.GetDefinition(list.ids[value % list.count]);
    return 0;
}

std::int32_t StoreAndPick(SelectorCall& call, const SelectorRow& row) {
    const std::int32_t refused = StoreArguments(call, row);
    if (refused != 0) return refused;
    return PickVariant(call, row.list);
}

}  // namespace varnok
