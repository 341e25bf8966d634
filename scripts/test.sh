#!/usr/bin/env bash
# Set up, build and run the whole test suite, as CI does: scripts/test.sh [--fast] [build-dir]
#
# Stages, in order (each prints its name and how long it took; the first failure stops the run):
#   format     every C++ file as clang-format writes it (.clang-format)
#   includes   the folder rules of the include graph, no cycle (scripts/check-includes.py, and its self-test)
#   build      g++, Release (what a user builds: -O3, where g++ warns differently), warnings as errors, in
#              build-dir (default: build)
#   tests      the CTest suite of that build
#   updates    the demo's saves of the last release tag (v*) still work in this version (casework compat
#              --old TAG, docs/updates.md); skipped, with a message, when the repository has no such tag
#   browser    `casework view` driven by headless Chromium (tests/view/view.test.mjs, playwright-core from
#              its lockfile, with pixelmatch and pngjs): the whole demo played by sight with the mouse, the
#              saved timeline replayed by play --expect, five screens against tests/view/screens/ (~25 s);
#              it fails when npm or chromium is missing (a developer may set CASEWORK_SKIP_BROWSER=1 to
#              skip it, with a message; CI never skips)
#   web        the WebAssembly player runtime built with Debian's emscripten (scripts/build-web.sh, in
#              build-dir-web, compiler cache when ccache is there), its size and the exported demo's folder
#              printed and held to their budgets (gzip -9: runtime 1,000,000 bytes, folder 2,000,000), then
#              the golden runs (demo in English and French, the tutorial) in Node from exported folders
#              (tests/web/node.test.mjs, with the browser store's write-through) and in Chromium from a
#              static server on 127.0.0.1, where the exported demo is also played by sight to the Bonus
#              scene and opened from disk (tests/view/web.test.mjs); each transcript the native golden
#   editor     `casework lsp` driven over stdio by the protocol's JSON-RPC library (tests/lsp/lsp.test.mjs,
#              vscode-jsonrpc from its lockfile), then the VS Code extension packaged into a .vsix
#              (editors/vscode/package.sh, its client and packager from their lockfile)
#   kill       100 runs killed at random moments, each store left checked (scripts/kill-test.py)
#   sanitize   clang with -Wshadow -Wpedantic and AddressSanitizer + UndefinedBehaviorSanitizer, in
#              build-dir-sanitize: the CTest suite, then the demo walkthrough against its golden transcript
#   arm64      the cross build for 64-bit ARM (cmake/toolchains/aarch64-linux-gnu.cmake, in build-dir-arm64,
#              no benchmarks), its CTest suite under qemu-aarch64, then the demo's English and French
#              walkthroughs and the tutorial's case against their golden transcripts, byte for byte the
#              ones of this machine (docs/porting.md)
#   fuzz       the libFuzzer harnesses of fuzz/, built on that sanitizer build (which carries the fuzzer's
#              coverage for them): each replays its regression inputs, then fuzzes for 25 s
#              (scripts/fuzz.sh; FUZZ_SECONDS=N changes the time, 0 skips the stage)
# --fast runs only build and tests (what a developer runs between edits).
set -euo pipefail
cd "$(dirname "$0")/.."

fast=0
if [ "${1:-}" = "--fast" ]; then fast=1; shift; fi
build=${1:-build}
jobs=$(nproc)

stage() {
  local name=$1; shift
  local start=$SECONDS
  echo "== $name" >&2
  "$@"
  echo "== $name: ok in $((SECONDS - start)) s" >&2
}

check_format() {
  # NUL-separated: some file names hold non-ASCII letters, which git would otherwise quote.
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h'
  else
    find src tests bench fuzz examples \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null
  fi | xargs -0 clang-format --dry-run --Werror
}

check_includes() {
  python3 scripts/check-includes.py --self-test
  python3 scripts/check-includes.py
}

build_gcc() {
  bash scripts/configure.sh "$build" # the configuration scripts/play-demo.sh builds too
  cmake --build "$build"
}

run_tests() {
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
}

check_updates() {
  local last
  if ! last=$(git describe --tags --abbrev=0 --match 'v*' 2>/dev/null); then
    echo "updates: skipped, no release tag (v*) to compare the demo with" >&2
    return 0
  fi
  "$build/casework" compat --old "$last" examples/demo/game.json
}

browser_test() {
  if [ "${CASEWORK_SKIP_BROWSER:-0}" = 1 ] && [ -z "${CI:-}" ]; then
    echo "browser: skipped, CASEWORK_SKIP_BROWSER=1 (the viewer is not tested in a browser)" >&2
    return 0
  fi
  local tool
  for tool in node npm chromium; do
    command -v "$tool" >/dev/null || { echo "browser: $tool is missing (scripts/setup.sh --test installs it)" >&2; return 1; }
  done
  (cd tests/view && npm ci --no-audit --no-fund --loglevel=error)
  node tests/view/view.test.mjs "$build/casework" "$build/view-test"
}

# The sizes a player's browser downloads (gzip -9, as a static host compresses): the runtime alone, and the
# whole exported demo; over either budget fails.
web_sizes() {
  local dir=$1 site="$1/size-demo" runtime folder=0 f
  rm -rf "$site"
  "$build/casework" export web examples/demo/game.json "$site" --runtime "$dir" >/dev/null
  runtime=$(gzip -9 -c "$dir/casework-player.js" | wc -c)
  for f in "$site"/*; do folder=$((folder + $(gzip -9 -c "$f" | wc -c))); done
  echo "web: player runtime $(wc -c <"$dir/casework-player.js") bytes, $runtime gzip -9 (budget 1000000);" \
    "exported demo folder $folder gzip -9 (budget 2000000)" >&2
  [ "$runtime" -le 1000000 ] || { echo "web: the player runtime is over its budget" >&2; return 1; }
  [ "$folder" -le 2000000 ] || { echo "web: the exported demo is over its budget" >&2; return 1; }
}

web_test() {
  local dir="$build-web" tool
  for tool in em++ node npm chromium; do
    command -v "$tool" >/dev/null || { echo "web: $tool is missing (scripts/setup.sh --test --web installs it)" >&2; return 1; }
  done
  JOBS=$jobs bash scripts/build-web.sh "$dir"
  web_sizes "$dir"
  node tests/web/node.test.mjs "$build/casework" "$dir" "$dir/node-test"
  (cd tests/view && npm ci --no-audit --no-fund --loglevel=error)
  node tests/view/web.test.mjs "$build/casework" "$dir" "$dir/browser-test"
}

editor_test() {
  local tool
  for tool in node npm; do
    command -v "$tool" >/dev/null || { echo "editor: $tool is missing (scripts/setup.sh --test installs it)" >&2; return 1; }
  done
  (cd tests/lsp && npm ci --no-audit --no-fund --loglevel=error)
  CASEWORK_TOOL="$build/casework" node --test tests/lsp/lsp.test.mjs
  bash editors/vscode/package.sh "$build/vsix"
}

kill_test() {
  python3 scripts/kill-test.py --build "$build" --kills 100
}

sanitize() {
  local dir="$build-sanitize"
  # Line tables are all a sanitizer's report needs (file:line in every frame); full debug information
  # would make this build half as long again.
  CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DCASEWORK_SANITIZE=ON -DCASEWORK_FUZZ=ON -DCASEWORK_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  # The suite plays the demo too; this is the walkthrough as a user runs it, with a progress file on disk.
  "$dir/casework" play examples/demo/game.json --input examples/demo/walkthrough.timeline --trace \
    --fresh --prefs "$dir/demo.prefs" --expect examples/demo/walkthrough.expected >/dev/null
}

# The golden runs, with the command that starts the tool in front ("$@"): a transcript that differs fails.
play_goldens() {
  "$@" play examples/demo/game.json --input examples/demo/walkthrough.timeline --trace --fresh \
    --expect examples/demo/walkthrough.expected >/dev/null
  "$@" play examples/demo/game.json --input examples/demo/walkthrough.fr.timeline --trace --fresh \
    --locale examples/demo/locale/fr.csv --expect examples/demo/walkthrough.fr.expected >/dev/null
  "$@" play examples/tutorial/game.json --input examples/tutorial/case.timeline --fresh --trace=lines \
    --expect examples/tutorial/case.expected >/dev/null
}

arm64() {
  local dir="$build-arm64"
  # The native build's optimisation without its debug information (which costs this build more than half
  # again its time and nobody reads under the emulator).
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DCASEWORK_BUILD_BENCH=OFF -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/aarch64-linux-gnu.cmake" >/dev/null
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  play_goldens qemu-aarch64 "$dir/casework"
}

fuzz() {
  bash scripts/fuzz.sh --build "$build-sanitize" "${FUZZ_SECONDS:-25}"
}

if [ "$fast" = 1 ]; then
  bash scripts/setup.sh
  stage build build_gcc
  stage tests run_tests
  exit 0
fi
bash scripts/setup.sh --test --web --cross arm64
stage format check_format
stage includes check_includes
stage build build_gcc
stage tests run_tests
stage updates check_updates
stage browser browser_test
stage web web_test
stage editor editor_test
stage kill kill_test
stage sanitize sanitize
stage arm64 arm64
[ "${FUZZ_SECONDS:-25}" = 0 ] || stage fuzz fuzz
echo "== all stages passed" >&2
