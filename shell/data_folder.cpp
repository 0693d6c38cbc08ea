/*
 * Chooses the folder the game's data is read from and words the message for when that data cannot
 * be used. FindDataFolder settles on one folder and records each place it considered;
 * MissingDataText takes that record with the outcome of the two opens and looks at the disk again
 * to say why one failed. The search and the message both take the archive's path from
 * ArchiveTable, so they speak of the same file.
 */
#include "shell/data_folder.h"

#include <sys/stat.h>

#include <cstdlib>

#include "base/wad_archive.h"
#include "platform/path.h"

namespace varnok::shell {

namespace {

std::string ArchiveTable() {
    std::string toc = WadArchive::kDefaultTocPath;
    for (char& c : toc) {
        if (c == '\\') c = '/';
    }
    return toc;
}

bool HoldsArchive(const std::string& folder) {
    return platform::FileExists(folder + "/" + ArchiveTable());
}

// What stands at a data file that could not be used: nothing, something that
// is not a regular file (a folder, a FIFO, a device; the open refused it), or
// a regular file whose bytes could not be read as the format.
enum class FileState { kMissing, kNotRegular, kUnreadable };

// Meant to be asked only after an open or load has failed: a regular file found here is then one
// whose content was the trouble. stat follows links, so a dangling link counts as missing, as does
// a path that stat fails on for another reason.
FileState StateOf(const std::string& folder, const std::string& file) {
    struct stat info {};
    if (::stat(platform::ResolvePath(folder + "/" + file).c_str(), &info) != 0) return FileState::kMissing;
    return S_ISREG(info.st_mode) ? FileState::kUnreadable : FileState::kNotRegular;
}

std::string Why(const std::string& what, FileState state, const char* missing) {
    switch (state) {
        case FileState::kMissing:
            return what + " " + missing + ". ";
        case FileState::kNotRegular:
            return what + " is not a regular file. ";
        case FileState::kUnreadable:
            break;
    }
    return what + " could not be read. ";
}

}  // namespace

DataFolder FindDataFolder(const std::string& programFolder) {
    DataFolder data;
    const char* named = std::getenv("VARNOK_DATA");
    // An empty variable counts as unset. A set one is taken without looking for the archive in it,
    // so a mistyped folder ends in the error message and not in other data being used unnoticed.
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
    const std::string chart = "assets/world/varnok.prj";
    // A file that did open gets kMissing only as a filler; the open flags are tested before the
    // state is used, so it never reaches the text.
    const FileState archive = archiveOpen ? FileState::kMissing : StateOf(data.folder, ArchiveTable());
    const FileState flow = flowOpen ? FileState::kMissing : StateOf(data.folder, chart);
    // "Missing" only when what failed is not there at all.
    const bool missing =
        (archiveOpen || archive == FileState::kMissing) && (flowOpen || flow == FileState::kMissing);
    std::string text = missing ? "Varnok cannot start: its game data is missing. "
                               : "Varnok cannot start: its game data cannot be read. ";
    if (!archiveOpen) text += Why("The archive " + ArchiveTable(), archive, "could not be opened");
    if (!flowOpen) text += Why("The flow chart " + chart, flow, "could not be loaded");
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
