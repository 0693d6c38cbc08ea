// r2-tool: builds r2 documents (and their companion data files) from text and
// writes documents back as text.
//
//   r2-tool build <text file> <document> [<data file>]
//   r2-tool dump <document> [<data file>]
//
// The data file defaults to the document's path with "f" appended
// ("wad.r2" -> "wad.r2f"). `build` writes it only when the document has file
// values; `dump` needs it when the document has file values.
// The text form is described in base/r2_text.h and by `r2-tool --help`.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/r2_tree.h"
#include "platform/file_limit.h"
#include "platform/path.h"
#include "tools/lib/r2_text.h"
#include "tools/tool_file_io.h"

namespace {

using varnok::R2Tree;

// Generous part capacities: the tool handles any document a game tree can hold.
constexpr std::int32_t kToolPartBytes = 16 * 1024 * 1024;

constexpr const char* kHelp =
    "usage:\n"
    "  r2-tool build <text file> <document> [<data file>]\n"
    "  r2-tool dump <document> [<data file>]\n"
    "\n"
    "The data file defaults to the document's path followed by \"f\" (wad.r2 -> wad.r2f).\n"
    "build writes it only when the document has file values; dump needs it then, and\n"
    "prints to standard output.\n"
    "\n"
    "Text form:\n"
    "  # a comment, to the end of the line\n"
    "  Preferences {                    a block: its name, then its items in braces\n"
    "      int Width = 640              32-bit integer\n"
    "      float Gamma = 1.25           32-bit float (also nan, inf)\n"
    "      bool Windowed = true         true, false or a byte value 0-255\n"
    "      string Title = \"Varnok\\n\"    text with \\\" \\\\ \\n \\r \\t \\xHH escapes; not empty,\n"
    "                                   no zero byte\n"
    "      file Logo = <89504e47>       bytes in hex, stored in the data file; <> is empty\n"
    "      \"size uncompressed\" {\n"
    "      }                            names: bare words of letters, digits and _ . - +,\n"
    "  }                                or quoted like strings\n"
    "A document has at most one block at the top; values stand inside blocks.\n"
    "dump writes the same form: four spaces of indent per level (at most 32 levels\n"
    "deep), bare names where possible, shortest exact floats, true/false, lower-case\n"
    "hex. A file value's bytes run to the next file value's offset; a value at the\n"
    "end of the data file is empty. So build followed by dump gives the text back.\n";

using varnok::tools::ReadFile;
using varnok::tools::WriteFile;

// True when the document holds a file value (it then has a data file, even
// when every value is empty).
bool HasFileValues(const R2Tree& tree) {
    const varnok::R2NodeBuffer& nodes = tree.Nodes();
    std::int32_t pos = 0;
    while (nodes.HasNode(pos)) {
        const std::int32_t kind = nodes.KindAt(pos);
        if (kind == varnok::r2::kKindValue && nodes.TypeAt(pos) == varnok::r2::kTypeFile) return true;
        pos += kind == varnok::r2::kKindValue ? varnok::r2::kValueNodeBytes : varnok::r2::kBlockNodeBytes;
    }
    return false;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "r2-tool: %s\n", message.c_str());
    return 1;
}

int Build(const std::string& textPath, const std::string& documentPath, const std::string& dataPath) {
    std::vector<std::uint8_t> text;
    if (!ReadFile(textPath, text)) return Fail("cannot read " + textPath);
    R2Tree tree;
    tree.Init(kToolPartBytes, kToolPartBytes, kToolPartBytes);
    std::vector<std::uint8_t> data;
    std::string error;
    const std::string_view source(reinterpret_cast<const char*>(text.data()), text.size());
    if (!varnok::R2TextToTree(source, tree, data, error)) return Fail(textPath + ": " + error);
    if (tree.SaveToDisk(documentPath.c_str()) == 0) return Fail("cannot write " + documentPath);
    if (HasFileValues(tree) && !WriteFile(dataPath, data)) return Fail("cannot write " + dataPath);
    return 0;
}

int Dump(const std::string& documentPath, const std::string& dataPath) {
    R2Tree tree;
    tree.Init(kToolPartBytes, kToolPartBytes, kToolPartBytes);
    if (tree.LoadFromDisk(documentPath.c_str()) == 0) {
        return Fail(documentPath + ": missing, or not a sound r2 document");
    }
    std::vector<std::uint8_t> data;
    if (varnok::platform::FileExists(dataPath)) {
        if (!ReadFile(dataPath, data)) return Fail("cannot read " + dataPath);
    } else if (HasFileValues(tree)) {
        // Without it every value would read as empty or out of range.
        return Fail(documentPath + ": has file values but its data file " + dataPath + " is missing");
    }
    std::string error;
    if (!varnok::R2TreeToStream(tree, data, stdout, error)) return Fail(documentPath + ": " + error);
    return std::fflush(stdout) == 0 ? 0 : Fail("writing standard output failed");
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(kHelp, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "build" && (args.size() == 3 || args.size() == 4)) {
        return Build(args[1], args[2], args.size() == 4 ? args[3] : args[2] + "f");
    }
    if (args[0] == "dump" && (args.size() == 2 || args.size() == 3)) {
        return Dump(args[1], args.size() == 3 ? args[2] : args[1] + "f");
    }
    std::fputs(kHelp, stderr);
    return 2;
}
