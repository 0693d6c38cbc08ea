/*
 * Reads the nodes of the competition system from text or binary form and turns their outputs into
 * inputs of the competitions they lead to. The same entry array plays both parts: reading fills it
 * with outputs, ConnectOutputs pushes a reversed entry onto each target's input list, and
 * BuildInputArray then replaces the outputs with that list. So the outputs of all nodes, links
 * included, have to be connected before any array is rebuilt, or routes are lost.
 */
#include "competitions/competition_node.h"

#include <cstdio>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/r2_values.h"
#include "competitions/competition_system.h"

namespace varnok {

namespace {}  // namespace

void CompetitionNode::Reset() {
    ref_ = ObjectRef();
    entries_.clear();
}

std::int32_t CompetitionNode::DailyTick(PackedDate /*today*/) {
    return 0;
}

std::uint8_t CompetitionNode::TypeCharOf(std::uint32_t typeNumber) {
    if (typeNumber == kFileTypeCompetition) return ObjectType::kCompetitionNode;
    if (typeNumber == kFileTypeLink) return ObjectType::kCompetitionLink;
    return 0;
}

ObjectRef CompetitionNode::RefFromTypedId(std::uint32_t typedId) {
    // For example 0x04000007 gives index 7 with type number 4, a link. Bits 16-23 are ignored.
    return ObjectRef(static_cast<std::uint16_t>(typedId & 0xFFFFu), TypeCharOf(typedId >> 24));
}

std::uint32_t CompetitionNode::TypedIdOf(ObjectRef ref) {
    // A reference of another type keeps number 0, so only its index is left in the word.
    std::uint32_t number = 0;
    if (ref.type == ObjectType::kCompetitionNode) number = kFileTypeCompetition;
    if (ref.type == ObjectType::kCompetitionLink) number = kFileTypeLink;
    return (number << 24) | ref.index;
}

bool CompetitionNode::ReadText(R2Block* block) {
    if (!block || !R2BlockFound(*block)) return false;
    R2Block object;
    block->FindBlock(2, object, "object");
    if (!R2BlockFound(object)) return false;
    SetRef(RefFromTypedId(static_cast<std::uint32_t>(R2Int(object, "id", 0))));

    R2Block outputs;
    block->FindBlock(2, outputs, "outputs");
    // Outputs are optional: without the block, or with an amount below 1, the node is valid and
    // its entries are not touched. The reference is already set by then.
    if (!R2BlockFound(outputs)) return true;
    const std::int32_t amount = R2Int(outputs, "output_amount", 0);
    if (amount < 1) return true;
    // Output counts are 16-bit in the file.
    if (amount > 0x7FFF) return false;
    entries_.assign(static_cast<std::size_t>(amount), NodeEntry{});
    // One walk of the block: a missing output keeps its empty entry.
    for (R2NumberedBlock& numbered : outputs.NumberedBlocks("out_", 1, amount)) {
        R2Block& out = numbered.block;
        // Blocks are numbered from 1, so out_1 fills entry 0.
        NodeEntry& entry = entries_[static_cast<std::size_t>(numbered.number - 1)];
        // The question bits stay 0 here; they are filled in when the output is connected.
        std::uint32_t r = 0;
        r = NodeEntry::CommandField::Set(r, static_cast<std::uint32_t>(R2Int(out, "command", 0)));
        r = NodeEntry::FirstPositionField::Set(r, static_cast<std::uint32_t>(R2Int(out, "t_pos", 0)));
        r = NodeEntry::LastPositionField::Set(r, static_cast<std::uint32_t>(R2Int(out, "t_to", 0)));
        R2Block plug;
        out.FindBlock(2, plug, "plug");
        if (R2BlockFound(plug)) {
            const ObjectRef target = RefFromTypedId(static_cast<std::uint32_t>(R2Int(plug, "con_id", 0)));
            entry.nodeId = target.index;
            entry.typeChar = target.type;
            r = NodeEntry::PlugField::Set(r, static_cast<std::uint32_t>(R2Int(plug, "index", 0)));
        }
        entry.routing = r;
    }
    return true;
}

bool CompetitionNode::ReadOutputs(ByteReader& in, std::int32_t count) {
    entries_.clear();
    // The sign is tested before the cast, and the 8 bytes per output are checked before the array
    // is sized, so a bad count fails without a large allocation.
    if (count < 0 || !in.has(static_cast<std::size_t>(count) * 8)) return false;
    entries_.assign(static_cast<std::size_t>(count), NodeEntry{});
    for (NodeEntry& entry : entries_) {
        const std::uint32_t x = in.u32();
        const std::uint32_t target = in.u32();
        const ObjectRef ref = RefFromTypedId(target);
        entry.nodeId = ref.index;
        entry.typeChar = ref.type;
        std::uint32_t r = 0;
        // The file word is laid out differently from routing. 0x09000402 gives first position 2,
        // last position 4, plug 1 and command 1.
        r = NodeEntry::FirstPositionField::Set(r, x & 0xFFu);
        r = NodeEntry::LastPositionField::Set(r, (x >> 8) & 0xFFu);
        r = NodeEntry::PlugField::Set(r, (x >> 24) & 0x7u);
        r = NodeEntry::CommandField::Set(r, (x >> 27) & 0x3u);
        entry.routing = r;
    }
    return in.ok();
}

bool CompetitionNode::ReadBinary(ByteReader& in) {
    // A bare node has no record form of its own: only competitions and links
    // are made from the file.
    (void)in;
    return false;
}

void CompetitionNode::PushInput(const NodeEntry& entry) {
    // Entries pushed as A then B are kept as B, A, and BuildInputArray preserves that order.
    inputList_.insert(inputList_.begin(), entry);
}

std::int32_t CompetitionNode::ConnectOutputs() {
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return 0;
    for (const NodeEntry& output : entries_) {
        CompetitionNode* target = system->GetItem(output.nodeId);
        // Inputs already pushed for earlier outputs stay in their targets when this gives up.
        if (output.nodeId == 0 || !target) return 0;
        NodeEntry entry;
        // The direction is turned round: the entry names this node as the source and keeps the
        // output's positions, command and plug.
        entry.nodeId = ref_.index;
        entry.typeChar = ref_.type;
        entry.routing = NodeEntry::QuestionField::Set(output.routing, 0);
        // A link is not a target itself. Its question index goes into the entry, and the entry is
        // passed to the node behind the link's first output. GetInputs still returns the link's
        // outputs at this stage. A link leading to another link is refused.
        if (target->IsLink()) {
            const auto* link = static_cast<const CompetitionLink*>(target);
            entry.routing = NodeEntry::QuestionField::Set(entry.routing, link->QIndex() & 0x3FFu);
            if (link->GetInputs().empty()) return 0;
            CompetitionNode* next = system->GetItem(link->GetInputs().front().nodeId);
            if (link->GetInputs().front().nodeId == 0 || !next || next->IsLink()) return 0;
            target = next;
        }
        target->PushInput(entry);
    }
    return 1;
}

const NodeEntry* CompetitionNode::FindInputByIndex(std::uint32_t plug) const {
    for (const NodeEntry& entry : entries_) {
        if (entry.Plug() == plug) return &entry;
    }
    return nullptr;
}

void CompetitionNode::BuildInputArray() {
    const std::vector<NodeEntry>& inputs = GetInputList();
    entries_.assign(inputs.begin(), inputs.end());
    inputList_.clear();
}

void CompetitionLink::Reset() {
    CompetitionNode::Reset();
    qIndex_ = 0;
}

bool CompetitionLink::ReadText(R2Block* block) {
    if (!CompetitionNode::ReadText(block)) return false;
    qIndex_ = static_cast<std::uint32_t>(R2Int(*block, "q_index", 0));
    return true;
}

// The record is the typed id, 32 skipped bytes, a 16-bit output count, 2 skipped bytes, the
// outputs, 8 skipped bytes and the question index. With two outputs that makes 68 bytes.
bool CompetitionLink::ReadBinary(ByteReader& in) {
    const std::uint32_t typedId = in.u32();
    in.skip(32);
    const std::int32_t outputs = in.i16();
    in.skip(2);
    if (!in.ok()) return false;
    SetRef(RefFromTypedId(typedId));
    if (!ReadOutputs(in, outputs)) return false;
    in.skip(8);
    qIndex_ = in.u32();
    return in.ok();
}

}  // namespace varnok
