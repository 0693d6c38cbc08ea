#pragma once
// One running copy of the program: a lock file held for the life of the
// process and a local socket beside it on which the running copy answers a
// query word.
//
// The first copy takes the lock (`Acquire` answers kFirst) and starts the
// responder, which answers each query with what its handler returns (the
// main frame answers 0xFA24 to 0xFA24 and comes to the front). A later copy
// finds the lock taken (kTaken) and may ask the running copy through `Query`,
// which waits at most the given time for the answer, so a hung first copy
// cannot hold the second one up. Where no copy can take the lock (kError),
// the answer on the socket alone tells a second copy that one runs.
//
// The files live in the runtime folder: $XDG_RUNTIME_DIR/varnok when that is
// set, else <temporary folder>/varnok-<user id>; the folder is made private
// (mode 0700) when created.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace varnok::platform {

// The query the second copy sends and the answer the first copy gives.
inline constexpr std::uint32_t kAreYouMeMessage = 0xFA24;

class SingleInstanceLock {
public:
    enum class Result {
        kFirst,  // the lock is ours
        kTaken,  // another process holds it
        kError,  // the lock could not be made, opened or taken: Problem() says why
    };

    // `name` names the lock file "<name>.lock" and the socket "<name>.sock".
    SingleInstanceLock(std::string folder, std::string name);
    // Stops the responder, removes the socket and gives the lock up.
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    static std::string DefaultFolder();

    // Never waits. A lock that cannot be opened (its file or folder another
    // user's, a folder or a FIFO at its name) tells nothing of another copy:
    // kError, whatever the cause.
    Result Acquire();
    // Why the last Acquire answered kError, naming the path ("the lock <path>
    // cannot be opened (<why>)", ...); "" otherwise.
    const std::string& Problem() const { return problem_; }
    // Listens on the socket and answers every query on a thread of its own
    // with handler(query); a handler answer of 0 sends nothing. After kFirst
    // a socket left there is a dead copy's and is replaced. After kError (a
    // lock no copy can take) the copy that starts alone answers too, so a
    // second one started under the same lock finds it: the socket is taken
    // only when nobody listens on it. False when the socket cannot be made
    // or another copy listens on it (and after kTaken).
    bool StartResponder(std::function<std::uint32_t(std::uint32_t)> handler);
    void StopResponder();

    // Sends `query` to the copy listening in folder/name and waits up to
    // `timeout` for its answer; 0 when none comes (nobody listens, a hung or
    // silent copy, a broken answer).
    static std::uint32_t Query(const std::string& folder, const std::string& name, std::uint32_t query,
                               std::chrono::milliseconds timeout);

private:
    void Serve();

    std::string folder_;
    std::string lockPath_;
    std::string socketPath_;
    std::string problem_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::function<std::uint32_t(std::uint32_t)> handler_;
    std::thread responder_;
};

}  // namespace varnok::platform
