// scene-render: loads a binary menu scene and draws one frame of it through
// the software device into a PNG, so a menu can be looked at without the game.
//
//   scene-render [--data <data folder>] [--hub <row>] <scene file> <out.png>
//
// --hub opens the hub tree menu over the scene (its texts from a new game
// on the data folder) and the sub-menu of hub row <row> (0..6; -1 none).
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
    "usage: scene-render [--data <data folder>] [--hub <row>] <scene file> <out.png>\n"
    "Draws one frame of the binary menu scene menus\\<scene file> (640 x 512) into a PNG.\n"
    "--hub opens the hub tree menu over it (texts from a new game on the data folder)\n"
    "and the sub-menu of hub row <row> (0..6; -1 for none).\n"
    "The data folder is --data, else $VARNOK_DATA, else the folder beside the program.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string data;
    if (args.size() >= 2 && args[0] == "--data") {
        data = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    bool hub = false;
    std::int32_t hubRow = -1;
    if (args.size() >= 2 && args[0] == "--hub") {
        char* end = nullptr;
        const long row = std::strtol(args[1].c_str(), &end, 10);
        if (end == args[1].c_str() || *end != '\0' || row < -1 || row > 6) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        hub = true;
        hubRow = static_cast<std::int32_t>(row);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2 || args[0].empty() || args[0][0] == '-' || args[1].empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The picture goes where the caller named it, whatever the data folder.
    std::error_code ec;
    const std::string out = std::filesystem::absolute(args[1], ec).string();
    if (data.empty()) data = varnok::platform::DataRoot();
    varnok::platform::SetBaseFolder(data);
    // The front end's answers and menus (the hub's kinds) before the UI starts.
    varnok::frontend::RegisterFrontEnd();
    varnok::ui::SceneFrameRenderer renderer;
    std::string error;
    if (!renderer.Open(&error) || !renderer.Load(args[0].c_str(), &error)) {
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
    const std::int32_t drawn = renderer.DrawFrame();
    if (drawn <= 0) {
        std::fprintf(stderr, "scene-render: nothing of the scene could be drawn\n");
        return 1;
    }
    if (!renderer.SavePng(out.c_str(), &error)) {
        std::fprintf(stderr, "scene-render: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (640 x 512, %d elements drawn)\n", out.c_str(), static_cast<int>(drawn));
    return 0;
}
