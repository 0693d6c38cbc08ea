#!/usr/bin/env bash
# Starts the game N times in a row (20 by default) under a virtual display,
# with the start-up movie and a key pressed at a random moment of most
# starts, and checks each time that the window's picture of the main menu
# (captured from the X server) is the picture Print Screen writes of the
# same frame. Runs the window test's case with more starts; the pictures of
# a start that differs are kept in <build>/window_pictures/.
#
#   bash scripts/window-starts.sh [N] [SEED]
#
# Needs a build (scripts/setup.sh) and the Debian packages xvfb, x11-apps
# and xdotool. Ends with 0 when every start showed Print Screen's picture.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VARNOK_BUILD_DIR:-build}"
starts="${1:-20}"
seed="${2:-$RANDOM}"
echo "window-starts: $starts starts, key moments from seed $seed"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VARNOK_SAMPLE_DATA="$(pwd)/$build/sample"
export VARNOK_WINDOW_STARTS="$starts" VARNOK_WINDOW_SEED="$seed"
exec "$build/tests/test_shell" \
    --gtest_filter='WindowPictureTest.AfterTheMovieTheWindowShowsPrintScreensPictureOfTheMainMenuStartAfterStart'
