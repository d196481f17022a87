#!/bin/sh
# Builds the document fuzzer with clang (ASan, UBSan) and runs it on seeds made from the shipped
# content and the test fixtures.
#   fuzz/run.sh                 a fixed number of runs from the seeds alone, as CI does (FUZZ_RUNS); a
#                               timeout fails it only when the input also exceeds FUZZ_HANG_CPU_SECONDS
#                               of CPU time on replay
#   fuzz/run.sh --time 600      ten minutes, growing the corpus in build-fuzz/corpus
# A finding is written to build-fuzz/findings/ and the script fails; replay one with
#   build-fuzz/fuzz/document_fuzzer build-fuzz/findings/crash-...
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh fuzz

BUILD_DIR="${GRENADIER_FUZZ_BUILD_DIR:-build-fuzz}"
RUNS="${FUZZ_RUNS:-4000}"
SECONDS_TO_RUN=""
[ "${1:-}" = "--time" ] && SECONDS_TO_RUN="${2:?--time needs a number of seconds}"

cmake -S . -B "$BUILD_DIR" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Sanitize \
  -DGRENADIER_FUZZ=ON -DGRENADIER_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "${GRENADIER_JOBS:-$(nproc)}" --target document_fuzzer >/dev/null

# A seed is one byte naming what the document is read as (see DocumentFuzzer.cpp), then the text.
SEEDS="$BUILD_DIR/seeds"
rm -rf "$SEEDS"
mkdir -p "$SEEDS" "$BUILD_DIR/findings" "$BUILD_DIR/corpus"
n=0
find content tests/fixtures -name '*.json' | sort | while read -r file; do
  case "$file" in
    */scenes/*) kinds=0 ;;
    */templates/*) kinds=1 ;;
    */localization/*) kinds=3 ;;
    *PlayerData.json) kinds="2 4" ;;
    *) kinds=2 ;;
  esac
  for kind in $kinds; do
    n=$((n + 1))
    { printf "\\$(printf '%03o' "$kind")"; cat "$file"; } >"$SEEDS/seed-$n"
  done
done
printf '\004{"money": 250}' >"$SEEDS/saved-document"
printf '\003{"language": "English", "terms": {"Play": "Play"}}' >"$SEEDS/localization"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# An input is a hang when it takes HANG_CPU_SECONDS of CPU time. libFuzzer's own -timeout counts
# wall-clock time, which a busy machine stretches (an input that replays in 0.1 s once timed out at
# 13 s), so it gets a wide margin and each timeout it reports is judged again by CPU time below.
HANG_CPU_SECONDS="${FUZZ_HANG_CPU_SECONDS:-10}"
WALL_TIMEOUT=$((HANG_CPU_SECONDS * 6))
COMMON="-dict=fuzz/document.dict -max_len=65536 -timeout=$WALL_TIMEOUT -rss_limit_mb=2048 -artifact_prefix=$BUILD_DIR/findings/"
if [ -n "$SECONDS_TO_RUN" ]; then
  # shellcheck disable=SC2086
  exec "$BUILD_DIR/fuzz/document_fuzzer" $COMMON -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 \
    "$BUILD_DIR/corpus" "$SEEDS"
fi

# Replays one input with no wall-clock limit under a CPU-time limit: true when it finishes in time.
finishes_in_cpu_time() {
  # shellcheck disable=SC3045 # dash and bash both limit CPU seconds with ulimit -t
  (ulimit -t "$HANG_CPU_SECONDS" && exec "$BUILD_DIR/fuzz/document_fuzzer" -timeout=0 -runs=1 "$1") >/dev/null 2>&1
}

# CI: reproducible (fixed seeds, fresh corpus), a few seconds on two cores. A crash or a leak fails
# the run. A timeout fails it only when the input also runs out of CPU time on replay; one that
# finishes was slowed by the machine: it is kept in slow/ for a look, and the runs go on with the
# next seed.
rm -rf "$BUILD_DIR/ci-corpus" && mkdir -p "$BUILD_DIR/ci-corpus"
for seed in 1 2 3; do
  touch "$BUILD_DIR/ci-started"
  status=0
  # shellcheck disable=SC2086
  "$BUILD_DIR/fuzz/document_fuzzer" $COMMON -seed="$seed" -runs="$RUNS" "$BUILD_DIR/ci-corpus" "$SEEDS" || status=$?
  [ "$status" -eq 0 ] && exit 0
  found=$(find "$BUILD_DIR/findings" -type f -name 'timeout-*' -newer "$BUILD_DIR/ci-started")
  others=$(find "$BUILD_DIR/findings" -type f ! -name 'timeout-*' ! -name 'slow-unit-*' -newer "$BUILD_DIR/ci-started")
  # A crash, a leak or an interrupted run fails it as libFuzzer said.
  { [ -n "$found" ] && [ -z "$others" ]; } || exit "$status"
  for finding in $found; do
    if ! finishes_in_cpu_time "$finding"; then
      echo "error: $finding runs past ${HANG_CPU_SECONDS} s of CPU time: a hang" >&2
      exit "$status"
    fi
    mkdir -p "$BUILD_DIR/slow"
    mv "$finding" "$BUILD_DIR/slow/"
    echo "warning: $(basename "$finding") timed out on a busy machine but finishes within ${HANG_CPU_SECONDS} s of" \
      "CPU time; kept in $BUILD_DIR/slow/" >&2
  done
done
echo "warning: the machine was too busy to finish the fuzzing runs; no input hangs or crashes" >&2
