#!/bin/sh
# The game in a browser: installs what is missing (Debian's emscripten and chromium, puppeteer-core
# from npm under web/), builds the libraries once into a cache outside the tree, builds `grenadier`
# for the web from the same CMake project and serves the page.
#
#   scripts/web.sh                  build, then serve on 127.0.0.1 (the port is printed)
#   scripts/web.sh --listen-all     serve on every interface, for a phone on the same network
#   scripts/web.sh --port N         serve on port N (default: a free one)
#   scripts/web.sh --build-only     build, do not serve
#   scripts/web.sh --test           build, then run the headless-browser test (web/test/e2e.mjs)
#
#   GRENADIER_WEB_CACHE  where the libraries are built (default: the user's cache directory)
#   GRENADIER_WEB_BUILD  the build directory (default: build-web)
#   GRENADIER_JOBS       parallel jobs (default: the number of cores, at most 6)
#   GRENADIER_NATIVE     with --test: the native program, whose `sim` the browser build's must equal
set -eu
cd "$(dirname "$0")/.."
ROOT="$(pwd)"

MODE=serve
HOST=127.0.0.1
PORT=0
while [ $# -gt 0 ]; do
  case "$1" in
    --listen-all) HOST=0.0.0.0 ;;
    --port) PORT="$2"; shift ;;
    --build-only) MODE=build ;;
    --test) MODE=test ;;
    *) echo "web.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

JOBS="${GRENADIER_JOBS:-$(nproc)}"
[ "$JOBS" -gt 6 ] && [ -z "${GRENADIER_JOBS:-}" ] && JOBS=6
BUILD_DIR="${GRENADIER_WEB_BUILD:-build-web}"
CACHE_ROOT="${GRENADIER_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/grenadier-web}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Debian's emscripten finds its node modules only here; node 20 runs its output only without fetch.
export NODE_PATH=/usr/share/nodejs

log() { echo "web: $*" >&2; }

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

install_packages() {
  # node and npm may come from elsewhere than Debian (npm's package conflicts with other nodes).
  missing=""
  command -v node >/dev/null || missing="nodejs"
  command -v npm >/dev/null || missing="$missing npm"
  for p in emscripten chromium dpkg-dev libglm-dev nlohmann-json3-dev libfmt-dev libcli11-dev \
           libstb-dev libtweeny-dev libgl-dev fonts-dejavu-core python3-fonttools; do
    installed "$p" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  log "installing$missing"
  $SUDO apt-get update -qq >/dev/null
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq --no-upgrade --no-install-recommends $missing >/dev/null
}

# Source packages come through apt with a private list and state under the cache, so the system's
# sources stay as they are. The archive may not serve the version installed natively: then the
# newest one it serves (sid's) is taken.
APT_DIR=""
apt_private() {
  apt-get -o Dir::Etc::SourceList="$APT_DIR/sources" -o Dir::Etc::SourceParts=/nonexistent \
    -o Dir::State::Lists="$APT_DIR/lists" -o APT::Sandbox::User=root "$@"
}

enable_sources() {
  APT_DIR="$CACHE_ROOT/apt"
  [ -f "$APT_DIR/sources" ] && return 0
  mkdir -p "$APT_DIR/lists/partial"
  uri="$(sed -n 's/^URIs: //p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)"
  [ -n "$uri" ] || uri="$(sed -n 's/^deb \([^ ]*\) .*/\1/p' /etc/apt/sources.list 2>/dev/null | head -n 1)"
  [ -n "$uri" ] || { echo "web.sh: no Debian archive found in apt's sources" >&2; exit 1; }
  printf 'deb-src %s bookworm main\ndeb-src %s sid main\n' "$uri" "$uri" >"$APT_DIR/sources.new"
  mv "$APT_DIR/sources.new" "$APT_DIR/sources"
  apt_private update -qq >/dev/null 2>&1 || { rm -f "$APT_DIR/sources"; echo "web.sh: apt update failed" >&2; exit 1; }
}

fetch_source() {  # package; prints the unpacked upstream tree
  tree="$WORK/$1"
  if [ ! -d "$tree" ]; then
    mkdir -p "$WORK/download"
    orig=""
    for suite in bookworm sid; do
      (cd "$WORK/download" && apt_private source --download-only -qq "$1/$suite" >/dev/null 2>&1) || true
      orig="$(ls "$WORK/download/$1"_*.orig.tar.* 2>/dev/null | sort -V | head -n 1)"
      [ -n "$orig" ] && break
    done
    [ -n "$orig" ] || { echo "web.sh: the archive serves no source of $1" >&2; exit 1; }
    log "source of $1: $(basename "$orig")"
    mkdir -p "$tree.tmp" && tar -xf "$orig" -C "$tree.tmp" --strip-components=1 && mv "$tree.tmp" "$tree"
  fi
  echo "$tree"
}

emcmake_build() {  # source dir, build dir, prefix, cmake arguments...
  src="$1"; bld="$2"; prefix="$3"; shift 3
  emcmake cmake -S "$src" -B "$bld" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CXX_FLAGS="-ffp-contract=off" -DCMAKE_C_FLAGS="-ffp-contract=off" "$@" >"$bld.log" 2>&1 ||
    { tail -n 30 "$bld.log" >&2; exit 1; }
  cmake --build "$bld" -j "$JOBS" >>"$bld.log" 2>&1 && cmake --install "$bld" >>"$bld.log" 2>&1 ||
    { tail -n 30 "$bld.log" >&2; exit 1; }
}

build_sdl() {
  src="$(fetch_source libsdl2)"
  emcmake_build "$src" "$WORK/sdl-build" "$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_bullet() {
  src="$(fetch_source bullet)"
  emcmake_build "$src" "$WORK/bullet-build" "$PREFIX" -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
}

build_recast() {
  src="$(fetch_source recastnavigation)"
  emcmake_build "$src" "$WORK/recast-build" "$PREFIX" -DBUILD_SHARED_LIBS=OFF -DRECASTNAVIGATION_DEMO=OFF \
    -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
}

build_sqlite() {
  src="$(fetch_source sqlite3)"
  # The source tree makes its amalgamation with tclsh; one file then compiles in seconds.
  if [ ! -f "$WORK/sqlite3.c" ]; then
    installed tcl || $SUDO apt-get install -y -qq --no-install-recommends tcl >/dev/null
    mkdir -p "$WORK/sqlite-amalgamation"
    (cd "$WORK/sqlite-amalgamation" && "$src/configure" >/dev/null 2>&1 && make sqlite3.c >/dev/null 2>&1) ||
      { echo "web.sh: cannot make SQLite's amalgamation" >&2; exit 1; }
    cp "$WORK/sqlite-amalgamation/sqlite3.c" "$WORK/sqlite-amalgamation/sqlite3.h" "$WORK/"
  fi
  mkdir -p "$PREFIX/include" "$PREFIX/lib"
  emcc -O2 -ffp-contract=off -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -c "$WORK/sqlite3.c" \
    -o "$WORK/sqlite3.o"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$WORK/sqlite3.o"
  cp "$WORK/sqlite3.h" "$PREFIX/include/"
}

# Header-only libraries from their Debian packages, copied so that /usr/include never is on emcc's path.
copy_headers() {
  mkdir -p "$PREFIX/include"
  for d in glm nlohmann tweeny fmt CLI stb KHR; do
    rm -rf "${PREFIX:?}/include/$d"
    cp -r "/usr/include/$d" "$PREFIX/include/$d"
  done
  # The core profile's declarations only: emscripten's own GL headers stay in charge of the rest.
  mkdir -p "$PREFIX/include/GL"
  cp /usr/include/GL/glcorearb.h "$PREFIX/include/GL/"
  mkdir -p "$PREFIX/share/fonts"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$PREFIX/share/fonts/"
}

# Debian ships stb's implementations as a shared library; the browser's come from the same headers.
build_stb() {
  mkdir -p "$PREFIX/lib"
  printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n' >"$WORK/stb.c"
  emcc -O2 -ffp-contract=off -isystem "$PREFIX/include/stb" -c "$WORK/stb.c" -o "$WORK/stb.o"
  emar rcs "$PREFIX/lib/libstb.a" "$WORK/stb.o"
}

# The page's font: DejaVu Sans cut to the Latin, punctuation and arrow blocks, which hold every text
# of the languages the game ships, without hinting (stb_truetype reads only outlines and kerning): 25 kB
# gzipped of the whole font's 380. Made beside the libraries, outside their once-only build.
WEB_FONT_BLOCKS="U+0020-017F,U+2000-206F,U+20AC,U+2190-21FF,U+FFFD"
subset_font() {
  font="$PREFIX/share/fonts/DejaVuSans-web.ttf"
  [ -f "$font" ] && return 0
  mkdir -p "$PREFIX/share/fonts"
  /usr/bin/python3 -m fontTools.subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --unicodes="$WEB_FONT_BLOCKS" \
    --layout-features='*' --no-hinting --output-file="$font.tmp" 2>/dev/null ||
    { echo "web.sh: cannot cut DejaVu Sans for the page (python3-fonttools)" >&2; exit 1; }
  mv "$font.tmp" "$font"
}

build_dependencies() {
  key="emscripten-$(dpkg-query -W -f='${Version}' emscripten)"
  for p in libsdl2-dev libbullet-dev librecast-dev libsqlite3-dev libglm-dev nlohmann-json3-dev libfmt-dev libcli11-dev libstb-dev libtweeny-dev libgl-dev; do
    key="$key-$p-$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || echo none)"
  done
  PREFIX="$CACHE_ROOT/$(echo "$key" | md5sum | cut -c1-16)"
  WORK="$PREFIX/src"
  [ -f "$PREFIX/done" ] && return 0
  log "building the libraries for the web into $PREFIX (once; a few minutes)"
  mkdir -p "$WORK"
  echo "$key" >"$PREFIX/key"
  enable_sources
  copy_headers
  build_stb
  build_sqlite
  build_recast
  build_bullet
  build_sdl
  touch "$PREFIX/done"
}

build_game() {
  [ -f "$BUILD_DIR/CMakeCache.txt" ] ||
    emcmake cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DGRENADIER_WEB_DEPS="$PREFIX" \
      -DGRENADIER_BENCH=OFF -DGRENADIER_WERROR="${GRENADIER_WERROR:-OFF}" >/dev/null
  # The page's program, and the command line under node (for the comparison with the native one).
  cmake --build "$BUILD_DIR" -j "$JOBS" --target grenadier_web grenadier
}

install_puppeteer() {
  [ -d web/test/node_modules/puppeteer-core ] && return 0
  log "installing puppeteer-core under web/test"
  (cd web/test && npm ci --no-audit --no-fund --silent >/dev/null)
}

install_packages
build_dependencies
subset_font
build_game
SITE="$ROOT/$BUILD_DIR/site"
case "$MODE" in
  build) log "built $SITE" ;;
  serve) exec node web/serve.mjs --root "$SITE" --host "$HOST" --port "$PORT" ;;
  test)
    install_puppeteer
    node web/test/e2e.mjs --root "$SITE" --out "$ROOT/$BUILD_DIR/e2e"
    if [ -n "${GRENADIER_NATIVE:-}" ]; then
      node web/test/same-sim.mjs --native "$GRENADIER_NATIVE" --wasm "$BUILD_DIR/src/app/grenadier.js" --content content
    fi ;;
esac
