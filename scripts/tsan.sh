#!/usr/bin/env bash
# The threaded test programs under ThreadSanitizer, in a build folder of their
# own (build-tsan): every ctest entry of the folders whose code runs on more
# than one thread -- platform (sound mixing, the movie clock), base (locks,
# the heaps), world (the core worker), ui/runtime and engine3d/world (their
# loaders and the frame's worker), frontend (the pages that post to the core)
# and shell (the game started headless and in windows on a virtual display,
# when Xvfb is installed). The sanitized code is optimised lightly (-O1) and
# keeps line tables only (-g1): a report still names both threads' lines.
# A report fails its entry. Takes about an hour to build and half an hour to
# run with 4 jobs on a busy machine.
#
#   scripts/tsan.sh
#
# VARNOK_TSAN_BUILD_DIR replaces the folder, VARNOK_JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${VARNOK_JOBS:-$(nproc)}"
BUILD_DIR="${VARNOK_TSAN_BUILD_DIR:-build-tsan}"
FLAGS=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_WERROR=ON -DVARNOK_TSAN=ON -DVARNOK_BENCH=OFF
       "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
if command -v ccache >/dev/null; then
    FLAGS+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" "${FLAGS[@]}"
cmake --build "$BUILD_DIR" -j "$JOBS" --target test_platform test_base test_world test_ui_runtime \
      test_engine3d_world test_frontend test_shell
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# halt_on_error: the first race ends the program with both stacks and a
# failing status, so ctest shows the entry as failed.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
ctest --test-dir "$BUILD_DIR" --timeout 600 -j "$JOBS" --output-on-failure \
      -R '^(platform|base|world|ui/runtime|engine3d/world|frontend|shell)/'
