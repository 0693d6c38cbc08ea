// Rendering pipelines: editing, ordering, compiling and running node graphs,
// and the pipeline module that owns their free list and the scratch heap.
//
// The working memory of an editable pipeline holds M node records, then M
// output arrays of 32 destination indices, then M topology records; node i's
// output array and topology record are always slot i of their areas. A
// compiled pipeline holds its node records, the output arrays packed after
// them and the compiled cluster tables.
#include "engine3d/core/pipeline.h"

#include <cstring>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/pipeline_clusters.h"
#include "engine3d/core/pipeline_heap.h"

namespace varnok::engine {

// Moves a node graph between two memory layouts: a roomy editable one, where nodes are added,
// connected and removed, and a packed one that can be executed. Beginning an edit sets up the
// first; ending it checks, sorts, packs, analyses and initialises the graph, and clears `editing`
// only if all of that succeeds. Execution calls the body of node 0 alone, because sorting has put
// the entry node there. Pipeline records come from the module's free list, so the module must be
// open before one is created. The running pipeline and its parameters are file-wide state, saved
// and restored around each run.
std::int32_t g_pipelineModuleOffset = -1;

namespace {

constexpr std::uint32_t M = kPipelineMaxNodes;
constexpr std::size_t kNodeBytes = sizeof(EnginePipelineNode);
constexpr std::size_t kOutputSlotBytes = sizeof(std::int32_t) * kPipelineMaxOutputs;
constexpr std::size_t kTopologyBytes = sizeof(PipelineNodeTopology);
// The size does not depend on the node count; the output arrays alone take 64 * 32 * 4 = 8192
// bytes. RebuildEditable needs at least this much memory.
constexpr std::size_t kEditableBytes = M * (kNodeBytes + kOutputSlotBytes + kTopologyBytes);
constexpr std::uint32_t kPipelinesPerBlock = 64;

// Raised only by an open that succeeded. PipelineGetModuleBlock uses the module offset only while
// this is above zero.
std::int32_t g_pipelineModuleOpenCount = 0;
EngineFreeList g_pipelineListSpace{};
EnginePipeline* g_running = nullptr;
// Bodies receive a pointer to this one record, not a copy, so a nested run overwrites what the
// outer body sees until PipelineExecute restores it.
EnginePipelineExecuteParams g_runningParams{};

std::uint8_t* Base(EnginePipeline* p) {
    return static_cast<std::uint8_t*>(p->workingMemory);
}
// Counts from M rather than `nodeCount`, so an array keeps its place while nodes are added. A slot
// is 32 * 4 = 128 bytes, so node 3's array starts 384 bytes into the output area.
std::int32_t* OutputSlot(EnginePipeline* p, std::uint32_t i) {
    return reinterpret_cast<std::int32_t*>(Base(p) + M * kNodeBytes + i * kOutputSlotBytes);
}
// Meaningful only in the editable layout. Once PackForAnalysis has run, the records must be
// reached through `node.topology` instead.
PipelineNodeTopology* TopologySlot(EnginePipeline* p, std::uint32_t i) {
    return reinterpret_cast<PipelineNodeTopology*>(Base(p) + M * (kNodeBytes + kOutputSlotBytes) +
                                                   i * kTopologyBytes);
}

// Keeps a pointer's offset within the block: with `from` 0x1000 and `to` 0x5000, 0x1040 becomes
// 0x5040. Null stays null, since it marks an absent table and not an offset. The sum is done on
// integers because the old block may already be gone.
template <typename T>
void Move(T*& pointer, std::uintptr_t from, std::uintptr_t to) {
    if (pointer) pointer = reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(pointer) - from + to);
}

// Every pointer into the working memory follows it from `from` to `to`.
void Rebase(EnginePipeline* p, std::uintptr_t from, std::uintptr_t to) {
    // Must come first: the loop reads the records through `p->nodes`, and they now live in the new
    // block.
    Move(p->nodes, from, to);
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        EnginePipelineNode& node = p->nodes[i];
        // `definition` and `editingPrivateData` are not moved, as they point outside the working
        // memory.
        Move(node.outputs, from, to);
        Move(node.slotClusters, from, to);
        Move(node.slotFlags, from, to);
        Move(node.privateData, from, to);
        Move(node.interestSlots, from, to);
        Move(node.topology, from, to);
    }
    Move(p->clusterInstances, from, to);
    Move(p->entryRequirements, from, to);
}

// Resizes the working memory; false (error 0x80000013, nothing changed) on failure.
bool ResizeWorkingMemory(EnginePipeline* p, std::size_t size) {
    // Taken as a number before the reallocation, because Rebase needs the old address after the
    // old block may have been released.
    const auto from = reinterpret_cast<std::uintptr_t>(p->workingMemory);
    void* resized = EngineRealloc(p->workingMemory, size, kHintPipelineWorking);
    if (!resized) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, size);
        return false;
    }
    p->workingMemory = resized;
    p->workingMemorySize = static_cast<std::uint32_t>(size);
    if (from != 0) Rebase(p, from, reinterpret_cast<std::uintptr_t>(resized));
    p->nodes = reinterpret_cast<EnginePipelineNode*>(resized);
    return true;
}

// From the compiled layout (or a compilation that stopped half-way) back to
// the editable one: outputs back in their slots, topology records zeroed,
// compiled tables forgotten. The memory must hold the editable layout.
void RebuildEditable(EnginePipeline* p) {
    // Runs from last to first because packed arrays lie at or below their slots. Slot i starts at
    // M * kNodeBytes + i * 128, and the packed arrays of nodes before i end no later than that, so
    // writing slot i cannot overwrite an array still to be moved.
    for (std::uint32_t i = p->nodeCount; i-- > 0;) {
        EnginePipelineNode& node = p->nodes[i];
        std::int32_t* slot = OutputSlot(p, i);
        if (node.outputs && node.outputs != slot) {
            std::memmove(slot, node.outputs, sizeof(std::int32_t) * node.outputCount);
        }
        // The packed form kept only `outputCount` entries and grown memory holds no defined
        // values, so the rest of the slot is filled here. A node with null outputs gets -1
        // throughout.
        for (std::uint32_t j = node.outputs ? node.outputCount : 0; j < kPipelineMaxOutputs; ++j)
            slot[j] = -1;
        node.outputs = slot;
    }
    std::memset(TopologySlot(p, 0), 0, M * kTopologyBytes);
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        EnginePipelineNode& node = p->nodes[i];
        node.topology = TopologySlot(p, i);
        // The compiled tables sat in memory that the editable slots now reuse, so no pointer to
        // them may survive.
        node.slotClusters = nullptr;
        node.slotFlags = nullptr;
        node.privateData = nullptr;
        node.interestSlots = nullptr;
    }
    p->clusterSlots = 0;
    p->clusterInstances = nullptr;
    p->entryRequirementCount = 0;
    p->entryRequirements = nullptr;
    p->editing = 1;
}

// An owned definition goes with the last node that names it.
void FreeDefinitionIfOwned(const EnginePipeline* p, std::uint32_t removed,
                           EnginePipelineNodeDefinition* definition) {
    // `useCount` covers initialised nodes, including those in other pipelines. Nodes being edited
    // hold no use, so the scan below looks for them in this pipeline; it skips `removed`, whose
    // record still names the definition.
    if (!definition || !definition->owned || definition->useCount != 0) return;
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        if (i != removed && p->nodes[i].definition == definition) return;
    }
    EngineFree(definition);
}

// A node's termination: node term, one use less, definition term at 0.
void TerminateNode(EnginePipelineNode& node) {
    EnginePipelineNodeDefinition* definition = node.definition;
    if (!definition) return;
    if (definition->nodeTerm) definition->nodeTerm(&node);
    // The definition's termination follows the node's, so `nodeTerm` still runs while the
    // definition is set up. With two nodes sharing a definition the count goes 2, 1, 0 and
    // `definitionTerm` runs once, at 0.
    if (--definition->useCount == 0 && definition->definitionTerm) definition->definitionTerm(definition);
}

// Accepts a node only if its address lies within this pipeline's current records. `index` is
// written only on success.
bool ValidNode(const EnginePipeline* p, const EnginePipelineNode* node, std::uint32_t* index) {
    if (!p || !node || !p->nodes || node < p->nodes || node >= p->nodes + p->nodeCount) return false;
    *index = static_cast<std::uint32_t>(node - p->nodes);
    return true;
}

// Output indices after node `removed` left: it becomes -1, later ones drop by one.
void RenumberAfterRemoval(EnginePipeline* p, std::uint32_t removed) {
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        EnginePipelineNode& node = p->nodes[i];
        if (!node.outputs) continue;
        // Removing node 2 turns the outputs {1, 2, 4} into {1, -1, 3}.
        for (std::uint32_t j = 0; j < node.outputCount; ++j) {
            std::int32_t& to = node.outputs[j];
            if (to == static_cast<std::int32_t>(removed)) {
                to = -1;
            } else if (to > static_cast<std::int32_t>(removed)) {
                --to;
            }
        }
    }
    // If the entry node itself was removed, the index stays and names the node that moved into its
    // place. If it was also the last node, the index equals `nodeCount`, which CheckAndOrder
    // rejects.
    if (p->entryNode > removed) --p->entryNode;
}

// Tests the limits before touching any record, so a refused definition changes nothing. The code
// is returned and not raised, which lets PipelineAddNodeChain undo its work first. The caller must
// have made sure that a record is free.
std::int32_t AppendNode(EnginePipeline* p, EnginePipelineNodeDefinition* definition) {
    if (!definition) return kErrInvalidArgument;
    if (definition->outputCount > kPipelineMaxOutputs) return kCoreErrPipelineTooManyOutputs;
    if (definition->clusterCount > kPipelineMaxClusters) return kCoreErrPipelineTooManyClusters;
    if (definition->outputCount >= M) return kCoreErrPipelineTooManyNodes;
    const std::uint32_t i = p->nodeCount;
    EnginePipelineNode& node = p->nodes[i];
    node = EnginePipelineNode{};
    node.definition = definition;
    node.outputCount = definition->outputCount;
    node.outputs = OutputSlot(p, i);
    // The whole slot is cleared, not just `outputCount` entries, because it may still hold the
    // outputs of a node removed earlier.
    for (std::uint32_t j = 0; j < kPipelineMaxOutputs; ++j) node.outputs[j] = -1;
    node.topology = TopologySlot(p, i);
    *node.topology = PipelineNodeTopology{};
    ++p->nodeCount;
    return 0;
}

// Swaps nodes a and b with their output arrays and topology records, and
// renames a and b in every output.
void SwapNodes(EnginePipeline* p, std::uint32_t a, std::uint32_t b) {
    EnginePipelineNode& na = p->nodes[a];
    EnginePipelineNode& nb = p->nodes[b];
    const EnginePipelineNode t = na;
    na = nb;
    nb = t;
    std::int32_t outputs[kPipelineMaxOutputs];
    std::memcpy(outputs, OutputSlot(p, a), kOutputSlotBytes);
    std::memcpy(OutputSlot(p, a), OutputSlot(p, b), kOutputSlotBytes);
    std::memcpy(OutputSlot(p, b), outputs, kOutputSlotBytes);
    const PipelineNodeTopology topology = *TopologySlot(p, a);
    *TopologySlot(p, a) = *TopologySlot(p, b);
    *TopologySlot(p, b) = topology;
    // Swapping the records also exchanged these pointers. They are set back so that each node uses
    // the slot of its own index again.
    na.outputs = OutputSlot(p, a);
    nb.outputs = OutputSlot(p, b);
    na.topology = TopologySlot(p, a);
    nb.topology = TopologySlot(p, b);
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        EnginePipelineNode& node = p->nodes[i];
        for (std::uint32_t j = 0; j < node.outputCount; ++j) {
            std::int32_t& to = node.outputs[j];
            // The `else` matters: with a = 1 and b = 3, {1, 3} must become {3, 1}. Two independent
            // tests would turn the 1 into 3 and straight back into 1.
            if (to == static_cast<std::int32_t>(a)) {
                to = static_cast<std::int32_t>(b);
            } else if (to == static_cast<std::int32_t>(b)) {
                to = static_cast<std::int32_t>(a);
            }
        }
    }
}

// Depth-first placement: a node goes to the next position once all of its
// inputs were placed.
void Place(EnginePipeline* p, std::uint32_t i, std::uint32_t* position) {
    // Position `at` is final once filled, since later swaps touch only positions from `*position`
    // upward. That is why the loop can keep using `nodes[at]` across the recursion.
    const std::uint32_t at = *position;
    // Example: entry 2 feeds 0, which feeds 1. Node 2 swaps with 0, so old node 0 sits at 2; it
    // then swaps with 1, and the final order is old 2, 0, 1.
    if (i != at) SwapNodes(p, i, at);
    ++*position;
    for (std::uint32_t j = 0; j < p->nodes[at].outputCount; ++j) {
        // Read afresh on each turn, because swaps made deeper in the recursion rename these
        // outputs.
        const std::int32_t to = p->nodes[at].outputs[j];
        if (to < 0) continue;
        PipelineNodeTopology* topology = p->nodes[to].topology;
        // The count reaches `inDegree` once, so a node is placed once. If 0 feeds 1 and 2 and both
        // feed 3, node 3 is passed over when reached from 1 (1 of 2) and placed when reached from
        // 2. Two edges from one node to the same target count as two inputs.
        if (++topology->inputsSeen == topology->inDegree) Place(p, static_cast<std::uint32_t>(to), position);
    }
}

EnginePipeline* Refuse(std::int32_t code) {
    EngineRaiseError(kEngineCorePluginId, code);
    return nullptr;
}

// Returns an error code without raising it. Once Place has run, node indices and pointers a caller
// kept from editing may name other nodes, even if the check then fails, but the connections
// themselves are preserved.
std::int32_t CheckAndOrder(EnginePipeline* p) {
    if (p->entryNode >= p->nodeCount || !p->nodes[p->entryNode].definition) return kCoreErrPipelineEntryNode;
    // An earlier compilation that failed can have left counts here, since the pipeline stays in
    // editing.
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        p->nodes[i].topology->inDegree = 0;
        p->nodes[i].topology->inputsSeen = 0;
    }
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        const EnginePipelineNode& node = p->nodes[i];
        for (std::uint32_t j = 0; j < node.outputCount; ++j) {
            const std::int32_t to = node.outputs[j];
            if (to < 0) continue;
            if (static_cast<std::uint32_t>(to) >= p->nodeCount) return kErrInvalidArgument;
            ++p->nodes[to].topology->inDegree;
        }
    }
    // An entry node with an input could not come before everything that feeds it.
    if (p->nodes[p->entryNode].topology->inDegree != 0) return kCoreErrPipelineEntryNode;
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        if (i != p->entryNode && p->nodes[i].topology->inDegree == 0) return kCoreErrPipelineNodeNoInput;
    }
    std::uint32_t position = 0;
    Place(p, p->entryNode, &position);
    p->entryNode = 0;
    // This catches cycles. If the entry feeds 1, 1 feeds 2 and 2 feeds 1, node 1 has seen one of
    // its two inputs and is never placed, nor is node 2.
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        const PipelineNodeTopology* topology = p->nodes[i].topology;
        if (topology->inputsSeen != topology->inDegree) return kCoreErrPipelineUnreached;
    }
    return 0;
}

// Topology records to the top of the scratch area, outputs packed after the
// node records; the scratch area is what lies between.
PipelineScratch PackForAnalysis(EnginePipeline* p) {
    std::uint8_t* end = Base(p) + p->workingMemorySize;
    const std::size_t topologyBytes = p->nodeCount * kTopologyBytes;
    // Rounded down to pointer alignment, since each record holds a pointer.
    auto* topologies =
        reinterpret_cast<PipelineNodeTopology*>(reinterpret_cast<std::uintptr_t>(end - topologyBytes) &
                                                ~static_cast<std::uintptr_t>(sizeof(void*) - 1));
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        topologies[i] = *p->nodes[i].topology;
        p->nodes[i].topology = &topologies[i];
    }
    std::uint8_t* at = Base(p) + p->nodeCount * kNodeBytes;
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        EnginePipelineNode& node = p->nodes[i];
        // Null stands for an empty array from here on; RebuildEditable and RenumberAfterRemoval
        // both test for it.
        if (node.outputCount == 0) {
            node.outputs = nullptr;
            continue;
        }
        // First to last is required: arrays only move down, and node i's packed array ends no
        // later than slot i + 1 begins, so none is overwritten before it is read. An array may
        // overlap its own old place, hence `memmove`.
        std::memmove(at, node.outputs, sizeof(std::int32_t) * node.outputCount);
        node.outputs = reinterpret_cast<std::int32_t*>(at);
        at += sizeof(std::int32_t) * node.outputCount;
    }
    auto bottom = reinterpret_cast<std::uintptr_t>(at);
    // Rounded up so that pointers can be stored at the bottom: with 8-byte pointers an address
    // ending at 20 becomes 24.
    bottom = (bottom + sizeof(void*) - 1) & ~static_cast<std::uintptr_t>(sizeof(void*) - 1);
    return PipelineScratch{reinterpret_cast<std::uint8_t*>(bottom),
                           reinterpret_cast<std::uint8_t*>(topologies)};
}

// Terminates nodes [from, nodeCount) in array order.
void TerminateFrom(EnginePipeline* p, std::uint32_t from) {
    for (std::uint32_t i = from; i < p->nodeCount; ++i) TerminateNode(p->nodes[i]);
}

// Works from last to first, so a node's destinations are initialised before the node itself.
// Callbacks report failure by returning 0. On failure the nodes already initialised are
// terminated, leaving none in use by this pipeline.
bool InitialiseNodes(EnginePipeline* p) {
    for (std::uint32_t i = p->nodeCount; i-- > 0;) {
        EnginePipelineNode& node = p->nodes[i];
        EnginePipelineNodeDefinition* definition = node.definition;
        bool ok = true;
        if (definition->useCount++ == 0 && definition->definitionInit)
            ok = definition->definitionInit(definition) != 0;
        if (ok && definition->nodeInit) ok = definition->nodeInit(&node) != 0;
        if (!ok) {
            // The failing node gives back its own use without `nodeTerm`, as its initialisation
            // did not complete. Only the nodes after it were initialised, so termination starts at
            // i + 1.
            if (--definition->useCount == 0 && definition->definitionTerm)
                definition->definitionTerm(definition);
            TerminateFrom(p, i + 1);
            return false;
        }
    }
    // A separate pass, so that a node being configured finds the whole pipeline initialised. By
    // now every node holds a use, so a failure terminates all of them.
    for (std::uint32_t i = p->nodeCount; i-- > 0;) {
        EnginePipelineNode& node = p->nodes[i];
        if (node.definition->nodeConfig && !node.definition->nodeConfig(&node, p)) {
            TerminateFrom(p, 0);
            return false;
        }
    }
    return true;
}

}  // namespace

PipelineModuleBlock* PipelineGetModuleBlock() {
    if (g_pipelineModuleOpenCount <= 0) return nullptr;
    return static_cast<PipelineModuleBlock*>(EngineModuleBlock(g_pipelineModuleOffset));
}

PipelineScratchHeap* PipelineGetHeap() {
    PipelineModuleBlock* block = PipelineGetModuleBlock();
    return block ? block->heap : nullptr;
}

EnginePipeline* PipelineGetRunning() {
    return g_running;
}

// The record starts zeroed: no working memory, no nodes, entry node 0 and not in editing.
// PipelineBeginEdit must come before nodes can be added.
EnginePipeline* PipelineCreate() {
    PipelineModuleBlock* block = PipelineGetModuleBlock();
    if (!block) return Refuse(kErrWrongState);
    auto* p = static_cast<EnginePipeline*>(FreeListAlloc(block->freeList, kHintPipeline));
    if (!p) return Refuse(kErrOutOfMemory);
    *p = EnginePipeline{};
    return p;
}

void PipelineDestroy(EnginePipeline* pipeline) {
    if (!pipeline) return;
    while (pipeline->nodeCount > 0) PipelineRemoveNode(&pipeline->nodes[pipeline->nodeCount - 1], pipeline);
    // Freed after the nodes are removed, because termination callbacks receive records that live
    // in this memory.
    EngineFree(pipeline->workingMemory);
    PipelineModuleBlock* block = PipelineGetModuleBlock();
    if (block) FreeListFree(block->freeList, pipeline);
}

EnginePipeline* PipelineBeginEdit(EnginePipeline* pipeline) {
    if (!pipeline) return Refuse(kErrInvalidArgument);
    // A repeated call changes nothing, and the nodes added so far stay.
    if (pipeline->editing) return pipeline;
    if (!pipeline->workingMemory) {
        pipeline->workingMemory = EngineCalloc(1, kEditableBytes, kHintPipelineWorking);
        if (!pipeline->workingMemory) return Refuse(kErrOutOfMemory);
        pipeline->workingMemorySize = static_cast<std::uint32_t>(kEditableBytes);
        pipeline->nodes = static_cast<EnginePipelineNode*>(pipeline->workingMemory);
    } else {
        // The memory must grow before the rebuild, which writes across the full editable layout.
        // If it cannot, the pipeline is still compiled and unchanged.
        if (pipeline->workingMemorySize < kEditableBytes && !ResizeWorkingMemory(pipeline, kEditableBytes)) {
            return nullptr;
        }
        RebuildEditable(pipeline);
    }
    pipeline->editing = 1;
    for (std::uint32_t i = 0; i < pipeline->nodeCount; ++i) {
        TerminateNode(pipeline->nodes[i]);
        pipeline->nodes[i].slotClusters = nullptr;
    }
    return pipeline;
}

EnginePipeline* PipelineAddNodeChain(EnginePipeline* pipeline, std::int32_t* firstIndex,
                                     EnginePipelineNodeDefinition* const* definitions) {
    if (!pipeline) return Refuse(kErrInvalidArgument);
    if (!pipeline->editing) return Refuse(kCoreErrPipelineNotEditing);
    std::uint32_t count = 0;
    while (definitions && definitions[count]) ++count;
    // An empty or null list adds nothing and returns null without raising an error.
    if (count == 0) return nullptr;
    // Tested for the whole chain before anything is appended: 62 nodes plus a chain of 3 makes 65,
    // above the limit of 64.
    if (pipeline->nodeCount + count > M) return Refuse(kCoreErrPipelineTooManyNodes);
    const std::uint32_t first = pipeline->nodeCount;
    std::int32_t error = 0;
    for (std::uint32_t k = 0; k < count && error == 0; ++k) {
        if (k > 0) {
            EnginePipelineNode& previous = pipeline->nodes[pipeline->nodeCount - 1];
            // The link to the next node uses output 0, so only the last definition of a chain may
            // have no outputs.
            if (previous.outputCount == 0 || previous.outputs[0] != -1) {
                error = kErrInvalidArgument;
                break;
            }
        }
        error = AppendNode(pipeline, definitions[k]);
        if (error == 0 && k > 0) {
            pipeline->nodes[pipeline->nodeCount - 2].outputs[0] =
                static_cast<std::int32_t>(pipeline->nodeCount - 1);
        }
    }
    if (error != 0) {
        // Removing from the end returns `nodeCount` to its old value without shifting the nodes
        // that were there before. The error is raised only after this.
        while (pipeline->nodeCount > first)
            PipelineRemoveNode(&pipeline->nodes[pipeline->nodeCount - 1], pipeline);
        return Refuse(error);
    }
    if (firstIndex) *firstIndex = static_cast<std::int32_t>(first);
    return pipeline;
}

EnginePipeline* PipelineConnect(EnginePipeline* pipeline, std::uint32_t from, std::uint32_t output,
                                std::uint32_t to) {
    if (!pipeline) return Refuse(kErrInvalidArgument);
    if (!pipeline->editing) return Refuse(kCoreErrPipelineNotEditing);
    if (from >= pipeline->nodeCount || to >= pipeline->nodeCount ||
        output >= pipeline->nodes[from].outputCount) {
        return Refuse(kErrInvalidArgument);
    }
    // Replaces any earlier destination of this output. A connection that closes a cycle is
    // accepted here and refused by PipelineEndEdit.
    pipeline->nodes[from].outputs[output] = static_cast<std::int32_t>(to);
    return pipeline;
}

EnginePipelineNode* PipelineFindNode(EnginePipeline* pipeline, const char* name,
                                     EnginePipelineNode* startAfter, std::int32_t* index) {
    if (index) *index = -1;
    if (!pipeline || !name) return nullptr;
    std::uint32_t start = 0;
    if (startAfter) {
        std::uint32_t after = 0;
        // A `startAfter` from another pipeline finds nothing. If it is this pipeline's last node,
        // `start` equals `nodeCount` and the loop does not run.
        if (!ValidNode(pipeline, startAfter, &after)) return nullptr;
        start = after + 1;
    }
    const auto compare = GetEngineInstance()->stringFunctions.compare;
    for (std::uint32_t i = start; i < pipeline->nodeCount; ++i) {
        const EnginePipelineNodeDefinition* definition = pipeline->nodes[i].definition;
        if (definition && definition->name && compare(definition->name, name) == 0) {
            if (index) *index = static_cast<std::int32_t>(i);
            return &pipeline->nodes[i];
        }
    }
    return nullptr;
}

void PipelineRemoveNode(EnginePipelineNode* node, EnginePipeline* pipeline) {
    std::uint32_t index = 0;
    if (!ValidNode(pipeline, node, &index)) return;
    EnginePipelineNodeDefinition* definition = node->definition;
    // While editing, nodes are not initialised, so there is nothing to terminate.
    if (!pipeline->editing) TerminateNode(*node);
    EngineFree(node->editingPrivateData);
    node->editingPrivateData = nullptr;
    // Must run before the records move, since it skips the removed node by its index.
    FreeDefinitionIfOwned(pipeline, index, definition);
    const std::uint32_t last = pipeline->nodeCount - 1;
    if (pipeline->editing) {
        // Close the gap: records, output arrays and topology records move down one slot.
        for (std::uint32_t i = index; i < last; ++i) {
            pipeline->nodes[i] = pipeline->nodes[i + 1];
            std::memcpy(OutputSlot(pipeline, i), OutputSlot(pipeline, i + 1), kOutputSlotBytes);
            *TopologySlot(pipeline, i) = *TopologySlot(pipeline, i + 1);
            pipeline->nodes[i].outputs = OutputSlot(pipeline, i);
            pipeline->nodes[i].topology = TopologySlot(pipeline, i);
        }
    } else {
        // Compiled: the records move down; their packed outputs stay where they are.
        for (std::uint32_t i = index; i < last; ++i) pipeline->nodes[i] = pipeline->nodes[i + 1];
    }
    pipeline->nodes[last] = EnginePipelineNode{};
    pipeline->nodeCount = last;
    // Both layouts need this, as outputs hold indices and not pointers. Pointers a caller kept to
    // later nodes now refer to the node after the one intended.
    RenumberAfterRemoval(pipeline, index);
}

EnginePipeline* PipelineEndEdit(EnginePipeline* pipeline) {
    if (!pipeline) return Refuse(kErrInvalidArgument);
    if (!pipeline->editing) return Refuse(kCoreErrPipelineNotEditing);
    // An empty pipeline may leave editing without compilation, but PipelineExecute refuses to run
    // it.
    if (pipeline->nodeCount == 0) {
        pipeline->editing = 0;
        return pipeline;
    }
    if (pipeline->entryNode >= pipeline->nodeCount || !pipeline->nodes[pipeline->entryNode].definition) {
        return Refuse(kCoreErrPipelineEntryNode);
    }
    // The memory is sized before sorting and packing, with room for the editable layout and the
    // analysis scratch together. Larger memory is kept as it is.
    const std::uint32_t distinct = PipelineCountDistinctClusters(pipeline);
    const std::size_t needed = kEditableBytes + PipelineClusterScratchBytes(pipeline, distinct);
    if (pipeline->workingMemorySize < needed && !ResizeWorkingMemory(pipeline, needed)) return nullptr;
    if (const std::int32_t error = CheckAndOrder(pipeline)) return Refuse(error);

    PipelineScratch scratch = PackForAnalysis(pipeline);
    if (PipelineAnalyseClusters(pipeline, &scratch, distinct) != 0) {
        RebuildEditable(pipeline);
        return nullptr;
    }
    // The topology records lie at the top of the memory, which the resize below cuts off, so no
    // node may go on pointing to them.
    for (std::uint32_t i = 0; i < pipeline->nodeCount; ++i) pipeline->nodes[i].topology = nullptr;
    // What lies below `scratch.bottom` is the compiled result: node records, packed outputs and
    // whatever the analysis placed after them.
    const auto used = static_cast<std::size_t>(scratch.bottom - Base(pipeline));
    if (!ResizeWorkingMemory(pipeline, used)) {
        RebuildEditable(pipeline);
        return nullptr;
    }
    if (!InitialiseNodes(pipeline)) {
        // The memory has just been cut to the compiled size, so it must grow again before the
        // editable slots can be written.
        if (ResizeWorkingMemory(pipeline, kEditableBytes)) RebuildEditable(pipeline);
        return nullptr;
    }
    pipeline->editing = 0;
    return pipeline;
}

EnginePipeline* PipelineExecute(EnginePipeline* pipeline, void* data, std::int32_t resetHeap) {
    if (!pipeline) return Refuse(kErrInvalidArgument);
    // Node 0 is the entry node only after a successful compilation, so a pipeline still in editing
    // is refused.
    if (pipeline->editing || pipeline->nodeCount == 0 || !pipeline->nodes[0].definition ||
        !pipeline->nodes[0].definition->body) {
        return Refuse(kErrWrongState);
    }
    PipelineScratchHeap* heap = PipelineGetHeap();
    if (resetHeap && heap && heap->needsReset) PipelineHeapReset(heap);
    // A body may execute another pipeline. Saving both values here lets the outer run find its own
    // pipeline and parameters again afterwards.
    EnginePipeline* const outerRunning = g_running;
    const EnginePipelineExecuteParams outerParams = g_runningParams;
    g_running = pipeline;
    g_runningParams = EnginePipelineExecuteParams{data, heap};
    pipeline->clusterInstancesInUse = 0;
    const std::int32_t result = pipeline->nodes[0].definition->body(&pipeline->nodes[0], &g_runningParams);
    // Every instance taken during the run goes back, a single one included.
    if (pipeline->clusterInstancesInUse > 0) PipelineReleaseClusterInstances(pipeline);
    g_running = outerRunning;
    g_runningParams = outerParams;
    return result ? pipeline : nullptr;
}

void* PipelineModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<PipelineModuleBlock*>(PluginData(instance, offset));
    // Opening a block that is already open fails and leaves its contents as they are.
    if (block->opened) return nullptr;
    *block = PipelineModuleBlock{};
    block->heap = PipelineHeapCreate(kPipelineHeapInitialSize);
    if (!block->heap) return nullptr;
    block->freeList = FreeListCreatePreallocated(sizeof(EnginePipeline), kPipelinesPerBlock, 0, 1,
                                                 &g_pipelineListSpace, kHintPipelineFreeList);
    if (!block->freeList) {
        // The heap was created first, so it is released when the free list cannot be made.
        // `opened` and the open count are still untouched at this point.
        PipelineHeapDestroy(block->heap);
        block->heap = nullptr;
        return nullptr;
    }
    block->maxNodes = M;
    block->opened = 1;
    ++g_pipelineModuleOpenCount;
    return instance;
}

void* PipelineModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<PipelineModuleBlock*>(PluginData(instance, offset));
    // Pipeline records come from this list, so pipelines must be destroyed before the module
    // closes.
    FreeListDestroy(block->freeList);
    PipelineHeapDestroy(block->heap);
    *block = PipelineModuleBlock{};
    --g_pipelineModuleOpenCount;
    return instance;
}

}  // namespace varnok::engine
