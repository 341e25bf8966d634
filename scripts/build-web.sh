#!/usr/bin/env bash
# Builds the WebAssembly player runtime with Debian's emscripten (scripts/setup.sh --web installs it):
#   scripts/build-web.sh [build-dir]     (default build-web)
# and leaves it where `casework export web` looks by default: build-dir/casework-player.js (pass it with
# --runtime build-dir, or copy the file into a folder named web/ beside the casework executable). The
# compiler cache is used when ccache is installed. See docs/web.md.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}
command -v em++ >/dev/null || { echo "build-web.sh: em++ is missing (scripts/setup.sh --web installs it)" >&2; exit 1; }
# emscripten's JavaScript optimiser needs Debian's acorn module, which Node finds only on this path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/emscripten.cmake" "${launcher[@]}" >/dev/null
cmake --build "$build" --target casework-player -j "${JOBS:-$(nproc)}"
