#pragma once
// Replacing a file whole: the new contents go to a temporary file beside the
// target and are moved over it only when complete, so a failed write never
// touches the target's earlier contents.
//
// The target is checked first, as opening it for writing would check it:
// - a symbolic link is followed (to its end), and the file it names is the
//   one replaced; the link itself stays;
// - a target that exists and is not a regular file (a folder, a device, a
//   pipe) is refused, so no such node is ever turned into a plain file;
// - an existing target this process may not open for writing is refused.
// The temporary file keeps the existing target's permission bits. A stale
// temporary file or link from an interrupted replacement is removed; anything
// else at the temporary's name is left and named (InTheWay).

#include <cstdio>
#include <string>
#include <string_view>

namespace varnok::platform {

enum class ReplaceResult {
    kOk,
    kNotRegular,         // the target exists and is not a regular file
    kNotWritable,        // the target exists and may not be opened for writing
    kCannotCreate,       // the temporary file cannot be created, or a link cannot be followed
    kTemporaryInTheWay,  // something other than a file or a link (a folder, a FIFO) has the temporary's name
};

class FileReplacement {
public:
    FileReplacement() = default;
    // Abandons an unfinished replacement.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Checks the target of the game path `gamePath` and opens the temporary
    // file (the target's name followed by `suffix`) for writing. On kOk,
    // File() is open; otherwise nothing was created.
    ReplaceResult Begin(std::string_view gamePath, std::string_view suffix);
    // The open temporary file; null before Begin or after Commit/Abandon.
    std::FILE* File() const { return file_; }
    // Closes the temporary file and moves it over the target. False (the
    // temporary file removed, the target untouched) when closing or moving
    // fails.
    bool Commit();
    // Closes and removes the temporary file; the target stays as it was.
    void Abandon();
    // The host path of what stood at the temporary's name when the last
    // Begin answered kTemporaryInTheWay (it is left there); empty otherwise.
    const std::string& InTheWay() const { return inTheWay_; }

private:
    std::FILE* file_ = nullptr;
    std::string target_;
    std::string temporary_;
    std::string inTheWay_;
};

}  // namespace varnok::platform
