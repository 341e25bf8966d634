#!/usr/bin/env bash
# The explorer's runs per minute on one core, two builds side by side:
#
#   scripts/explore-speed.sh OLD_DIR OLD_CASEWORK NEW_DIR NEW_CASEWORK [CORE] [ROUNDS]
#
# Each build plays `explore examples/demo/game.json --seed 1 --runs 100 --jobs 1` from its own source
# folder (an older build refuses fields the demo has gained since, so each plays the demo of its commit),
# ROUNDS times each (default 5), taking turns so that a change in the machine's load falls on both, pinned
# to one core (default 13). Prints every wall time, the medians, runs per minute and their ratio.
# docs/engine.md shows how the older build is made.
set -euo pipefail

if [[ $# -lt 4 ]]; then
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
old_dir=$1 old_bin=$(realpath "$2") new_dir=$3 new_bin=$(realpath "$4") core=${5:-13} rounds=${6:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Wall seconds of one exploration by casework $2, played in source folder $1.
once() {
    local start end
    start=$(date +%s.%N)
    (cd "$1" && taskset -c "$core" "$2" explore examples/demo/game.json --seed 1 --runs 100 --jobs 1 \
        --out "$out/explore" >/dev/null)
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$(((${#} + 1) / 2))p"; }

old=() new=()
for ((i = 0; i < rounds; ++i)); do
    old+=("$(once "$old_dir" "$old_bin")")
    new+=("$(once "$new_dir" "$new_bin")")
done
mo=$(median "${old[@]}") mn=$(median "${new[@]}")
echo "old: ${old[*]}"
echo "new: ${new[*]}"
printf 'median wall time: old %.3f s, new %.3f s\n' "$mo" "$mn"
printf 'runs per minute on one core: old %.0f, new %.0f (%.2fx)\n' "$(echo "6000 / $mo" | bc -l)" \
    "$(echo "6000 / $mn" | bc -l)" "$(echo "$mo / $mn" | bc -l)"
