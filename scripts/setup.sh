#!/bin/sh
# Installs the Debian packages Grenadier builds on; a quiet no-op when all are present.
# `setup.sh fuzz` adds clang and its libFuzzer runtime for fuzz/run.sh.
set -eu

PACKAGES="build-essential cmake pkg-config
  libbullet-dev librecast-dev libsqlite3-dev libsdl2-dev libgl-dev libegl-dev
  libglm-dev nlohmann-json3-dev libfmt-dev libcli11-dev libstb-dev libtweeny-dev
  libopenal-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core chromium"
[ "${1:-}" = fuzz ] && PACKAGES="$PACKAGES clang-14 libclang-rt-14-dev"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "setup: installing$missing" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-upgrade --no-install-recommends $missing >/dev/null
