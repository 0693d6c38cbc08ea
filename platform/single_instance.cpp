#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace varnok::platform {

namespace {

// How long the responder waits for a connected copy to send its query (a
// copy sends it right after connecting; a slow machine may hold it a while).
constexpr int kQueryReadMilliseconds = 2000;
// How often a copy asks again while the holder listens on no socket yet.
constexpr auto kAskAgainEvery = std::chrono::milliseconds(20);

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

enum class Asked {
    kNobody,    // no socket, or nobody listens on it
    kAnswered,  // the copy took the query and answered, or closed without an answer
    kTimedOut,  // no answer before the deadline
};

// Sends `query` on a new connection to the address and reads the answer
// (0 when the copy closed without one) before the deadline.
Asked AskOnce(const sockaddr_un& address, std::uint32_t query, std::chrono::steady_clock::time_point deadline,
              std::uint32_t* answer) {
    *answer = 0;
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Asked::kTimedOut;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Asked::kNobody;
    // A local connect completes at once into the listener's backlog even
    // while the copy is busy; only a full backlog waits, and not past the
    // deadline.
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(left.count() / 1000000);
    limit.tv_usec = static_cast<suseconds_t>(left.count() % 1000000);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    Asked asked = Asked::kAnswered;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        asked = errno == EAGAIN || errno == EINPROGRESS ? Asked::kTimedOut : Asked::kNobody;
    } else if (!WriteWord(fd, query)) {
        // The copy closed the connection before taking the query.
        asked = Asked::kAnswered;
    } else {
        // The copy closes without a word for a query it does not answer.
        std::uint32_t word = 0;
        if (ReadWord(fd, deadline, &word)) {
            *answer = word;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            asked = Asked::kTimedOut;
        }
    }
    ::close(fd);
    return asked;
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(std::string folder, std::string name, std::string claimFolder)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      lockPath_(folder_ + "/" + name_ + ".lock"),
      socketPath_(folder_ + "/" + name_ + ".sock"),
      claimFolder_(std::move(claimFolder)) {}

SingleInstanceLock::~SingleInstanceLock() {
    StopResponder();
    for (int* fd : {&lockFd_, &claimFd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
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
    if (lockFd_ >= 0 || claimFd_ >= 0) return Result::kFirst;
    problem_.clear();
    last_ = AcquireLock();
    if (last_ != Result::kError || claimFolder_.empty()) return last_;
    std::string why;
    last_ = AcquireClaim(&why);
    if (last_ == Result::kError)
        problem_ += ", nor can the folder " + claimFolder_ + " be locked (" + why + ")";
    return last_;
}

SingleInstanceLock::Result SingleInstanceLock::AcquireClaim(std::string* why) {
    // The folder itself is locked: nothing put in its way can stop the
    // claim, and a copy that dies gives it up with its descriptors.
    const int fd = ::open(claimFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = std::strerror(errno);
        return Result::kError;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::kTaken;
        *why = std::strerror(error);
        return Result::kError;
    }
    claimFd_ = fd;
    return Result::kFirst;
}

SingleInstanceLock::Result SingleInstanceLock::AcquireLock() {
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

SingleInstanceLock::Result SingleInstanceLock::AskTheHolder(std::uint32_t query,
                                                            std::chrono::milliseconds patience,
                                                            std::uint32_t* answer) {
    *answer = 0;
    sockaddr_un address;
    if (!MakeAddress(socketPath_, &address)) return Result::kTaken;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const Asked asked = AskOnce(address, query, deadline, answer);
        if (asked == Asked::kAnswered && *answer != 0) return Result::kTaken;
        // No answer: the holder may have ended, before it listened or as it
        // was asked.
        const Result now = Acquire();
        if (now != Result::kTaken) return now;
        // It took the query and said nothing, or nothing in time.
        if (asked != Asked::kNobody) return Result::kTaken;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return Result::kTaken;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kAskAgainEvery, left));
    }
}

bool SingleInstanceLock::StartResponder(std::function<std::uint32_t(std::uint32_t)> handler) {
    if ((lockFd_ < 0 && claimFd_ < 0 && last_ != Result::kError) || listenFd_ >= 0) return false;
    sockaddr_un address;
    if (!MakeAddress(socketPath_, &address)) return false;
    // With the lock ours, a socket left there is a dead copy's. Under the
    // claim or unchecked, the socket is replaced only when nobody listens on
    // it (a copy of another user folder may).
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
    std::uint32_t answer = 0;
    AskOnce(address, query, std::chrono::steady_clock::now() + timeout, &answer);
    return answer;
}

}  // namespace varnok::platform
