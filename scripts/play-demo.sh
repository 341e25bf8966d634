#!/usr/bin/env bash
# Set up, build and play the demo game: scripts/play-demo.sh [extra casework play flags]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target casework-tool >/dev/null
exec build/casework play examples/demo/game.json --input examples/demo/walkthrough.timeline --fresh --trace "$@"
