// varnok: the game.
//
//   varnok [--headless] [--developer] [--frames N] [--help]
//
// --headless runs the same start-up and loop on SDL's dummy video and audio
// drivers (no display, no sound card); --frames N ends the loop after N
// passes, as the quit message does; SIGINT and SIGTERM end it the same way,
// also from a modal dialog or message box. --developer shows the developer
// menu (the debug, memory and texture commands) instead of the player's.
// --help prints the usage (kUsage) and ends with 0; an unknown option or any
// other argument prints it to standard error and ends with 2. The data
// folder is $VARNOK_DATA, else found from the program's own place
// (data_folder.h).

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_limit.h"
#include "shell/game_app.h"

namespace {

extern "C" void OnQuitSignal(int) {
    varnok::platform::CWinApp::PostQuitFromSignal(0);
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& a : arguments) {
        if (a == "--headless") {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
    }
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    varnok::shell::CGameApp app;
    return app.RunApplication(arguments);
}
