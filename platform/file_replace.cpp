#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/path.h"

namespace fs = std::filesystem;

namespace varnok::platform {

namespace {

// Links followed before a chain is taken for a loop (as the system's own limit).
constexpr int kMaxLinks = 40;

// The end of a chain of symbolic links starting at `path` (the path itself
// when it is no link or does not exist); false for a loop or an unreadable link.
bool FollowLinks(std::string& path) {
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::error_code ec;
        fs::path next = fs::read_symlink(path, ec);
        if (ec) return false;
        if (next.is_relative()) next = fs::path(path).parent_path() / next;
        path = next.lexically_normal().string();
    }
    return false;
}

}  // namespace

FileReplacement::~FileReplacement() {
    Abandon();
}

ReplaceResult FileReplacement::Begin(std::string_view gamePath, std::string_view suffix) {
    Abandon();
    inTheWay_.clear();
    target_ = ResolvePath(gamePath);
    if (target_.empty() || !FollowLinks(target_)) return ReplaceResult::kCannotCreate;

    // Whatever exists at the target decides the permission bits, or refuses.
    bool existing = false;
    mode_t mode = 0;
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0) {
        existing = true;
        if (!S_ISREG(info.st_mode)) return ReplaceResult::kNotRegular;
        // Opening without truncating tells whether writing it is allowed.
        const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (probe < 0) return ReplaceResult::kNotWritable;
        ::close(probe);
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return ReplaceResult::kCannotCreate;
    }

    temporary_ = target_ + std::string(suffix);
    // Never through a link or into something else left at the temporary name:
    // a stale temporary file (or link) from an interrupted save is removed first.
    // A new target gets the usual bits under the process's mask.
    const mode_t createMode = existing ? 0600 : 0666;
    int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
    if (fd < 0 && errno == EEXIST) {
        struct stat stale {};
        if (::lstat(temporary_.c_str(), &stale) == 0 && !S_ISREG(stale.st_mode) && !S_ISLNK(stale.st_mode)) {
            // A folder, a FIFO or a device is nobody's stale temporary: it
            // stays, and the refusal names it.
            inTheWay_ = temporary_;
            temporary_.clear();
            return ReplaceResult::kTemporaryInTheWay;
        }
        if (::unlink(temporary_.c_str()) == 0)
            fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
    }
    if (fd < 0) {
        temporary_.clear();
        return ReplaceResult::kCannotCreate;
    }
    // The replaced file keeps its permission bits.
    if (existing && ::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return ReplaceResult::kCannotCreate;
    }
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return ReplaceResult::kCannotCreate;
    }
    InvalidatePathCache();
    return ReplaceResult::kOk;
}

bool FileReplacement::Commit() {
    if (!file_) return false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        InvalidatePathCache();
        return false;
    }
    temporary_.clear();
    InvalidatePathCache();
    return true;
}

void FileReplacement::Abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        InvalidatePathCache();
    }
}

}  // namespace varnok::platform
