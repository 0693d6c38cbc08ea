#!/usr/bin/env bash
# Prints the fingerprints that a change meant to keep the game's behaviour
# must leave as they are: a season (365 days, seed 777) of the sample world,
# of the world five times its size and of the largest world; the watched
# matches of the user's first 60 days (seed 1, club 1) played frame by frame;
# and the bytes of a save taken after 200 days with a user. Run it on the
# build before and after the change and compare the two outputs.
#
#   scripts/world-checksums.sh [BUILD_DIR]      (default: build)
#
# The sample world is the build's (target sample_data), the larger worlds
# the benchmark's (target bench_worlds); the script builds them when they
# are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
world="$build/tools/varnok-world"
worlds="$build/bench_worlds"
[ -x "$world" ] || { echo "no $world: build the tools first" >&2; exit 1; }
if [ ! -f "$build/sample_data.stamp" ]; then
    cmake --build "$build" --target sample_data >/dev/null
fi
if [ ! -f "$worlds/x5.stamp" ] || [ ! -f "$worlds/largest.stamp" ]; then
    cmake --build "$build" --target bench_worlds >/dev/null
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" HOME="$scratch"
sum() { "$world" "$@" 2>/dev/null | tail -n 1; }
echo "season 1x:      $(sum --seed 777 --days 365)"
echo "season 5x:      $(sum --data "$worlds/x5" --seed 777 --days 365)"
echo "season largest: $(sum --data "$worlds/largest" --seed 777 --days 365)"
echo "watched 60 d:   $(sum --seed 1 --user-club 1 --days 60 --watch --watch-speed 3)"
"$world" --seed 1 --user-club 1 --days 200 --save "$scratch/200.sav" >/dev/null 2>&1
echo "save 200 d:     $(sha256sum "$scratch/200.sav" | cut -d' ' -f1)"
