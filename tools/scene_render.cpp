// scene-render: loads a binary menu scene and draws one frame of it through
// the software device into a PNG, so a menu can be looked at without the game.
//
//   scene-render [--data <data folder>] [--hub <row>] [--steps <n>]
//                [--new-game <seed> [--days <n>]] [--object <type> <index>]
//                <scene file> <out.png>
//
// The options come in any order, before or after the two file names. The
// scene is played as the game plays its menus: a flow chart whose start
// leads to a menu of that scene is started and the menu manager draws it.
// --hub opens the hub tree menu over the scene (its texts from a new game
// on the data folder) and the sub-menu of hub row <row> (0..6; -1 none).
// --steps draws the frame after n more frames whose scene clock advanced by
// one unit each, so an animation of the menu shows as it stands at step n.
// --new-game builds the sample world first, as the flow chart's new-game
// question does (a user at club 1), with the given seed, and --days passes
// that many days through the next-day questions and the core worker, the
// user's matches played as the match page's skip plays them, so the menu's
// fields show that game.
// --object enters the menu about the world object {index, type} (type 3 a
// player, 15 a club ...), as a screen is entered from a list row, so the
// fields of a player's or a club's screen show that object.
//
//   scene-render [--data <data folder>] [--jobs <n>] --list <file>
//
// makes every drawing of a list, one a line with the options and files of
// one drawing (see DrawList): those of a new game from one game played once.
//
// The data folder is --data, else $VARNOK_DATA, else the folder beside the
// program. The scene is "menus\<file name part>.mnb" in it; the picture is
// 640 x 512, the virtual screen the menus are laid out on.

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/base_system.h"
#include "base/packed_date.h"
#include "base/wad_archive.h"
#include "frontend/core_step.h"
#include "frontend/flow_words.h"
#include "frontend/front_end.h"
#include "platform/file_limit.h"
#include "platform/path.h"
#include "tools/lib/user_match_day.h"
#include "tools/lib/world_runner.h"
#include "tools/tool_file_io.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"
#include "world/core_worker.h"
#include "world/game_world.h"
#include "world/world_tick.h"

namespace {

constexpr const char* kUsage =
    "usage: scene-render [--data <data folder>] [--hub <row>] [--steps <n>]\n"
    "                    [--new-game <seed> [--days <n>]] [--object <type> <index>]\n"
    "                    <scene file> <out.png>\n"
    "Draws one frame of the binary menu scene menus\\<scene file> (640 x 512) into a PNG,\n"
    "played through the flow chart as the game plays its menus.\n"
    "Options may come in any order, before or after the file names.\n"
    "--hub opens the hub tree menu over it (texts from a new game on the data folder)\n"
    "and the sub-menu of hub row <row>: rows 1..6 open a sub-menu; row 0 is a screen\n"
    "jump and opens none, nor does -1.\n"
    "--steps <n> (0..100000) draws the frame after n more frames of one clock step\n"
    "each, so the menu's animations show as they stand at step n.\n"
    "--new-game <seed> (0..4294967295) builds the new game of the flow chart's new-game\n"
    "question with that seed first (a user at club 1); --days <n> (0..3650) then passes\n"
    "n days through the next-day questions and the core worker.\n"
    "--object <type> (1..255) <index> (1..65535) enters the menu about that world object\n"
    "(type 3 a player, 15 a club), as a list row enters a screen.\n"
    "       scene-render [--data <data folder>] [--jobs <n>] --list <file>\n"
    "makes every drawing of the list, one a line: its options and files as above (no\n"
    "--data; a picture's path is taken from the list's folder; a line starting with #\n"
    "is skipped). Those with --new-game (one seed for all) are drawn from one game\n"
    "played once, up to <n> drawings at once (1..64; default: the processors there are).\n"
    "The data folder is --data, else $VARNOK_DATA, else the folder beside the program.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// A whole decimal number in lo..hi.
bool ParseNumber(const std::string& text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || n < lo || n > hi) return false;
    out = n;
    return true;
}

// Asks a question of the flow chart's table.
std::int32_t Ask(std::int32_t question) {
    varnok::ui::cFR_FlowSystem* flow = varnok::ui::cFR_FlowSystem::Instance();
    varnok::ui::FlowQuestion handler = flow ? flow->Questions().Get(question) : nullptr;
    std::int32_t scratch[2] = {};
    varnok::ui::cFR_If node;
    return handler ? handler(scratch, &node) : -1;
}

// The game's days: the next-day question, then the core worker stepped
// until the day-done question stops waiting. False when a day stalls.
bool PassDays(std::int32_t days, varnok::CoreWorker& worker) {
    constexpr std::int32_t kPending = 31299;
    for (std::int32_t day = 0; day < days; ++day) {
        if (Ask(2) != 0) return false;
        std::int32_t steps = 0;
        while (Ask(41) == kPending) {
            if (++steps > 64) return false;
            if (worker.Start() == 1) worker.Wait();
        }
        // The user's fixtures of the day, as the match page's skip plays
        // them; a request the day posts is served by the worker.
        varnok::GameWorld* world = varnok::CurrentWorld();
        if (!world) return false;
        const varnok::WorldRequestServer serve = [&](std::int32_t code) {
            if (world->PostRequest(code) != 1) return false;
            for (std::int32_t n = 0; world->RequestWord() != varnok::kRequestNone && n < 64; ++n) {
                if (worker.Start() == 1) worker.Wait();
            }
            return world->RequestWord() == varnok::kRequestNone;
        };
        const std::string stopped = varnok::PlayUserMatchDay(*world, serve, [&](varnok::Fixture& fixture) {
            varnok::UserMatchPlayed played;
            return varnok::PlayUserFixture(*world, fixture, varnok::UserMatchSettings{}, played);
        });
        if (!stopped.empty()) {
            std::fprintf(stderr, "scene-render: %s\n", stopped.c_str());
            return false;
        }
    }
    return true;
}

// One drawing's options, as the command line gives them.
struct RenderOptions {
    std::string data;
    bool haveData = false;
    bool hub = false;
    std::int32_t hubRow = -1;
    bool haveSteps = false;
    std::int32_t steps = 0;
    bool newGame = false;
    long long seed = 0;
    bool haveDays = false;
    long long days = 0;
    bool haveObject = false;
    long long objectType = 0;
    long long objectIndex = 0;
    std::vector<std::string> files;
};

// The options of one drawing; false when they are not a valid command.
bool ParseOptions(const std::vector<std::string>& args, RenderOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--data") {
            if (o.haveData || i + 1 >= args.size() || args[i + 1].empty()) return false;
            o.data = args[++i];
            o.haveData = true;
        } else if (a == "--hub") {
            if (o.hub || i + 1 >= args.size()) return false;
            const std::string& value = args[++i];
            char* end = nullptr;
            const long row = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || row < -1 || row > 6) return false;
            o.hub = true;
            o.hubRow = static_cast<std::int32_t>(row);
        } else if (a == "--steps") {
            if (o.haveSteps || i + 1 >= args.size()) return false;
            const std::string& value = args[++i];
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || n < 0 || n > 100000) return false;
            o.haveSteps = true;
            o.steps = static_cast<std::int32_t>(n);
        } else if (a == "--new-game") {
            if (o.newGame || i + 1 >= args.size() || !ParseNumber(args[++i], 0, 4294967295LL, o.seed))
                return false;
            o.newGame = true;
        } else if (a == "--object") {
            if (o.haveObject || i + 2 >= args.size() || !ParseNumber(args[i + 1], 1, 255, o.objectType) ||
                !ParseNumber(args[i + 2], 1, 65535, o.objectIndex))
                return false;
            i += 2;
            o.haveObject = true;
        } else if (a == "--days") {
            if (o.haveDays || i + 1 >= args.size() || !ParseNumber(args[++i], 0, 3650, o.days)) return false;
            o.haveDays = true;
        } else if (a.empty() || a[0] == '-') {
            return false;
        } else {
            o.files.push_back(a);
        }
    }
    return o.files.size() == 2 && (!o.haveDays || o.newGame);
}

// What every drawing stands on, once per program: the base system as the
// game starts it (the calendar the dates are written with), and the front
// end's answers, menus (the hub's kinds) and page binders before the UI
// starts.
void StartProgram(const std::string& data) {
    varnok::platform::SetBaseFolder(data);
    varnok::Base().Start();
    varnok::frontend::RegisterFrontEnd();
    varnok::frontend::RegisterMenuCallbacks();
}

// The new-game question's world with the given seed, on the renderer's
// archive; false (said) when no game could be started.
bool MakeWorld(varnok::ui::SceneFrameRenderer& renderer, long long seed, const std::string& data) {
    // The game's texts are upper-cased through the data's character map.
    varnok::Base().Chars().Load("KV_DEF.CHR");
    // The game's world reads the watched match's formations from the
    // data set's archive, as the game opens it.
    if (varnok::WadArchive* archive = renderer.System().Archive()) {
        archive->SetPaths(varnok::WadArchive::kDefaultTocPath, varnok::WadArchive::kDefaultDataPath);
        archive->Open();
    }
    varnok::frontend::RegisterFlowQuestions();
    varnok::frontend::NewTestWorld(static_cast<std::uint32_t>(seed));
    varnok::GameWorld* made = varnok::CurrentWorld();
    if (!made || made->GameStarted() == 0) {
        std::fprintf(stderr, "scene-render: no game could be started on %s\n", data.c_str());
        return false;
    }
    return true;
}

// Plays the scene over the game there is (none without --new-game) and
// writes its frame; the program's exit code.
int DrawScene(const RenderOptions& o, varnok::ui::SceneFrameRenderer& renderer) {
    std::string error;
    // The picture goes where the caller named it, whatever the data folder.
    std::error_code ec;
    const std::string out = std::filesystem::absolute(o.files[1], ec).string();
    // The scene is played once the game exists, so that its page binder
    // binds to that game.
    if (!renderer.Load(o.files[0].c_str(), &error)) {
        std::fprintf(stderr, "scene-render: %s\n", error.c_str());
        return 1;
    }
    if (o.haveObject) {
        renderer.Menu()->context = varnok::ObjectRef(static_cast<std::uint16_t>(o.objectIndex),
                                                     static_cast<std::uint8_t>(o.objectType));
    }
    // Without a new game the menu sees an empty world, and the hub's texts
    // come from a game started in it.
    std::unique_ptr<varnok::GameWorld> hubWorld;
    if (!o.newGame) hubWorld = std::make_unique<varnok::GameWorld>();
    if (o.hub && !o.newGame) {
        const varnok::PackedDate start = varnok::kNewGameStart;
        if (hubWorld->NewGame(start, 1, nullptr, nullptr, nullptr, nullptr, 0) != 0) {
            std::fprintf(stderr, "scene-render: no game could be started on %s for the hub's texts\n",
                         o.data.c_str());
            return 1;
        }
    }
    if (o.hub && !renderer.OpenHubMenu(o.hubRow)) {
        std::fprintf(stderr, "scene-render: the hub tree menu could not be made\n");
        return 1;
    }
    std::int32_t drawn = renderer.DrawFrame();
    if (o.steps > 0) drawn = renderer.StepFrames(o.steps);
    // With --steps a frame may show nothing yet (a menu that fades in).
    if (drawn <= 0 && !o.haveSteps) {
        std::fprintf(stderr, "scene-render: nothing of the scene could be drawn\n");
        return 1;
    }
    if (!renderer.SavePng(out.c_str(), &error)) {
        std::fprintf(stderr, "scene-render: cannot write %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    std::printf("wrote %s (640 x 512, %d elements drawn)\n", out.c_str(), static_cast<int>(drawn));
    return 0;
}

int DrawOne(RenderOptions o) {
    if (o.data.empty()) o.data = varnok::platform::DataRoot();
    StartProgram(o.data);
    varnok::ui::SceneFrameRenderer renderer;
    std::string error;
    if (!renderer.Open(&error)) {
        std::fprintf(stderr, "scene-render: %s\n", error.c_str());
        return 1;
    }
    // The game the menu shows: the new-game question's world, its days
    // passed by the core worker.
    varnok::CoreWorker worker;
    varnok::frontend::SetCoreWorker(&worker);
    if (o.newGame) {
        if (!MakeWorld(renderer, o.seed, o.data)) return 1;
        if (!PassDays(static_cast<std::int32_t>(o.days), worker)) {
            std::fprintf(stderr, "scene-render: the game stalled before day %lld\n", o.days);
            return 1;
        }
    }
    const int code = DrawScene(o, renderer);
    worker.Wait();
    varnok::frontend::SetCoreWorker(nullptr);
    varnok::frontend::DestroyWorld();
    return code;
}

// The drawings of a list, each in a child process forked from this one:
// those without a game first, each with its renderer; then those of the
// new game, which is built once and its days passed in order of the
// drawings' days, a child forked at each drawing's day. A child draws on its
// own copy of the game, so no drawing changes what another shows, and up to
// `jobs` children draw while the game plays on.
class ListDrawing {
public:
    explicit ListDrawing(std::int32_t jobs) : jobs_(jobs) {}

    // Forks a child that runs `draw` and ends with its code.
    template <typename Draw>
    void Fork(const std::string& what, Draw draw) {
        while (static_cast<std::int32_t>(running_.size()) >= jobs_) Reap();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int code = draw();
            std::fflush(nullptr);
            _exit(code);
        }
        if (pid < 0) {
            std::fprintf(stderr, "scene-render: %s: no process could be started\n", what.c_str());
            ++failed_;
            return;
        }
        running_.push_back({pid, what});
    }

    // Waits for every child; the number that failed.
    std::int32_t Finish() {
        while (!running_.empty()) Reap();
        return failed_;
    }

private:
    void Reap() {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            failed_ += static_cast<std::int32_t>(running_.size());
            running_.clear();
            return;
        }
        for (std::size_t i = 0; i < running_.size(); ++i) {
            if (running_[i].first != pid) continue;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "scene-render: %s failed\n", running_[i].second.c_str());
                ++failed_;
            }
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }

    std::int32_t jobs_;
    std::int32_t failed_ = 0;
    std::vector<std::pair<pid_t, std::string>> running_;
};

// The processors this process may run on.
std::int32_t UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

int DrawList(const std::string& listPath, std::string data, std::int32_t jobs) {
    std::vector<std::uint8_t> listBytes;
    const bool read = varnok::tools::ReadFile(listPath, listBytes);
    std::istringstream in(std::string(listBytes.begin(), listBytes.end()));
    if (!read) {
        std::fprintf(stderr, "scene-render: cannot read the list %s\n", listPath.c_str());
        return 1;
    }
    struct Item {
        RenderOptions options;
        std::string what;
    };
    std::vector<Item> items;
    std::int32_t lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        std::vector<std::string> words;
        std::istringstream split(line);
        for (std::string word; split >> word;) words.push_back(word);
        if (words.empty() || words[0][0] == '#') continue;
        Item item;
        item.what = listPath + " line " + std::to_string(lineNumber);
        if (!ParseOptions(words, item.options) || item.options.haveData) {
            std::fprintf(stderr, "scene-render: %s is not a drawing (no --data there): %s\n",
                         item.what.c_str(), line.c_str());
            return 2;
        }
        if (item.options.newGame && !items.empty() && items.front().options.newGame &&
            item.options.seed != items.front().options.seed) {
            std::fprintf(stderr, "scene-render: %s: every drawing of a list plays the same new game\n",
                         item.what.c_str());
            return 2;
        }
        // A picture's path is taken from the list's folder.
        std::filesystem::path picture = item.options.files[1];
        if (picture.is_relative()) picture = std::filesystem::path(listPath).parent_path() / picture;
        item.options.files[1] = picture.string();
        items.push_back(std::move(item));
    }
    // Those without a game first, then the game's in order of their days.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.options.newGame != b.options.newGame) return !a.options.newGame;
        return a.options.days < b.options.days;
    });
    if (data.empty()) data = varnok::platform::DataRoot();
    for (Item& item : items) item.options.data = data;
    StartProgram(data);
    ListDrawing drawing(jobs);
    std::size_t next = 0;
    for (; next < items.size() && !items[next].options.newGame; ++next) {
        const RenderOptions& o = items[next].options;
        drawing.Fork(items[next].what, [&o] {
            varnok::ui::SceneFrameRenderer renderer;
            std::string error;
            if (!renderer.Open(&error)) {
                std::fprintf(stderr, "scene-render: %s\n", error.c_str());
                return 1;
            }
            varnok::CoreWorker worker;
            varnok::frontend::SetCoreWorker(&worker);
            const int code = DrawScene(o, renderer);
            worker.Wait();
            return code;
        });
    }
    if (next < items.size()) {
        varnok::ui::SceneFrameRenderer renderer;
        std::string error;
        if (!renderer.Open(&error)) {
            std::fprintf(stderr, "scene-render: %s\n", error.c_str());
            drawing.Finish();
            return 1;
        }
        varnok::CoreWorker worker;
        varnok::frontend::SetCoreWorker(&worker);
        bool stalled = !MakeWorld(renderer, items[next].options.seed, data);
        long long passed = 0;
        for (; next < items.size() && !stalled; ++next) {
            const RenderOptions& o = items[next].options;
            if (!PassDays(static_cast<std::int32_t>(o.days - passed), worker)) {
                std::fprintf(stderr, "scene-render: the game stalled before day %lld\n", o.days);
                stalled = true;
                break;
            }
            passed = o.days;
            // The child has a worker of its own: this one's thread is not
            // in the child, and it stays idle while the child is made.
            worker.Wait();
            drawing.Fork(items[next].what, [&o, &renderer] {
                varnok::CoreWorker childWorker;
                varnok::frontend::SetCoreWorker(&childWorker);
                const int code = DrawScene(o, renderer);
                childWorker.Wait();
                return code;
            });
        }
        worker.Wait();
        varnok::frontend::SetCoreWorker(nullptr);
        varnok::frontend::DestroyWorld();
        if (stalled) {
            drawing.Finish();
            return 1;
        }
    }
    return drawing.Finish() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // A list of drawings: --list <file> [--data <folder>] [--jobs <n>].
    if (std::find(args.begin(), args.end(), "--list") != args.end()) {
        std::string list;
        std::string data;
        long long jobs = UsableProcessors();
        bool haveList = false, haveData = false, haveJobs = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i + 1 >= args.size()) return Usage();
            if (args[i] == "--list" && !haveList && !args[i + 1].empty()) {
                list = args[++i];
                haveList = true;
            } else if (args[i] == "--data" && !haveData && !args[i + 1].empty()) {
                data = args[++i];
                haveData = true;
            } else if (args[i] == "--jobs" && !haveJobs && ParseNumber(args[i + 1], 1, 64, jobs)) {
                ++i;
                haveJobs = true;
            } else {
                return Usage();
            }
        }
        return DrawList(list, data, static_cast<std::int32_t>(jobs));
    }
    RenderOptions options;
    if (!ParseOptions(args, options)) return Usage();
    return DrawOne(options);
}
