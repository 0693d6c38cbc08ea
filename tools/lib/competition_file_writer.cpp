/*
 * Turns the text form of a competition system into a binary file image in two stages.
 * ReadCompetitionSystemText parses the text into an r2 tree, walks it twice to size and fill a
 * CompetitionSystem, then checks that each output names an existing node.
 * WriteCompetitionSystemFile goes through the slots in order and packs each node into a
 * ByteWriter. CompileCompetitionSystemText runs both on a scratch system. Failure travels up as
 * false with a message in `error`.
 */
#include "tools/lib/competition_file_writer.h"

#include <algorithm>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/r2_node_buffer.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "competitions/competition_system.h"
#include "tools/lib/r2_text.h"

namespace varnok {

namespace {

std::string NodeLabel(ObjectRef ref) {
    return std::string(ref.type == ObjectType::kCompetitionLink ? "link " : "competition ") +
           std::to_string(ref.index);
}

// The result is false in every case, so a check can set the message and leave its caller in one
// return statement.
bool Refuse(std::string& error, ObjectRef ref, const std::string& what) {
    error = NodeLabel(ref) + ": " + what;
    return false;
}

// CheckOutputs has to pass first: a plug above 7 would run into the command bits that start at bit
// 27.
void WriteOutputs(const CompetitionNode& node, ByteWriter& out) {
    for (const NodeEntry& entry : node.GetInputs()) {
        // Positions take a byte each, the plug bits 24 to 26 and the command the top five.
        // Positions 4 and 4 with plug 0 and command 0 give 4 + 1024 = 1028.
        out.u32(entry.FirstPosition() | (entry.LastPosition() << 8) | (entry.Plug() << 24) |
                (entry.Command() << 27));
        out.u32(CompetitionNode::TypedIdOf(ObjectRef(entry.nodeId, entry.typeChar)));
    }
}

bool CheckOutputs(const CompetitionNode& node, std::string& error) {
    // The count is stored as a signed 16-bit number, and 32767 is the largest that stays positive.
    if (node.GetInputs().size() > 0x7FFF) return Refuse(error, node.GetRef(), "more than 32767 outputs");
    for (const NodeEntry& entry : node.GetInputs()) {
        if (entry.Plug() > 7) return Refuse(error, node.GetRef(), "a plug index above 7");
    }
    return true;
}

// Every refusal comes before the first write, so a refused competition adds no bytes to `out`.
bool WriteCompetition(const CompetitionSystem& system, const Competition& c, ByteWriter& out,
                      std::string& error) {
    const ObjectRef ref = c.GetRef();
    const std::uint32_t r1 = c.Rules1();
    const std::uint32_t r2 = c.Rules2();
    const std::uint32_t pointsWin = Competition::PointsWinField::Get(r1);
    const std::uint32_t pointsDraw = Competition::PointsDrawField::Get(r1);
    const std::uint32_t bench = Competition::BenchSubsField::Get(r1);
    const std::uint32_t takers = Competition::NumPenTakersField::Get(r2);
    if (pointsWin > 7 || pointsDraw > 7) return Refuse(error, ref, "points above 7");
    if (takers > 15) return Refuse(error, ref, "num_pen_takers above 15");
    // The record has no place for att_mod, so a value other than 1.0 would be lost without notice.
    if (c.AttMod() != 1.0f) return Refuse(error, ref, "att_mod other than 1.0");
    const RefList* clubs = c.Table().FirstYearClubs();
    const std::int32_t firstYear = clubs ? clubs->Count() : 0;
    // The club count goes out as a signed byte, hence 127. A competition without a club list
    // counts as having none.
    if (firstYear > 127) return Refuse(error, ref, "more than 127 first-year clubs");
    if (!CheckOutputs(c, error)) return false;

    const std::uint32_t round = c.RoundType();
    std::uint32_t kind = round;
    std::uint32_t access = c.Definition().index;
    // Without a definition (index 0) there is no index to store: a pool writes 0 and any other
    // round type the kNoDefinitionAccess marker.
    if (c.Definition().index == 0)
        access = round == Competition::kRoundPool ? 0 : Competition::kNoDefinitionAccess;

    // The values are joined without masks, so each must already fit its bits; the points limit of
    // 7 matches the three bits at 18 and at 21. Round type 1 with 4 teams gives 2 + 256 = 258
    // before the other fields are added.
    std::uint32_t a = Competition::CanPlayAtHomeField::Get(r1);
    a |= round << 1;
    a |= c.TeamAmount() << 6;
    a |= c.PlayAmount() << 14;
    a |= pointsWin << 18;
    a |= pointsDraw << 21;
    a |= bench << 24;
    a |= Competition::MaxSubsField::Get(r2) << 28;
    a |= Competition::ExtraTimeField::Get(r2) << 31;
    // Takers fill bits 4 to 7, which is why 15 is their limit, and the access id starts at bit 9.
    // With 5 takers and access 1 these parts add up to 80 + 512 = 592.
    std::uint32_t b = Competition::PenaltiesField::Get(r2);
    b |= Competition::AwayGoalsField::Get(r2) << 2;
    b |= takers << 4;
    b |= Competition::ReplayAllowedField::Get(r2) << 8;
    b |= (access & 0xFFFFu) << 9;

    out.u32(CompetitionNode::TypedIdOf(ref));
    out.u32(kind);
    out.u32(a);
    out.u32(b);
    out.zeros(8);
    out.u32(c.FileWord(0));
    out.u32(c.FileWord(1));
    out.zeros(4);
    out.i16(static_cast<std::int16_t>(c.GetInputs().size()));
    out.i8(static_cast<std::int8_t>(firstYear));
    out.u8(0);
    if (clubs) {
        for (const ObjectRef& club : *clubs) out.u16(club.index);
    }
    // Clubs are two bytes each, so an odd count needs one filler to keep the outputs on a
    // four-byte boundary: 3 clubs take 6 bytes plus 2.
    if (firstYear % 2 != 0) out.u16(0);
    WriteOutputs(c, out);
    system.Calendar().WriteFileBlock(c, out);
    return true;
}

// The zeros put the output count at byte 36 and the outputs at byte 40, the same places as in a
// competition record without clubs.
bool WriteLink(const CompetitionLink& link, ByteWriter& out, std::string& error) {
    if (!CheckOutputs(link, error)) return false;
    out.u32(CompetitionNode::TypedIdOf(link.GetRef()));
    out.zeros(32);
    out.i16(static_cast<std::int16_t>(link.GetInputs().size()));
    out.zeros(2);
    WriteOutputs(link, out);
    out.zeros(8);
    out.u32(link.QIndex());
    return true;
}

// Calls fn(block) for every block directly inside the root; false when fn does.
template <typename Fn>
bool ForEachNodeBlock(const R2Tree& tree, Fn fn) {
    R2Block root;
    root.SetToRoot(tree);
    // A document without a root block has nothing to visit and counts as success.
    if (root.node == R2Node::kNoNode) return true;
    R2Block child;
    root.FindBlock(2, child, nullptr);
    while (child.found != 0 && child.atEnd == 0) {
        if (tree.Nodes().KindAt(child.node) == r2::kKindBegin) {
            // The callback gets a copy, so searches it makes inside the block cannot move the
            // cursor this walk continues from.
            R2Block block = child;
            if (!fn(block)) return false;
        }
        R2Block next;
        child.FindBlock(1, next, nullptr);
        child = next;
    }
    return true;
}

}  // namespace

bool WriteCompetitionSystemFile(const CompetitionSystem& system, std::vector<std::uint8_t>& out,
                                std::string& error) {
    ByteWriter file;
    file.u8('C');
    file.u8('M');
    file.u8('P');
    file.u8(0);
    file.i32(system.UsedCount());
    // Slot 0 is not used for nodes, so this is the highest slot index; the max keeps an empty
    // system at 0 instead of -1.
    file.i32(std::max(system.SlotCount() - 1, 0));
    for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
        const CompetitionNode* node = system.GetItem(i);
        if (!node) continue;
        bool ok = false;
        if (const Competition* competition = system.GetCompetition(i)) {
            ok = WriteCompetition(system, *competition, file, error);
        } else if (node->IsLink()) {
            ok = WriteLink(static_cast<const CompetitionLink&>(*node), file, error);
        } else {
            ok = Refuse(error, node->GetRef(), "neither a competition nor a link");
        }
        if (!ok) return false;
    }
    // `out` is assigned only here, so after a refusal the caller's vector still holds what it held
    // before.
    out = file.take();
    return true;
}

bool ReadCompetitionSystemText(std::string_view text, CompetitionSystem& system, std::string& error) {
    system.Clear();
    R2Tree tree;
    tree.Init(0, 0, 0);
    std::vector<std::uint8_t> data;
    if (!R2TextToTree(text, tree, data, error)) return false;

    // First pass: the highest id sizes the table.
    std::int32_t highest = 0;
    ForEachNodeBlock(tree, [&](R2Block& block) {
        R2Block object;
        block.FindBlock(2, object, "object");
        // The low 16 bits of the typed id are the node id: 16777218 gives 2. A block without
        // "object" is passed over here and reported by the second pass.
        if (R2BlockFound(object)) highest = std::max(highest, R2Int(object, "id", 0) & 0xFFFF);
        return true;
    });
    if (system.Create(CompetitionSystem::kTableName, highest) != kTableOk) {
        error = "the competition table cannot be made";
        return false;
    }
    system.Calendar().Init();

    const bool read = ForEachNodeBlock(tree, [&](R2Block& block) {
        const std::string name = block.GetName();
        R2Block object;
        block.FindBlock(2, object, "object");
        if (!R2BlockFound(object)) {
            error = name + ": no \"object\" block";
            return false;
        }
        const std::uint32_t typedId = static_cast<std::uint32_t>(R2Int(object, "id", 0));
        std::uint32_t kind = 0;
        R2Block rules;
        block.FindBlock(2, rules, "comp rules");
        // CreateNode needs the round type before ReadText has run, so it is read ahead; a block
        // without "comp rules" passes 0.
        if (R2BlockFound(rules)) kind = static_cast<std::uint32_t>(R2Int(rules, "round_type", 0));
        CompetitionNode* node = system.CreateNode(typedId, kind);
        // Id 0 is refused because the loops over the slots start at 1 and would pass such a node
        // by.
        if (!node || (typedId & 0xFFFFu) == 0) {
            error = name + ": id " + std::to_string(typedId) +
                    " is not a competition or link id, or is used twice";
            return false;
        }
        if (!node->ReadText(&block)) {
            error = name +
                    ": incomplete (competitions need \"object\", \"comp rules\", \"match rules\" and "
                    "\"[FYClubs]\"; calendar day indices run 0..731)";
            return false;
        }
        return true;
    });
    if (!read) {
        system.Clear();
        return false;
    }
    // Outputs must name nodes of the file.
    for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
        const CompetitionNode* node = system.GetItem(i);
        if (!node) continue;
        for (const NodeEntry& entry : node->GetInputs()) {
            // This waits until all nodes exist, since an output may name a node that comes later
            // in the text. The type must match as well as the id.
            const CompetitionNode* target = system.GetItem(entry.nodeId);
            if (!target || target->GetRef().type != entry.typeChar) {
                error = NodeLabel(node->GetRef()) + ": an output names no node of the file (id " +
                        std::to_string(entry.nodeId) + ")";
                system.Clear();
                return false;
            }
        }
    }
    return true;
}

bool CompileCompetitionSystemText(std::string_view text, std::vector<std::uint8_t>& out, std::string& error) {
    // The readers find the calendar through the current system: the scratch
    // system is current only while the text is read.
    CompetitionSystem* current = CurrentCompetitionSystem();
    bool ok = false;
    {
        // The inner scope destroys the scratch system before the earlier one is made current
        // again, so nothing its destructor does to the current pointer can undo that.
        CompetitionSystem system;
        ok = ReadCompetitionSystemText(text, system, error) && WriteCompetitionSystemFile(system, out, error);
    }
    SetCurrentCompetitionSystem(current);
    return ok;
}

}  // namespace varnok
