#!/usr/bin/env bash
# Set-up and build, then start the program with any arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exe="${VARNOK_BUILD_DIR:-build}/varnok"
if [ -x "$exe" ]; then
    exec "$exe" "$@"
fi
# Until the game window exists, run the world without one: a new game on the
# sample data set, advanced day by day through the core worker.
exec "${VARNOK_BUILD_DIR:-build}/tools/varnok-world" --days 30 "$@"
