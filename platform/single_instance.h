#pragma once
// One running copy of the program: a lock file held for the life of the
// process and a local socket beside it on which the running copy answers a
// query word.
//
// The first copy takes the lock (`Acquire` answers kFirst) and starts the
// responder, which answers each query with what its handler returns (the
// main frame answers 0xFA24 to 0xFA24 and comes to the front). A later copy
// finds the lock taken (kTaken) and asks the running copy through
// `AskTheHolder`, which waits for the answer as long as that copy holds the
// lock and is still starting (no socket yet), within a patience that a
// loaded machine cannot outlast; a copy that ends meanwhile leaves the lock
// to the one asking.
//
// Where the lock cannot be taken (another user's file, a folder at its
// name), the claim decides instead: the user folder itself (the saves, the
// log, the settings that two copies must never share) is locked the same
// way, atomically, so of two copies started at once under such a lock one
// runs and the other finds the claim taken. Only when neither can be had
// (kError) does a copy start unchecked; it still answers the query, so a
// second one started under the same lock finds it.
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
        kFirst,  // the lock (or, where it cannot be had, the claim) is ours
        kTaken,  // another process holds the lock or the claim
        kError,  // neither the lock nor the claim could be had: Problem() says why
    };

    // `name` names the lock file "<name>.lock" and the socket "<name>.sock"
    // in `folder`; `claimFolder` is the folder no two copies may share (none
    // when empty).
    SingleInstanceLock(std::string folder, std::string name, std::string claimFolder = {});
    // Stops the responder, removes the socket and gives the lock and the claim up.
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    static std::string DefaultFolder();

    // Never waits. A lock that cannot be opened (its file or folder another
    // user's, a folder or a FIFO at its name) tells nothing of another copy:
    // then the claim folder is locked instead, and only when that fails too
    // the answer is kError.
    Result Acquire();
    // Why the lock could not be had at the last Acquire, naming the path
    // ("the lock <path> cannot be opened (<why>)", ...), with why the claim
    // could not be had either after kError; "" when the lock is ours.
    const std::string& Problem() const { return problem_; }
    // After kTaken: sends `query` to the copy listening beside the lock and
    // waits for its answer; while nobody listens yet (a copy still starting)
    // or the answer is cut off, it asks again as long as that copy holds
    // the lock or the claim, for at most `patience` in all. kTaken with the
    // answer in *answer (0 when none came in time), or kFirst (answer 0)
    // when the other copy ended meanwhile and this one holds them now.
    Result AskTheHolder(std::uint32_t query, std::chrono::milliseconds patience, std::uint32_t* answer);
    // Listens on the socket and answers every query on a thread of its own
    // with handler(query); a handler answer of 0 sends nothing. With the lock
    // ours a socket left there is a dead copy's and is replaced. Under the
    // claim or after kError (a lock no copy can take) the copy answers too,
    // so a second one started under the same lock finds it: the socket is
    // taken only when nobody listens on it. False when the socket cannot be
    // made or another copy listens on it (and after kTaken).
    bool StartResponder(std::function<std::uint32_t(std::uint32_t)> handler);
    void StopResponder();

    // Sends `query` to the copy listening in folder/name and waits up to
    // `timeout` for its answer; 0 when none comes (nobody listens, a hung or
    // silent copy, a broken answer).
    static std::uint32_t Query(const std::string& folder, const std::string& name, std::uint32_t query,
                               std::chrono::milliseconds timeout);

private:
    // The lock file alone (problem_ says why on kError).
    Result AcquireLock();
    // The claim folder itself, locked; on kError `why` says why not.
    Result AcquireClaim(std::string* why);
    void Serve();

    std::string folder_;
    std::string name_;
    std::string lockPath_;
    std::string socketPath_;
    std::string claimFolder_;
    std::string problem_;
    // The last Acquire's answer (kTaken before any: no responder then).
    Result last_ = Result::kTaken;
    int lockFd_ = -1;
    int claimFd_ = -1;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::function<std::uint32_t(std::uint32_t)> handler_;
    std::thread responder_;
};

}  // namespace varnok::platform
