// competition-compiler: writes the competition system file "varnok.cob" from
// its readable r2 text form (described in competitions/competition_file_writer.h).
//
//   competition-compiler <text file> <varnok.cob>
//
// The output is written to a temporary file beside the target and renamed
// over it, so a failed run leaves an earlier file as it was.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_util.h"
#include "platform/file_limit.h"
#include "tools/lib/competition_file_writer.h"
#include "tools/tool_file_io.h"

namespace {

const char kHelp[] =
    "usage: competition-compiler <text file> <varnok.cob>\n"
    "Compiles the r2 text form of a competition system (one block per\n"
    "competition or link inside the root block) into the competition system\n"
    "file the game loads from ASSETS\\WORLD\\varnok.cob.\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "competition-compiler: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    const std::string textPath = argv[1];
    const std::string outPath = argv[2];
    varnok::FileUtil files;
    if (!files.FileExists(textPath.c_str())) return Fail(textPath + ": missing");
    std::vector<std::uint8_t> bytes;
    if (!varnok::tools::ReadFile(textPath, bytes)) return Fail(textPath + ": cannot be read");
    const std::string text(bytes.begin(), bytes.end());

    std::vector<std::uint8_t> image;
    std::string error;
    if (!varnok::CompileCompetitionSystemText(text, image, error)) return Fail(textPath + ": " + error);

    if (!varnok::tools::WriteFile(outPath, image)) return Fail(outPath + ": writing failed");
    return 0;
}
