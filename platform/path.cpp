/*
 * Maps the game's paths, with backslashes and any letter case, to files on a case-sensitive disk,
 * and opens, reads, lists, renames and removes them there. ResolvePath is the centre: it walks a
 * path one component at a time and asks a shared cache of folder listings for the spelling on
 * disk. The cache and the base folder each have their own mutex. Functions that change a folder
 * must drop its listing afterwards, or later lookups could answer with names that are gone. Files
 * are opened only if they are regular, and a refused one goes to the installed reporter or to
 * standard error.
 */
#include "platform/path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "platform/file_read.h"

namespace fs = std::filesystem;

namespace varnok::platform {
namespace {

// Folds only ASCII letters, whatever the locale, so the bytes of UTF-8 names pass through
// unchanged.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Per-folder cache: lower-case name -> name as it is on disk. A folder's
// entry is filled on first lookup and refreshed when a lookup misses (a file
// may have been created since), so a hit never costs a directory scan.
class FolderCache {
public:
    // The on-disk spelling of `name` inside `folder`, or empty when absent.
    std::string Find(const std::string& folder, const std::string& name) {
        std::lock_guard lock(mutex_);
        std::string key = Lower(name);
        auto it = folders_.find(folder);
        if (it != folders_.end()) {
            auto hit = it->second.find(key);
            // A hit is not checked against the disk, which is why removing or renaming a file has
            // to forget its folder.
            if (hit != it->second.end()) return hit->second;
        }
        // Still under the lock: Scan takes none itself, and the reference it returns is valid only
        // until another thread could erase the entry.
        auto& entries = Scan(folder);
        auto hit = entries.find(key);
        return hit == entries.end() ? std::string() : hit->second;
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        folders_.clear();
    }

    // The key must be spelled as ResolvePath passed it to Find, without a trailing slash;
    // parent_path gives the same form, with "/" for the root and an empty string for the working
    // folder.
    void Forget(const std::string& folder) {
        std::lock_guard lock(mutex_);
        folders_.erase(folder);
    }

private:
    std::unordered_map<std::string, std::string>& Scan(const std::string& folder) {
        auto& entries = folders_[folder];
        entries.clear();
        std::error_code ec;
        fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
        // A folder that cannot be read keeps an empty listing, so its names count as absent and
        // each lookup tries the scan again.
        if (ec) return entries;
        std::vector<std::string> names;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            names.push_back(it->path().filename().string());
        }
        // Sorted so that, when two names differ only in case, the same one wins every time.
        std::sort(names.begin(), names.end());
        // emplace keeps the first entry for a key: of "Map.dat" and "map.dat" the first wins, as
        // capitals sort before small letters.
        for (auto& n : names) entries.emplace(Lower(n), n);
        return entries;
    }

    std::mutex mutex_;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> folders_;
};

FolderCache& Cache() {
    // Built on first use, so it is ready even for a call made while other globals are still being
    // constructed.
    static FolderCache cache;
    return cache;
}

std::mutex& BaseMutex() {
    static std::mutex m;
    return m;
}

// Read and written only with BaseMutex held.
std::string& BaseStorage() {
    static std::string base;
    return base;
}

std::string Normalise(std::string_view gamePath) {
    std::string p(gamePath);
    // Backslashes go first, so that a leading ".\" is stripped as well: ".\Data\Maps" becomes
    // "Data/Maps".
    std::replace(p.begin(), p.end(), '\\', '/');
    while (p.size() >= 2 && p[0] == '.' && p[1] == '/') p.erase(0, 2);
    return p;
}

std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string UserFolder(const char* xdgVar, const char* homeFallback) {
    std::string root = EnvOrEmpty(xdgVar);
    // A relative value of the variable is ignored as if unset. With HOME at /home/u and
    // ".local/share" the result is /home/u/.local/share/varnok; without HOME the temporary folder
    // takes its place.
    if (root.empty() || root[0] != '/') {
        std::string home = EnvOrEmpty("HOME");
        if (home.empty()) home = fs::temp_directory_path().string();
        root = home + "/" + homeFallback;
    }
    std::string folder = root + "/varnok";
    std::error_code ec;
    // A failure is not reported: the path is returned even when the folder could not be made.
    fs::create_directories(folder, ec);
    return folder;
}

std::atomic<RefusedFileReporter>& Reporter() {
    static std::atomic<RefusedFileReporter> reporter{nullptr};
    return reporter;
}

// open(2) flags of an fopen mode ("r", "wb", "r+b", "a" ...); false for a
// mode fopen would refuse.
bool OpenFlags(const char* mode, int& flags) {
    // The plus may stand anywhere after the letter, so "r+b" and "rb+" mean the same; a "b"
    // changes nothing here.
    const bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'r':
            flags = plus ? O_RDWR : O_RDONLY;
            break;
        case 'w':
            flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            break;
        case 'a':
            flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
        default:
            return false;
    }
    if (std::strchr(mode, 'x') != nullptr) flags |= O_EXCL;
    return true;
}

}  // namespace

// With the base /games/v, a folder Data/maps on disk and no a.txt in it, "DATA\Maps\a.txt" gives
// /games/v/Data/maps/a.txt. The absent name keeps the caller's spelling, so a file created through
// the result gets that name.
std::string ResolvePath(std::string_view gamePath) {
    std::string p = Normalise(gamePath);
    if (p.empty()) return p;

    std::string current;
    std::size_t start = 0;
    if (p[0] == '/') {
        current.assign(1, '/');
        start = 1;
    } else {
        current = BaseFolder();
    }

    bool missing = false;  // once a component is absent, the rest is kept as spelled
    while (start <= p.size()) {
        std::size_t slash = p.find('/', start);
        if (slash == std::string::npos) slash = p.size();
        std::string comp = p.substr(start, slash - start);
        start = slash + 1;
        if (comp.empty() || comp == ".") {
            if (slash == p.size()) break;
            continue;
        }
        std::string actual = comp;
        // A directory listing does not contain "..", so looking it up would mark the path as
        // missing and end the case matching for all that follows.
        if (!missing && comp != "..") {
            std::string found = Cache().Find(current, comp);
            if (found.empty())
                missing = true;
            else
                actual = found;
        }
        // With no base folder the path stays relative to the working folder; a slash put in front
        // would make it absolute.
        if (current.empty())
            current = actual;
        else {
            if (current.back() != '/') current.push_back('/');
            current.append(actual);
        }
        if (slash == p.size()) break;
    }
    return current;
}

std::FILE* OpenFile(std::string_view gamePath, const char* mode) {
    if (gamePath.empty() || !mode) return nullptr;
    int flags = 0;
    if (!OpenFlags(mode, flags)) return nullptr;
    std::string host = ResolvePath(gamePath);
    // O_NONBLOCK: opening a FIFO (or a device) would otherwise wait for a
    // writer or reader, for ever. A FIFO opened for writing with no reader
    // fails with ENXIO instead.
    const int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        // Saved because reporting the first case may change errno before the second is tested.
        const int error = errno;
        if (error == ENXIO) ReportRefusedFile(host, "not a regular file");
        if (error == EISDIR) ReportRefusedFile(host, "a folder");
        return nullptr;
    }
    // Checked on the open file, so what is read is what was checked.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return nullptr;
    }
    // A folder opened for reading gets this far, since open(2) refuses folders only for writing.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        ReportRefusedFile(host, S_ISDIR(info.st_mode) ? "a folder" : "not a regular file");
        return nullptr;
    }
    // A regular file never blocks; the flag is cleared so that reads and
    // writes behave as with fopen.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    // From here the stream owns the descriptor, and fclose closes both. fdopen does not truncate;
    // O_TRUNC has already done that for "w".
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    if (flags & O_CREAT) {
        // A new file changes its folder's listing.
        Cache().Forget(fs::path(host).parent_path().string());
    }
    return f;
}

void SetRefusedFileReporter(RefusedFileReporter reporter) {
    Reporter().store(reporter);
}

void ReportRefusedFile(const std::string& hostPath, const char* why) {
    // The reporter gets a pointer into this local string, valid only during the call.
    const std::string line = "The file " + hostPath + " is " + why + ": it is not opened.";
    if (RefusedFileReporter reporter = Reporter().load())
        reporter(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

bool ReadBounded(std::FILE* file, std::size_t limit, std::vector<std::uint8_t>& out) {
    out.clear();
    if (!file) return false;
    std::uint8_t chunk[8192];
    for (;;) {
        // One byte past the limit tells a file that is too long from one that
        // ends exactly there.
        const std::size_t room = limit - out.size();
        // With a limit of 10000 the first read asks for 8192 bytes and the second for 1809:
        // getting 1808 means the file just fits, getting all 1809 means it is too long.
        const std::size_t want = room < sizeof chunk ? room + 1 : sizeof chunk;
        const std::size_t got = std::fread(chunk, 1, want, file);
        out.insert(out.end(), chunk, chunk + got);
        if (out.size() > limit) {
            out.resize(limit);
            return false;
        }
        // A short read is either the end of the file or an error, and ferror tells which. After an
        // error the bytes read so far stay in `out`.
        if (got < want) return std::ferror(file) == 0;
    }
}

WholeRead ReadWholeMeasured(std::FILE* file, const std::string& hostPath, std::size_t limit, const char* what,
                            std::vector<std::uint8_t>& out) {
    out.clear();
    if (!file) return WholeRead::kReadError;
    const auto refuse = [&] {
        out.clear();
        const std::string why = "longer than the " + std::to_string(limit) + " bytes " + what + " can hold";
        ReportRefusedFile(hostPath, why.c_str());
        return WholeRead::kTooLong;
    };
    // Measuring first refuses a large file before any of it is read. ReadBounded still enforces
    // the limit, for a file that grows in the meantime.
    struct stat info {};
    const off_t at = ::ftello(file);
    if (at < 0 || ::fstat(::fileno(file), &info) != 0) return WholeRead::kReadError;
    // Only what lies after the current position counts. The first comparison keeps a position past
    // the end from giving a negative difference, which would turn into a huge unsigned one.
    if (info.st_size > at && static_cast<std::uint64_t>(info.st_size - at) > limit) return refuse();
    if (ReadBounded(file, limit, out)) return WholeRead::kRead;
    // ReadBounded answers false both for an error and for too many bytes; the stream's error flag
    // separates them.
    if (std::ferror(file) != 0) {
        out.clear();
        return WholeRead::kReadError;
    }
    return refuse();
}

bool FileExists(std::string_view gamePath) {
    if (gamePath.empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(ResolvePath(gamePath), ec);
}

bool FolderExists(std::string_view gamePath) {
    if (gamePath.empty()) return false;
    std::error_code ec;
    return fs::is_directory(ResolvePath(gamePath), ec);
}

bool CreateFolders(std::string_view gamePath) {
    if (gamePath.empty()) return false;
    std::string host = ResolvePath(gamePath);
    std::error_code ec;
    fs::create_directories(host, ec);
    // Several levels may be new at once, so the whole cache goes and not just one folder.
    InvalidatePathCache();
    // Asks the disk because create_directories also answers false when the folder was already
    // there.
    return fs::is_directory(host, ec);
}

bool RemoveFile(std::string_view gamePath) {
    if (gamePath.empty()) return false;
    std::string host = ResolvePath(gamePath);
    std::error_code ec;
    // The check comes first because fs::remove would also delete an empty folder.
    bool removed = fs::is_regular_file(host, ec) && fs::remove(host, ec);
    Cache().Forget(fs::path(host).parent_path().string());
    return removed;
}

bool RenameFile(std::string_view fromPath, std::string_view toPath) {
    if (fromPath.empty() || toPath.empty()) return false;
    std::string from = ResolvePath(fromPath);
    // A target that differs only in case from an existing file resolves to that file, which the
    // rename then replaces.
    std::string to = ResolvePath(toPath);
    std::error_code ec;
    fs::rename(from, to, ec);
    Cache().Forget(fs::path(from).parent_path().string());
    Cache().Forget(fs::path(to).parent_path().string());
    return !ec;
}

std::vector<std::string> ListFolder(std::string_view gamePath) {
    std::vector<std::string> names;
    // An empty path lists the base folder here, while the other calls refuse it. The listing is
    // read from disk and not from the cache, and includes subfolders.
    std::string host = gamePath.empty() ? BaseFolder() : ResolvePath(gamePath);
    std::error_code ec;
    fs::directory_iterator it(host.empty() ? fs::path(".") : fs::path(host), ec);
    if (ec) return names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void SetBaseFolder(std::string_view hostFolder) {
    {
        // The lock covers only this block, so it is released before the cache takes its own.
        // Trailing slashes are cut ("/games/v//" becomes "/games/v") to match the keys Forget
        // uses, but a lone "/" stays.
        std::lock_guard lock(BaseMutex());
        BaseStorage() = std::string(hostFolder);
        while (BaseStorage().size() > 1 && BaseStorage().back() == '/') BaseStorage().pop_back();
    }
    InvalidatePathCache();
}

std::string BaseFolder() {
    // Returns a copy made under the lock, so a later SetBaseFolder cannot change it in the
    // caller's hands.
    std::lock_guard lock(BaseMutex());
    return BaseStorage();
}

void InvalidatePathCache() {
    Cache().Clear();
}

std::string DataRoot() {
    std::string env = EnvOrEmpty("VARNOK_DATA");
    if (!env.empty()) return env;
    return ProgramFolder();
}

std::string ProgramFolder() {
    std::error_code ec;
    // The link names the running program on Linux; if it cannot be read, the working folder is
    // used.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

std::string UserDataFolder() {
    return UserFolder("XDG_DATA_HOME", ".local/share");
}

std::string UserConfigFolder() {
    return UserFolder("XDG_CONFIG_HOME", ".config");
}

}  // namespace varnok::platform
