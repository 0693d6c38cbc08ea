/*
 * Starts a child program and follows it through a pipe on its standard error. The constructor
 * forks and leaves the process id and the pipe's read end in the object; the waits then draw text
 * through ReadSome into one buffer, which line matching walks with a cursor. The closing of the
 * pipe is taken as the sign that the child is ending, after which it is reaped and its status kept
 * for EndText. The functions at the end prepare data folders and read text files.
 */
#include "tests/shell/game_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/shell/wait_scale.h"
#include "tests/support/sample_data.h"

extern char** environ;

namespace varnok::test {

GameProcess::GameProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Only the first '=' splits an entry: "A=b=c" gives the key "A" and the value "b=c".
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : environment) {
        if (value.empty()) {
            env.erase(key);
        } else {
            env[key] = value;
        }
    }
    // The strings are all in place before any pointer to them is taken, since a vector that grows
    // moves its strings and would leave the pointers dangling. Doing this before the fork also
    // spares the child any allocation.
    std::vector<std::string> envText;
    for (const auto& [key, value] : env) envText.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec drops both original descriptors when the program starts; the copy made on
    // descriptor 2 does not carry the flag and stays. The parent closes its own write end too, or
    // the read end would never report the end of the pipe.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child ends with the test program: one that dies (a crash, a
        // sanitizer's report, ctest's limit) leaves no game or display
        // running. A parent gone before this line is seen at once.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(pipeFds[1], 2);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return;
    }
    // Set only when the fork worked; otherwise pid_ stays -1, which the other methods test. A
    // program that cannot be executed still counts as started and shows up as exit code 127.
    pid_ = pid;
    errorFd_ = pipeFds[0];
}

GameProcess::~GameProcess() {
    // Once reaped, the process id may belong to another process, so it must not be signalled
    // again.
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
    if (errorFd_ >= 0) ::close(errorFd_);
}

// Makes one read of at most 4096 bytes, which may end in the middle of a line. False means either
// that time ran out or that the pipe ended; callers tell them apart by errorFd_, which is -1 after
// the end.
bool GameProcess::ReadSome(std::chrono::steady_clock::time_point until) {
    if (errorFd_ < 0) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{errorFd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    // A timeout gives false; a failed poll, such as one interrupted by a signal, gives true so
    // that the caller tries again.
    if (ready <= 0) return ready < 0;
    char buffer[4096];
    const ssize_t n = ::read(errorFd_, buffer, sizeof buffer);
    if (n <= 0) {
        ::close(errorFd_);
        errorFd_ = -1;
        return false;
    }
    error_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool GameProcess::WaitForLine(const std::string& line, std::chrono::milliseconds deadline) {
    return WaitForLineMatching([&](const std::string& got) { return got == line; }, deadline, nullptr);
}

namespace {

// A wait reads the machine's load again at least this often.
constexpr auto kLoadReadEvery = std::chrono::seconds(1);

// The end of a wait begun at `start` with the limit `deadline`, stretched by
// the load now (wait_scale.h).
std::chrono::steady_clock::time_point Until(std::chrono::steady_clock::time_point start,
                                            std::chrono::milliseconds deadline) {
    return start + UnderLoad(deadline);
}

}  // namespace

bool GameProcess::WaitForLineMatching(const std::function<bool(const std::string&)>& match,
                                      std::chrono::milliseconds deadline, std::string* got) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Worked out anew each round because the load may change, but always from the same start,
        // so rounds do not add up to a longer wait.
        const auto until = Until(start, deadline);
        std::size_t end;
        while ((end = error_.find('\n', scanned_)) != std::string::npos) {
            const std::string line = error_.substr(scanned_, end - scanned_);
            // Lines are used up whether they match or not. With "A\nB\n" a wait for B moves the
            // cursor from 0 to 2 to 4, and a later wait for A does not see the earlier one.
            // ErrorText still holds both.
            scanned_ = end + 1;
            if (match(line)) {
                if (got) *got = line;
                return true;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        // Checked after the buffered lines, so a line that has already arrived is found even when
        // no time is left.
        if (now >= until) return false;
        if (!ReadSome(std::min(until, now + kLoadReadEvery)) && errorFd_ < 0) return false;
    }
}

int GameProcess::WaitForExit(std::chrono::milliseconds deadline) {
    if (pid_ <= 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    // The pipe ends when the game does; then it is reaped.
    while (errorFd_ >= 0) {
        const auto until = Until(start, deadline);
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) break;
        ReadSome(std::min(until, now + kLoadReadEvery));
    }
    const auto until = Until(start, deadline);
    // Skipped when the child was reaped earlier, so a repeated call answers from the stored
    // status.
    while (!exited_) {
        const pid_t done = ::waitpid(pid_, &status_, WNOHANG);
        if (done == pid_) {
            exited_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            exited_ = true;
            return -1;
        }
        // The pipe has closed, so the child is ending: wait for it to be reapable.
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 1);
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int GameProcess::WaitForFirstExit(const std::vector<GameProcess*>& games,
                                  std::chrono::milliseconds deadline) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        for (std::size_t i = 0; i < games.size(); ++i) {
            // A game that never started also has no descriptor, so pid_ keeps it from being taken
            // for one that ended.
            if (games[i]->errorFd_ < 0 && games[i]->pid_ > 0) {
                games[i]->WaitForExit(deadline);
                return static_cast<int>(i);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        const auto until = std::min(Until(start, deadline), now + kLoadReadEvery);
        if (now >= Until(start, deadline)) return -1;
        std::vector<pollfd> waits;
        // One entry for each game in the same order, so that waits[i] belongs to games[i]; poll
        // passes over negative descriptors.
        for (GameProcess* game : games) waits.push_back({game->errorFd_, POLLIN, 0});
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        // The cast rounds down, so 0.4 ms left would become 0 and the loop would spin; the added
        // millisecond prevents that.
        if (::poll(waits.data(), waits.size(), static_cast<int>(left.count()) + 1) <= 0) continue;
        for (std::size_t i = 0; i < games.size(); ++i) {
            if (waits[i].revents != 0) games[i]->ReadSome(std::chrono::steady_clock::now() + kLoadReadEvery);
        }
    }
}

bool GameProcess::Running() {
    if (pid_ <= 0) return false;
    while (ReadSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(1))) {
    }
    if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    if (exited_) {
        // What it wrote last is read before it is judged.
        while (ReadSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(100))) {
        }
    }
    return !exited_;
}

// Depends on another method having reaped the child. Exit code 2 gives "exit 2", a child killed by
// SIGKILL "signal 9".
std::string GameProcess::EndText() const {
    if (!exited_) return {};
    if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
    return "exit " + std::to_string(WIFEXITED(status_) ? WEXITSTATUS(status_) : -1);
}

void GameProcess::Signal(int signal) {
    if (pid_ > 0 && !exited_) ::kill(pid_, signal);
}

std::filesystem::path SampleData() {
    return std::filesystem::path(test::SampleDataFolder());
}

std::filesystem::path SampleDataWithout(const std::filesystem::path& folder,
                                        const std::vector<std::string>& left) {
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(SampleData())) {
        const std::string name = entry.path().filename().string();
        bool skip = false;
        for (const std::string& l : left) skip = skip || l == name;
        // Creating a link throws if the name already exists, so the folder must not hold these
        // entries beforehand.
        if (!skip) std::filesystem::create_symlink(entry.path(), folder / name);
    }
    return folder;
}

// A file that cannot be opened gives an empty list, the same as an empty file.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace varnok::test
