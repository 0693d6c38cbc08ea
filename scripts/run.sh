#!/usr/bin/env bash
# Set-up and build, then start the program with any arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exe="${VARNOK_BUILD_DIR:-build}/varnok"
if [ -x "$exe" ]; then
    exec "$exe" "$@"
fi
echo "Built. There is no game program to start yet (see README.md)."
