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
// The data folder is --data, else $VARNOK_DATA, else the folder beside the
// program. The scene is "menus\<file name part>.mnb" in it; the picture is
// 640 x 512, the virtual screen the menus are laid out on.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/wad_archive.h"
#include "frontend/core_step.h"
#include "frontend/flow_words.h"
#include "frontend/front_end.h"
#include "platform/path.h"
#include "tools/lib/user_match_day.h"
#include "tools/lib/world_runner.h"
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

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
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
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--data") {
            if (haveData || i + 1 >= args.size() || args[i + 1].empty()) return Usage();
            data = args[++i];
            haveData = true;
        } else if (a == "--hub") {
            if (hub || i + 1 >= args.size()) return Usage();
            const std::string& value = args[++i];
            char* end = nullptr;
            const long row = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || row < -1 || row > 6) return Usage();
            hub = true;
            hubRow = static_cast<std::int32_t>(row);
        } else if (a == "--steps") {
            if (haveSteps || i + 1 >= args.size()) return Usage();
            const std::string& value = args[++i];
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || n < 0 || n > 100000) return Usage();
            haveSteps = true;
            steps = static_cast<std::int32_t>(n);
        } else if (a == "--new-game") {
            if (newGame || i + 1 >= args.size() || !ParseNumber(args[++i], 0, 4294967295LL, seed))
                return Usage();
            newGame = true;
        } else if (a == "--object") {
            if (haveObject || i + 2 >= args.size() || !ParseNumber(args[i + 1], 1, 255, objectType) ||
                !ParseNumber(args[i + 2], 1, 65535, objectIndex))
                return Usage();
            i += 2;
            haveObject = true;
        } else if (a == "--days") {
            if (haveDays || i + 1 >= args.size() || !ParseNumber(args[++i], 0, 3650, days)) return Usage();
            haveDays = true;
        } else if (a.empty() || a[0] == '-') {
            return Usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2 || (haveDays && !newGame)) return Usage();
    // The picture goes where the caller named it, whatever the data folder.
    std::error_code ec;
    const std::string out = std::filesystem::absolute(files[1], ec).string();
    if (data.empty()) data = varnok::platform::DataRoot();
    varnok::platform::SetBaseFolder(data);
    // The base system as the game starts it: the calendar the dates are
    // written with.
    varnok::Base().Start();
    // The front end's answers, menus (the hub's kinds) and page binders
    // before the UI starts.
    varnok::frontend::RegisterFrontEnd();
    varnok::frontend::RegisterMenuCallbacks();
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
    if (newGame) {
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
            return 1;
        }
        if (!PassDays(static_cast<std::int32_t>(days), worker)) {
            std::fprintf(stderr, "scene-render: the game stalled before day %lld\n", days);
            return 1;
        }
    }
    // The scene is played once the game exists, so that its page binder
    // binds to that game.
    if (!renderer.Load(files[0].c_str(), &error)) {
        std::fprintf(stderr, "scene-render: %s\n", error.c_str());
        return 1;
    }
    if (haveObject) {
        renderer.Menu()->context =
            varnok::ObjectRef(static_cast<std::uint16_t>(objectIndex), static_cast<std::uint8_t>(objectType));
    }
    // Without a new game the menu sees an empty world, and the hub's texts
    // come from a game started in it.
    std::unique_ptr<varnok::GameWorld> hubWorld;
    if (!newGame) hubWorld = std::make_unique<varnok::GameWorld>();
    if (hub && !newGame) {
        const varnok::PackedDate start = varnok::PackedDate::Make(2006, 6, 25);
        if (hubWorld->NewGame(start, 1, nullptr, nullptr, nullptr, nullptr, 0) != 0) {
            std::fprintf(stderr, "scene-render: no game could be started on %s for the hub's texts\n",
                         data.c_str());
            return 1;
        }
    }
    if (hub && !renderer.OpenHubMenu(hubRow)) {
        std::fprintf(stderr, "scene-render: the hub tree menu could not be made\n");
        return 1;
    }
    std::int32_t drawn = renderer.DrawFrame();
    if (steps > 0) drawn = renderer.StepFrames(steps);
    // With --steps a frame may show nothing yet (a menu that fades in).
    if (drawn <= 0 && !haveSteps) {
        std::fprintf(stderr, "scene-render: nothing of the scene could be drawn\n");
        return 1;
    }
    if (!renderer.SavePng(out.c_str(), &error)) {
        std::fprintf(stderr, "scene-render: cannot write %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    std::printf("wrote %s (640 x 512, %d elements drawn)\n", out.c_str(), static_cast<int>(drawn));
    worker.Wait();
    varnok::frontend::SetCoreWorker(nullptr);
    varnok::frontend::DestroyWorld();
    return 0;
}
