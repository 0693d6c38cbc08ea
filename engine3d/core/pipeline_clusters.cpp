// Cluster analysis: the backward and forward passes over the ordered nodes,
// grouping of items that share data, slot assignment and the compiled tables.
#include "engine3d/core/pipeline_clusters.h"

#include <cstddef>
#include <cstring>
#include <functional>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/pipeline_heap.h"

namespace varnok::engine {

namespace {

// Works out which clusters each ordered node carries and which storage slot holds them, then
// writes the result as flat tables for the running pipeline. PipelineCountDistinctClusters and
// PipelineClusterScratchBytes give the sizes first. PipelineAnalyseClusters then runs its steps in
// a fixed order: wanted clusters travel from the last node to the first, a forward walk marks the
// outputs they leave through, items joined by those edges form groups, and each group gets one
// slot. The steps share the item lists hung on the nodes' topology records. While the pipeline
// runs, PipelineClusterInstanceOpen and PipelineReleaseClusterInstances fill and empty the slots
// of the instance table written here.
constexpr std::size_t kScratchAlignment = sizeof(void*);

// Works because the alignment is a power of two: with 8, a request of 13 becomes 16, 16 stays 16
// and 0 stays 0.
std::size_t RoundScratch(std::size_t n) {
    return (n + kScratchAlignment - 1) & ~(kScratchAlignment - 1);
}

// Records the error and hands the same code back, so a caller can report and return in one
// statement.
std::int32_t Fail(std::int32_t code) {
    EngineRaiseError(kEngineCorePluginId, code);
    return code;
}

// Usable only once BackwardPass has given the node its list; that pass goes from the last node
// down, so the lists of later nodes are ready when an earlier one looks at its destinations.
PipelineClusterList* ListOf(const EnginePipeline* pipeline, std::uint32_t node) {
    return pipeline->nodes[node].topology->clusters;
}

PipelineClusterItem* Find(PipelineClusterList* list, const EnginePipelineClusterDefinition* cluster) {
    for (std::uint32_t i = 0; i < list->count; ++i) {
        if (list->items[i].cluster == cluster) return &list->items[i];
    }
    return nullptr;
}

// Adds the cluster or, when the list has it, counts one more reference and
// makes it required (with the new creating node) for a requirement of 1.
PipelineClusterItem* Add(PipelineClusterList* list, const EnginePipelineClusterDefinition* cluster,
                         std::int32_t requirement, std::uint32_t creatingNode) {
    if (PipelineClusterItem* item = Find(list, cluster)) {
        ++item->referenceCount;
        // A requirement is only ever raised: a later optional request leaves a required item
        // required.
        if (requirement == kClusterRequired) {
            item->requirement = kClusterRequired;
            item->creatingNode = creatingNode;
        }
        return item;
    }
    if (list->count == list->capacity) return nullptr;  // capacity is the number of distinct clusters
    PipelineClusterItem* item = &list->items[list->count++];
    *item = PipelineClusterItem{cluster, requirement, 1, nullptr, nullptr, list, 0, -1, creatingNode};
    // The pointer stays good only while no item before it is removed, since Remove shifts the
    // array.
    return item;
}

// The flag output `output` of `node` gives `cluster`: its own flag for one of
// the node's clusters of interest, else the flag for every other cluster.
std::int32_t OutputFlag(const EnginePipelineNode& node, std::uint32_t output,
                        const EnginePipelineClusterDefinition* cluster) {
    const EnginePipelineNodeDefinition* definition = node.definition;
    const EnginePipelineOutput& out = definition->outputs[output];
    for (std::uint32_t k = 0; k < definition->clusterCount; ++k) {
        // The index k ties the two arrays together: clusterFlags[k] belongs to clusters[k].
        // Without a flag array, every cluster of interest passes.
        if (definition->clusters[k].cluster == cluster) {
            return out.clusterFlags ? out.clusterFlags[k] : kClusterPasses;
        }
    }
    return out.otherFlag;
}

// One reference less on the node's item; at 0 the item goes, and so do the
// optional items its clusters reached downstream through passing outputs.
void Remove(EnginePipeline* pipeline, std::uint32_t node, const EnginePipelineClusterDefinition* cluster) {
    PipelineClusterList* list = ListOf(pipeline, node);
    PipelineClusterItem* item = Find(list, cluster);
    // Each output through which the cluster was passed back to this node holds a reference, as
    // does the node's own request, so the item survives until the last of them is gone.
    if (!item || --item->referenceCount > 0) return;
    const auto at = static_cast<std::uint32_t>(item - list->items);
    // Closing the gap keeps the order of the rest, which BackwardPass relies on when it looks at
    // the same position again. Items may move here because groups, which keep item pointers, are
    // built only after both passes.
    for (std::uint32_t i = at; i + 1 < list->count; ++i) list->items[i] = list->items[i + 1];
    --list->count;
    const EnginePipelineNode& n = pipeline->nodes[node];
    for (std::uint32_t j = 0; j < n.outputCount; ++j) {
        const std::int32_t to = n.outputs[j];
        if (to < 0 || OutputFlag(n, j, cluster) != kClusterPasses) continue;
        PipelineClusterItem* downstream = Find(ListOf(pipeline, static_cast<std::uint32_t>(to)), cluster);
        // A required item stops the walk, so neither it nor anything past it on this path is
        // touched.
        if (downstream && downstream->requirement != kClusterRequired) {
            Remove(pipeline, static_cast<std::uint32_t>(to), cluster);
        }
    }
}

// Null is refused because the later steps use the definition pointer as the cluster's identity. A
// repeat is refused because OutputFlag stops at the first match, so the second entry's flag would
// never be looked up.
std::int32_t CheckInterests(const EnginePipelineNodeDefinition* definition) {
    for (std::uint32_t k = 0; k < definition->clusterCount; ++k) {
        const EnginePipelineClusterDefinition* cluster = definition->clusters[k].cluster;
        if (!cluster) return kCoreErrPipelineNullCluster;
        for (std::uint32_t m = 0; m < k; ++m) {
            if (definition->clusters[m].cluster == cluster) return kCoreErrPipelineClusterTwice;
        }
    }
    return 0;
}

// A node without a requirement array asks for nothing, even for the clusters it names.
std::int32_t Requirement(const EnginePipelineNodeDefinition* definition, std::uint32_t k) {
    return definition->inputRequirements ? definition->inputRequirements[k] : kClusterNotWanted;
}

// Builds each node's list from what its destinations want and what the node itself asks for. Going
// from the last node to the first means a destination's list is complete, its own passed-on wishes
// included, before any source reads it.
std::int32_t BackwardPass(EnginePipeline* pipeline, PipelineScratch* scratch, std::uint32_t distinct) {
    for (std::uint32_t a = pipeline->nodeCount; a-- > 0;) {
        EnginePipelineNode& node = pipeline->nodes[a];
        const EnginePipelineNodeDefinition* definition = node.definition;
        if (const std::int32_t error = CheckInterests(definition)) return Fail(error);
        auto* list =
            static_cast<PipelineClusterList*>(PipelineScratchAllocTop(scratch, sizeof(PipelineClusterList)));
        // One place per distinct cluster is enough, since Add never stores a cluster twice in a
        // list.
        auto* items = static_cast<PipelineClusterItem*>(
            PipelineScratchAllocTop(scratch, sizeof(PipelineClusterItem) * distinct));
        // The allocator has already raised this error, so the code is returned without going
        // through Fail.
        if (!list || (distinct > 0 && !items)) return kErrOutOfMemory;
        *list = PipelineClusterList{0, distinct, 0, items, a};
        node.topology->clusters = list;
        for (std::uint32_t j = 0; j < node.outputCount; ++j) {
            if (node.outputs[j] < 0) continue;
            const auto d = static_cast<std::uint32_t>(node.outputs[j]);
            PipelineClusterList* destination = ListOf(pipeline, d);
            for (std::uint32_t k = 0; k < destination->count;) {
                // A copy, because Remove below may shift other items over this place.
                const PipelineClusterItem item = destination->items[k];
                const std::int32_t flag = OutputFlag(node, j, item.cluster);
                // What passes through unchanged has to be there on arrival, so the destination's
                // wish becomes this node's wish, with its requirement and creating node.
                if (flag == kClusterPasses) {
                    Add(list, item.cluster, item.requirement, item.creatingNode);
                } else if (item.requirement == kClusterRequired) {
                    // A required cluster that does not pass must be made valid by this output;
                    // with any other flag the pipeline cannot be compiled.
                    if (flag != kClusterValid) return Fail(kCoreErrPipelineClusterMissing);
                } else if (flag == kClusterInvalid) {
                    // The item may survive Remove when other references remain. Only a smaller
                    // count shows that it went, and only then is k left where it is.
                    const std::uint32_t before = destination->count;
                    Remove(pipeline, d, item.cluster);
                    if (destination->count < before) continue;  // the next item moved into place k
                }
                ++k;
            }
        }
        for (std::uint32_t k = 0; k < definition->clusterCount; ++k) {
            const std::int32_t requirement = Requirement(definition, k);
            // Own requests come after the passed ones, so a cluster both passed on and requested
            // here ends as one item with its references added up.
            if (requirement != kClusterNotWanted) Add(list, definition->clusters[k].cluster, requirement, a);
        }
    }
    return 0;
}

// Adds the clusters that nodes create and marks through which outputs each cluster leaves. It only
// adds items, so the wishes from the backward pass stay as they are.
void ForwardPass(EnginePipeline* pipeline) {
    for (std::uint32_t a = 0; a < pipeline->nodeCount; ++a) {
        EnginePipelineNode& node = pipeline->nodes[a];
        const EnginePipelineNodeDefinition* definition = node.definition;
        PipelineClusterList* list = ListOf(pipeline, a);
        for (std::uint32_t k = 0; k < definition->clusterCount; ++k) {
            const EnginePipelineClusterDefinition* cluster = definition->clusters[k].cluster;
            if (definition->clusters[k].creates && !Find(list, cluster)) {
                // Created but wanted by nobody so far: the item still needs a place in the list,
                // because it will get a slot like the others.
                Add(list, cluster, kClusterNotWanted, a);
            }
        }
        for (std::uint32_t j = 0; j < node.outputCount; ++j) {
            if (node.outputs[j] < 0) continue;
            PipelineClusterList* destination = ListOf(pipeline, static_cast<std::uint32_t>(node.outputs[j]));
            // The destinations come later in the order, so their lists still hold just the wanted
            // items; those that they create themselves are not added yet.
            for (std::uint32_t k = 0; k < destination->count; ++k) {
                const EnginePipelineClusterDefinition* cluster = destination->items[k].cluster;
                const std::int32_t flag = OutputFlag(node, j, cluster);
                PipelineClusterItem* mine = Find(list, cluster);
                if (flag == kClusterValid && !mine) mine = Add(list, cluster, kClusterNotWanted, a);
                // A passing cluster is marked only if this node really has it, which may not be so
                // for an optional one. Bit j stands for output j, so j must be below 32.
                if ((flag == kClusterValid || flag == kClusterPasses) && mine) mine->outputsMask |= 1u << j;
            }
        }
    }
}

// Items keep the group they were first given, so a merged group has to be followed up to the one
// that took it in.
PipelineClusterGroup* Root(PipelineClusterGroup* group) {
    while (group->mergedInto) group = group->mergedInto;
    return group;
}

// Appends the second group's items to the first one's chain and takes the second group off the
// list of all groups. That list then holds roots only, and AssignSlots sees every item exactly
// once.
void Join(PipelineClusterGroup** allGroups, PipelineClusterGroup* a, PipelineClusterGroup* b) {
    PipelineClusterGroup* keep = Root(a);
    PipelineClusterGroup* merged = Root(b);
    // Two paths between nodes can lead to the same pair of groups; joining a group to itself would
    // close its item chain into a ring.
    if (keep == merged) return;
    PipelineClusterItem* last = keep->first;
    while (last->nextInGroup) last = last->nextInGroup;
    last->nextInGroup = merged->first;
    merged->mergedInto = keep;
    merged->nextMerged = keep->nextMerged;
    keep->nextMerged = merged;
    for (PipelineClusterGroup** at = allGroups; *at; at = &(*at)->link) {
        if (*at == merged) {
            *at = merged->link;
            break;
        }
    }
    merged->link = nullptr;
}

// Starts with one group per item, then joins items along the edges a cluster travels. Joined items
// always name the same cluster, so a group holds at most one item of any node.
std::int32_t Group(EnginePipeline* pipeline, PipelineScratch* scratch, PipelineClusterGroup** allGroups) {
    PipelineClusterGroup** tail = allGroups;
    for (std::uint32_t a = 0; a < pipeline->nodeCount; ++a) {
        PipelineClusterList* list = ListOf(pipeline, a);
        for (std::uint32_t k = 0; k < list->count; ++k) {
            auto* group = static_cast<PipelineClusterGroup*>(
                PipelineScratchAllocTop(scratch, sizeof(PipelineClusterGroup)));
            if (!group) return Fail(kCoreErrPipelineWorkingMemory);
            *group = PipelineClusterGroup{&list->items[k], nullptr, nullptr, nullptr};
            list->items[k].group = group;
            *tail = group;
            // Appending at the tail keeps the groups in node order, and that is the order in which
            // slots are handed out.
            tail = &group->link;
        }
    }
    for (std::uint32_t a = 0; a < pipeline->nodeCount; ++a) {
        const EnginePipelineNode& node = pipeline->nodes[a];
        PipelineClusterList* list = ListOf(pipeline, a);
        for (std::uint32_t i = 0; i < node.outputCount; ++i) {
            if (node.outputs[i] < 0) continue;
            PipelineClusterList* destination = ListOf(pipeline, static_cast<std::uint32_t>(node.outputs[i]));
            for (std::uint32_t k = 0; k < destination->count; ++k) {
                PipelineClusterItem& wanted = destination->items[k];
                // An item the destination does not want was put there by that node for its own
                // creation, so it must not share storage with the cluster arriving here.
                if (wanted.requirement == kClusterNotWanted) continue;
                PipelineClusterItem* mine = Find(list, wanted.cluster);
                if (mine && (mine->outputsMask & (1u << i)) != 0) Join(allGroups, mine->group, wanted.group);
            }
        }
    }
    return 0;
}

// Lowest free slot for each group; -1 when the 32 slots are used up.
std::int32_t AssignSlots(PipelineClusterGroup* allGroups) {
    std::int32_t highest = -1;
    // A slot has to be free in every node the group touches. If one node has slots 0 and 1 taken
    // and another has slot 2, used is 7 and the group gets slot 3.
    for (PipelineClusterGroup* group = allGroups; group; group = group->link) {
        std::uint32_t used = 0;
        for (PipelineClusterItem* item = group->first; item; item = item->nextInGroup)
            used |= item->list->slotBits;
        // With all 32 bits set there is no clear bit for the search below to stop at. The -2 keeps
        // this case apart from -1, which means that there were no groups.
        if (used == 0xFFFFFFFFu) return -2;
        std::int32_t slot = 0;
        while ((used & (1u << slot)) != 0) ++slot;
        for (PipelineClusterItem* item = group->first; item; item = item->nextInGroup) {
            item->slot = slot;
            item->list->slotBits |= 1u << slot;
        }
        if (slot > highest) highest = slot;
    }
    return highest;
}

bool Contains(const EnginePipelineClusterDefinition* const* list, std::uint32_t count,
              const EnginePipelineClusterDefinition* cluster) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (list[i] == cluster) return true;
    }
    return false;
}

template <typename T>
T* Bottom(PipelineScratch* scratch, std::size_t count) {
    return static_cast<T*>(PipelineScratchAllocBottom(scratch, sizeof(T) * count));
}

// Lays out the compiled tables from the bottom end. It must come last, because the whole free area
// is cleared first, and `distinct` must be the counted number, as it sizes the array of found
// clusters.
std::int32_t WriteTables(EnginePipeline* pipeline, PipelineScratch* scratch, std::uint32_t distinct,
                         std::uint32_t slots) {
    // The tables rely on these zeros: slots a node does not use keep a null cluster and no output
    // bits, and every instance starts out not in use.
    std::memset(scratch->bottom, 0, static_cast<std::size_t>(scratch->top - scratch->bottom));
    // The struct already declares one record, so the size is counted from where the records start,
    // with room for at least one.
    const std::size_t tableBytes = offsetof(PipelineClusterInstanceTable, instances) +
                                   sizeof(PipelineClusterInstance) * (slots > 0 ? slots : 1);
    auto* table = static_cast<PipelineClusterInstanceTable*>(PipelineScratchAllocBottom(scratch, tableBytes));
    auto** clusters = Bottom<const EnginePipelineClusterDefinition*>(scratch, distinct);
    if (!table || (distinct > 0 && !clusters)) return kErrOutOfMemory;
    table->slotCount = static_cast<std::uint16_t>(slots);
    table->pipeline = pipeline;
    std::uint32_t found = 0;
    for (std::uint32_t a = 0; a < pipeline->nodeCount; ++a) {
        const EnginePipelineNodeDefinition* definition = pipeline->nodes[a].definition;
        for (std::uint32_t k = 0; k < definition->clusterCount; ++k) {
            const EnginePipelineClusterDefinition* cluster = definition->clusters[k].cluster;
            if (!Contains(clusters, found, cluster)) clusters[found++] = cluster;
        }
    }
    for (std::uint32_t a = 0; a < pipeline->nodeCount; ++a) {
        EnginePipelineNode& node = pipeline->nodes[a];
        const EnginePipelineNodeDefinition* definition = node.definition;
        PipelineClusterList* list = ListOf(pipeline, a);
        node.slotClusters = Bottom<const EnginePipelineClusterDefinition*>(scratch, slots > 0 ? slots : 1);
        node.slotFlags = Bottom<std::uint32_t>(scratch, 1 + slots);
        // Private data is rounded up to whole 32-bit words, so 5 bytes take 8.
        const std::size_t privateBytes = (definition->privateDataSize + 3u) & ~3u;
        node.privateData = privateBytes > 0 ? PipelineScratchAllocBottom(scratch, privateBytes) : nullptr;
        node.interestSlots =
            Bottom<std::int32_t>(scratch, definition->clusterCount > 0 ? definition->clusterCount : 1);
        if (!node.slotClusters || !node.slotFlags || (privateBytes > 0 && !node.privateData) ||
            !node.interestSlots) {
            return kErrOutOfMemory;
        }
        // Word 0 is the AND of all masks: output bits that every cluster of the node has. Masks 3
        // and 1 give 1. An empty list gives 0 instead of all ones.
        std::uint32_t all = list->count > 0 ? 0xFFFFFFFFu : 0u;
        for (std::uint32_t k = 0; k < list->count; ++k) {
            const PipelineClusterItem& item = list->items[k];
            all &= item.outputsMask;
            node.slotClusters[item.slot] = item.cluster;
            node.slotFlags[1 + item.slot] = item.outputsMask;
        }
        node.slotFlags[0] = all;
        for (std::uint32_t k = 0; k < definition->clusterCount; ++k) {
            const PipelineClusterItem* item = Find(list, definition->clusters[k].cluster);
            // -1 tells the node that a cluster it names is not available to it, as with an
            // optional one that was dropped.
            node.interestSlots[k] = item ? item->slot : -1;
        }
    }
    // Node 0 is the entry, so at least one node must exist. Whatever is still wanted in its list
    // has to be supplied from outside.
    PipelineClusterList* entry = ListOf(pipeline, 0);
    auto* requirements = Bottom<PipelineEntryRequirement>(scratch, entry->count > 0 ? entry->count : 1);
    if (!requirements) return kErrOutOfMemory;
    std::uint32_t count = 0;
    for (std::uint32_t k = 0; k < entry->count; ++k) {
        const PipelineClusterItem& item = entry->items[k];
        if (item.requirement != kClusterRequired && item.requirement != kClusterOptional) continue;
        // The key orders like the definitions' addresses: the number of distinct definitions below it.
        std::uint32_t rank = 0;
        // Addresses do not fit the 32-bit sort key, but ranks do: addresses 0x500, 0x100 and 0x300
        // give 2, 0 and 1. std::less also orders pointers to unrelated objects, which a plain <
        // does not promise.
        for (std::uint32_t m = 0; m < found; ++m) {
            if (std::less<const void*>()(clusters[m], item.cluster)) ++rank;
        }
        requirements[count++] = PipelineEntryRequirement{item.cluster, item.requirement, item.slot, rank};
    }
    SortByKey(requirements, count, sizeof(PipelineEntryRequirement), offsetof(PipelineEntryRequirement, key),
              0, found);
    // Set after the last allocation, so a failure leaves these four fields as they were, though
    // some nodes may already have new pointers.
    pipeline->clusterSlots = slots;
    pipeline->clusterInstances = table;
    pipeline->entryRequirementCount = count;
    pipeline->entryRequirements = count > 0 ? requirements : nullptr;
    return 0;
}

void SwapBytes(std::uint8_t* a, std::uint8_t* b, std::uint32_t size) {
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint8_t t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

// Copied out byte by byte because the key may lie at an address that is not aligned for a 32-bit
// read.
std::uint32_t KeyAt(const std::uint8_t* base, std::uint32_t index, std::uint32_t size, std::uint32_t offset) {
    std::uint32_t key = 0;
    std::memcpy(&key, base + static_cast<std::size_t>(index) * size + offset, sizeof(key));
    return key;
}

}  // namespace

// Hands out memory downwards from the top end. The room is checked before the pointer moves, so
// the two ends can meet but never cross. A request of 0 bytes succeeds and returns the current
// end.
void* PipelineScratchAllocTop(PipelineScratch* scratch, std::size_t bytes) {
    const std::size_t n = RoundScratch(bytes);
    if (static_cast<std::size_t>(scratch->top - scratch->bottom) < n) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, n);
        return nullptr;
    }
    scratch->top -= n;
    return scratch->top;
}

void* PipelineScratchAllocBottom(PipelineScratch* scratch, std::size_t bytes) {
    const std::size_t n = RoundScratch(bytes);
    if (static_cast<std::size_t>(scratch->top - scratch->bottom) < n) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, n);
        return nullptr;
    }
    void* at = scratch->bottom;
    scratch->bottom += n;
    return at;
}

// Counts an entry only where its cluster appears for the first time, comparing it with all entries
// before it. Nodes naming A, B then B, C then A give 3. It needs no memory, so it can run before
// the scratch area is sized.
std::uint32_t PipelineCountDistinctClusters(const EnginePipeline* pipeline) {
    std::uint32_t distinct = 0;
    for (std::uint32_t a = 0; a < pipeline->nodeCount; ++a) {
        const EnginePipelineNodeDefinition* definition = pipeline->nodes[a].definition;
        for (std::uint32_t k = 0; k < definition->clusterCount; ++k) {
            const EnginePipelineClusterDefinition* cluster = definition->clusters[k].cluster;
            if (!cluster) continue;
            bool seen = false;
            for (std::uint32_t b = 0; b <= a && !seen; ++b) {
                const EnginePipelineNodeDefinition* other = pipeline->nodes[b].definition;
                const std::uint32_t limit = b == a ? k : other->clusterCount;
                for (std::uint32_t m = 0; m < limit && !seen; ++m)
                    seen = other->clusters[m].cluster == cluster;
            }
            if (!seen) ++distinct;
        }
    }
    return distinct;
}

// An upper bound, since the slot count is unknown before the analysis: the full 32 slots are
// assumed and every node is taken to carry every cluster. An allocation added to the analysis has
// to be added here too.
std::size_t PipelineClusterScratchBytes(const EnginePipeline* pipeline, std::uint32_t distinct) {
    const std::size_t n = pipeline->nodeCount;
    const std::size_t e = distinct;
    const std::size_t slots = kPipelineMaxClusters;  // at most 32 slots
    // Rounding adds less than one alignment unit to a request, so one pad for each bottom
    // allocation covers it.
    const std::size_t pad = kScratchAlignment;
    std::size_t top =
        n * (RoundScratch(sizeof(PipelineNodeTopology)) + RoundScratch(sizeof(PipelineClusterList)) +
             RoundScratch(sizeof(PipelineClusterItem) * e) + e * RoundScratch(sizeof(PipelineClusterGroup)));
    std::size_t bottom = offsetof(PipelineClusterInstanceTable, instances) +
                         sizeof(PipelineClusterInstance) * slots + pad + sizeof(void*) * e + pad +
                         sizeof(PipelineEntryRequirement) * (e + 1) + pad;
    for (std::uint32_t a = 0; a < pipeline->nodeCount; ++a) {
        const EnginePipelineNodeDefinition* definition = pipeline->nodes[a].definition;
        bottom += sizeof(void*) * slots + pad + 4 * (1 + slots) + pad + definition->privateDataSize + 4 +
                  pad + 4 * (definition->clusterCount + 1) + pad;
    }
    return top + bottom;
}

std::int32_t PipelineAnalyseClusters(EnginePipeline* pipeline, PipelineScratch* scratch,
                                     std::uint32_t distinct) {
    if (const std::int32_t error = BackwardPass(pipeline, scratch, distinct)) return error;
    ForwardPass(pipeline);
    PipelineClusterGroup* allGroups = nullptr;
    if (const std::int32_t error = Group(pipeline, scratch, &allGroups)) return error;
    const std::int32_t highest = AssignSlots(allGroups);
    if (highest < -1) return Fail(kCoreErrPipelineWorkingMemory);
    // The highest slot is an index, so the count is one more; -1 for no groups gives 0 slots.
    return WriteTables(pipeline, scratch, distinct, static_cast<std::uint32_t>(highest + 1));
}

// Splits on key bits from the highest down until the ranges are small, then finishes with one
// insertion sort over everything. Elements with equal keys may change their order. maxKey only
// picks the first bit to split on, and minKey only takes part in the check below.
void SortByKey(void* elements, std::uint32_t count, std::uint32_t elementSize, std::uint32_t keyOffset,
               std::uint32_t minKey, std::uint32_t maxKey) {
    if (!elements || elementSize < keyOffset + 4 || minKey >= maxKey) return;
    auto* base = static_cast<std::uint8_t*>(elements);
    auto at = [&](std::uint32_t i) { return base + static_cast<std::size_t>(i) * elementSize; };
    auto key = [&](std::uint32_t i) { return KeyAt(base, i, elementSize, keyOffset); };
    constexpr std::uint32_t kSmall = 6;
    if (count > 5) {
        std::int32_t top = 31;
        while (top > 0 && (maxKey & (1u << top)) == 0) --top;
        struct Range {
            std::uint32_t lo, hi;
            std::int32_t bit;
        };
        // Each round takes one range and leaves at most two of the next lower bit, so no more than
        // 32 wait at once.
        Range stack[40];
        std::uint32_t depth = 0;
        stack[depth++] = Range{0, count, top};
        while (depth > 0) {
            const Range r = stack[--depth];
            // Elements with the bit clear to the front, set to the back.
            std::uint32_t i = r.lo;
            std::uint32_t j = r.hi;
            // Unseen elements lie in [i, j). For bit 1, the keys 3, 0, 2, 1 become 1, 0, 2, 3 with
            // i at 2. After a swap i stays, because the element brought in has not been tested.
            while (i < j) {
                if ((key(i) & (1u << r.bit)) == 0) {
                    ++i;
                } else {
                    --j;
                    SwapBytes(at(i), at(j), elementSize);
                }
            }
            if (r.bit == 0) continue;
            // Ranges of up to 5 elements are left unsorted for the insertion sort, which then has
            // to move elements only a few places.
            if (r.hi - i >= kSmall) stack[depth++] = Range{i, r.hi, r.bit - 1};
            if (i - r.lo >= kSmall) stack[depth++] = Range{r.lo, i, r.bit - 1};
        }
    }
    if (count == 0) return;
    // The smallest of the first few to the front, then an insertion sort.
    const std::uint32_t head = count < 5 ? count : 5;
    std::uint32_t smallest = 0;
    for (std::uint32_t i = 1; i < head; ++i) {
        if (key(i) < key(smallest)) smallest = i;
    }
    for (std::uint32_t i = smallest; i > 0; --i) SwapBytes(at(i), at(i - 1), elementSize);
    // Can start at 2 because the smallest of the head is now in front, so the first two are in
    // order.
    for (std::uint32_t i = 2; i < count; ++i) {
        for (std::uint32_t j = i; j > 0 && key(j) < key(j - 1); --j) SwapBytes(at(j), at(j - 1), elementSize);
    }
}

// Opens a slot at most once until the release. Nothing is recorded before the memory is there, so
// a failed call leaves the slot closed and the counters unchanged.
void* PipelineClusterInstanceOpen(EnginePipeline* pipeline, std::uint32_t slot, std::size_t bytes) {
    if (!pipeline || !pipeline->clusterInstances || slot >= pipeline->clusterSlots) return nullptr;
    PipelineClusterInstanceTable* table = pipeline->clusterInstances;
    PipelineClusterInstance& instance = table->instances[slot];
    if (instance.inUse) return nullptr;
    void* data = PipelineHeapAlloc(PipelineGetHeap(), bytes);
    if (!data) return nullptr;
    // Flags of 0 mark the data as taken from the heap, so the release will free it.
    instance = PipelineClusterInstance{0, data, {0, 0, 0}, 1, 0};
    ++table->instancesInUse;
    ++pipeline->clusterInstancesInUse;
    return data;
}

void PipelineReleaseClusterInstances(EnginePipeline* pipeline) {
    if (!pipeline || !pipeline->clusterInstances) return;
    PipelineClusterInstanceTable* table = pipeline->clusterInstances;
    pipeline->clusterInstancesInUse = 1;
    for (std::uint32_t s = 0; s < table->slotCount; ++s) {
        PipelineClusterInstance& instance = table->instances[s];
        if (!instance.inUse) continue;
        if ((instance.flags & kClusterInstanceExternalData) == 0)
            PipelineHeapFree(PipelineGetHeap(), instance.data);
        // Clearing the record also clears inUse, so a second release skips the slot and does not
        // free its data again.
        instance = PipelineClusterInstance{};
    }
    table->instancesInUse = 0;
}

}  // namespace varnok::engine
