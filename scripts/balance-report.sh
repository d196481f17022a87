#!/bin/sh
# Installs what is missing, builds the game, plays 100 seeded campaigns of the shipped content and
# writes the balance report to docs/: balance-report.html, balance-report.csv, and the plot the
# README shows (balance-first-attempt-wins.svg). Extra arguments go to `grenadier sim --report`
# (for example --campaigns 20 --jobs 4); build output goes to stderr.
set -eu
cd "$(dirname "$0")/.."
./scripts/sim.sh --report docs/balance-report.html --campaigns 100 "$@"
# Each plot is one line of the page: take the win-rate plot's SVG as a picture of its own.
grep 'id="first-attempt-wins"' docs/balance-report.html | sed -e 's/^.*\(<svg .*<\/svg>\).*$/\1/' \
  > docs/balance-first-attempt-wins.svg
