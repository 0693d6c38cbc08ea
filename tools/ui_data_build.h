#pragma once
// Builds the UI's r2 data files from their readable text (see r2-tool
// --help for the syntax) and checks each with the loader the game uses:
// the flow project "varnok.prj", the question descriptors "quest.r2" and the
// data tables "*.tab". Each answers the file image, or false with `error`.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/r2_text.h"
#include "base/r2_tree.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/question_catalog.h"

namespace varnok::tools {

inline bool R2TextToImage(const std::string& text, std::vector<std::uint8_t>& image, std::string& error) {
    R2Tree tree;
    // The game reads these files into trees of at most 512 KiB of nodes and
    // 128 KiB each of names and values; a larger file could not be loaded.
    tree.Init(0x80000, 0x20000, 0x20000);
    std::vector<std::uint8_t> data;
    if (!R2TextToTree(text, tree, data, error)) return false;
    if (!data.empty()) {
        error = "file values are not allowed here";
        return false;
    }
    return tree.SaveToImage(image);
}

// Also requires a start node whose first output leads to a node.
inline bool BuildFlowProject(const std::string& text, std::vector<std::uint8_t>& image, std::string& summary,
                             std::string& error) {
    if (!R2TextToImage(text, image, error)) return false;
    ui::cFR_FlowSystem flow;
    if (!flow.LoadProjectImage(image)) {
        error = "no \"general\" block holding an \"objects\" block";
        return false;
    }
    PtrListNode<ui::cFR_Node>* start = flow.FindStartTarget();
    if (!start) {
        error = "no start node leading to a node of the project";
        return false;
    }
    char line[160];
    std::snprintf(line, sizeof(line), "%d nodes; the start node leads to id %u kind %d\n", flow.Templates().Count(),
                  start->item->Id(), start->item->Kind());
    summary = line;
    return true;
}

inline bool BuildQuestions(const std::string& text, std::vector<std::uint8_t>& image, std::string& summary,
                           std::string& error) {
    if (!R2TextToImage(text, image, error)) return false;
    PtrList<ui::cUI_Question> list;
    if (!ui::LoadQuestionsImage(list, image)) {
        error = "no \"info\" block";
        return false;
    }
    summary = std::to_string(list.Count()) + " questions\n";
    return true;
}

inline bool BuildDataTable(const std::string& text, std::vector<std::uint8_t>& image, std::string& summary,
                           std::string& error) {
    if (!R2TextToImage(text, image, error)) return false;
    ui::cUI_DataTable table;
    if (!table.LoadFromMemory(image, "table")) {
        error = "not a table";
        return false;
    }
    summary = "table \"" + table.name + "\": " + std::to_string(table.strings.Count()) + " strings\n";
    return true;
}

}  // namespace varnok::tools
