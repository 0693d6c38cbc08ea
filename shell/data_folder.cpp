#include "shell/data_folder.h"

#include <cstdlib>

#include "base/wad_archive.h"
#include "platform/path.h"

namespace varnok::shell {

namespace {

bool HoldsArchive(const std::string& folder) {
    std::string toc = WadArchive::kDefaultTocPath;
    for (char& c : toc) {
        if (c == '\\') c = '/';
    }
    return platform::FileExists(folder + "/" + toc);
}

}  // namespace

DataFolder FindDataFolder(const std::string& programFolder) {
    DataFolder data;
    const char* named = std::getenv("VARNOK_DATA");
    if (named && *named) {
        data.folder = named;
        data.looked.push_back(data.folder);
        data.fromEnvironment = true;
        return data;
    }
    const std::string program = programFolder.empty() ? platform::ProgramFolder() : programFolder;
    for (const std::string& folder : {program, program + "/sample"}) {
        data.looked.push_back(folder);
        if (HoldsArchive(folder)) {
            data.folder = folder;
            return data;
        }
    }
    data.folder = program;
    return data;
}

std::string MissingDataText(const DataFolder& data, bool archiveOpen, bool flowOpen) {
    std::string text = "Varnok cannot start: its game data is missing. ";
    if (!archiveOpen) text += "The archive library/wad.r2 could not be opened. ";
    if (!flowOpen) text += "The flow chart assets/world/varnok.prj could not be loaded. ";
    text += "Looked in: ";
    for (std::size_t i = 0; i < data.looked.size(); ++i) {
        if (i != 0) text += ", ";
        text += data.looked[i];
    }
    text += data.fromEnvironment ? " (named by VARNOK_DATA)." : " (beside the program).";
    text += " Set VARNOK_DATA to the folder that holds the data, or start the game with scripts/run.sh.";
    return text;
}

}  // namespace varnok::shell
