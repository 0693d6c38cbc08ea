#pragma once
// Cluster analysis of a pipeline being compiled, its compiled tables and the
// cluster instances that live in the scratch heap while it runs.
//
// Once the nodes are ordered, the analysis works out which data clusters each
// node needs, which flow unchanged along which edges and which share one
// storage slot, and lays out the tables in the pipeline's working memory
// through a two-ended scratch allocator: lists, items and groups are taken
// from the top end, the compiled tables from the bottom end.

#include <cstddef>
#include <cstdint>

#include "engine3d/core/pipeline.h"

namespace varnok::engine {

// The scratch area of a compilation: [bottom, top) is still free.
struct PipelineScratch {
    std::uint8_t* bottom;
    std::uint8_t* top;
};
// Requests are rounded up to the pointer size (8 bytes here, so pointers stay
// aligned); a request that would make the ends cross fails with error
// 0x80000013 and leaves the pointer where it was.
void* PipelineScratchAllocTop(PipelineScratch* scratch, std::size_t bytes);
void* PipelineScratchAllocBottom(PipelineScratch* scratch, std::size_t bytes);

struct PipelineClusterGroup;

// One cluster in one node's list.
struct PipelineClusterItem {
    const EnginePipelineClusterDefinition* cluster;
    std::int32_t requirement;
    std::int32_t referenceCount;
    PipelineClusterGroup* group;
    PipelineClusterItem* nextInGroup;
    PipelineClusterList* list;
    std::uint32_t outputsMask;  // bit j: the cluster leaves through output j
    std::int32_t slot;          // -1 until assigned
    std::uint32_t creatingNode;
};

struct PipelineClusterList {
    std::uint32_t count;
    std::uint32_t capacity;
    std::uint32_t slotBits;  // bit s: slot s is used by one of this node's clusters
    PipelineClusterItem* items;
    std::uint32_t node;
};

struct PipelineClusterGroup {
    PipelineClusterItem* first;
    PipelineClusterGroup* nextMerged;  // groups merged into this one
    PipelineClusterGroup* link;        // the list of all (root) groups
    PipelineClusterGroup* mergedInto;  // null for a root
};

// One slot's cluster instance while the pipeline runs.
inline constexpr std::uint32_t kClusterInstanceExternalData = 0x2;  // data owned elsewhere
struct PipelineClusterInstance {
    std::uint32_t flags;
    void* data;
    std::uint32_t bookkeeping[3];
    std::int32_t inUse;
    std::int32_t reserved;
};
struct PipelineClusterInstanceTable {
    std::uint16_t instancesInUse;
    std::uint16_t slotCount;
    EnginePipeline* pipeline;
    PipelineClusterInstance instances[1];  // slotCount records (at least room for one)
};

// The entry node's requirement list, sorted by cluster definition.
struct PipelineEntryRequirement {
    const EnginePipelineClusterDefinition* cluster;
    std::int32_t requirement;
    std::int32_t slot;
    std::uint32_t key;  // the definition's rank by address: the sort key
};

// Distinct non-null cluster definitions named by the nodes' clusters of interest.
std::uint32_t PipelineCountDistinctClusters(const EnginePipeline* pipeline);
// Bytes of the scratch area a compilation of `pipeline` with `distinct`
// clusters needs beyond the node records and packed outputs.
std::size_t PipelineClusterScratchBytes(const EnginePipeline* pipeline, std::uint32_t distinct);

// Runs the analysis on the ordered nodes (topology records in the top end of
// `scratch`) and writes the tables at its bottom end; sets the pipeline's
// slot count, instance table, entry requirements and every node's compiled
// pointers. 0, or the error code (29, 30, 31, 32 or 0x80000013), which is also
// recorded as the pending engine error.
std::int32_t PipelineAnalyseClusters(EnginePipeline* pipeline, PipelineScratch* scratch,
                                     std::uint32_t distinct);

// Sorts `count` elements of `elementSize` bytes by the uint32 at `keyOffset`,
// ascending, for keys in [minKey, maxKey]. Does nothing for a null array, an
// element smaller than keyOffset + 4 or minKey not below maxKey.
void SortByKey(void* elements, std::uint32_t count, std::uint32_t elementSize, std::uint32_t keyOffset,
               std::uint32_t minKey, std::uint32_t maxKey);

// Takes `bytes` from the scratch heap as slot `slot`'s instance for the
// running pipeline; null for a slot out of range, a slot already in use or
// no memory. Released after the run.
void* PipelineClusterInstanceOpen(EnginePipeline* pipeline, std::uint32_t slot, std::size_t bytes);
// Gives back every instance in use (data flagged external is left alone).
void PipelineReleaseClusterInstances(EnginePipeline* pipeline);

}  // namespace varnok::engine
