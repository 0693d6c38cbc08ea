#pragma once
// Where the game finds its data: $VARNOK_DATA when set; else, from the
// program's own place (never the working folder), the program's folder when
// it holds the archive, else its "sample" folder when that does (the data
// set a build makes beside the program), else the program's folder.

#include <string>
#include <vector>

namespace varnok::shell {

struct DataFolder {
    std::string folder;               // the folder the game reads
    std::vector<std::string> looked;  // every folder tried, in order
    bool fromEnvironment = false;     // named by $VARNOK_DATA
};

// `programFolder` empty: the running program's folder.
DataFolder FindDataFolder(const std::string& programFolder = {});

// What a person is told when the data cannot be used: which of the archive
// and the flow chart failed and why (not there, not a regular file, or not
// readable as its format), the folders looked in and how to name another.
std::string MissingDataText(const DataFolder& data, bool archiveOpen, bool flowOpen);

}  // namespace varnok::shell
