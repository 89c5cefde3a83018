#!/usr/bin/env bash
# Builds the libraries of the web (WebAssembly) build from Debian's own source packages with emscripten,
# static, into a cache folder that later runs reuse:
#   SDL2, SDL2_ttf (HarfBuzz), SDL2_image (its stb decoders and SVG), SDL2_mixer (WAV and stb_vorbis),
#   freetype, harfbuzz, zlib, Box2D, PCRE2, pugixml, GMP, ICU's common library, googletest; nlohmann-json's
#   headers are copied.
# The sources come through `apt-get source` with a private deb-src list (the system's apt settings are
# left alone). Each library is rebuilt only when its source version, its recipe in this file, the
# compiler or a library it is built on changes.
#
#   scripts/build-web-deps.sh            build what is missing or stale; prints the prefix last
#   scripts/build-web-deps.sh --prefix   print the prefix only
#   scripts/build-web-deps.sh --lock     print the prefix's lock file only (see below)
#
# PV_WEB_DEPS_DIR chooses the cache folder (default: $XDG_CACHE_HOME/prismvolley/web-deps, else
# ~/.cache/prismvolley/web-deps); JOBS the parallel jobs of each build; PV_WEB_DEPS_ONLY="zlib pugixml"
# builds just the libraries named (trying one recipe, or this script itself).
#
# One cache serves every clone on the machine, and two `make test` runs may reach it at once. Runs of this
# script take turns (build.lock): the second waits, then finds built what the first built. A web build
# holds the prefix's lock (prefix.lock, printed by --lock) shared while it reads the libraries, and a run
# that must rebuild or reinstall a library takes it exclusively, so it waits for those builds to finish and
# none of them ever reads a half-installed library. A run with nothing stale never touches the prefix.
set -euo pipefail

CACHE="${PV_WEB_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/prismvolley/web-deps}"
PREFIX="$CACHE/prefix"
PREFIX_LOCK="$CACHE/prefix.lock"
case "${1:-}" in
  --prefix)
    echo "$PREFIX"
    exit 0
    ;;
  --lock)
    mkdir -p "$CACHE" && touch "$PREFIX_LOCK"
    echo "$PREFIX_LOCK"
    exit 0
    ;;
esac
JOBS="${JOBS:-$(nproc)}"
APT_DIR="$CACHE/apt"
SRC_DIR="$CACHE/src"
BUILD_DIR="$CACHE/build"
STAMP_DIR="$CACHE/stamps"
LOG_DIR="$CACHE/logs"

# Emscripten's optimiser loads acorn from Debian's node modules.
export NODE_PATH=/usr/share/nodejs
# Optimised; C++ with exceptions, as the game code that links these libraries catches them.
export CFLAGS="-O2"
export CXXFLAGS="-O2 -fexceptions"
TOOLCHAIN="$(emcc --version | head -n 1)"

mkdir -p "$CACHE"
# One run at a time (held until this script ends).
exec 9>> "$CACHE/build.lock"
if ! flock -n 9; then
  echo "build-web-deps: another run is updating $CACHE; waiting for it" >&2
  flock 9
fi
exec 8>> "$PREFIX_LOCK"

# Takes the prefix for writing, once web builds that read it are done; both chains below share this
# script's hold, so the second call returns at once.
lock_prefix() {
  if ! flock -n 8; then
    echo "build-web-deps: waiting for the web builds that read $PREFIX" >&2
    flock 8
  fi
}

mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$SRC_DIR" "$BUILD_DIR" "$STAMP_DIR" \
  "$LOG_DIR" "$PREFIX"

# ---- sources ------------------------------------------------------------------------------------------

APT_OPTS=(-o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache" -o Dir::State::status=/dev/null
  -o APT::Sandbox::User=root)

# The deb-src lines mirror the system's Debian archives (suites of the installed release).
write_source_list() {
  local codename keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  {
    echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main"
    echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename-updates main"
    echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $codename-security main"
  } > "$APT_DIR/sources.list.new"
  if ! cmp -s "$APT_DIR/sources.list.new" "$APT_DIR/sources.list"; then
    mv "$APT_DIR/sources.list.new" "$APT_DIR/sources.list"
    rm -f "$APT_DIR/updated"
  else
    rm -f "$APT_DIR/sources.list.new"
  fi
}

# Refreshes the private source index once a day (and forgets the versions chosen from the old one).
update_index() {
  if [ -z "$(find "$APT_DIR/updated" -mmin -1440 2>/dev/null)" ]; then
    apt-get "${APT_OPTS[@]}" -qq update
    rm -f "$SRC_DIR"/*.chosen
    touch "$APT_DIR/updated"
  fi
}

# The versions of a source package the index knows, newest first.
source_versions() {
  apt-cache "${APT_OPTS[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -rVu
}

# Sets SOURCE_VERSION and SOURCE_PATH for a source package, fetching and unpacking (with Debian's patches)
# the newest version whose files the archive serves.
fetch_source() {
  local package="$1" version dir chosen="$SRC_DIR/$1.chosen"
  if [ -f "$chosen" ]; then
    read -r SOURCE_VERSION SOURCE_PATH < "$chosen"
    [ -d "$SOURCE_PATH" ] && return 0
  fi
  for version in $(source_versions "$package"); do
    dir="$SRC_DIR/$package-${version//:/_}"
    if [ ! -f "$dir/.unpacked" ]; then
      rm -rf "$dir"
      mkdir -p "$dir"
      if ! (cd "$dir" && apt-get "${APT_OPTS[@]}" -qq source "$package=$version" > "$LOG_DIR/fetch-$package.log" 2>&1); then
        rm -rf "$dir"
        continue
      fi
      touch "$dir/.unpacked"
    fi
    SOURCE_VERSION="$version"
    SOURCE_PATH="$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    echo "$SOURCE_VERSION $SOURCE_PATH" > "$chosen"
    return 0
  done
  echo "build-web-deps: no source of $package could be fetched (see $LOG_DIR/fetch-$package.log)" >&2
  return 1
}

# ---- builds -------------------------------------------------------------------------------------------

cmake_build() {
  local name="$1" source="$2"
  shift 2
  rm -rf "$BUILD_DIR/$name"
  emcmake cmake -S "$source" -B "$BUILD_DIR/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$BUILD_DIR/$name" -j "$JOBS"
  cmake --install "$BUILD_DIR/$name"
}

# Debian's zlib source lacks a file its CMake build wants; its own configure builds it.
build_zlib() {
  rm -rf "$BUILD_DIR/zlib" && cp -a "$1" "$BUILD_DIR/zlib"
  (cd "$BUILD_DIR/zlib" && emconfigure ./configure --static --prefix="$PREFIX" && emmake make -j "$JOBS" libz.a &&
    emmake make install)
}

build_freetype() {
  cmake_build freetype "$1" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
}

build_harfbuzz() {
  cmake_build harfbuzz "$1" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_TESTS=OFF
}

build_sdl2() {
  cmake_build sdl2 "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
}

build_sdl2_ttf() {
  cmake_build sdl2_ttf "$1" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
}

build_sdl2_image() {
  cmake_build sdl2_image "$1" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_BMP=ON \
    -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_JPG_SAVE=OFF
}

build_sdl2_mixer() {
  cmake_build sdl2_mixer "$1" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF
}

build_box2d() {
  cmake_build box2d "$1" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}

build_pcre2() {
  cmake_build pcre2 "$1" -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF \
    -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBEDIT=OFF \
    -DPCRE2_SUPPORT_LIBREADLINE=OFF
}

build_pugixml() {
  cmake_build pugixml "$1" -DPUGIXML_BUILD_TESTS=OFF
}

# Debian's GMP source lacks doc/Makefile.in (the manual is not free); the build skips that folder. The
# generic C code serves wasm; the tools GMP runs while building are built for this machine.
build_gmp() {
  rm -rf "$BUILD_DIR/gmp" && cp -a "$1" "$BUILD_DIR/gmp"
  (cd "$BUILD_DIR/gmp" &&
    sed -i -e 's/ doc\/Makefile//' configure &&
    sed -i -e 's/^\(SUBDIRS = .*\) doc\b/\1/' Makefile.in &&
    CC_FOR_BUILD=gcc emconfigure ./configure --host=none --disable-assembly --enable-cxx --disable-shared \
      --enable-static --prefix="$PREFIX" &&
    emmake make -j "$JOBS" && emmake make install)
}

# ICU's common library only (the game folds case with it; its case tables are compiled in) over ICU's stub
# data, compiled straight from the sources: ICU's own cross build wants a native build of its tools first.
build_icu() {
  local source="$1/source" out="$BUILD_DIR/icu"
  rm -rf "$out" && mkdir -p "$out"
  ls "$source"/common/*.cpp "$source"/stubdata/stubdata.cpp | xargs -P "$JOBS" -I{} sh -c \
    'em++ -std=c++17 $CXXFLAGS -DU_COMMON_IMPLEMENTATION -DU_STATIC_IMPLEMENTATION -DU_ENABLE_DYLOAD=0 \
       -I"$1/common" -c "$2" -o "$3/$(basename "$(dirname "$2")")-$(basename "$2" .cpp).o"' _ "$source" {} "$out"
  rm -f "$PREFIX/lib/libicuuc.a"
  emar rcs "$PREFIX/lib/libicuuc.a" "$out"/*.o
  mkdir -p "$PREFIX/include/unicode"
  cp "$source"/common/unicode/*.h "$PREFIX/include/unicode/"
}

build_googletest() {
  cmake_build googletest "$1" -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON
}

# Header-only: the installed Debian package's headers, copied so that the web build includes nothing from
# the system's include folder (again only when they changed).
copy_nlohmann_json() {
  if diff -rq /usr/include/nlohmann "$PREFIX/include/nlohmann" > /dev/null 2>&1; then
    return 0
  fi
  lock_prefix
  rm -rf "$PREFIX/include/nlohmann"
  mkdir -p "$PREFIX/include"
  cp -a /usr/include/nlohmann "$PREFIX/include/nlohmann"
}

# ---- driver -------------------------------------------------------------------------------------------

declare -A KEYS=()

# True when NAME is to be built: every library, or those PV_WEB_DEPS_ONLY names.
wanted() {
  [ -z "${PV_WEB_DEPS_ONLY:-}" ] || [[ " $PV_WEB_DEPS_ONLY " == *" $1 "* ]]
}

# build NAME SOURCE_PACKAGE [DEPENDENCIES...]: builds NAME unless its stamp matches the current key.
build() {
  local name="$1" package="$2" dep key
  shift 2
  wanted "$name" || return 0
  fetch_source "$package"
  key="$package $SOURCE_VERSION | $TOOLCHAIN | $CFLAGS | $CXXFLAGS | $(declare -f "build_$name" | sha256sum | cut -c1-16)"
  for dep in "$@"; do
    key+=" | ${KEYS[$dep]}"
  done
  key="$(echo "$key" | sha256sum | cut -c1-32)"
  KEYS[$name]="$key"
  if [ "$(cat "$STAMP_DIR/$name" 2>/dev/null)" = "$key" ]; then
    return 0
  fi
  echo "build-web-deps: building $name ($package $SOURCE_VERSION)"
  lock_prefix
  local start=$SECONDS
  if ! "build_$name" "$SOURCE_PATH" > "$LOG_DIR/$name.log" 2>&1; then
    echo "build-web-deps: $name failed; the end of $LOG_DIR/$name.log:" >&2
    tail -n 30 "$LOG_DIR/$name.log" >&2
    return 1
  fi
  echo "$key" > "$STAMP_DIR/$name"
  echo "build-web-deps: $name built in $((SECONDS - start)) s"
}

# The SDL chain and the rest share nothing, and the slowest steps (SDL2's and GMP's configure) run one check
# at a time: two chains side by side keep two cores busy.
sdl_chain() {
  build zlib zlib
  build freetype freetype zlib
  build harfbuzz harfbuzz freetype
  build sdl2 libsdl2
  build sdl2_ttf libsdl2-ttf sdl2 freetype harfbuzz
  build sdl2_image libsdl2-image sdl2
  build sdl2_mixer libsdl2-mixer sdl2
}

other_chain() {
  build gmp gmp
  build icu icu
  build box2d box2d
  build pcre2 pcre2
  build pugixml pugixml
  build googletest googletest
}

write_source_list
update_index
copy_nlohmann_json
# Sources first, one apt-get at a time (the two chains then find them unpacked): NAME:SOURCE_PACKAGE.
for library in zlib:zlib freetype:freetype harfbuzz:harfbuzz sdl2:libsdl2 sdl2_ttf:libsdl2-ttf \
  sdl2_image:libsdl2-image sdl2_mixer:libsdl2-mixer gmp:gmp icu:icu box2d:box2d pcre2:pcre2 pugixml:pugixml \
  googletest:googletest; do
  if wanted "${library%%:*}"; then
    fetch_source "${library#*:}"
  fi
done
sdl_chain &
sdl_pid=$!
other_chain &
other_pid=$!
failed=0
wait "$sdl_pid" || failed=1
wait "$other_pid" || failed=1
if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "$PREFIX"
