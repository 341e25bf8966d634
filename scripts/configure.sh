#!/usr/bin/env bash
# Configure the g++ build that scripts/play-demo.sh and scripts/test.sh share: scripts/configure.sh [dir]
# (default build). One configuration for both, so running them one after the other builds the code once.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ >/dev/null
