#!/usr/bin/env bash
# Benchmark: builds kerfel in Release mode, generates layouts of the given sizes with kerfel-gen,
# decomposes each of them (and the real layouts, when present) with "-report" in a scratch
# directory, through the solver script (runs/NAME.*) and with the in-process solver "-solver fast"
# (one thread: runs/NAME.fast.*; two threads on the generated and on the real layout of most input
# wires: runs/NAME.fast2.*),
# and writes docs/BENCHMARKS.md with the figures of every run.
#
# Parameters (environment):
#   SIZES                     wire counts to generate (default "1000 10000 100000 1000000"; empty: none)
#   KERFEL_SOLVER_TIMELIMIT   seconds per solver run (default 10); passed on to the solver
#   BENCH_DIR                 where layouts and run records are kept (default: a new temporary directory);
#                             generated layouts already there are reused
#   REAL_DIR                  directory of real layouts (default ../shared/layouts/real next to the repository);
#                             skipped when absent
#   REAL                      names of the real layouts to run, without .ascii (default: all in REAL_DIR)
#   SEED                      generator seed (default 1)
#   OUT                       the document to write (default docs/BENCHMARKS.md)
#   SOLVE_MAX_WIRES           layouts of more wires (generated) or elements (real) are not solved
#                             (default: all are solved): a stand-in answers every model with all
#                             variables 0 at once, so their colour assignment time is writing and
#                             reading back the models only
#   FAST                      1 (default) runs "-solver fast" as well; 0 skips those runs
#   SCRIPT                    1 (default) runs the solver script; 0 skips those runs
#   STANDIN                   the solver behind the script: kerfel-milp (default, solver/gurobi.sh) or
#                             highs (the HiGHS stand-in solver/gurobi-highs.sh, for comparison)
#   FAST_REPEAT               runs of each "-solver fast" record (default 1); the one of median colour
#                             assignment time is kept, so that a busy moment of the machine does not
#                             decide the figures
#   RUN_TIMEOUT               seconds after which a run is stopped (default: none); a stopped run
#                             leaves no report and shows as such in the document
#   REUSE                     1 keeps every run whose report runs/NAME*.json is already in BENCH_DIR
#                             instead of running it again (default 0); the document is written from
#                             whatever records BENCH_DIR holds for the layouts, reused or not
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

SIZES="${SIZES-1000 10000 100000 1000000}"
export KERFEL_SOLVER_TIMELIMIT="${KERFEL_SOLVER_TIMELIMIT:-10}"
BENCH_DIR="${BENCH_DIR:-$(mktemp -d /tmp/kerfel-bench.XXXXXX)}"
REAL_DIR="${REAL_DIR:-$root/../shared/layouts/real}"
SEED="${SEED:-1}"
OUT="${OUT:-$root/docs/BENCHMARKS.md}"
mkdir -p "$BENCH_DIR/layouts" "$BENCH_DIR/runs" "$BENCH_DIR/nosolve" "$BENCH_DIR/highs"
export SOLVE_MAX_WIRES="${SOLVE_MAX_WIRES:-}"
FAST="${FAST:-1}"
SCRIPT="${SCRIPT:-1}"
STANDIN="${STANDIN:-kerfel-milp}"
case "$STANDIN" in
  kerfel-milp | highs) ;;
  *) echo "bench: STANDIN is kerfel-milp or highs, not '$STANDIN'" >&2; exit 1 ;;
esac
REUSE="${REUSE:-0}"
RUN_TIMEOUT="${RUN_TIMEOUT:-}"
export FAST_REPEAT="${FAST_REPEAT:-1}"

# The stand-in for the runs that are not solved.
cat >"$BENCH_DIR/nosolve/gurobi.sh" <<'EOF'
#!/bin/sh
{ echo '# not solved (benchmark)'; awk '/^Binaries/{b=1;next} /^End/{b=0} b{print $1, 0}' problem.lp; } > problem.sol
EOF
chmod +x "$BENCH_DIR/nosolve/gurobi.sh"
ln -sf "$root/solver/gurobi-highs.sh" "$BENCH_DIR/highs/gurobi.sh"

if [ ! -x /usr/bin/time ]; then
  echo "bench: /usr/bin/time is missing (Debian package 'time')" >&2
  exit 1
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target kerfel kerfel-gen kerfel-milp >/dev/null

# The solver search path for a layout of the given size: the stand-in above when it is too large.
solver_path() {
  if [ -n "$SOLVE_MAX_WIRES" ] && [ "$1" -gt "$SOLVE_MAX_WIRES" ]; then
    echo "$BENCH_DIR/nosolve:$PATH"
  elif [ "$STANDIN" = highs ]; then
    echo "$BENCH_DIR/highs:$PATH"
  else
    echo "$PATH:$root/solver"
  fi
}

# One run: record name, layout, the search path and further kerfel options; leaves stdout,
# /usr/bin/time's record and the report in runs/NAME.* (kept as they are with REUSE=1).
run() {
  local name="$1" layout="$2" path="$3" work
  shift 3
  if [ "$REUSE" = 1 ] && [ -s "$BENCH_DIR/runs/$name.json" ]; then
    echo "bench: $name (reused)" >&2
    return
  fi
  work="$(mktemp -d "$BENCH_DIR/work.XXXXXX")"
  echo "bench: $name" >&2
  local limit=()
  if [ -n "$RUN_TIMEOUT" ]; then limit=(timeout --kill-after=10 "$RUN_TIMEOUT"); fi
  (cd "$work" && PATH="$path" "${limit[@]}" /usr/bin/time -v "$root/build/kerfel" -inlib "$layout" "$@" \
      -report "$BENCH_DIR/runs/$name.json" >"$BENCH_DIR/runs/$name.out" 2>"$BENCH_DIR/runs/$name.time") ||
    echo "bench: $name ended with an error, see $BENCH_DIR/runs/$name.out" >&2
  rm -rf "$work"
}

# A "-solver fast" run made FAST_REPEAT times: record name, layout, further kerfel options; the
# run of median colour assignment wall time is kept as the record.
run_fast() {
  local name="$1" layout="$2" k median
  shift 2
  if [ "$REUSE" = 1 ] && [ -s "$BENCH_DIR/runs/$name.json" ]; then
    echo "bench: $name (reused)" >&2
    return
  fi
  for ((k = 1; k <= FAST_REPEAT; k++)); do run "$name.try$k" "$layout" "$PATH" -solver fast "$@"; done
  median="$(/usr/bin/python3 - "$BENCH_DIR/runs" "$name" "$FAST_REPEAT" <<'PY'
import json, os, sys
runs, name, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
def wall(k):
    try:
        with open(os.path.join(runs, f"{name}.try{k}.json")) as f:
            return json.load(f)["wall_seconds"]["color_assignment"]
    except (OSError, ValueError, KeyError):
        return float("inf")
tries = sorted(range(1, count + 1), key=wall)
print(tries[(count - 1) // 2])
PY
)"
  for ext in out time json; do
    if [ -e "$BENCH_DIR/runs/$name.try$median.$ext" ]; then
      mv "$BENCH_DIR/runs/$name.try$median.$ext" "$BENCH_DIR/runs/$name.$ext"
    fi
  done
  rm -f "$BENCH_DIR/runs/$name".try*
}

# Input wires of a layout by its reports, fast run first; the given estimate when there is none.
input_wires() {
  local name="$1" estimate="$2" report
  for report in "$BENCH_DIR/runs/$name.fast.json" "$BENCH_DIR/runs/$name.json"; do
    if [ -s "$report" ]; then
      /usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["totals"]["input_wires"])' \
        "$report" 2>/dev/null && return
    fi
  done
  echo "$estimate"
}

# Both solver paths on one layout: name, layout and its size (wires or elements). The layout of
# most input wires so far is kept in largest, largest_layout and largest_wires.
run_layout() {
  local name="$1" layout="$2" size="$3" wires
  if [ "$SCRIPT" = 1 ]; then run "$name" "$layout" "$(solver_path "$size")"; fi
  if [ "$FAST" = 1 ]; then run_fast "$name.fast" "$layout"; fi
  names+=("$name")
  wires="$(input_wires "$name" "$size")"
  if [ -z "$largest" ] || [ "$wires" -gt "$largest_wires" ]; then
    largest="$name" largest_layout="$layout" largest_wires="$wires"
  fi
}

# The two-thread run of the largest layout so far, then a fresh start for the next group.
run_largest_with_two_threads() {
  if [ "$FAST" = 1 ] && [ -n "$largest" ]; then
    run_fast "$largest.fast2" "$largest_layout" -threads 2
  fi
  largest="" largest_layout="" largest_wires=0
}

names=()
largest="" largest_layout="" largest_wires=0
for n in $SIZES; do
  layout="$BENCH_DIR/layouts/gen_$n.ascii"
  [ -s "$layout" ] || build/tools/kerfel-gen --wires "$n" --seed "$SEED" -o "$layout"
  run_layout "gen_$n" "$layout" "$n"
done
run_largest_with_two_threads

if [ -d "$REAL_DIR" ]; then
  for layout in "$REAL_DIR"/*.ascii; do
    base="$(basename "$layout" .ascii)"
    if [ -n "${REAL:-}" ] && ! [[ " $REAL " == *" $base "* ]]; then continue; fi
    run_layout "$base" "$layout" "$(grep -cE '^(BOUNDARY|BOX)' "$layout" || true)"
  done
fi
run_largest_with_two_threads

mkdir -p "$(dirname "$OUT")"
/usr/bin/python3 "$root/bench/summarize.py" "$BENCH_DIR/runs" "$OUT" "${names[@]}"
echo "bench: wrote $OUT (records in $BENCH_DIR)" >&2

# ---- lean runs (bench/lean.sh): with LEAN_BEFORE=/path/to/old/kerfel, whole "-solver fast" runs
# of this build beside that one on generated sizes LEAN_SIZES (default: SIZES) and the real
# layouts; the table goes to $BENCH_DIR/lean.md. ----
if [ -n "${LEAN_BEFORE:-}" ]; then
  BEFORE="$LEAN_BEFORE" AFTER="$root/build/kerfel" SIZES="${LEAN_SIZES-$SIZES}" REAL_DIR="$REAL_DIR" \
    BENCH_DIR="$BENCH_DIR/lean" OUT="$BENCH_DIR/lean.md" "$root/bench/lean.sh"
fi
# ---- end of the lean runs ----
