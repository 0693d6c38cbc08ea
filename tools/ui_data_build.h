#pragma once
// Builds the UI's r2 data files from their readable text (see r2-tool
// --help for the syntax) and checks each with the loader the game uses:
// the flow project "varnok.prj", the question descriptors "quest.r2" and the
// data tables "*.tab". Each answers the file image, or false with `error`.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/r2_tree.h"
#include "tools/lib/r2_text.h"
#include "tools/lib/string_table_text.h"
#include "ui/runtime/data_registry.h"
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
    std::snprintf(line, sizeof(line), "%d nodes; the start node leads to id %u kind %d\n",
                  flow.Templates().Count(), start->item->Id(), start->item->Kind());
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

// The data-field name tables: N_CONT.BIN/.SIN/.SOF and N_FIELD.BIN/.SIN/.SOF.
struct DataNameImages {
    std::vector<std::uint8_t> contexts, contextSin, contextSof;
    std::vector<std::uint8_t> fields, fieldSin, fieldSof;
};

// Source, one entry per line ('#' starts a comment line):
//   context <number 1..33> <name>
//   field <index 0..705, not 69> <flags: - | list | index | list+index> <name>
// A name file holds 8 unread bytes (0), the record count, 4 unread bytes (0)
// and one record {text number of the name, id word} per entry; the id word
// is the context number, or the field index with bit 20 for a list field and
// bit 22 for an index field. Names are numbered by context or field index in
// the .SIN/.SOF pair.
inline bool BuildDataNames(const std::string& text, DataNameImages& out, std::string& summary,
                           std::string& error) {
    struct Entry {
        std::uint32_t id;
        std::uint32_t word;
    };
    std::vector<Entry> contexts, fields;
    std::vector<std::string> contextNames, fieldNames;
    std::vector<bool> seenContext(ui::cUI_DataRegistry::kContexts, false);
    std::vector<bool> seenField(ui::cUI_DataRegistry::kFields, false);
    std::size_t lineNo = 0;
    std::size_t start = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    auto word = [](const std::string& line, std::size_t& pos) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        const std::size_t begin = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
        return line.substr(begin, pos - begin);
    };
    auto number = [](const std::string& w, long& value) {
        if (w.empty() || w.size() > 6) return false;
        for (char c : w) {
            if (c < '0' || c > '9') return false;
        }
        value = std::stol(w);
        return true;
    };
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t pos = 0;
        const std::string kind = word(line, pos);
        if (kind.empty() || kind[0] == '#') continue;
        long value = 0;
        if (!number(word(line, pos), value)) return fail("a number must follow \"" + kind + "\"");
        if (kind == "context") {
            if (value < 1 || value >= ui::cUI_DataRegistry::kContexts) return fail("context outside 1..33");
            if (seenContext[static_cast<std::size_t>(value)]) return fail("context given twice");
            seenContext[static_cast<std::size_t>(value)] = true;
            contexts.push_back({static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value)});
            if (contextNames.size() <= static_cast<std::size_t>(value))
                contextNames.resize(static_cast<std::size_t>(value) + 1);
            while (pos < line.size() && line[pos] == ' ') ++pos;
            contextNames[static_cast<std::size_t>(value)] = line.substr(pos);
        } else if (kind == "field") {
            if (value < 0 || value >= ui::cUI_DataRegistry::kFields)
                return fail("field index outside 0..705");
            if (value == 69) return fail("field index 69 means no field");
            if (seenField[static_cast<std::size_t>(value)]) return fail("field given twice");
            seenField[static_cast<std::size_t>(value)] = true;
            const std::string flags = word(line, pos);
            std::uint32_t idWord = static_cast<std::uint32_t>(value);
            if (flags == "list" || flags == "list+index") idWord |= ui::cUI_DataRegistry::kListField;
            if (flags == "index" || flags == "list+index") idWord |= ui::cUI_DataRegistry::kIndexField;
            if (flags != "-" && flags != "list" && flags != "index" && flags != "list+index") {
                return fail("field flags must be -, list, index or list+index");
            }
            fields.push_back({static_cast<std::uint32_t>(value), idWord});
            if (fieldNames.size() <= static_cast<std::size_t>(value))
                fieldNames.resize(static_cast<std::size_t>(value) + 1);
            while (pos < line.size() && line[pos] == ' ') ++pos;
            fieldNames[static_cast<std::size_t>(value)] = line.substr(pos);
        } else {
            return fail("unknown entry \"" + kind + "\" (context or field)");
        }
    }
    auto nameFile = [](const std::vector<Entry>& entries) {
        ByteWriter w;
        w.u32(0);
        w.u32(0);
        w.i32(static_cast<std::int32_t>(entries.size()));
        w.u32(0);
        for (const Entry& e : entries) {
            w.u32(e.id);
            w.u32(e.word);
        }
        return w.take();
    };
    out.contexts = nameFile(contexts);
    out.fields = nameFile(fields);
    StringTableImage c = BuildStringTableImage(contextNames);
    StringTableImage f = BuildStringTableImage(fieldNames);
    out.contextSin = std::move(c.sin);
    out.contextSof = std::move(c.sof);
    out.fieldSin = std::move(f.sin);
    out.fieldSof = std::move(f.sof);
    // Checked with the game's reader: every record lands in its entry.
    ui::cUI_DataRegistry registry;
    if (!registry.ReadNameRecords(out.contexts, true) || !registry.ReadNameRecords(out.fields, false)) {
        error = "the name files do not read back";
        return false;
    }
    for (const Entry& e : contexts) {
        if (registry.Context(static_cast<std::int32_t>(e.id)).idWord != e.word) {
            error = "context " + std::to_string(e.id) + " does not read back";
            return false;
        }
    }
    for (const Entry& e : fields) {
        if (registry.Field(static_cast<std::int32_t>(e.id)).idWord != e.word) {
            error = "field " + std::to_string(e.id) + " does not read back";
            return false;
        }
    }
    summary = std::to_string(contexts.size()) + " contexts, " + std::to_string(fields.size()) + " fields\n";
    return true;
}

}  // namespace varnok::tools
