#!/usr/bin/env bash
# Set up, build and play the demo game: scripts/play-demo.sh [extra casework play flags]
# The transcript goes to stdout; the build's progress and, at the end, a summary of the run (scenes, levels
# won and lost, answers chosen, errors) go to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ ! -f build/build.ninja ]; then
  echo "play-demo: configuring the build in build/ (the first build takes a few minutes)" >&2
  # The configuration of scripts/test.sh's build, so that running one after the other builds once.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ >/dev/null
fi
# Ninja's own progress lines ("[12/40] Building CXX object ..."), on stderr; nothing when up to date.
cmake --build build --target casework-tool | sed -u -e '/^ninja: no work to do/d' -e '/Re-checking globbed directories/d' >&2
exec build/casework play examples/demo/game.json --input examples/demo/walkthrough.timeline --fresh --trace --summary "$@"
