#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds into build/. Safe to run again: it only does what is left.
set -euo pipefail
cd "$(dirname "$0")/.."

# xvfb and x11-apps (its screen capture, xwd) let a test start the game in a
# real window on a virtual display; xdotool types and clicks into it.
PACKAGES=(g++ lld cmake ninja-build pkg-config zlib1g-dev libpng-dev libsdl2-dev libfreetype-dev fonts-dejavu-core
          libgtest-dev libgmock-dev libbenchmark-dev xvfb x11-apps xdotool)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

BUILD_DIR="${VARNOK_BUILD_DIR:-build}"
JOBS="${VARNOK_JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_WERROR=ON "$@"
cmake --build "$BUILD_DIR" -j "$JOBS"
