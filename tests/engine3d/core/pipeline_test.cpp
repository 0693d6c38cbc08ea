/*
 * Drives engine pipelines through their whole life: create, begin editing, add and connect nodes,
 * end editing (which compiles), execute, destroy. The definitions built here carry callbacks that
 * count into one shared record, so a test can compare what the engine called with what it left in
 * the pipeline's node array. Refusals are checked in pairs, a null result and the error code taken
 * afterwards, usually with the pipeline still editable. Later tests cover how compilation hands
 * out cluster slots, the key sort, and the scratch heap that bodies draw on, with block and header
 * sizes worked out to the byte.
 */
#include "engine3d/core/pipeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/stable_sort.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/pipeline_clusters.h"
#include "engine3d/core/pipeline_heap.h"
#include "engine_test_support.h"

namespace varnok::engine {
namespace {

using testing::EngineSession;
using testing::TakeError;

// What the callbacks of the test definitions saw.
struct Calls {
    int definitionInits = 0;
    int definitionTerms = 0;
    int nodeInits = 0;
    int nodeTerms = 0;
    int configs = 0;
    int bodies = 0;
    // Both pointers come from the latest CountingBody run and are compared for identity only, so
    // they may outlive what they point at.
    void* lastData = nullptr;
    PipelineScratchHeap* lastHeap = nullptr;
    std::vector<std::string> order;  // bodies run, by name
};
// The callbacks are plain functions without a user pointer, so their results have to go through a
// global. SetUp clears it once per test; a test that loops over cases keeps adding to the same
// counters.
Calls g_calls;

// Returning 1 reports success. FailingBody's 0 is what makes PipelineExecute return null instead
// of the pipeline.
std::int32_t CountingBody(EnginePipelineNode* node, const EnginePipelineExecuteParams* params) {
    ++g_calls.bodies;
    g_calls.lastData = params->data;
    g_calls.lastHeap = params->heap;
    g_calls.order.push_back(node->definition->name);
    return 1;
}
std::int32_t FailingBody(EnginePipelineNode*, const EnginePipelineExecuteParams*) {
    return 0;
}
std::int32_t DefinitionInit(EnginePipelineNodeDefinition*) {
    // The comma operator counts first and then yields 1, the answer that lets compilation go on.
    return ++g_calls.definitionInits, 1;
}
void DefinitionTerm(EnginePipelineNodeDefinition*) {
    ++g_calls.definitionTerms;
}
std::int32_t NodeInit(EnginePipelineNode*) {
    return ++g_calls.nodeInits, 1;
}
// Refuses without counting, so nodeInits holds just the inits that succeeded.
std::int32_t RefusingNodeInit(EnginePipelineNode*) {
    return 0;
}
void NodeTerm(EnginePipelineNode*) {
    ++g_calls.nodeTerms;
}
std::int32_t NodeConfig(EnginePipelineNode*, EnginePipeline*) {
    return ++g_calls.configs, 1;
}

// The second field is an optional list with one state per cluster of the node. With null there,
// the third field applies to whatever cluster arrives. The arrays have static storage because
// definitions keep a pointer to them.
const EnginePipelineOutput kOneOutput[1] = {{0, nullptr, kClusterPasses}};
const EnginePipelineOutput kTwoOutputs[2] = {{0, nullptr, kClusterPasses}, {0, nullptr, kClusterPasses}};

// A definition with `outputs` outputs (all passing every cluster) and the counting callbacks.
EnginePipelineNodeDefinition Definition(const char* name, std::uint32_t outputs) {
    // Value initialisation zeroes the rest: no clusters, useCount 0 and not owned. Nodes point at
    // the definition rather than copying it, so the caller's variable must stay alive until the
    // pipeline is destroyed.
    EnginePipelineNodeDefinition d{};
    d.name = name;
    d.body = CountingBody;
    d.definitionInit = DefinitionInit;
    d.definitionTerm = DefinitionTerm;
    d.nodeInit = NodeInit;
    d.nodeTerm = NodeTerm;
    d.nodeConfig = NodeConfig;
    d.outputCount = outputs;
    // Counts other than 1 and 2 get a null array. A test that needs more outputs asks for 0 here
    // and then sets outputCount and outputs together.
    d.outputs = outputs == 1 ? kOneOutput : outputs == 2 ? kTwoOutputs : nullptr;
    return d;
}

class Pipelines : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = Calls{};
        ASSERT_TRUE(session_.Start());
        // Drops any error still pending from the start, so that the first code a test takes is one
        // it caused.
        TakeError();
    }
    // A new pipeline in the editing state.
    EnginePipeline* Editable() {
        EnginePipeline* p = PipelineCreate();
        EXPECT_NE(p, nullptr);
        // A created pipeline is not in the editing state yet, and adding a node before this call
        // is refused with kCoreErrPipelineNotEditing.
        EXPECT_EQ(PipelineBeginEdit(p), p);
        return p;
    }
    // Appends one unconnected node per definition.
    void AddNodes(EnginePipeline* p, std::initializer_list<EnginePipelineNodeDefinition*> definitions) {
        // One chain per definition keeps the nodes apart; a single chain holding them all would
        // link output 0 of each node to the next. A failed ASSERT here leaves only this helper,
        // and the calling test carries on.
        for (EnginePipelineNodeDefinition* d : definitions) {
            EnginePipelineNodeDefinition* chain[2] = {d, nullptr};
            ASSERT_EQ(PipelineAddNodeChain(p, nullptr, chain), p);
        }
    }
    EngineSession session_;
};

TEST_F(Pipelines, EmptyPipelineCompilesAndStaysEmpty) {
    EnginePipeline* p = Editable();
    // Compiling no nodes counts as success and returns p, while executing the result returns null.
    // Callers can't read that null as a sign that compilation failed.
    ASSERT_EQ(PipelineEndEdit(p), p);
    EXPECT_EQ(p->editing, 0);
    EXPECT_EQ(p->nodeCount, 0u);
    EXPECT_EQ(PipelineExecute(p, nullptr, 1), nullptr);  // nothing to run
    PipelineDestroy(p);
}

TEST_F(Pipelines, ChainRunsItsEntryNodeWithTheObjectAndTheScratchHeap) {
    EnginePipelineNodeDefinition a = Definition("a", 1);
    EnginePipelineNodeDefinition b = Definition("b", 0);
    EnginePipeline* p = Editable();
    // Chains are null-terminated arrays, so two nodes need three entries.
    EnginePipelineNodeDefinition* chain[3] = {&a, &b, nullptr};
    // Starts at a value no index can have, which proves that the call wrote the index of the
    // chain's first node.
    std::int32_t first = -5;
    ASSERT_EQ(PipelineAddNodeChain(p, &first, chain), p);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(p->nodes[0].outputs[0], 1);
    ASSERT_EQ(PipelineEndEdit(p), p);
    EXPECT_EQ(g_calls.nodeInits, 2);
    EXPECT_EQ(g_calls.definitionInits, 2);
    EXPECT_EQ(g_calls.configs, 2);
    int object = 7;
    // The last argument asks for a reset of the scratch heap; 0 leaves the heap alone.
    ASSERT_EQ(PipelineExecute(p, &object, 1), p);
    EXPECT_EQ(g_calls.order, std::vector<std::string>{"a"});  // only the entry node's body is called
    EXPECT_EQ(g_calls.lastData, &object);
    EXPECT_EQ(g_calls.lastHeap, PipelineGetHeap());
    // The running pipeline is set for the length of an execution only and is null again once it
    // returns.
    EXPECT_EQ(PipelineGetRunning(), nullptr);
    // The change reaches the compiled pipeline without a new compilation, because its nodes refer
    // to the definition and read the body from there.
    a.body = FailingBody;
    EXPECT_EQ(PipelineExecute(p, &object, 0), nullptr);
    PipelineDestroy(p);
    EXPECT_EQ(g_calls.nodeTerms, 2);
    EXPECT_EQ(g_calls.definitionTerms, 2);
}

// Faults of editing and compiling, each with the error it raises.
TEST_F(Pipelines, GraphFaultsAreRefusedWithTheirErrors) {
    EnginePipelineNodeDefinition one = Definition("one", 1);
    EnginePipelineNodeDefinition two = Definition("two", 2);
    EnginePipelineNodeDefinition none = Definition("none", 0);
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can't capture. They receive the three
        // definitions as arguments and ignore those they don't need.
        void (*build)(EnginePipeline*, EnginePipelineNodeDefinition*, EnginePipelineNodeDefinition*,
                      EnginePipelineNodeDefinition*);
        std::int32_t error;
    };
    const Case cases[] = {
        // Entry 0 feeds 1, 1 feeds 2 and 2 feeds 1: node 2 is never reached with all of its inputs.
        {"cycle_beside_the_entry",
         [](EnginePipeline* p, EnginePipelineNodeDefinition* one, EnginePipelineNodeDefinition* two,
            EnginePipelineNodeDefinition*) {
             EnginePipelineNodeDefinition* chain[4] = {one, two, one, nullptr};
             PipelineAddNodeChain(p, nullptr, chain);
             // The arguments are source node, output and target node. Node 1 now waits for nodes 0
             // and 2 while node 2 waits for node 1, so neither can be placed after the entry.
             PipelineConnect(p, 2, 0, 1);
         },
         kCoreErrPipelineUnreached},
        {"node_without_input",
         [](EnginePipeline* p, EnginePipelineNodeDefinition*, EnginePipelineNodeDefinition*,
            EnginePipelineNodeDefinition* none) {
             EnginePipelineNodeDefinition* chain[2] = {none, nullptr};
             PipelineAddNodeChain(p, nullptr, chain);
             // A second chain is not linked to the first. Node 0 is the entry and may lack an
             // input, but node 1 lacks one too and is refused for it.
             PipelineAddNodeChain(p, nullptr, chain);
         },
         kCoreErrPipelineNodeNoInput},
        {"entry_with_an_input",
         [](EnginePipeline* p, EnginePipelineNodeDefinition* one, EnginePipelineNodeDefinition*,
            EnginePipelineNodeDefinition*) {
             EnginePipelineNodeDefinition* chain[3] = {one, one, nullptr};
             PipelineAddNodeChain(p, nullptr, chain);
             // Closes the loop 0 to 1 to 0. No node is without an input now, and the fault
             // reported is that the entry has one.
             PipelineConnect(p, 1, 0, 0);
         },
         kCoreErrPipelineEntryNode},
        {"entry_out_of_range",
         [](EnginePipeline* p, EnginePipelineNodeDefinition*, EnginePipelineNodeDefinition*,
            EnginePipelineNodeDefinition* none) {
             EnginePipelineNodeDefinition* chain[2] = {none, nullptr};
             PipelineAddNodeChain(p, nullptr, chain);
             // Written straight into the pipeline, past any check on the way in. With one node the
             // only valid index is 0, so compilation itself has to check the range.
             p->entryNode = 1;
         },
         kCoreErrPipelineEntryNode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnginePipeline* p = Editable();
        c.build(p, &one, &two, &none);
        const std::uint32_t nodes = p->nodeCount;
        // Discards whatever building the graph raised, so the code read below belongs to
        // PipelineEndEdit.
        TakeError();
        EXPECT_EQ(PipelineEndEdit(p), nullptr);
        EXPECT_EQ(TakeError().code, c.error);
        // Still editable with its nodes; nothing was initialised.
        EXPECT_EQ(p->editing, 1);
        EXPECT_EQ(p->nodeCount, nodes);
        // The counters are not reset between cases, so a zero here also covers the cases before
        // this one.
        EXPECT_EQ(g_calls.nodeInits, 0);
        PipelineDestroy(p);
    }
}

TEST_F(Pipelines, ChainFromANodeWithoutOutputsFailsAndLeavesThePipelineAsItWas) {
    EnginePipelineNodeDefinition none = Definition("none", 0);
    EnginePipelineNodeDefinition one = Definition("one", 1);
    EnginePipeline* p = Editable();
    EnginePipelineNodeDefinition* first[2] = {&one, nullptr};
    ASSERT_EQ(PipelineAddNodeChain(p, nullptr, first), p);
    // "none" has no output that could lead on to "one". The whole chain is refused, including its
    // first node, which could have been added by itself.
    EnginePipelineNodeDefinition* chain[3] = {&none, &one, nullptr};
    EXPECT_EQ(PipelineAddNodeChain(p, nullptr, chain), nullptr);
    EXPECT_EQ(p->nodeCount, 1u);
    // -1 marks an output that leads nowhere.
    EXPECT_EQ(p->nodes[0].outputs[0], -1);
    PipelineDestroy(p);
}

TEST_F(Pipelines, LimitsOfNodesOutputsAndClusters) {
    EnginePipelineNodeDefinition none = Definition("none", 0);
    EnginePipeline* p = Editable();
    // Nodes may stay unconnected while editing. This pipeline is never compiled, since every node
    // after the first would be refused for having no input.
    for (std::uint32_t i = 0; i < kPipelineMaxNodes; ++i) {
        EnginePipelineNodeDefinition* chain[2] = {&none, nullptr};
        ASSERT_EQ(PipelineAddNodeChain(p, nullptr, chain), p) << i;
    }
    TakeError();
    EnginePipelineNodeDefinition* chain[2] = {&none, nullptr};
    EXPECT_EQ(PipelineAddNodeChain(p, nullptr, chain), nullptr);  // the 65th node
    EXPECT_EQ(TakeError().code, kCoreErrPipelineTooManyNodes);
    PipelineDestroy(p);

    // Declared before the loop because "wide" keeps a pointer into it, and it has to hold as many
    // entries as outputCount says.
    std::vector<EnginePipelineOutput> outputs(33, EnginePipelineOutput{0, nullptr, kClusterPasses});
    EnginePipelineNodeDefinition wide = Definition("wide", 0);
    wide.outputCount = 33;
    wide.outputs = outputs.data();
    EnginePipelineNodeDefinition many = Definition("many", 0);
    // The cluster list itself stays null, so this case relies on the count being refused before
    // the list is read.
    many.clusterCount = 33;
    struct Case {
        EnginePipelineNodeDefinition* definition;
        std::int32_t error;
    };
    for (const Case& c :
         {Case{&wide, kCoreErrPipelineTooManyOutputs}, Case{&many, kCoreErrPipelineTooManyClusters}}) {
        EnginePipeline* q = Editable();
        EnginePipelineNodeDefinition* list[2] = {c.definition, nullptr};
        EXPECT_EQ(PipelineAddNodeChain(q, nullptr, list), nullptr);
        EXPECT_EQ(TakeError().code, c.error);
        EXPECT_EQ(q->nodeCount, 0u);
        PipelineDestroy(q);
    }
    TakeError();
    EXPECT_EQ(PipelineAddNodeChain(nullptr, nullptr, chain), nullptr);
    EXPECT_EQ(TakeError().code, kErrInvalidArgument);
    // Fresh from PipelineCreate and never put into editing, this one is refused both a new node
    // and a compilation with the same error.
    EnginePipeline* compiled = PipelineCreate();
    EXPECT_EQ(PipelineAddNodeChain(compiled, nullptr, chain), nullptr);
    EXPECT_EQ(TakeError().code, kCoreErrPipelineNotEditing);
    EXPECT_EQ(PipelineEndEdit(compiled), nullptr);
    EXPECT_EQ(TakeError().code, kCoreErrPipelineNotEditing);
    PipelineDestroy(compiled);
}

TEST_F(Pipelines, CompilationPutsTheEntryFirstAndEveryNodeAfterItsInputs) {
    EnginePipelineNodeDefinition a = Definition("a", 1);
    EnginePipelineNodeDefinition b = Definition("b", 0);
    EnginePipelineNodeDefinition d = Definition("d", 1);
    EnginePipelineNodeDefinition e = Definition("e", 2);
    EnginePipeline* p = Editable();
    AddNodes(p, {&a, &b, &e, &d});
    // e (index 2) is the entry: e -> a, e -> d, a -> b, d -> b.
    ASSERT_EQ(PipelineConnect(p, 2, 0, 0), p);
    ASSERT_EQ(PipelineConnect(p, 2, 1, 3), p);
    ASSERT_EQ(PipelineConnect(p, 0, 0, 1), p);
    ASSERT_EQ(PipelineConnect(p, 3, 0, 1), p);
    // Index 0 is "a", which has an input from "e" and would be refused as the entry, so the entry
    // has to be named before compiling.
    p->entryNode = 2;
    ASSERT_EQ(PipelineEndEdit(p), p);
    // Depth first from e: a (its only input placed), then d, then b once both of its inputs are.
    const char* expected[] = {"e", "a", "d", "b"};
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_STREQ(p->nodes[i].definition->name, expected[i]) << i;
    // Compilation moved "e" from index 2 to 0 and rewrote entryNode to match. Indices taken while
    // editing don't hold afterwards.
    EXPECT_EQ(p->entryNode, 0u);
    for (std::uint32_t i = 0; i < p->nodeCount; ++i) {
        for (std::uint32_t j = 0; j < p->nodes[i].outputCount; ++j) {
            // A target above the node's own index means that data only flows forward through the
            // array. An unconnected output, -1, would fail this as well.
            EXPECT_GT(p->nodes[i].outputs[j], static_cast<std::int32_t>(i));
        }
        EXPECT_EQ(p->nodes[i].topology, nullptr);
    }
    // The old indices 2, 0, 3, 1 became 0, 1, 2, 3. So "e" leads to 1 and 2, and both "a" and "d"
    // lead to "b" at 3.
    EXPECT_EQ(p->nodes[0].outputs[0], 1);
    EXPECT_EQ(p->nodes[0].outputs[1], 2);
    EXPECT_EQ(p->nodes[1].outputs[0], 3);
    EXPECT_EQ(p->nodes[2].outputs[0], 3);
    // A compiled node without outputs has no array at all, so code must look at outputCount before
    // it reads outputs[0].
    EXPECT_EQ(p->nodes[3].outputs, nullptr);

    // Editing again keeps the graph; compiling again gives the same order.
    ASSERT_EQ(PipelineBeginEdit(p), p);
    // Going back to editing terminates the four initialised nodes; the next PipelineEndEdit
    // initialises them anew.
    EXPECT_EQ(g_calls.nodeTerms, 4);
    EXPECT_EQ(p->nodes[0].outputs[1], 2);
    // The same node "b" whose outputs were null when compiled has a readable entry while editing,
    // set to -1.
    EXPECT_EQ(p->nodes[3].outputs[0], -1);
    ASSERT_EQ(PipelineEndEdit(p), p);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_STREQ(p->nodes[i].definition->name, expected[i]) << i;
    std::int32_t index = -2;
    EXPECT_EQ(PipelineFindNode(p, "d", nullptr, &index), &p->nodes[2]);
    EXPECT_EQ(index, 2);
    // The third argument is the node to search after. The only "d" sits at index 2, so nothing
    // follows it, and the index is overwritten with -1 instead of keeping the 2 found before.
    EXPECT_EQ(PipelineFindNode(p, "d", &p->nodes[2], &index), nullptr);
    EXPECT_EQ(index, -1);
    PipelineDestroy(p);
}

TEST_F(Pipelines, RemovingANodeWhileEditingRenumbersTheOutputs) {
    EnginePipelineNodeDefinition one = Definition("one", 1);
    EnginePipelineNodeDefinition last = Definition("last", 0);
    EnginePipeline* p = Editable();
    EnginePipelineNodeDefinition* chain[4] = {&one, &one, &last, nullptr};
    ASSERT_EQ(PipelineAddNodeChain(p, nullptr, chain), p);
    // Takes a pointer into the node array, and the nodes behind it move down: "last" goes from
    // index 2 to 1. Node pointers and indices held across the call no longer name the same node.
    PipelineRemoveNode(&p->nodes[1], p);
    ASSERT_EQ(p->nodeCount, 2u);
    // Had the old target 1 been kept, this output would silently feed "last", which now has that
    // index.
    EXPECT_EQ(p->nodes[0].outputs[0], -1);  // it fed the removed node
    EXPECT_STREQ(p->nodes[1].definition->name, "last");
    // Without this connection "last" would have no input and the compilation below would be
    // refused.
    PipelineConnect(p, 0, 0, 1);
    ASSERT_EQ(PipelineEndEdit(p), p);
    PipelineDestroy(p);
}

TEST_F(Pipelines, DefinitionInitAndTermBracketTheUseOfADefinition) {
    EnginePipelineNodeDefinition shared = Definition("shared", 0);
    EnginePipeline* p = Editable();
    EnginePipeline* q = Editable();
    AddNodes(p, {&shared});
    AddNodes(q, {&shared});
    ASSERT_EQ(PipelineEndEdit(p), p);
    ASSERT_EQ(PipelineEndEdit(q), q);
    EXPECT_EQ(g_calls.definitionInits, 1);
    // The count goes from 0 to 1 on the first compilation, which runs definitionInit, and from 1
    // to 2 on the second, which does not. Destroying works backwards, and definitionTerm waits for
    // the step from 1 to 0. Node callbacks ignore this count and run per node.
    EXPECT_EQ(shared.useCount, 2);
    PipelineDestroy(p);
    EXPECT_EQ(g_calls.definitionTerms, 0);
    PipelineDestroy(q);
    EXPECT_EQ(g_calls.definitionTerms, 1);
    EXPECT_EQ(shared.useCount, 0);
    EXPECT_EQ(g_calls.nodeInits, 2);
    EXPECT_EQ(g_calls.nodeTerms, 2);
}

TEST_F(Pipelines, AFailedNodeInitUndoesEveryInitAndLeavesThePipelineEditable) {
    EnginePipelineNodeDefinition first = Definition("first", 1);
    EnginePipelineNodeDefinition refusing = Definition("refusing", 1);
    EnginePipelineNodeDefinition last = Definition("last", 0);
    refusing.nodeInit = RefusingNodeInit;
    EnginePipeline* p = Editable();
    EnginePipelineNodeDefinition* chain[4] = {&first, &refusing, &last, nullptr};
    ASSERT_EQ(PipelineAddNodeChain(p, nullptr, chain), p);
    EXPECT_EQ(PipelineEndEdit(p), nullptr);
    // Nodes are initialised from the last: "last" was, and is terminated again.
    EXPECT_EQ(g_calls.nodeInits, 1);
    EXPECT_EQ(g_calls.nodeTerms, 1);
    // "last" and "refusing" had their definitions initialised before the refusal, and "first" was
    // never reached. Both definitions are terminated again, but nodeTerm runs only for "last",
    // because the refusing node never became initialised.
    EXPECT_EQ(g_calls.definitionInits, 2);
    EXPECT_EQ(g_calls.definitionTerms, 2);
    EXPECT_EQ(first.useCount + refusing.useCount + last.useCount, 0);
    EXPECT_EQ(p->editing, 1);
    ASSERT_EQ(p->nodeCount, 3u);
    // The connections survive the failed compilation, so it can be tried again below without
    // building the chain anew.
    EXPECT_EQ(p->nodes[0].outputs[0], 1);
    EXPECT_EQ(p->nodes[1].outputs[0], 2);
    refusing.nodeInit = NodeInit;
    ASSERT_EQ(PipelineEndEdit(p), p);
    PipelineDestroy(p);
}

TEST_F(Pipelines, OwnedDefinitionGoesWithItsLastNode) {
    // Comes from the engine's allocator because an owned definition is freed by the engine along
    // with its last use. One on the stack, as elsewhere in these tests, must keep owned at 0.
    auto* owned =
        static_cast<EnginePipelineNodeDefinition*>(EngineMalloc(sizeof(EnginePipelineNodeDefinition), 0));
    ASSERT_NE(owned, nullptr);
    *owned = Definition("owned", 0);
    owned->owned = 1;
    // Counted after the definition was allocated and before the pipeline exists. The pipeline's
    // own blocks must therefore cancel out, leaving the definition as the one block fewer.
    const std::size_t live = testing::CountingMemory::live.size();
    EnginePipeline* p = Editable();
    AddNodes(p, {owned});
    ASSERT_EQ(PipelineEndEdit(p), p);
    PipelineDestroy(p);
    EXPECT_EQ(testing::CountingMemory::live.size(), live - 1);  // the definition was freed
}

// ---- Clusters ----

const EnginePipelineClusterDefinition kClusters[3] = {{"positions", 0}, {"colours", 0}, {"uv", 0}};

TEST_F(Pipelines, NodeWithoutClustersCompilesToNoSlots) {
    EnginePipelineNodeDefinition plain = Definition("plain", 0);
    EnginePipeline* p = Editable();
    AddNodes(p, {&plain});
    ASSERT_EQ(PipelineEndEdit(p), p);
    EXPECT_EQ(p->clusterSlots, 0u);
    EXPECT_EQ(p->entryRequirementCount, 0u);
    // The instance table exists even with no slots, so its slotCount can be read without a null
    // check.
    ASSERT_NE(p->clusterInstances, nullptr);
    EXPECT_EQ(p->clusterInstances->slotCount, 0u);
    PipelineDestroy(p);
}

TEST_F(Pipelines, ClusterListFaults) {
    const EnginePipelineClusterOfInterest twice[2] = {{&kClusters[0], 0, 0}, {&kClusters[0], 0, 0}};
    const EnginePipelineClusterOfInterest null[1] = {{nullptr, 0, 0}};
    // Runs parallel to a node's cluster list. The two entries serve sameTwice; the definitions
    // with one cluster read just the first.
    const std::int32_t required[2] = {kClusterRequired, kClusterRequired};
    EnginePipelineNodeDefinition sameTwice = Definition("twice", 0);
    sameTwice.clusterCount = 2;
    sameTwice.clusters = twice;
    sameTwice.inputRequirements = required;
    EnginePipelineNodeDefinition nullCluster = Definition("null", 0);
    nullCluster.clusterCount = 1;
    nullCluster.clusters = null;
    nullCluster.inputRequirements = required;
    // Upstream invalidates colours; downstream requires them.
    const std::int32_t invalidates[1] = {kClusterInvalid};
    // The per-cluster list wins over the third field: colours are invalidated although the output
    // passes other clusters.
    const EnginePipelineOutput invalidating[1] = {{0, invalidates, kClusterPasses}};
    const EnginePipelineClusterOfInterest colours[1] = {{&kClusters[1], 0, 0}};
    EnginePipelineNodeDefinition upstream = Definition("upstream", 1);
    upstream.clusterCount = 1;
    upstream.clusters = colours;
    upstream.outputs = invalidating;
    EnginePipelineNodeDefinition downstream = Definition("downstream", 0);
    downstream.clusterCount = 1;
    downstream.clusters = colours;
    downstream.inputRequirements = required;
    struct Case {
        const char* name;
        std::vector<EnginePipelineNodeDefinition*> chain;
        std::int32_t error;
    };
    const Case cases[] = {
        {"same_cluster_twice", {&sameTwice}, kCoreErrPipelineClusterTwice},
        {"null_cluster", {&nullCluster}, kCoreErrPipelineNullCluster},
        {"required_cluster_invalidated_upstream", {&upstream, &downstream}, kCoreErrPipelineClusterMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnginePipeline* p = Editable();
        // Copied because the terminating null must not count as a node. c.chain.size() is compared
        // with nodeCount further down.
        std::vector<EnginePipelineNodeDefinition*> chain = c.chain;
        chain.push_back(nullptr);
        // Adding accepts these definitions. The lists are judged only when the pipeline compiles,
        // since a missing cluster depends on the nodes upstream.
        ASSERT_EQ(PipelineAddNodeChain(p, nullptr, chain.data()), p);
        TakeError();
        EXPECT_EQ(PipelineEndEdit(p), nullptr);
        EXPECT_EQ(TakeError().code, c.error);
        EXPECT_EQ(p->editing, 1);
        EXPECT_EQ(p->nodeCount, c.chain.size());
        // The cases with one node use definitions without outputs, so there is no connection to
        // look at.
        if (c.chain.size() == 2) {
            EXPECT_EQ(p->nodes[0].outputs[0], 1);
        }  // the connection survives
        EXPECT_EQ(g_calls.nodeInits, 0);
        PipelineDestroy(p);
    }
}

TEST_F(Pipelines, ClusterPassingBetweenNodesSharesOneSlot) {
    // The producer creates positions and delivers them valid to the consumer, which requires them.
    const EnginePipelineClusterOfInterest positions[1] = {{&kClusters[0], 1, 0}};
    const std::int32_t delivers[1] = {kClusterValid};
    const EnginePipelineOutput delivering[1] = {{0, delivers, kClusterPasses}};
    // The entry makes positions itself, so it must not ask for them on its input; otherwise they
    // would turn up among the pipeline's entry requirements.
    const std::int32_t notWanted[1] = {kClusterNotWanted};
    const std::int32_t required[1] = {kClusterRequired};
    EnginePipelineNodeDefinition producer = Definition("producer", 1);
    producer.clusterCount = 1;
    producer.clusters = positions;
    producer.inputRequirements = notWanted;
    producer.outputs = delivering;
    const EnginePipelineClusterOfInterest wanted[1] = {{&kClusters[0], 0, 0}};
    EnginePipelineNodeDefinition consumer = Definition("consumer", 0);
    consumer.clusterCount = 1;
    consumer.clusters = wanted;
    consumer.inputRequirements = required;
    EnginePipeline* p = Editable();
    EnginePipelineNodeDefinition* chain[3] = {&producer, &consumer, nullptr};
    ASSERT_EQ(PipelineAddNodeChain(p, nullptr, chain), p);
    ASSERT_EQ(PipelineEndEdit(p), p);
    // Positions stay alive across the connection, so both nodes have to find them under one
    // number. A second slot would cut the consumer off from what the producer wrote.
    EXPECT_EQ(p->clusterSlots, 1u);
    EXPECT_EQ(p->nodes[0].interestSlots[0], 0);
    EXPECT_EQ(p->nodes[1].interestSlots[0], 0);
    EXPECT_EQ(p->nodes[0].slotClusters[0], &kClusters[0]);
    EXPECT_EQ(p->nodes[0].slotFlags[1], 1u);  // leaves through output 0
    EXPECT_EQ(p->entryRequirementCount, 0u);  // the entry makes it, it does not require it
    PipelineDestroy(p);
}

TEST_F(Pipelines, OptionalClusterInvalidatedUpstreamIsDroppedDownstream) {
    // The entry invalidates every cluster on its way out; the next node only would like colours.
    const EnginePipelineOutput invalidatingAll[1] = {{0, nullptr, kClusterInvalid}};
    EnginePipelineNodeDefinition entry = Definition("entry", 1);
    // The entry doesn't list colours at all, yet with a null list the third field invalidates them
    // too.
    entry.outputs = invalidatingAll;
    const EnginePipelineClusterOfInterest colours[1] = {{&kClusters[1], 0, 0}};
    const std::int32_t optional[1] = {kClusterOptional};
    EnginePipelineNodeDefinition wants = Definition("wants", 0);
    wants.clusterCount = 1;
    wants.clusters = colours;
    wants.inputRequirements = optional;
    EnginePipeline* p = Editable();
    EnginePipelineNodeDefinition* chain[3] = {&entry, &wants, nullptr};
    ASSERT_EQ(PipelineAddNodeChain(p, nullptr, chain), p);
    ASSERT_EQ(PipelineEndEdit(p), p);
    EXPECT_EQ(p->clusterSlots, 0u);
    // -1 tells the node that its cluster is not there. Had it been required, compilation would
    // have failed with kCoreErrPipelineClusterMissing, so only a node with optional clusters has
    // to handle -1.
    EXPECT_EQ(p->nodes[1].interestSlots[0], -1);
    PipelineDestroy(p);
}

TEST_F(Pipelines, UnrelatedClustersOfOneNodeTakeSlotsZeroAndOne) {
    // Listed in reverse address order; the entry's requirement list comes out by address.
    const EnginePipelineClusterOfInterest two[2] = {{&kClusters[2], 0, 0}, {&kClusters[0], 0, 0}};
    // Goes with the list above by position: kClusters[2] is optional, kClusters[0] required.
    const std::int32_t requirements[2] = {kClusterOptional, kClusterRequired};
    EnginePipelineNodeDefinition node = Definition("node", 0);
    node.clusterCount = 2;
    node.clusters = two;
    node.inputRequirements = requirements;
    EnginePipeline* p = Editable();
    AddNodes(p, {&node});
    ASSERT_EQ(PipelineEndEdit(p), p);
    EXPECT_EQ(p->clusterSlots, 2u);
    // Slots follow the node's own list, so kClusters[2] gets 0 and kClusters[0] gets 1. The entry
    // requirements are ordered by address, which swaps them: the first entry has slot 1 and the
    // second slot 0. Look up the slot field rather than the position.
    EXPECT_EQ(p->nodes[0].interestSlots[0], 0);
    EXPECT_EQ(p->nodes[0].interestSlots[1], 1);
    ASSERT_EQ(p->entryRequirementCount, 2u);
    EXPECT_EQ(p->entryRequirements[0].cluster, &kClusters[0]);
    EXPECT_EQ(p->entryRequirements[0].requirement, kClusterRequired);
    EXPECT_EQ(p->entryRequirements[0].slot, 1);
    EXPECT_EQ(p->entryRequirements[1].cluster, &kClusters[2]);
    EXPECT_EQ(p->entryRequirements[1].slot, 0);
    PipelineDestroy(p);
}

// A node that takes a cluster instance from the scratch heap while it runs.
std::int32_t TakesInstances(EnginePipelineNode*, const EnginePipelineExecuteParams*) {
    EnginePipeline* running = PipelineGetRunning();
    // The order matters: the first open takes slot 0, and the second must then be refused. If
    // either goes wrong the body returns 0, and the test sees it as a failed execution. The body
    // does not give the instance back itself.
    return PipelineClusterInstanceOpen(running, 0, 200) != nullptr &&
           PipelineClusterInstanceOpen(running, 0, 200) == nullptr;  // slot 0 is taken
}

TEST_F(Pipelines, ClusterInstancesGoBackToTheScratchHeapAfterTheRun) {
    const EnginePipelineClusterOfInterest positions[1] = {{&kClusters[0], 1, 0}};
    EnginePipelineNodeDefinition maker = Definition("maker", 0);
    // No inputRequirements are set for this cluster, and compilation accepts that.
    maker.clusterCount = 1;
    maker.clusters = positions;
    maker.body = TakesInstances;
    EnginePipeline* p = Editable();
    AddNodes(p, {&maker});
    ASSERT_EQ(PipelineEndEdit(p), p);
    ASSERT_EQ(p->clusterSlots, 1u);
    const PipelineHeapStats before = PipelineHeapGetStats(PipelineGetHeap());
    // No heap reset is requested. If the free bytes match afterwards, it is because the instance
    // was given back and not because the heap was wiped.
    ASSERT_EQ(PipelineExecute(p, nullptr, 0), p);
    const PipelineHeapStats after = PipelineHeapGetStats(PipelineGetHeap());
    EXPECT_EQ(after.freeBytes, before.freeBytes);
    // The released memory also merged with its neighbour; a heap left in pieces could show the
    // same number of free bytes.
    EXPECT_EQ(after.freeBlocks, 1u);
    EXPECT_EQ(p->clusterInstances->instancesInUse, 0u);
    EXPECT_EQ(p->clusterInstances->instances[0].inUse, 0);
    PipelineDestroy(p);
}

// ---- SortByKey ----

struct Keyed {
    std::uint32_t tag;
    // Placed after the tag so that the key lies at offset 4, the offset handed to SortByKey. An
    // element is 8 bytes.
    std::uint32_t key;
};

// Drops the tags, so the comparisons say nothing about the order of elements with equal keys.
std::vector<std::uint32_t> Keys(const std::vector<Keyed>& v) {
    std::vector<std::uint32_t> keys;
    for (const Keyed& k : v) keys.push_back(k.key);
    return keys;
}

TEST(SortByKey, SmallAndSevenElementArrays) {
    std::vector<Keyed> three = {{0, 9}, {1, 2}, {2, 5}};
    SortByKey(three.data(), 3, sizeof(Keyed), 4, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Keys(three), (std::vector<std::uint32_t>{2, 5, 9}));
    // 0xFFFFFFF0 has to come out last, which shows that keys compare as unsigned; read as signed
    // it would be -16 and come first. The key 7 occurs twice and both must survive.
    std::vector<Keyed> seven = {{0, 40}, {1, 7}, {2, 0xFFFFFFF0u}, {3, 7}, {4, 1}, {5, 300}, {6, 12}};
    SortByKey(seven.data(), 7, sizeof(Keyed), 4, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Keys(seven), (std::vector<std::uint32_t>{1, 7, 7, 12, 40, 300, 0xFFFFFFF0u}));
}

TEST(SortByKey, RefusesWhatItCannotSort) {
    std::vector<Keyed> v = {{0, 9}, {1, 2}};
    // A 4-byte key at offset 4 needs 8 bytes and the element has 6. None of the three calls may
    // touch the array, which would read 2, 9 if one of them had sorted it.
    SortByKey(v.data(), 2, 6, 4, 0, 10);               // element smaller than key offset + 4
    SortByKey(v.data(), 2, sizeof(Keyed), 4, 10, 10);  // minimum not below the maximum
    SortByKey(nullptr, 2, sizeof(Keyed), 4, 0, 10);
    EXPECT_EQ(Keys(v), (std::vector<std::uint32_t>{9, 2}));
}

// Against the project's general sort, on pinned pseudo-random arrays of many sizes and key ranges.
TEST(SortByKey, AgreesWithAPlainSortOnRandomArrays) {
    MinStdRandom random(20261214u);
    for (std::uint32_t count : {0u, 1u, 5u, 6u, 7u, 13u, 64u, 257u}) {
        for (std::uint32_t maxKey : {1u, 15u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            std::vector<Keyed> v(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t r = random.Next();
                // For the full range maxKey + 1 wraps to 0 and the modulo would divide by zero, so
                // that case doubles the random value and adds the index's low bit. In the others
                // the remainder can reach maxKey itself, for example 0 or 1 with maxKey 1, which
                // fills the array with duplicates.
                v[i] = Keyed{i, maxKey == 0xFFFFFFFFu ? r * 2u + (i & 1u) : r % (maxKey + 1u)};
            }
            std::vector<Keyed> expected = v;
            StableSort(expected.data(), expected.size(),
                       [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
            SortByKey(v.data(), count, sizeof(Keyed), 4, 0, maxKey);
            EXPECT_EQ(Keys(v), Keys(expected)) << count << " " << maxKey;
        }
    }
}

// ---- The scratch heap ----

class ScratchHeap : public Pipelines {};

TEST_F(ScratchHeap, SmallRequestGetsTheMinimumBlockSize) {
    // Takes the engine session from the base fixture but works on a heap of its own, apart from
    // the one pipelines execute with.
    PipelineScratchHeap* heap = PipelineHeapCreate(100);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->blockSize, 1024u);
    const PipelineHeapStats stats = PipelineHeapGetStats(heap);
    EXPECT_EQ(stats.freeBlocks, 1u);
    // The three headers are 32 bytes each: 1,024 - 96 = 928.
    EXPECT_EQ(stats.freeBytes, 928u);  // 1,024 less the start, block and end headers
    PipelineHeapDestroy(heap);
    heap = PipelineHeapCreate(1500);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->blockSize, 1504u);  // rounded up to 32
    PipelineHeapDestroy(heap);
}

TEST_F(ScratchHeap, FreedBlocksMergeWithTheirNeighbours) {
    PipelineScratchHeap* heap = PipelineHeapCreate(1024);
    ASSERT_NE(heap, nullptr);
    void* a = PipelineHeapAlloc(heap, 100);  // 128 bytes
    void* b = PipelineHeapAlloc(heap, 32);
    void* c = PipelineHeapAlloc(heap, 64);
    ASSERT_TRUE(a && b && c);
    // Sizes round up to 32, so 100 becomes 128, and b starts behind its own 32-byte header.
    EXPECT_EQ(static_cast<std::uint8_t*>(b) - static_cast<std::uint8_t*>(a), 160);  // 128 + a header
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 32, 0u);
    // Fills the whole request. If the block were too small, this would run over the next header
    // and upset the merging checked below.
    std::memset(a, 0xAB, 100);
    // 928 - (128 + 32) - (32 + 32) - (64 + 32) = 608 free in the tail.
    EXPECT_EQ(PipelineHeapGetStats(heap).freeBytes, 608u);
    // The neighbour b is still in use, so a stays a free block by itself.
    PipelineHeapFree(heap, a);
    PipelineHeapFree(heap, c);  // merges with the tail
    PipelineHeapStats stats = PipelineHeapGetStats(heap);
    EXPECT_EQ(stats.freeBlocks, 2u);
    // a gives 128. The tail grows from 608 to 704 by taking in c's 64 bytes and the header between
    // them.
    EXPECT_EQ(stats.freeBytes, 128u + 608u + 64u + 32u);
    // Adds b's 32 bytes and the two headers that are no longer needed: 832 + 32 + 64 = 928.
    PipelineHeapFree(heap, b);  // joins both sides
    stats = PipelineHeapGetStats(heap);
    EXPECT_EQ(stats.freeBlocks, 1u);
    EXPECT_EQ(stats.freeBytes, 928u);
    PipelineHeapDestroy(heap);
}

TEST_F(ScratchHeap, ARequestLargerThanAChunkChainsOneAndResetFreesEverything) {
    PipelineScratchHeap* heap = PipelineHeapCreate(1024);
    ASSERT_NE(heap, nullptr);
    void* small = PipelineHeapAlloc(heap, 64);
    // 3,000 rounds up to 3,008, more than the first chunk's 928 bytes can ever hold, so a second
    // chunk is added.
    void* large = PipelineHeapAlloc(heap, 3000);
    ASSERT_TRUE(small && large);
    std::memset(large, 0x5A, 3000);
    EXPECT_EQ(PipelineHeapGetStats(heap).chunks, 2u);
    EXPECT_EQ(heap->needsReset, 1);
    PipelineHeapReset(heap);
    const PipelineHeapStats stats = PipelineHeapGetStats(heap);
    // Reset keeps the chained chunk for later use instead of releasing it. The pointers small and
    // large are invalid from here on.
    EXPECT_EQ(stats.freeBlocks, 2u);
    EXPECT_EQ(stats.freeBytes, 928u + 3008u);  // each chunk is one free block again
    EXPECT_EQ(heap->needsReset, 0);
    PipelineHeapDestroy(heap);
}

TEST_F(ScratchHeap, ExecutionResetsTheHeapOnlyWhenAskedAndNeeded) {
    EnginePipelineNodeDefinition plain = Definition("plain", 0);
    EnginePipeline* p = Editable();
    AddNodes(p, {&plain});
    ASSERT_EQ(PipelineEndEdit(p), p);
    PipelineScratchHeap* heap = PipelineGetHeap();
    // The heap is shared by executions, and this block is deliberately never freed.
    ASSERT_NE(PipelineHeapAlloc(heap, 64), nullptr);  // left behind by someone
    ASSERT_EQ(PipelineExecute(p, nullptr, 0), p);
    EXPECT_EQ(PipelineHeapGetStats(heap).freeBytes, 4000u - 96u);  // 4,096 - 96 - (64 + 32)
    // Asking for the reset drops the block allocated above, though its owner never freed it.
    // Nothing taken from this heap may be kept across an execution that requests a reset.
    ASSERT_EQ(PipelineExecute(p, nullptr, 1), p);
    EXPECT_EQ(PipelineHeapGetStats(heap).freeBytes, 4000u);  // 4,096 less the three headers
    PipelineDestroy(p);
}

}  // namespace
}  // namespace varnok::engine
