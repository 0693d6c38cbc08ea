#!/usr/bin/env bash
# Set-up and build, then start the game with any arguments given
# (--headless, --frames N), on the sample data set unless VARNOK_DATA names
# another data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build="${VARNOK_BUILD_DIR:-build}"
export VARNOK_DATA="${VARNOK_DATA:-$(pwd)/$build/sample}"
exec "$build/varnok" "$@"
