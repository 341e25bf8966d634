#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ and runs each for SECONDS:
#   scripts/fuzz.sh [--build DIR] [--jobs N] SECONDS [loader|timeline|play ...]
#
# Each harness first replays its regression inputs (fuzz/regressions/HARNESS: the faults found so far,
# kept so that they stay mended), then fuzzes for SECONDS from a seed corpus made of the demo's files plus
# those inputs. New inputs that reach new code are kept in DIR/corpus/HARNESS, so a later run goes on
# from there. A crash, a leak, a sanitizer report or an input slower than 10 s stops the run with exit 1
# and leaves the input as DIR/fuzz-HARNESS/crash-* (replay it: DIR/fuzz/fuzz_HARNESS FILE).
#
# --build DIR  the build folder (default build-fuzz); CI passes its sanitizer build, which carries the
#              fuzzer's coverage already, so that only the harnesses are built here
# --jobs N     fuzzing processes per harness (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
jobs=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  sed -n '2,3p' "$0" >&2
  exit 2
fi
seconds=$1; shift
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(loader timeline play output)

bash scripts/setup.sh --test
if [ ! -f "$build/CMakeCache.txt" ]; then
  CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCASEWORK_FUZZ=ON -DCASEWORK_BUILD_TESTS=OFF -DCASEWORK_BUILD_BENCH=OFF >/dev/null
fi
grep -q '^CASEWORK_FUZZ:BOOL=ON' "$build/CMakeCache.txt" || cmake "$build" -DCASEWORK_FUZZ=ON >/dev/null
cmake --build "$build" --target "${harnesses[@]/#/fuzz_}"
# The harnesses run from their own work folders, so the build folder is named absolutely from here on.
build=$(realpath "$build")

# The seed corpus, made anew from the demo each run so that it follows the demo's files. The loader's
# input is a game's files packed as GameFolder.h reads them: the whole demo in one input, and every file
# of the demo alone as a scene.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/loader" "$seeds/timeline" "$seeds/play" "$seeds/output"
python3 - "$seeds/loader" <<'EOF'
import pathlib, sys
demo = pathlib.Path("examples/demo")
out = pathlib.Path(sys.argv[1])
files = sorted(p for p in demo.rglob("*") if p.suffix in (".json", ".dlg"))
packed = b"\0".join(str(p.relative_to(demo)).encode() + b"\n" + p.read_bytes() for p in files)
(out / "demo").write_bytes(packed)
for p in files:
    (out / ("file-" + str(p.relative_to(demo)).replace("/", "-"))).write_bytes(p.read_bytes())
EOF
cp examples/demo/walkthrough.timeline "$seeds/timeline/walkthrough"
cp examples/demo/walkthrough.timeline "$seeds/play/walkthrough"
# The output harness: a timeline, NUL, "KEY\nVALUE", NUL, a folder's name.
{ cat examples/demo/walkthrough.timeline; printf '\0LevelTry\n2\0demo'; } >"$seeds/output/walkthrough"

# "== fuzz HARNESS: N executions, WHAT": N summed over the processes of the run in folder $1 (with --jobs,
# each job's log; fuzz.log then repeats them).
executions() {
  local logs=("$1"/fuzz.log)
  [ -f "$1/fuzz-0.log" ] && logs=("$1"/fuzz-[0-9]*.log)
  awk -v h="$h" -v what="$2" '/^stat::number_of_executed_units/ {n += $2}
    END {print "== fuzz " h ": " n + 0 " executions, " what}' "${logs[@]}" >&2
}

root=$(pwd)
status=0
for h in "${harnesses[@]}"; do
  fuzzer="$build/fuzz/fuzz_$h"
  regressions="$root/fuzz/regressions/$h"
  corpus="$build/corpus/$h"
  work="$build/fuzz-$h"
  rm -f "$work"/fuzz*.log  # this run's logs only: what earlier runs found stays until cleared
  mkdir -p "$corpus" "$work"
  echo "== fuzz $h: the regression inputs, then $seconds s" >&2
  # Files given by name are run once each: every regression input must pass as it is.
  if ! "$fuzzer" -timeout=10 "$regressions"/* >"$work/regressions.log" 2>&1; then
    tail -40 "$work/regressions.log" >&2
    status=1
    continue
  fi
  # The loader's inputs are whole games (the packed demo is about 50 KB); timelines are short.
  max_len=4096
  [ "$h" = loader ] && max_len=65536
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
  # In the work folder: libFuzzer writes the logs of parallel jobs into the current folder.
  if (cd "$work" && "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
      -print_final_stats=1 -artifact_prefix="$work/" "${parallel[@]}" \
      "$corpus" "$seeds/$h" "$regressions" >fuzz.log 2>&1); then
    executions "$work" "nothing found"
  else
    # What was found, and where its input is; "|| true": head closes the pipe early on purpose.
    grep -h -E -A12 'ERROR|runtime error|Test unit written' "$work"/fuzz*.log | head -80 >&2 || true
    executions "$work" "FOUND something: see the inputs in $work"
    status=1
  fi
done
exit $status
