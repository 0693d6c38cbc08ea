#pragma once
// Readable sources of flow projects for the tests: one line per node, turned
// into the r2 text the project loader reads and into its saved image.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/r2_tree.h"
#include "tools/lib/r2_text.h"
#include "ui/runtime/flow_node.h"

namespace varnok::test {

struct FlowNodeSpec {
    std::int32_t kind;
    std::uint16_t id;
    std::string extra;                 // further keys of the object_%d block
    std::vector<std::string> outputs;  // FlowOutput(...) blocks
    std::string object = "";           // further keys of the "object" block
};

inline std::string FlowOutput(std::int32_t index, std::int32_t kind, std::uint16_t id,
                              std::int32_t result = 0) {
    return "out { plug { int index = " + std::to_string(index) +
           " int con_id = " + std::to_string(static_cast<std::int32_t>(ui::MakeFlowWord(kind, id))) +
           " } int r_index = " + std::to_string(result) + " }";
}

inline std::string FlowProjectText(const std::vector<FlowNodeSpec>& nodes) {
    std::string t = "project { general { objects { int obj_amount = " + std::to_string(nodes.size()) + "\n";
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FlowNodeSpec& n = nodes[i];
        t += "object_" + std::to_string(i + 1) + " { int o_type = " + std::to_string(n.kind) + " " + n.extra +
             " object { int id = " +
             std::to_string(static_cast<std::int32_t>(ui::MakeFlowWord(n.kind, n.id))) + " " + n.object +
             " } outputs { int output_amount = " + std::to_string(n.outputs.size()) + "\n";
        for (std::size_t o = 0; o < n.outputs.size(); ++o) {
            std::string block = n.outputs[o];
            block.replace(0, 3, "out_" + std::to_string(o + 1));
            t += block + "\n";
        }
        t += "} }\n";
    }
    return t + "} } }\n";
}

inline std::vector<std::uint8_t> R2TextImage(const std::string& text) {
    R2Tree tree;
    tree.Init(1 << 20, 1 << 18, 1 << 18);
    std::vector<std::uint8_t> data;
    std::string error;
    EXPECT_TRUE(R2TextToTree(text, tree, data, error)) << error;
    std::vector<std::uint8_t> image;
    EXPECT_TRUE(tree.SaveToImage(image));
    return image;
}

}  // namespace varnok::test
