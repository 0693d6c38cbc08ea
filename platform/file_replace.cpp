#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
        if (ec) {
            errno = ec.value();
            return false;
        }
        if (next.is_relative()) next = fs::path(path).parent_path() / next;
        path = next.lexically_normal().string();
    }
    errno = ELOOP;
    return false;
}

// What a node is, in a word for a refusal.
const char* KindOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "gone";
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    return "a file";
}

}  // namespace

std::string FileReplacement::Refusal() const {
    if (inTheWay_.empty()) return {};
    const std::string why = error_ != 0 ? std::string(" (") + std::strerror(error_) + ")" : "";
    if (moveFailed_) return inTheWay_ + " cannot be moved into place" + why;
    switch (refused_) {
        case ReplaceResult::kOk:
            break;
        case ReplaceResult::kNotRegular:
        case ReplaceResult::kTemporaryInTheWay:
            return inTheWay_ + " is in the way (" + KindOf(inTheWay_) + ")";
        case ReplaceResult::kNotWritable:
            return inTheWay_ + " may not be written" + why;
        case ReplaceResult::kCannotCreate:
            return inTheWay_ + " cannot be created" + why;
    }
    return inTheWay_ + " cannot be written" + why;
}

FileReplacement::~FileReplacement() {
    Abandon();
}

ReplaceResult FileReplacement::Begin(std::string_view gamePath, std::string_view suffix, TargetLinks links) {
    Abandon();
    inTheWay_.clear();
    refused_ = ReplaceResult::kOk;
    moveFailed_ = false;
    error_ = 0;
    target_ = ResolvePath(gamePath);
    if (target_.empty()) return ReplaceResult::kCannotCreate;
    // What refuses the replacement is named as the caller knows it.
    const std::string named = target_;
    const auto refuse = [&](ReplaceResult result, const std::string& what) {
        error_ = errno;
        inTheWay_ = what;
        refused_ = result;
        temporary_.clear();
        return result;
    };
    struct stat info {};
    if (links == TargetLinks::kRefuse && ::lstat(target_.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        return refuse(ReplaceResult::kNotRegular, named);
    if (!FollowLinks(target_)) return refuse(ReplaceResult::kCannotCreate, named);

    // Whatever exists at the target decides the permission bits, or refuses.
    bool existing = false;
    mode_t mode = 0;
    if (::stat(target_.c_str(), &info) == 0) {
        existing = true;
        if (!S_ISREG(info.st_mode)) return refuse(ReplaceResult::kNotRegular, named);
        // Opening without truncating tells whether writing it is allowed.
        const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (probe < 0) return refuse(ReplaceResult::kNotWritable, named);
        ::close(probe);
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return refuse(ReplaceResult::kCannotCreate, named);
    }

    temporary_ = target_ + std::string(suffix);
    // Never through a link or into something else left at the temporary
    // name: only a stale temporary file from an interrupted save is removed
    // first. A new target gets the usual bits under the process's mask.
    const mode_t createMode = existing ? 0600 : 0666;
    int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
    if (fd < 0 && errno == EEXIST) {
        struct stat stale {};
        if (::lstat(temporary_.c_str(), &stale) == 0 && !S_ISREG(stale.st_mode)) {
            // A link, a folder, a FIFO or a device is nobody's stale
            // temporary: it stays, and the refusal names it.
            return refuse(ReplaceResult::kTemporaryInTheWay, temporary_);
        }
        if (::unlink(temporary_.c_str()) == 0)
            fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
    }
    if (fd < 0) return refuse(ReplaceResult::kCannotCreate, temporary_);
    // The replaced file keeps its permission bits.
    if ((existing && ::fchmod(fd, mode) != 0) || !(file_ = ::fdopen(fd, "wb"))) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary_.c_str());
        errno = error;
        return refuse(ReplaceResult::kCannotCreate, temporary_);
    }
    InvalidatePathCache();
    return ReplaceResult::kOk;
}

bool FileReplacement::Commit() {
    if (!file_) return false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        inTheWay_ = closed ? target_ : temporary_;
        moveFailed_ = closed;
        refused_ = ReplaceResult::kCannotCreate;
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
