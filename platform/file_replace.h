#pragma once
// Replacing a file whole: the new contents go to a temporary file beside the
// target and are moved over it only when complete, so a failed write never
// touches the target's earlier contents.
//
// The target is checked first, as opening it for writing would check it:
// - a symbolic link is followed (to its end), and the file it names is the
//   one replaced; the link itself stays. A new file that must never land
//   anywhere else (a picture) refuses a link instead (TargetLinks::kRefuse);
// - a target that exists and is not a regular file (a folder, a device, a
//   pipe) is refused, so no such node is ever turned into a plain file;
// - an existing target this process may not open for writing is refused.
// The temporary file keeps the existing target's permission bits. It is
// never opened through a link: a stale temporary file from an interrupted
// replacement is removed, and anything else at the temporary's name (a
// link, a folder, a FIFO) is nobody's temporary, left as it is and named.
// Every refusal names what stood in the way (InTheWay).

#include <cstdio>
#include <string>
#include <string_view>

namespace varnok::platform {

enum class ReplaceResult {
    kOk,
    kNotRegular,         // the target exists and is not a regular file (or is a link that is refused)
    kNotWritable,        // the target exists and may not be opened for writing
    kCannotCreate,       // the temporary file cannot be created, or a link cannot be followed
    kTemporaryInTheWay,  // something other than a file (a link, a folder, a FIFO) has the temporary's name
};

// What a symbolic link at the target means: the file it names is the one
// replaced, or the replacement is refused (kNotRegular).
enum class TargetLinks { kFollow, kRefuse };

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
    ReplaceResult Begin(std::string_view gamePath, std::string_view suffix,
                        TargetLinks links = TargetLinks::kFollow);
    // The open temporary file; null before Begin or after Commit/Abandon.
    std::FILE* File() const { return file_; }
    // Closes the temporary file and moves it over the target. False (the
    // temporary file removed, the target untouched, InTheWay() naming the
    // one that failed) when closing or moving fails.
    bool Commit();
    // Closes and removes the temporary file; the target stays as it was.
    void Abandon();
    // The host path of what refused the last Begin or Commit, left as it
    // was: the target as the game path names it (kNotRegular, kNotWritable,
    // a link that cannot be followed, a failed move onto it) or the
    // temporary (kTemporaryInTheWay, kCannotCreate, a failed close); empty
    // after a success.
    const std::string& InTheWay() const { return inTheWay_; }
    // The last refusal in words, naming what stood in the way and what it
    // is or why: "<path> is in the way (a folder)", "<path> may not be
    // written (Permission denied)", "<path> cannot be created (No space left
    // on device)", "<path> cannot be moved into place (Is a directory)";
    // empty after a success.
    std::string Refusal() const;

private:
    std::FILE* file_ = nullptr;
    std::string target_;
    std::string temporary_;
    std::string inTheWay_;
    ReplaceResult refused_ = ReplaceResult::kOk;
    bool moveFailed_ = false;
    // The system's error of the last refusal (0 when it gave none).
    int error_ = 0;
};

}  // namespace varnok::platform
