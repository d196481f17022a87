#!/bin/sh
# Installs what is missing, builds everything and runs every test.
#   GRENADIER_BUILD_DIR (default build), GRENADIER_BUILD_TYPE (default RelWithDebInfo),
#   GRENADIER_SANITIZE=ON for ASan+UBSan, GRENADIER_WERROR=ON, GRENADIER_JOBS (default: every core).
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh

BUILD_DIR="${GRENADIER_BUILD_DIR:-build}"
SANITIZE="${GRENADIER_SANITIZE:-OFF}"
JOBS="${GRENADIER_JOBS:-$(nproc)}"
BENCH=ON
[ "$SANITIZE" = ON ] && BENCH=OFF

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${GRENADIER_BUILD_TYPE:-RelWithDebInfo}" -DGRENADIER_SANITIZE="$SANITIZE" \
  -DGRENADIER_WERROR="${GRENADIER_WERROR:-OFF}" -DGRENADIER_BENCH="$BENCH" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 300
