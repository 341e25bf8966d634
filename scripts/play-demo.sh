#!/usr/bin/env bash
# Set up, build and play the demo game: scripts/play-demo.sh [extra casework play flags]
# The transcript goes to stdout; the build's progress and, at the end, a summary of the run (scenes, levels
# won and lost, answers chosen, errors) go to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ ! -f build/build.ninja ]; then
  echo "play-demo: configuring the build in build/ (the first build takes a few minutes)" >&2
fi
bash scripts/configure.sh build
# Ninja's own progress lines ("[12/40] Building CXX object ..."), on stderr; nothing when up to date.
cmake --build build --target casework-tool | sed -u -e '/^ninja: no work to do/d' -e '/Re-checking globbed directories/d' >&2
# --trace=lines: each speech once typed and each answer chosen, the readable form of the golden transcript
# (examples/demo/walkthrough.expected holds every letter typed: --trace).
exec build/casework play examples/demo/game.json --input examples/demo/walkthrough.timeline --fresh --trace=lines --summary "$@"
