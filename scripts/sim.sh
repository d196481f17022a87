#!/bin/sh
# Installs what is missing, builds the game and runs it headless (`grenadier sim`).
# Extra arguments go to `grenadier sim` (for example --seed 7 --json); build output goes to stderr.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
BUILD_DIR="${GRENADIER_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "${GRENADIER_JOBS:-$(nproc)}" --target grenadier >&2
exec "$BUILD_DIR/src/app/grenadier" sim "$@"
