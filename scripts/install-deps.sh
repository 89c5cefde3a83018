#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and `make run` need; only what is missing.
# Idempotent: a second run installs nothing and touches no package index.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config clang-format
  # the linker (cmake/Linker.cmake): several times faster than GNU ld on the test programs
  lld
  # the fuzzing harnesses (scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  # engine
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libbox2d-dev libfontconfig-dev libcli11-dev
  # client
  libcurl4-openssl-dev zlib1g-dev nlohmann-json3-dev libpugixml-dev libgmp-dev libpcre2-dev libicu-dev
  # server
  libboost-dev libssl-dev libsqlite3-dev libpq-dev postgresql libhiredis-dev
  # the command lines of the game and the server
  libcli11-dev
  # the local fleet (scripts/cluster.sh) and its tests: Redis and the balancer
  redis-server haproxy
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev wrk curl
  # tools: the balance report
  python3 gnuplot-nox time
  # bench_frame's OpenGL half: a virtual display and Mesa's software OpenGL
  xvfb xauth libgl1-mesa-dri libglx-mesa0
  # art and fonts
  xdg-utils famfamfam-flag-png fonts-dejavu-core fonts-wqy-microhei fonts-nanum fonts-tlwg-garuda-ttf fonts-tlwg-loma-ttf
  # web build (scripts/build-web-deps.sh builds the libraries from Debian's sources) and its browser test
  emscripten dpkg-dev m4 python3-fonttools chromium chromium-driver
  # packages: `make package` (CPack with dpkg-shlibdeps, manual pages by help2man) and the checks of what it
  # writes (lintian, the desktop entry and AppStream validators, systemd-analyze for the service's hardening)
  lintian desktop-file-utils appstream help2man file systemd
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

# Node.js and npm (emscripten, the web build's tests under node, the browser test's npm packages): Debian's
# packages where the machine has none; a Node.js installed some other way, with its own npm, is used as it is.
command -v node > /dev/null || missing+=(nodejs)
command -v npm > /dev/null || missing+=(npm)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
