// formation-data: writes the sample formation data the watched match
// positions its players by: the 25 formation files "<code>.for" and the
// position table "posinfo.bin", into <output folder>/ASSETS/WORLD. The design
// is described in tools/formation_design.h.
//
//   formation-data <output folder>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_limit.h"
#include "platform/path.h"
#include "tools/formation_design.h"
#include "tools/tool_file_io.h"

namespace {

const char kHelp[] =
    "usage: formation-data <output folder>\n"
    "Writes the 25 sample formation files (352A.for .. 541N.for) and the\n"
    "position table posinfo.bin into <output folder>/ASSETS/WORLD.\n";

bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (varnok::tools::WriteFile(path, bytes)) return true;
    std::fprintf(stderr, "formation-data: %s: cannot be written\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/ASSETS/WORLD";
    if (!varnok::platform::CreateFolders(folder)) {
        std::fprintf(stderr, "formation-data: %s: cannot create the folder\n", folder.c_str());
        return 1;
    }
    namespace design = varnok::formationdesign;
    if (!Write(folder + "/posinfo.bin", design::PositionFile())) return 1;
    for (const char* code : design::kCodes) {
        if (!Write(folder + "/" + code + ".for", design::FormationFile(code))) return 1;
    }
    return 0;
}
