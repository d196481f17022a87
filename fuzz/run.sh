#!/bin/sh
# Builds the document fuzzer with clang (ASan, UBSan) and runs it on seeds made from the shipped
# content and the test fixtures.
#   fuzz/run.sh                 a fixed number of runs from the seeds alone, as CI does (FUZZ_RUNS)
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
COMMON="-dict=fuzz/document.dict -max_len=65536 -timeout=10 -rss_limit_mb=2048 -artifact_prefix=$BUILD_DIR/findings/"
if [ -n "$SECONDS_TO_RUN" ]; then
  # shellcheck disable=SC2086
  exec "$BUILD_DIR/fuzz/document_fuzzer" $COMMON -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 \
    "$BUILD_DIR/corpus" "$SEEDS"
fi
# CI: reproducible (fixed seed, fresh corpus), a few seconds on two cores.
rm -rf "$BUILD_DIR/ci-corpus" && mkdir -p "$BUILD_DIR/ci-corpus"
# shellcheck disable=SC2086
exec "$BUILD_DIR/fuzz/document_fuzzer" $COMMON -seed=1 -runs="$RUNS" "$BUILD_DIR/ci-corpus" "$SEEDS"
