#!/usr/bin/env bash
# Compiles and links the whole tree with clang, warnings as errors, in a build
# folder of its own (build-clang), so that a construct clang refuses or warns
# about is found as the gcc build finds its own: every library, the game, the
# tools, the test programs, the benchmarks and the fuzz replay. Nothing is run
# and no sample data set is made. The code is not optimised and keeps no
# debug information (clang's warnings do not depend on either), which makes
# the build a fraction of the gcc build's time. Installs Debian's clang when
# it is missing. CI runs it beside its tests (.ci/run).
#
#   scripts/clang-build.sh
#
# VARNOK_CLANG_BUILD_DIR replaces the folder, VARNOK_JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends clang
fi
BUILD_DIR="${VARNOK_CLANG_BUILD_DIR:-build-clang}"
JOBS="${VARNOK_JOBS:-$(nproc)}"
FLAGS=(-G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
       -DVARNOK_WERROR=ON -DVARNOK_SAMPLE_DATA=OFF
       "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g0 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O0 -g0 -DNDEBUG")
if command -v ccache >/dev/null; then
    FLAGS+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" "${FLAGS[@]}"
cmake --build "$BUILD_DIR" -j "$JOBS"
