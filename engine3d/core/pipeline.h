#pragma once
// Rendering pipelines: small directed graphs of processing nodes through
// which an object (a world sector, an atomic, an immediate-mode batch) is
// rendered.
//
// A pipeline is edited (nodes appended as chains, connected through their
// outputs), then compiled by `PipelineEndEdit`: the graph is validated, the
// nodes are ordered so that the entry node comes first and every node
// follows all of its inputs, the data clusters flowing along the edges are
// worked out (pipeline_clusters.h) and everything is laid out in one block
// of working memory; then the nodes' initialisation callbacks run. A
// compiled pipeline runs by calling its entry node's body with the object.
//
// Operations return the pipeline (or node) on success and null on failure,
// after recording the reason as the pending engine error. Rendering thread only.

#include <cstdint>

namespace varnok::engine {

struct EnginePipeline;
struct EnginePipelineNode;
struct EnginePipelineNodeDefinition;
struct PipelineScratchHeap;
struct PipelineClusterList;

// A kind of data flowing between nodes (positions, colours, texture coordinates ...).
struct EnginePipelineClusterDefinition {
    const char* name;
    std::uint32_t attributes;
};

// Requirement of a cluster of interest.
inline constexpr std::int32_t kClusterNotWanted = 0;
inline constexpr std::int32_t kClusterRequired = 1;
inline constexpr std::int32_t kClusterOptional = 2;
// What an output does to a cluster.
inline constexpr std::int32_t kClusterPasses = 0;
inline constexpr std::int32_t kClusterValid = 1;
inline constexpr std::int32_t kClusterInvalid = 2;

struct EnginePipelineClusterOfInterest {
    const EnginePipelineClusterDefinition* cluster;
    std::int32_t creates;  // non-zero: the node produces the cluster itself
    std::int32_t reserved;
};

struct EnginePipelineOutput {
    std::int32_t reserved;
    const std::int32_t* clusterFlags;  // one per cluster of interest of the node
    std::int32_t otherFlag;            // for every other cluster
};

// What the entry node's body receives.
struct EnginePipelineExecuteParams {
    void* data;                 // the object being rendered
    PipelineScratchHeap* heap;  // the pipeline scratch heap
};

using PipelineNodeBody = std::int32_t (*)(EnginePipelineNode* node,
                                          const EnginePipelineExecuteParams* params);
using PipelineDefinitionInit = std::int32_t (*)(EnginePipelineNodeDefinition* definition);
using PipelineDefinitionTerm = void (*)(EnginePipelineNodeDefinition* definition);
using PipelineNodeInit = std::int32_t (*)(EnginePipelineNode* node);
using PipelineNodeTerm = void (*)(EnginePipelineNode* node);
using PipelineNodeConfig = std::int32_t (*)(EnginePipelineNode* node, EnginePipeline* pipeline);

inline constexpr std::uint32_t kPipelineMaxClusters = 32;
inline constexpr std::uint32_t kPipelineMaxOutputs = 32;

// A named record of callbacks, the clusters a node works on and its outputs,
// supplied by whoever implements a node. Any callback may be null.
struct EnginePipelineNodeDefinition {
    const char* name;
    PipelineNodeBody body;
    PipelineDefinitionInit definitionInit;  // when the first node of the definition is initialised
    PipelineDefinitionTerm definitionTerm;  // when the last one is terminated
    PipelineNodeInit nodeInit;              // per node, when its pipeline is compiled
    PipelineNodeTerm nodeTerm;              // per node, when edited again or destroyed
    PipelineNodeConfig nodeConfig;          // per node, after every node was initialised
    void (*reserved)();                     // never called
    std::uint32_t clusterCount;             // at most 32
    const EnginePipelineClusterOfInterest* clusters;
    const std::int32_t* inputRequirements;  // one per cluster of interest
    std::uint32_t outputCount;              // at most 32
    const EnginePipelineOutput* outputs;
    std::uint32_t privateDataSize;
    std::int32_t owned;     // non-zero: allocated with EngineMalloc, freed when its last node goes
    std::int32_t useCount;  // nodes of this definition currently initialised
};

// A node's editing and compiling record.
struct PipelineNodeTopology {
    std::uint32_t inDegree;
    std::uint32_t inputsSeen;
    PipelineClusterList* clusters;
};

struct EnginePipelineNode {
    EnginePipelineNodeDefinition* definition;
    std::uint32_t outputCount;
    std::int32_t* outputs;  // destination node indices, -1 unconnected
    // Set by compilation.
    const EnginePipelineClusterDefinition** slotClusters;  // slot -> cluster definition
    std::uint32_t* slotFlags;                              // AND of all output masks, then one word per slot
    void* privateData;
    std::int32_t* interestSlots;     // per cluster of interest, -1 when none
    PipelineNodeTopology* topology;  // while editing and compiling, null after
    void* editingPrivateData;        // EngineMalloc'd, freed with the node
    std::uint32_t editingPrivateSize;
};

struct EnginePipeline {
    std::int32_t editing;
    std::uint32_t nodeCount;
    EnginePipelineNode* nodes;
    std::uint32_t clusterSlots;
    std::int32_t clusterInstancesInUse;
    struct PipelineClusterInstanceTable* clusterInstances;
    std::uint32_t entryRequirementCount;
    struct PipelineEntryRequirement* entryRequirements;
    void* workingMemory;
    std::uint32_t workingMemorySize;
    std::uint32_t entryNode;
    std::int32_t owner;      // plug-in id of the creator (1 engine core, 2 world plug-in)
    std::int32_t ownerData;  // the owner's data word
};

inline constexpr std::uint32_t kPipelineMaxNodes = 64;
inline constexpr std::int32_t kPipelineModuleId = 0x409;
inline constexpr std::uint32_t kPipelineHeapInitialSize = 4096;

EnginePipeline* PipelineCreate();
// Null is ignored.
void PipelineDestroy(EnginePipeline* pipeline);
EnginePipeline* PipelineBeginEdit(EnginePipeline* pipeline);
// Appends the definitions of the null-terminated list as a chain (each new
// node's output 0 feeds the next); `firstIndex` (or null) receives the first
// new node's index. All or nothing.
EnginePipeline* PipelineAddNodeChain(EnginePipeline* pipeline, std::int32_t* firstIndex,
                                     EnginePipelineNodeDefinition* const* definitions);
// Connects output `output` of node `from` to node `to` (editing only; error
// 0x80000016 for an index out of range). Any node may be made the entry node
// by setting `entryNode` while editing.
EnginePipeline* PipelineConnect(EnginePipeline* pipeline, std::uint32_t from, std::uint32_t output,
                                std::uint32_t to);
// The first node after `startAfter` (or from the start) whose definition has
// `name`; `index` (or null) receives its index, -1 when none.
EnginePipelineNode* PipelineFindNode(EnginePipeline* pipeline, const char* name,
                                     EnginePipelineNode* startAfter, std::int32_t* index);
void PipelineRemoveNode(EnginePipelineNode* node, EnginePipeline* pipeline);
EnginePipeline* PipelineEndEdit(EnginePipeline* pipeline);
EnginePipeline* PipelineExecute(EnginePipeline* pipeline, void* data, std::int32_t resetHeap);
PipelineScratchHeap* PipelineGetHeap();
// The pipeline being executed, null outside execution.
EnginePipeline* PipelineGetRunning();

// The pipeline module's block. The world plug-in keeps its current and
// default atomic and world-sector pipelines in `worldSlots`.
struct EngineFreeList;
struct PipelineModuleBlock {
    EngineFreeList* freeList;
    std::int32_t opened;
    PipelineScratchHeap* heap;
    std::uint32_t maxNodes;
    EnginePipeline* worldSlots[9];
};
void* PipelineModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* PipelineModuleClose(void* instance, std::int32_t offset, std::int32_t size);
extern std::int32_t g_pipelineModuleOffset;
// The block while the module is open, else null.
PipelineModuleBlock* PipelineGetModuleBlock();

}  // namespace varnok::engine
