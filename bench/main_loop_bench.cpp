// One idle pass of the game's main loop on the sample data set's first menu
// (the scene clock's tick, the flow chart's step, the scene drawn into the UI
// camera and the copy onto the window), headless on the memory window, at
// the UI's own 640 x 512 and at 1280 x 1024, where the copy is stretched
// with linear filtering.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/window.h"
#include "shell/game_app.h"
#include "ui/runtime/ui_system.h"

namespace {

using namespace varnok;

// A folder holding the sample data set without its start-up movie (links),
// and the user folders of the run.
std::filesystem::path PrepareFolders() {
    char pattern[] = "/tmp/varnok-loop-bench-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    const std::filesystem::path data = root / "data";
    std::filesystem::create_directories(data);
    for (const auto& entry : std::filesystem::directory_iterator(VARNOK_SAMPLE_DATA_DIR)) {
        if (entry.path().filename() != "Movies")
            std::filesystem::create_symlink(entry.path(), data / entry.path().filename());
    }
    setenv("VARNOK_DATA", data.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return root;
}

void BM_MainLoopIdlePass(benchmark::State& state) {
    const std::filesystem::path root = PrepareFolders();
    {
        shell::CGameApp app;
        app.SetWindowBackend(platform::WindowBackend::kNull);
        app.SetInstanceFolder((root / "run").string());
        app.SetCommandLine(platform::ParseCommandLine({"--headless"}));
        if (app.InitInstance() != 1) {
            state.SkipWithError("the game did not start");
            return;
        }
        while (!app.MovieReported()) {
        }
        // The registrations, the first menu and the size of the window.
        app.Frame()->GetWindow()->SetClientSize(static_cast<std::int32_t>(state.range(0)),
                                                static_cast<std::int32_t>(state.range(1)));
        std::int64_t pass = 0;
        for (int i = 0; i < 8; ++i) app.RunPass(pass++);
        app.UiSystem()->Fader().Clear();
        for (auto _ : state) {
            if (app.RunPass(pass++) != shell::CGameApp::LoopPass::kIdle)
                state.SkipWithError("a pass was not idle");
        }
        if (app.View()->LastFrameWidth() != state.range(0))
            state.SkipWithError("the window was not drawn at its size");
        state.counters["passes_per_second"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        app.ExitInstance();
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_MainLoopIdlePass)->Args({640, 512})->Args({1280, 1024})->Unit(benchmark::kMillisecond);

}  // namespace
