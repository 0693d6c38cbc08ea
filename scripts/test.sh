#!/usr/bin/env bash
# Set-up, build and run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir "${VARNOK_BUILD_DIR:-build}" --timeout 300 -j "${VARNOK_JOBS:-$(nproc)}" --output-on-failure
