// scene-tool: builds binary menu scenes from their readable text form and
// writes binary scenes back as text.
//
//   scene-tool build <text file> <scene file>
//   scene-tool dump <scene file>
//   scene-tool flow <text file> <varnok.prj>
//   scene-tool quest <text file> <quest.r2>
//   scene-tool table <text file> <name.tab>
//   scene-tool names <text file> <output folder>
//
// flow, quest and table write the flow project, the question descriptors
// and a data table from their r2 text, each checked with the game's loader;
// names writes the data-field name tables N_CONT.BIN/.SIN/.SOF and
// N_FIELD.BIN/.SIN/.SOF into the output folder.
//
// The text form is an r2 document (see r2-tool --help for the syntax) whose
// root block holds one block "object_1", "object_2", ... per element in file
// order; each holds the element's kind block ("[poly]") with its
// "[base info]" block. Elements are read and written by their own text and
// binary readers and writers. A binary scene keeps only the hash of an
// element's name, so dump writes "Not Defined" for every name.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/r2_tree.h"
#include "platform/file_limit.h"
#include "tools/lib/r2_text.h"
#include "tools/tool_file_io.h"
#include "tools/ui_data_build.h"
#include "ui/runtime/event.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/scene_text.h"

namespace {

constexpr std::int32_t kToolPartBytes = 16 * 1024 * 1024;

constexpr const char* kHelp =
    "usage:\n"
    "  scene-tool build <text file> <scene file>\n"
    "  scene-tool dump <scene file>\n"
    "  scene-tool flow <text file> <varnok.prj>\n"
    "  scene-tool quest <text file> <quest.r2>\n"
    "  scene-tool table <text file> <name.tab>\n"
    "  scene-tool names <text file> <output folder>\n"
    "\n"
    "The text is an r2 document whose root block holds object_1, object_2, ...\n"
    "one per element in file order, each holding the element's kind block:\n"
    "  scene {\n"
    "      object_1 {\n"
    "          \"[poly]\" {\n"
    "              \"[base info]\" {\n"
    "                  string name = \"Panel\"\n"
    "                  int id = 1493172225      # 0x59000001: kind 89, id 1\n"
    "                  float width = 200\n"
    "              }\n"
    "          }\n"
    "      }\n"
    "  }\n"
    "A child names its parent with \"p_id\" (stored form, kind in the top byte).\n"
    "An element's events: \"[ev_sys]\" { \"[event]\" { int e_type = 101 \"[ani_sys]\" {\n"
    "  \"[ani]\" { int event_type = 30 \"[ani_base]\" { int t_end = 25 } } } } }; each\n"
    "\"[ani]\" is an animation action of that kind with its keys; one outside an\n"
    "\"[ani_sys]\" block, or of no known kind, is refused.\n"
    "dump prints the text form of a binary scene to standard output.\n"
    "\n"
    "flow: project { general { objects { int obj_amount = N  object_1 { int o_type = 5\n"
    "      object { int id = ... } outputs { int output_amount = 1 out_1 { plug { int index = 0\n"
    "      int con_id = ... } int r_index = 0 } } } ... } } }   (ids: kind << 24 | id)\n"
    "quest: quest { info { int amount = N } q_1 { int id = ... string name = ... int r_amount = N\n"
    "      results { int r1_value = 0 string r1_name = ... } } ... }\n"
    "table: table { string name = ... int amount = N string s_0 = ... }\n"
    "names: one entry per line, '#' comment lines:\n"
    "  context <1..33> <name>\n"
    "  field <0..705, not 69> <- | list | index | list+index> <name>\n"
    "  writes N_CONT.BIN/.SIN/.SOF and N_FIELD.BIN/.SIN/.SOF into the folder\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "scene-tool: %s\n", message.c_str());
    return 1;
}

struct ActionBlocks {
    int count = 0;      // blocks named "[ani]"
    int firstLine = 0;  // of the first one
    int strayLine = 0;  // of the first one outside an "[ani_sys]" block
};

// The blocks named "[ani]" (animation actions) of the text; a stray one is
// not inside an event's "[ani_sys]" block, where no reader looks for it.
// Comments and string values are skipped.
ActionBlocks FindActionBlocks(const std::string& text) {
    ActionBlocks found;
    int line = 1;
    std::vector<std::string> open;  // names of the enclosing blocks
    std::string name;               // the last name seen, quoted or bare
    int nameLine = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '#') {
            while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        } else if (c == '"') {
            nameLine = line;
            name.clear();
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                if (text[i] == '\n') ++line;
                name += text[i];
            }
        } else if (c == '{') {
            if (name == "[ani]") {
                ++found.count;
                if (found.firstLine == 0) found.firstLine = nameLine;
                if (found.strayLine == 0 && (open.empty() || open.back() != "[ani_sys]"))
                    found.strayLine = nameLine;
            }
            open.push_back(name);
            name.clear();
        } else if (c == '}') {
            if (!open.empty()) open.pop_back();
            name.clear();
        } else if (c != ' ' && c != '\t' && c != '\r') {
            nameLine = line;
            name.clear();
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' &&
                   text[i] != '\n' && text[i] != '{' && text[i] != '}' && text[i] != '"' && text[i] != '#')
                name += text[i++];
            --i;
        }
    }
    return found;
}

int CountActions(varnok::ui::cUI_Scene& scene) {
    int n = 0;
    for (varnok::ui::cUI_Element* e : scene.TreeOrder()) {
        if (const varnok::ui::cUI_Event_Sys* events = e->EventSystem()) {
            for (auto* ev = events->Events().First(); ev; ev = ev->next)
                n += ev->item->timeline.Actions().Count();
        }
    }
    return n;
}

int Build(const std::string& textPath, const std::string& outPath) {
    std::vector<std::uint8_t> bytes;
    if (!varnok::tools::ReadFile(textPath, bytes)) return Fail("cannot read " + textPath);
    varnok::R2Tree document;
    document.Init(kToolPartBytes, kToolPartBytes, kToolPartBytes);
    std::vector<std::uint8_t> data;
    std::string error;
    const std::string text(bytes.begin(), bytes.end());
    if (!varnok::R2TextToTree(text, document, data, error)) return Fail(textPath + ": " + error);
    // An action the readers do not reach would be left out silently.
    const ActionBlocks actions = FindActionBlocks(text);
    if (actions.strayLine > 0) {
        return Fail(textPath + ": line " + std::to_string(actions.strayLine) +
                    ": an [ani] block belongs inside an [event]'s [ani_sys] block");
    }
    varnok::ui::cUI_Scene scene;
    if (!varnok::ui::ReadSceneText(document, scene, error)) return Fail(textPath + ": " + error);
    if (const int read = CountActions(scene); read != actions.count) {
        return Fail(textPath + ": line " + std::to_string(actions.firstLine) + ": " +
                    std::to_string(actions.count) + " [ani] blocks but " + std::to_string(read) +
                    " actions read: events belong in the element's [base info] block, counted by ev_amount");
    }
    if (!varnok::tools::WriteFile(outPath, varnok::ui::WriteSceneImage(scene)))
        return Fail("cannot write " + outPath);
    return 0;
}

int Dump(const std::string& scenePath) {
    std::vector<std::uint8_t> bytes;
    if (!varnok::tools::ReadFile(scenePath, bytes)) return Fail("cannot read " + scenePath);
    varnok::ui::cUI_Scene scene;
    if (!varnok::ui::LoadSceneImage(scene, bytes))
        return Fail(scenePath + ": not a scene this tool can read");
    varnok::R2Tree document;
    document.Init(kToolPartBytes, kToolPartBytes, kToolPartBytes);
    if (!varnok::ui::WriteSceneText(scene, document))
        return Fail(scenePath + ": the scene is too large to write");
    std::string text;
    std::string error;
    if (!varnok::R2TreeToText(document, {}, text, error)) return Fail(error);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

using DataBuilder = bool (*)(const std::string&, std::vector<std::uint8_t>&, std::string&, std::string&);

int BuildData(DataBuilder builder, const std::string& textPath, const std::string& outPath) {
    std::vector<std::uint8_t> bytes;
    if (!varnok::tools::ReadFile(textPath, bytes)) return Fail("cannot read " + textPath);
    std::vector<std::uint8_t> image;
    std::string summary;
    std::string error;
    if (!builder(std::string(bytes.begin(), bytes.end()), image, summary, error))
        return Fail(textPath + ": " + error);
    if (!varnok::tools::WriteFile(outPath, image)) return Fail("cannot write " + outPath);
    std::fputs(summary.c_str(), stdout);
    return 0;
}

int BuildNames(const std::string& textPath, const std::string& folder) {
    std::vector<std::uint8_t> bytes;
    if (!varnok::tools::ReadFile(textPath, bytes)) return Fail("cannot read " + textPath);
    varnok::tools::DataNameImages images;
    std::string summary;
    std::string error;
    if (!varnok::tools::BuildDataNames(std::string(bytes.begin(), bytes.end()), images, summary, error)) {
        return Fail(textPath + ": " + error);
    }
    const std::pair<const char*, const std::vector<std::uint8_t>*> files[] = {
        {"N_CONT.BIN", &images.contexts},   {"N_CONT.SIN", &images.contextSin},
        {"N_CONT.SOF", &images.contextSof}, {"N_FIELD.BIN", &images.fields},
        {"N_FIELD.SIN", &images.fieldSin},  {"N_FIELD.SOF", &images.fieldSof},
    };
    for (const auto& [name, image] : files) {
        const std::string path = folder + "/" + name;
        if (!varnok::tools::WriteFile(path, *image)) return Fail("cannot write " + path);
    }
    std::fputs(summary.c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    if (args.size() == 3 && args[0] == "flow")
        return BuildData(varnok::tools::BuildFlowProject, args[1], args[2]);
    if (args.size() == 3 && args[0] == "quest")
        return BuildData(varnok::tools::BuildQuestions, args[1], args[2]);
    if (args.size() == 3 && args[0] == "table")
        return BuildData(varnok::tools::BuildDataTable, args[1], args[2]);
    if (args.size() == 3 && args[0] == "names") return BuildNames(args[1], args[2]);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    std::fputs(kHelp, stderr);
    return 2;
}
