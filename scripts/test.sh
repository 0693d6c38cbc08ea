#!/usr/bin/env bash
# Set-up, build and run every test. Each ctest entry (a test suite, or one
# long case) carries its own timeout; --timeout is only the limit of an entry
# that has none. Arguments go to the configure step (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh "$@"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir "${VARNOK_BUILD_DIR:-build}" --timeout 300 -j "${VARNOK_JOBS:-$(nproc)}" --output-on-failure
