#!/usr/bin/env bash
# The UI and engine tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build folder of their own (build-asan, or $VARNOK_ASAN_BUILD_DIR). Only
# those test executables and what they need are built: the game library (the
# UI tests start the front end, which stands on the simulation), the sample
# data and the tools that make it. The sanitized code is optimised lightly
# (-O1) and keeps line tables only (-g1): a report still names the line.
# Extra arguments go to the configure step; VARNOK_ASAN_TESTS replaces the
# ctest pattern of the tests to run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VARNOK_ASAN_BUILD_DIR:-build-asan}"
JOBS="${VARNOK_JOBS:-$(nproc)}"
TESTS=(test_ui_runtime test_ui_elements test_engine3d_core test_engine3d_world)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_WERROR=ON -DVARNOK_ASAN=ON \
      -DVARNOK_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "$@"
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${TESTS[@]}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A finding (a memory fault, a leak, undefined behaviour) fails the test
# executable with its stack.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
ctest --test-dir "$BUILD_DIR" --timeout 300 -j "$JOBS" --output-on-failure \
      -R "${VARNOK_ASAN_TESTS:-^(ui|engine3d)/}"
