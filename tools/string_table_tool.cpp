// string-table-tool: builds a string table's .SIN/.SOF pair from its readable
// source, and dumps a table back to that source form.
//
//   string-table-tool build <source.txt> <out.SIN>
//       Writes <out.SIN> and the .SOF beside it (same name, extension SOF).
//   string-table-tool dump <in.SIN> [<out.txt>]
//       Reads <in.SIN> and its .SOF; writes the source form to <out.txt>, or
//       to standard output.
//
// Source syntax (see base/string_table_text.h): one "<id> <text>" per line,
// "#" comment lines, escapes \n \t \r \\ \xHH.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/file_util.h"
#include "base/string_table.h"
#include "platform/file_limit.h"
#include "platform/path.h"
#include "tools/lib/string_table_text.h"

using namespace varnok;

namespace {

// Builds a string table's pair of files from numbered text, or dumps such a pair back to text.
// Build parses the whole source into a list of texts indexed by id, makes both file images in
// memory and then writes them one after the other. Dump loads the table, checks how much text it
// would produce, and streams the lines to a file or stdout. A dump can write its output and still
// give exit status 1, when some numbers of the table were refused.
const char kHelp[] =
    "usage:\n"
    "  string-table-tool build <source.txt> <out.SIN>\n"
    "      Build <out.SIN> and the .SOF beside it (same name, extension SOF)\n"
    "      from a numbered-text source file.\n"
    "  string-table-tool dump <in.SIN> [<out.txt>]\n"
    "      Write the table <in.SIN> (with its .SOF) as source text, to <out.txt>\n"
    "      or to standard output.\n"
    "  string-table-tool --help\n"
    "\n"
    "Source syntax, one text per line:\n"
    "  # comment             a line whose first non-blank character is '#'\n"
    "  <id> <text>           text number <id> (0 to 999999); one space separates\n"
    "                        it from the text, the rest of the line is the text\n"
    "  <id>                  text number <id> is empty\n"
    "Blank lines are ignored. Escapes in a text: \\n \\t \\r \\\\ and \\xHH (a byte,\n"
    "not 00). Ids may come in any order, each once; numbers missing below the\n"
    "highest id become empty texts. Equal texts share one offset.\n";

// Prints its own message on failure, so callers just pass on the exit status. It writes straight
// to the given path.
bool WriteFile(const std::string& path, const void* data, std::size_t size) {
    std::FILE* file = platform::OpenFile(path, "wb");
    if (!file) {
        std::fprintf(stderr, "string-table-tool: cannot write %s\n", path.c_str());
        return false;
    }
    // An empty image skips fwrite, since its data pointer may be null, and still leaves an empty
    // file behind.
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its result counts because buffered bytes may reach the disk, and fail, only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::fprintf(stderr, "string-table-tool: writing %s failed\n", path.c_str());
    return ok;
}

int Build(const char* sourcePath, const char* sinPath) {
    FileUtil files;
    std::string source;
    if (files.FileExists(sourcePath)) {
        std::int32_t length = 0;
        std::unique_ptr<std::uint8_t[]> data(files.LoadWholeFile(sourcePath, length));
        // A null buffer with length 0 is an empty source and goes on to the parser as an empty
        // string. A null buffer with another length is a failed read.
        if (!data && length != 0) {
            std::fprintf(stderr, "string-table-tool: cannot read %s\n", sourcePath);
            return 1;
        }
        if (data) source.assign(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length));
    } else {
        std::fprintf(stderr, "string-table-tool: no source file %s\n", sourcePath);
        return 1;
    }

    std::vector<std::string> texts;
    std::string error;
    if (!ParseStringTableText(source, texts, error)) {
        std::fprintf(stderr, "string-table-tool: %s: %s\n", sourcePath, error.c_str());
        return 1;
    }
    // The second path is worked out before anything is written, so an output name without an
    // extension leaves no files. For example, STRING.SIN gives STRING.SOF.
    char sofPath[FileUtil::kPathBufferSize] = {};
    if (!FileUtil::CopyPath(sinPath, sofPath) || FileUtil::ReplaceExtension(sofPath, "SOF") != 1) {
        std::fprintf(stderr, "string-table-tool: %s needs an extension (e.g. STRING.SIN)\n", sinPath);
        return 1;
    }
    StringTableImage image = BuildStringTableImage(texts);
    if (!WriteFile(sinPath, image.sin.data(), image.sin.size()) ||
        !WriteFile(sofPath, image.sof.data(), image.sof.size())) {
        return 1;
    }
    std::printf("%zu texts, %zu bytes of text\n", texts.size(), image.sin.size());
    return 0;
}

// A dump writes at most this many times the table's file bytes of text (plus
// kDumpAllowance): a table whose numbers point many times into long texts
// would otherwise write far more than it holds.
constexpr std::uint64_t kMaxDumpGrowth = 16;
// Added to the growth limit so that small tables are not refused: files of 1000 bytes together may
// give 16 * 1000 + 1048576 = 1064576 bytes of text.
constexpr std::uint64_t kDumpAllowance = 1 << 20;

// Writes the source form a line at a time; false when a write fails.
bool WriteDump(const StringTable& table, std::FILE* file) {
    std::string piece;
    for (std::int32_t id = 0; id < table.GetCount(); ++id) {
        AppendStringTableLine(table, id, piece);
        // Lines are gathered until 65536 bytes are reached, to save small writes. The test for the
        // last id flushes the remainder; without it the end of the dump would be lost.
        if (piece.size() >= (1u << 16) || id + 1 == table.GetCount()) {
            if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) return false;
            piece.clear();
        }
    }
    return true;
}

int Dump(const char* sinPath, const char* outPath) {
    StringTable table;
    table.Load(sinPath, 0);
    // A table with either part empty counts as not loaded, and the load error then says why.
    if (table.GetTextsSize() == 0 || table.GetOffsetsSize() == 0) {
        std::fprintf(stderr, "string-table-tool: %s\n", table.GetLoadError().c_str());
        return 1;
    }
    const std::uint64_t input =
        static_cast<std::uint64_t>(table.GetTextsSize()) + static_cast<std::uint64_t>(table.GetOffsetsSize());
    const std::uint64_t textBytes = table.TotalTextBytes();
    // Checked before the output is opened, because opening with "wb" would already have emptied an
    // existing file.
    if (textBytes > kMaxDumpGrowth * input + kDumpAllowance) {
        std::fprintf(
            stderr,
            "string-table-tool: %s refused: its %d numbers name %llu bytes of text, more than %llu times "
            "the %llu bytes of the two files (numbers pointing again and again into long texts)\n",
            sinPath, table.GetCount(), static_cast<unsigned long long>(textBytes),
            static_cast<unsigned long long>(kMaxDumpGrowth), static_cast<unsigned long long>(input));
        return 1;
    }

    std::FILE* file = stdout;
    if (outPath) {
        file = platform::OpenFile(outPath, "wb");
        if (!file) {
            std::fprintf(stderr, "string-table-tool: cannot write %s\n", outPath);
            return 1;
        }
    }
    bool ok = WriteDump(table, file);
    // The tool's own file is closed, while stdout is only flushed. Either call runs even if
    // WriteDump failed, and reports late write errors that fwrite did not see.
    ok = (outPath ? std::fclose(file) == 0 : std::fflush(file) == 0) && ok;
    if (!ok) {
        std::fprintf(stderr, "string-table-tool: writing %s failed\n", outPath ? outPath : "standard output");
        return 1;
    }

    if (table.GetRefusedCount() > 0) {
        // The dump marks them as comments; name each one and fail.
        std::fprintf(stderr, "string-table-tool: %s: %s\n", sinPath, table.GetLoadError().c_str());
        std::string numbers;
        for (std::int32_t id = 0; id < table.GetCount(); ++id) {
            // GetString gives null for a refused number, so the ids collected here are the refused
            // ones, joined as in "3, 7, 12".
            if (table.GetString(id)) continue;
            if (!numbers.empty()) numbers += ", ";
            numbers += std::to_string(id);
        }
        std::fprintf(stderr, "string-table-tool: %d numbers refused (offset outside the text file): %s\n",
                     table.GetRefusedCount(), numbers.c_str());
        return 1;
    }
    // Reached when no number was refused: a remaining load error is a warning, and the exit status
    // stays 0.
    if (!table.GetLoadError().empty()) {
        std::fprintf(stderr, "string-table-tool: warning: %s: %s\n", sinPath, table.GetLoadError().c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "build") == 0) return Build(argv[2], argv[3]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "dump") == 0)
        return Dump(argv[2], argc == 4 ? argv[3] : nullptr);
    std::fputs(kHelp, stderr);
    return 2;
}
