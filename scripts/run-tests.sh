#!/usr/bin/env bash
# Runs every registered test of a build folder, after starting the local services they need.
set -euo pipefail
BUILD_DIR="${1:-build}"
cd "$(dirname "$0")/.."

# Services (for example a local PostgreSQL server) print the environment the tests need.
if [ -f scripts/test-services.sh ]; then
  eval "$(bash scripts/test-services.sh)"
fi

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)"
