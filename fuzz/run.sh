#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS on its corpus, one after the other:
#   fuzz/run.sh SECONDS [layout|solution|model ...]
# The corpus of each target grows in build-fuzz/corpus/<target>; it starts from the seeds
# (test layouts, generated layouts, the layouts and solution files under fuzz/seeds, the stored
# models) and the inputs of past findings under tests/data/fuzz/<target>. A finding stops the
# run with the crashing input saved as build-fuzz/crash-* and a non-zero exit status.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [layout|solution|model ...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(layout solution model)

CXX=clang++ cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j2

seed_layouts() {
  local corpus=$1
  cp data/sample.ascii tests/data/*.ascii "$corpus"/
  local gen=build/tools/kerfel-gen
  if [ -x "$gen" ]; then
    for seed in 1 2 3; do "$gen" --wires 40 --seed "$seed" -o "$corpus/gen40_$seed.ascii"; done
    "$gen" --wires 15 --rows 1 --scale 3 -o "$corpus/gen15_scaled.ascii"
  fi
}

# Every stored model of the test layouts, one file each.
seed_models() {
  awk -v dir="$1" 'FNR == 1 { name = FILENAME; sub(/.*\//, "", name); sub(/\.lp$/, "", name) }
    /^\\ model / { out = dir "/" name "_" $3 ".lp"; next } { print > out }' tests/data/models/*.lp
}

for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  case $target in
    layout) seed_layouts "$corpus"; cp fuzz/seeds/layout/* "$corpus"/; max_len=16384 ;;
    solution) cp fuzz/seeds/solution/* "$corpus"/; max_len=4096 ;;
    model) seed_models "$corpus"; max_len=8192 ;;
    *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
  esac
  if [ -d "tests/data/fuzz/$target" ]; then cp "tests/data/fuzz/$target"/* "$corpus"/; fi
  echo "fuzzing $target for ${seconds}s"
  # Absolute paths: a target may change its working directory.
  nice -n 10 "build-fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" -timeout=30 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/" "$PWD/$corpus"
done
