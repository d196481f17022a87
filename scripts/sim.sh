#!/bin/sh
# Installs what is missing, builds the game and plays it headless with the autopilot.
# Extra arguments go to `grenadier sim` (for example --seed 7 --json).
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
BUILD_DIR="${GRENADIER_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target grenadier
exec "$BUILD_DIR/src/app/grenadier" sim "$@"
