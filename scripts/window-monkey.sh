#!/usr/bin/env bash
# Plays the game in its window under a virtual display with random keys,
# clicks and turns of the wheel from a seed, some in bursts within one frame,
# and checks that it still runs and answers (the window test's case, run
# longer: tests/shell/window_monkey_test.cpp). With --asan it plays the game
# of the sanitized build (scripts/asan.sh builds it; this script builds its
# game and sample data when missing), where a fault ends the game with a
# report. Each seed's inputs are logged one command a line in
# <build>/window_monkey/seed-<seed>.txt; a failing seed names its log and the
# game's output beside it.
#
#   bash scripts/window-monkey.sh [--asan] [--minutes M] [SEED ...]
#   bash scripts/window-monkey.sh [--asan] --replay LOG
#
# Ten minutes a seed by default; with no seed, one drawn at random. Needs a
# build (scripts/setup.sh) and the Debian packages xvfb and xdotool. Ends
# with 0 when every seed left the game running, with no report.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VARNOK_BUILD_DIR:-build}"
asan=0
minutes=10
replay=""
seeds=()
while (($#)); do
    case "$1" in
        --asan) asan=1 ;;
        --minutes) minutes="$2"; shift ;;
        --replay) replay="$2"; shift ;;
        -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
        *) seeds+=("$1") ;;
    esac
    shift
done
((${#seeds[@]})) || seeds=("$RANDOM")
game="$(pwd)/$build/varnok"
if ((asan)); then
    asan_dir="${VARNOK_ASAN_BUILD_DIR:-build-asan}"
    if [ ! -x "$asan_dir/varnok" ]; then
        # The sanitized build's configuration, as scripts/asan.sh makes it.
        flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_WERROR=ON -DVARNOK_ASAN=ON -DVARNOK_BENCH=OFF
               "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
        command -v ccache >/dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
        # Clang, as the README's sanitizer runs, unless CC and CXX name another.
        if command -v clang++ >/dev/null; then
            export CC="${CC:-clang}" CXX="${CXX:-clang++}"
        fi
        cmake -S . -B "$asan_dir" "${flags[@]}"
        cmake --build "$asan_dir" -j "${VARNOK_JOBS:-$(nproc)}" --target varnok
    fi
    game="$(pwd)/$asan_dir/varnok"
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VARNOK_SAMPLE_DATA="$(pwd)/$build/sample"
export VARNOK_MONKEY_GAME="$game" VARNOK_MONKEY_SECONDS=$((minutes * 60))
# A fault ends the sanitized game with its report (and a leak at its exit).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
filter='WindowMonkeyTest.RandomInputsFromASeedLeaveTheGameRunning'
if [ -n "$replay" ]; then
    echo "window-monkey: the inputs of $replay again, on $game"
    VARNOK_MONKEY_REPLAY="$(realpath "$replay")" VARNOK_MONKEY_LOG="$(realpath "$replay").again" \
        exec "$build/tests/test_shell" --gtest_filter="$filter"
fi
failed=()
for seed in "${seeds[@]}"; do
    echo "window-monkey: seed $seed, $minutes minutes, on $game"
    if ! VARNOK_MONKEY_SEED="$seed" "$build/tests/test_shell" --gtest_filter="$filter"; then
        failed+=("$seed")
    fi
done
if ((${#failed[@]})); then
    echo "window-monkey: the game failed under seeds ${failed[*]} (logs in $build/window_monkey/)" >&2
    exit 1
fi
echo "window-monkey: every seed left the game running (${seeds[*]})"
