#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace varnok::platform {

namespace {

// How long the responder waits for a connected copy to send its query.
constexpr int kQueryReadMilliseconds = 200;

bool MakeAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof(address->sun_path)) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

void PutWord(std::uint8_t* out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

std::uint32_t GetWord(const std::uint8_t* in) {
    return std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) | (std::uint32_t{in[2]} << 16) |
           (std::uint32_t{in[3]} << 24);
}

// Reads exactly four bytes before the deadline; false on timeout, error or end.
bool ReadWord(int fd, std::chrono::steady_clock::time_point deadline, std::uint32_t* word) {
    std::uint8_t bytes[4];
    std::size_t got = 0;
    while (got < sizeof(bytes)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fd, bytes + got, sizeof(bytes) - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    *word = GetWord(bytes);
    return true;
}

// Whether a socket at the address takes connections: anything but a
// refusal (nobody listens there) or no socket at all counts as a live copy.
bool SomeoneListens(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const int error = errno;
    ::close(fd);
    return connected == 0 || (error != ECONNREFUSED && error != ENOENT);
}

bool WriteWord(int fd, std::uint32_t word) {
    std::uint8_t bytes[4];
    PutWord(bytes, word);
    return ::send(fd, bytes, sizeof(bytes), MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(bytes));
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(std::string folder, std::string name)
    : folder_(std::move(folder)),
      lockPath_(folder_ + "/" + name + ".lock"),
      socketPath_(folder_ + "/" + name + ".sock") {}

SingleInstanceLock::~SingleInstanceLock() {
    StopResponder();
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

std::string SingleInstanceLock::DefaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/varnok";
    std::error_code ec;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    return (ec ? std::string("/tmp") : temporary.string()) + "/varnok-" + std::to_string(::getuid());
}

SingleInstanceLock::Result SingleInstanceLock::Acquire() {
    if (lockFd_ >= 0) return Result::kFirst;
    problem_.clear();
    const auto refuse = [this](const std::string& what) {
        problem_ = what;
        return Result::kError;
    };
    std::error_code ec;
    if (!std::filesystem::is_directory(folder_, ec)) {
        std::filesystem::create_directories(folder_, ec);
        if (ec) return refuse("the lock's folder " + folder_ + " cannot be made (" + ec.message() + ")");
        ::chmod(folder_.c_str(), 0700);
    }
    // Never waits on the open, and only a regular file is locked. A lock not
    // to be opened (say another user's, left by a run under sudo) is no sign
    // of a running copy: only a lock held is.
    const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) return refuse("the lock " + lockPath_ + " cannot be opened (" + std::strerror(errno) + ")");
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse("the lock " + lockPath_ + " is not a regular file");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::kTaken;
        return refuse("the lock " + lockPath_ + " cannot be locked (" + std::strerror(error) + ")");
    }
    lockFd_ = fd;
    return Result::kFirst;
}

bool SingleInstanceLock::StartResponder(std::function<std::uint32_t(std::uint32_t)> handler) {
    if ((lockFd_ < 0 && problem_.empty()) || listenFd_ >= 0) return false;
    sockaddr_un address;
    if (!MakeAddress(socketPath_, &address)) return false;
    // With the lock ours, a socket left there is a dead copy's. Without it,
    // the socket is replaced only when nobody listens on it.
    if (lockFd_ >= 0 || !SomeoneListens(address)) ::unlink(socketPath_.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // Another copy's socket (or nothing that can be made there) stays.
        ::close(fd);
        return false;
    }
    if (::listen(fd, 4) != 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        ::close(fd);
        ::unlink(socketPath_.c_str());
        return false;
    }
    listenFd_ = fd;
    handler_ = std::move(handler);
    responder_ = std::thread([this] { Serve(); });
    return true;
}

void SingleInstanceLock::StopResponder() {
    if (listenFd_ < 0) return;
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakePipe_[1], &wake, 1);
    if (responder_.joinable()) responder_.join();
    ::close(listenFd_);
    listenFd_ = -1;
    for (int& end : wakePipe_) {
        ::close(end);
        end = -1;
    }
    ::unlink(socketPath_.c_str());
}

void SingleInstanceLock::Serve() {
    for (;;) {
        pollfd waits[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        const int ready = ::poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (waits[1].revents & POLLIN) != 0) return;
        if ((waits[0].revents & POLLIN) == 0) continue;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::uint32_t query = 0;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueryReadMilliseconds);
        if (ReadWord(client, deadline, &query)) {
            const std::uint32_t answer = handler_ ? handler_(query) : 0;
            if (answer != 0) WriteWord(client, answer);
        }
        ::close(client);
    }
}

std::uint32_t SingleInstanceLock::Query(const std::string& folder, const std::string& name,
                                        std::uint32_t query, std::chrono::milliseconds timeout) {
    sockaddr_un address;
    if (!MakeAddress(folder + "/" + name + ".sock", &address)) return 0;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::uint32_t answer = 0;
    // A local connect completes or fails at once (the listener's backlog
    // takes it even while the copy is busy); the wait is on the answer.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        WriteWord(fd, query) && !ReadWord(fd, deadline, &answer)) {
        answer = 0;
    }
    ::close(fd);
    return answer;
}

}  // namespace varnok::platform
