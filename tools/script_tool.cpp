// script-tool: builds conversation script files (.esc and the other
// languages' forms) from their readable text and writes them back as text.
//
//   script-tool build <text file> <script file>
//   script-tool dump <script file> [<text file>]
//
// The text form is described in inbox/scripts/script_text.h and by
// `script-tool --help`. dump prints to standard output without a text file.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_limit.h"
#include "tools/lib/script_text.h"
#include "tools/tool_file_io.h"

namespace {

// Converts one conversation script per run, from readable text to its binary image or back. The
// command line is matched on its first word and its exact argument count, the whole input is read
// into memory, and the result is written once the conversion has succeeded, so a text that does
// not compile leaves the target untouched. Failures end in Fail with exit status 1. A command line
// that fits no form prints the help to stderr and gives 2.
constexpr const char* kHelp =
    "usage:\n"
    "  script-tool build <text file> <script file>\n"
    "  script-tool dump <script file> [<text file>]\n"
    "\n"
    "Text form: one node per line, numbered from 0 in order; '#' starts a comment line.\n"
    "  node <n> [type=statement|continuation|alternative|action|end|0-7] [parent=<node>]\n"
    "           [link=<node>] [entry=<script number>] [action=0-511] [key=0-63]\n"
    "           [result=0-255] [deferred] [hidden] [spare=a:b:flag]\n"
    "           [req=<key>:<0-127>]... [eff=<key>:<-100..155>]... (up to three each)\n"
    "           [alt=<node>,...] (up to ten) [attach=a:b,...] (up to five) text=\"...\"\n"
    "Children follow from the parents, in file order. The entry node of script n\n"
    "carries entry=n; its text and alternatives are the opening answers.\n";

// Answers 1 so that main can report and leave in one statement, return Fail(...).
int Fail(const std::string& what) {
    std::fprintf(stderr, "script-tool: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "build") == 0) {
        std::vector<std::uint8_t> source;
        if (!varnok::tools::ReadFile(argv[2], source)) return Fail(std::string("cannot read ") + argv[2]);
        std::vector<std::uint8_t> image;
        std::string error;
        if (!varnok::CompileScriptText(std::string(source.begin(), source.end()), image, error)) {
            return Fail(std::string(argv[2]) + ": " + error);
        }
        // WriteFile fills a temporary file and renames it over the target, so a failed write keeps
        // an earlier script file.
        if (!varnok::tools::WriteFile(argv[3], image)) return Fail(std::string("cannot write ") + argv[3]);
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "dump") == 0) {
        std::vector<std::uint8_t> file;
        if (!varnok::tools::ReadFile(argv[2], file)) return Fail(std::string("cannot read ") + argv[2]);
        std::string text, error;
        if (!varnok::DumpScriptText(file, text, error)) return Fail(std::string(argv[2]) + ": " + error);
        // Without a text file the dump goes to stdout, which is why messages go to stderr: they
        // cannot mix with redirected text.
        if (argc == 3) {
            std::fputs(text.c_str(), stdout);
            return 0;
        }
        if (!varnok::tools::WriteFile(argv[3], std::vector<std::uint8_t>(text.begin(), text.end()))) {
            return Fail(std::string("cannot write ") + argv[3]);
        }
        return 0;
    }
    std::fputs(kHelp, stderr);
    return 2;
}
