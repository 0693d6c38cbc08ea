#pragma once
// Running the game as a user would, for the shell tests: a child process of
// the built program with its own environment, whose standard error is read
// through a pipe. Every wait has a deadline and waits on what the game
// writes (a line, its exit), never on a fixed sleep. A deadline is what a
// quiet machine allows; the wait stretches it by the machine's load
// (LoadWaitFactor, wait_scale.h).

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace varnok::test {

class GameProcess {
public:
    // Starts `program` with `arguments`; the environment is this process's
    // with `environment` laid over it (an empty value removes the variable).
    // The child is killed when the thread that started it ends (the test
    // program's main thread: a test program that dies takes its children
    // with it); a program that changes its user drops that, so the tests
    // run setpriv with --pdeathsig=KILL.
    GameProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment);
    // Kills a child that is still running (and reaps it).
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    int Pid() const { return pid_; }
    // Reads standard error until a line equal to `line` arrives; false when
    // the deadline passes or the pipe ends first.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds deadline);
    // The same for the first line `match` accepts, handed back in `got`.
    bool WaitForLineMatching(const std::function<bool(const std::string&)>& match,
                             std::chrono::milliseconds deadline, std::string* got);
    // Waits for the exit, reading standard error meanwhile; the exit code, or
    // -1 when the deadline passed (the child is then killed) or it died of a signal.
    int WaitForExit(std::chrono::milliseconds deadline);
    void Signal(int signal);
    // Waits for the first of `games` to end (its standard error closes),
    // reading all of them meanwhile, and reaps it: its index (the lower one
    // when two ended between reads), or -1 when the deadline passed first.
    static int WaitForFirstExit(const std::vector<GameProcess*>& games, std::chrono::milliseconds deadline);
    // Reads what standard error holds now (without waiting) and tells
    // whether the child still runs; once it has ended, EndText says how.
    bool Running();
    // "exit <code>" or "signal <number>" once the child has ended, else empty.
    std::string EndText() const;
    // Everything read from standard error so far.
    const std::string& ErrorText() const { return error_; }

private:
    bool ReadSome(std::chrono::steady_clock::time_point until);

    int pid_ = -1;
    int errorFd_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string error_;
    std::size_t scanned_ = 0;
};

// The sample data set the build made.
std::filesystem::path SampleData();
// A data folder in `folder` that holds every top-level entry of the sample
// data set (linked, not copied) except the named ones.
std::filesystem::path SampleDataWithout(const std::filesystem::path& folder,
                                        const std::vector<std::string>& left);

// The lines of a text file.
std::vector<std::string> ReadLines(const std::filesystem::path& path);

// The folders a run of the game keeps inside a test's own folder `root`: its
// user data (root/user), settings (root/config) and runtime folder
// (root/run); it plays on the data set in `data`.
struct GameFolders {
    std::filesystem::path root;
    std::filesystem::path data;

    // The environment that points the game at these folders.
    std::map<std::string, std::string> Environment() const {
        return {{"XDG_DATA_HOME", (root / "user").string()},
                {"XDG_CONFIG_HOME", (root / "config").string()},
                {"XDG_RUNTIME_DIR", (root / "run").string()},
                {"VARNOK_DATA", data.string()}};
    }
    // The same, with the game's window on X display `display` and no sound.
    std::map<std::string, std::string> OnDisplay(const std::string& display) const {
        std::map<std::string, std::string> env = Environment();
        env.insert({{"DISPLAY", display}, {"SDL_VIDEODRIVER", ""}, {"SDL_AUDIODRIVER", "dummy"}});
        return env;
    }
    std::filesystem::path LogFile() const { return root / "user" / "varnok" / "varnok.log"; }
    std::filesystem::path ProfileFile() const { return root / "config" / "varnok" / "varnok.ini"; }
};

}  // namespace varnok::test
