#!/usr/bin/env bash
# Tests under AddressSanitizer and UndefinedBehaviorSanitizer, in a build
# folder of their own. The sanitized code is optimised lightly (-O1) and keeps
# line tables only (-g1): a report still names the line.
#
#   scripts/asan.sh engine   (the default) platform, base and
#                            the engine and their tests only (VARNOK_ENGINE_ONLY),
#                            reading the sample data set of the normal build
#                            (build/sample, made by scripts/setup.sh first);
#                            folder build-asan-engine.
#   scripts/asan.sh ui       the UI and engine tests; the UI tests start the front
#                            end, which stands on the simulation, so this builds
#                            the whole game library, the tools and the sample data
#                            sanitized; folder build-asan.
#   scripts/asan.sh all      every target and every ctest entry: all the test
#                            programs, the tools' tests, the game started
#                            headless and in windows on a virtual display
#                            (Xvfb, when installed), the twenty-season soaks;
#                            folder build-asan. Takes about an hour to build
#                            and an hour to run with 4 jobs on a busy machine.
#   scripts/asan.sh soak [N] the whole-game soak: varnok-world and the sample
#                            data built sanitized (folder build-asan), then N
#                            seasons (3 by default) through varnok-world --check,
#                            once without a user and once with a user at club 1,
#                            with leak checking on.
#
# VARNOK_ASAN_BUILD_DIR replaces the folder, VARNOK_JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
MODE="${1:-engine}"
JOBS="${VARNOK_JOBS:-$(nproc)}"
FLAGS=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_WERROR=ON -DVARNOK_ASAN=ON -DVARNOK_BENCH=OFF
       "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
if command -v ccache >/dev/null; then
    FLAGS+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Leaks inside system libraries are not the game's (scripts/lsan-suppressions.txt).
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/scripts/lsan-suppressions.txt print_suppressions=0}"
case "$MODE" in
    engine)
        BUILD_DIR="${VARNOK_ASAN_BUILD_DIR:-build-asan-engine}"
        SAMPLE="$(pwd)/${VARNOK_BUILD_DIR:-build}/sample"
        if [ ! -f "$SAMPLE/library/wad.r2" ]; then
            echo "asan.sh engine: no sample data set in $SAMPLE (run scripts/setup.sh first)" >&2
            exit 1
        fi
        cmake -S . -B "$BUILD_DIR" "${FLAGS[@]}" -DVARNOK_ENGINE_ONLY=ON "-DVARNOK_SAMPLE_DIR=$SAMPLE"
        cmake --build "$BUILD_DIR" -j "$JOBS"
        PATTERN='^(platform|base|engine3d)/'
        ;;
    ui)
        BUILD_DIR="${VARNOK_ASAN_BUILD_DIR:-build-asan}"
        cmake -S . -B "$BUILD_DIR" "${FLAGS[@]}"
        cmake --build "$BUILD_DIR" -j "$JOBS" --target test_ui_runtime test_ui_elements test_engine3d_core \
              test_engine3d_world
        PATTERN='^(ui|engine3d)/'
        ;;
    all)
        BUILD_DIR="${VARNOK_ASAN_BUILD_DIR:-build-asan}"
        cmake -S . -B "$BUILD_DIR" "${FLAGS[@]}"
        cmake --build "$BUILD_DIR" -j "$JOBS"
        PATTERN='.'
        ;;
    soak)
        SEASONS="${2:-3}"
        BUILD_DIR="${VARNOK_ASAN_BUILD_DIR:-build-asan}"
        cmake -S . -B "$BUILD_DIR" "${FLAGS[@]}"
        cmake --build "$BUILD_DIR" -j "$JOBS" --target varnok-world sample_data
        # A finding (a memory fault, a leak at exit, undefined behaviour) ends
        # the run with its stack and a failing status.
        export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
        export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
        WORLD=("$BUILD_DIR/tools/varnok-world" --data "$BUILD_DIR/sample" --seasons "$SEASONS" --check)
        echo "== $SEASONS seasons without a user"
        "${WORLD[@]}"
        echo "== $SEASONS seasons with a user at club 1"
        "${WORLD[@]}" --user-club 1
        exit 0
        ;;
    *)
        echo "usage: scripts/asan.sh [engine|ui|all|soak [seasons]]" >&2
        exit 2
        ;;
esac
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A finding (a memory fault, a leak, undefined behaviour) fails the test
# executable with its stack.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
ctest --test-dir "$BUILD_DIR" --timeout 600 -j "$JOBS" --output-on-failure -R "$PATTERN"
