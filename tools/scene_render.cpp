// scene-render: loads a binary menu scene and draws one frame of it through
// the software device into a PNG, so a menu can be looked at without the game.
//
//   scene-render [--data <data folder>] [--hub <row>] [--steps <n>] <scene file> <out.png>
//
// The options come in any order, before or after the two file names. The
// scene is played as the game plays its menus: a flow chart whose start
// leads to a menu of that scene is started and the menu manager draws it.
// --hub opens the hub tree menu over the scene (its texts from a new game
// on the data folder) and the sub-menu of hub row <row> (0..6; -1 none).
// --steps draws the frame after n more frames whose scene clock advanced by
// one unit each, so an animation of the menu shows as it stands at step n.
//
// The data folder is --data, else $VARNOK_DATA, else the folder beside the
// program. The scene is "menus\<file name part>.mnb" in it; the picture is
// 640 x 512, the virtual screen the menus are laid out on.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/front_end.h"
#include "platform/path.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/scene_frame.h"
#include "world/game_world.h"

namespace {

constexpr const char* kUsage =
    "usage: scene-render [--data <data folder>] [--hub <row>] [--steps <n>] <scene file> <out.png>\n"
    "Draws one frame of the binary menu scene menus\\<scene file> (640 x 512) into a PNG,\n"
    "played through the flow chart as the game plays its menus.\n"
    "Options may come in any order, before or after the file names.\n"
    "--hub opens the hub tree menu over it (texts from a new game on the data folder)\n"
    "and the sub-menu of hub row <row>: rows 1..6 open a sub-menu; row 0 is a screen\n"
    "jump and opens none, nor does -1.\n"
    "--steps <n> (0..100000) draws the frame after n more frames of one clock step\n"
    "each, so the menu's animations show as they stand at step n.\n"
    "The data folder is --data, else $VARNOK_DATA, else the folder beside the program.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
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
        } else if (a.empty() || a[0] == '-') {
            return Usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return Usage();
    // The picture goes where the caller named it, whatever the data folder.
    std::error_code ec;
    const std::string out = std::filesystem::absolute(files[1], ec).string();
    if (data.empty()) data = varnok::platform::DataRoot();
    varnok::platform::SetBaseFolder(data);
    // The front end's answers and menus (the hub's kinds) before the UI starts.
    varnok::frontend::RegisterFrontEnd();
    varnok::ui::SceneFrameRenderer renderer;
    std::string error;
    if (!renderer.Open(&error) || !renderer.Load(files[0].c_str(), &error)) {
        std::fprintf(stderr, "scene-render: %s\n", error.c_str());
        return 1;
    }
    // The hub's texts come from the language table of a running world.
    varnok::GameWorld world;
    if (hub) {
        const varnok::PackedDate start = varnok::PackedDate::Make(2006, 6, 25);
        if (world.NewGame(start, 1, nullptr, nullptr, nullptr, nullptr, 0) != 0) {
            std::fprintf(stderr, "scene-render: no game could be started on %s for the hub's texts\n",
                         data.c_str());
            return 1;
        }
        if (!renderer.OpenHubMenu(hubRow)) {
            std::fprintf(stderr, "scene-render: the hub tree menu could not be made\n");
            return 1;
        }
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
    return 0;
}
