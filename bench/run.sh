#!/usr/bin/env bash
# Benchmark: builds kerfel in Release mode, generates layouts of the given sizes and seeds with
# kerfel-gen, decomposes each of them (and the real and synthetic layouts of the shared folder,
# when present) with "-report" in a scratch directory, through the solver script (runs/NAME.*),
# with the in-process solver "-solver fast" (one thread: runs/NAME.fast.*; with "-timelimit":
# runs/NAME.fast10.*; two threads on the generated and on the real layout of most input wires:
# runs/NAME.fast2.*) and with "-solver exact" per component (kerfel-exact-measure, one thread:
# runs/NAME.exact.tsv, and the longer runs of some components: runs/NAME.exact300.cN.tsv),
# decomposes the bundled sample through the solver script as ./run.sh does (runs/sample.*),
# runs kerfel-mpi with 1, 2 and 4 ranks on large layouts (runs/NAME.mpiN.*; without result
# files, so each rank keeps only its own components, and again with "-report" for the
# objective only: runs/NAME.mpiN.objective.*), and writes
# docs/BENCHMARKS.md with the figures of every run.
#
# Parameters (environment):
#   SIZES                     wire counts to generate (default "300 1000 10000"; empty: none)
#   SEEDS                     generator seeds, each with every size (default "1 2 3"); the
#                             layouts are named gen_WIRES_sSEED
#   KERFEL_SOLVER_TIMELIMIT   seconds per solver run (default 10); passed on to the solver
#   BENCH_DIR                 where layouts and run records are kept (default: a new temporary directory);
#                             generated layouts already there are reused
#   REAL_DIR                  directory of real layouts (default ../shared/layouts/real next to the repository);
#                             skipped when absent
#   REAL                      names of the real layouts to run, without .ascii (default: all in REAL_DIR)
#   SYNTH_DIR                 directory of synthetic layouts (default ../shared/layouts/synthetic next
#                             to the repository); skipped when absent
#   SYNTH                     names of the synthetic layouts to run, without .ascii (default: all in SYNTH_DIR)
#   OUT                       the document to write (default docs/BENCHMARKS.md)
#   SOLVE_MAX_WIRES           layouts of more wires (generated) or elements (real) are not solved
#                             (default: all are solved): a stand-in answers every model with all
#                             variables 0 at once, so their colour assignment time is writing and
#                             reading back the models only
#   FAST                      1 (default) runs "-solver fast" as well; 0 skips those runs
#   FAST_TIMELIMIT            seconds of the "-solver fast -timelimit" runs (default 10; empty: none)
#   SCRIPT                    1 runs the solver script on every layout; 0 (default) skips those runs
#                             (the stand-in behind it is the exact solver, which the exact runs
#                             measure per component)
#   STANDIN                   the solver behind the script: kerfel-milp (default, solver/gurobi.sh) or
#                             highs (the HiGHS stand-in solver/gurobi-highs.sh, for comparison)
#   SAMPLE                    1 (default) decomposes data/sample.ascii through the solver script as
#                             ./run.sh does (solver/gurobi.sh after PATH, its default time limit)
#   FAST_REPEAT               runs of each "-solver fast" record (default 1); the one of median colour
#                             assignment time is kept, so that a busy moment of the machine does not
#                             decide the figures
#   EXACT                     1 (default) measures "-solver exact" per component; 0 skips it
#   EXACT_LIMIT               seconds per component (default 60, the limit of "-solver exact")
#   EXACT_MAX_BINARIES        components of more binaries are not given to the exact solver
#                             (default 200000: the root relaxation of such a model takes many
#                             minutes past any limit); empty: every component is
#   LONG_LIMIT                seconds per component of the longer exact runs (default 300)
#   LONG_FROM, LONG_TO        binaries of the components that get a longer run (default 1101 .. 5000),
#                             of those not proven nor within a gap of LONG_GAP (default 0.10) in the
#                             EXACT_LIMIT run
#   LONG_COUNT                at most this many longer runs (default 4), spread over the sizes
#   RUN_TIMEOUT               seconds after which a run is stopped (default: none); a stopped run
#                             leaves no report and shows as such in the document; an exact
#                             measurement stopped so keeps the lines of the components it finished
#   REUSE                     1 keeps every run whose report runs/NAME*.json (runs/NAME*.tsv with its
#                             summary line) is already in BENCH_DIR instead of running it again
#                             (default 0); the document is written from whatever records BENCH_DIR
#                             holds for the layouts, reused or not
#   MPI                       1 (default) runs "kerfel-mpi -solver fast" under mpirun when
#                             build/kerfel-mpi exists and mpirun is found; 0 skips those runs
#   MPI_RANKS                 ranks of those runs (default "1 2 4")
#   MPI_OBJECTIVE             1 (default) makes the "-report" run of each for its objective; 0 skips it
#   MPI_SIZES                 wire counts of the generated layouts they run on (default
#                             "1000000 10000000"; empty: none), seed the first of SEEDS, and the real
#                             layout of most elements of REAL_DIR (those named in REAL); each also
#                             gets a "-solver fast" run of one process (runs/NAME.fast.*, with FAST=1)
#                             to compare with; a layout that cannot be generated or a run that fails
#                             is recorded as such and the benchmark goes on
#   MPI_MEMORY                MB that the ranks of one run may allocate together (default: the
#                             machine's available memory when the run starts), split evenly into each
#                             rank's "-maxmemory"; the one-process run of an MPI layout gets all of it.
#                             A layout that does not fit so stops with kerfel's out-of-memory error
#                             rather than the kernel ending processes of the machine
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

SIZES="${SIZES-300 1000 10000}"
export SEEDS="${SEEDS:-1 2 3}"
export KERFEL_SOLVER_TIMELIMIT="${KERFEL_SOLVER_TIMELIMIT:-10}"
BENCH_DIR="${BENCH_DIR:-$(mktemp -d /tmp/kerfel-bench.XXXXXX)}"
REAL_DIR="${REAL_DIR:-$root/../shared/layouts/real}"
SYNTH_DIR="${SYNTH_DIR:-$root/../shared/layouts/synthetic}"
OUT="${OUT:-$root/docs/BENCHMARKS.md}"
mkdir -p "$BENCH_DIR/layouts" "$BENCH_DIR/runs" "$BENCH_DIR/nosolve" "$BENCH_DIR/highs"
export SOLVE_MAX_WIRES="${SOLVE_MAX_WIRES:-}"
FAST="${FAST:-1}"
export FAST_TIMELIMIT="${FAST_TIMELIMIT-10}"
SCRIPT="${SCRIPT:-0}"
SAMPLE="${SAMPLE:-1}"
EXACT="${EXACT:-1}"
export EXACT_LIMIT="${EXACT_LIMIT:-60}"
export EXACT_MAX_BINARIES="${EXACT_MAX_BINARIES-200000}"
export LONG_LIMIT="${LONG_LIMIT:-300}" LONG_FROM="${LONG_FROM:-1101}" LONG_TO="${LONG_TO:-5000}"
export LONG_GAP="${LONG_GAP:-0.10}" LONG_COUNT="${LONG_COUNT:-4}"
STANDIN="${STANDIN:-kerfel-milp}"
case "$STANDIN" in
  kerfel-milp | highs) ;;
  *) echo "bench: STANDIN is kerfel-milp or highs, not '$STANDIN'" >&2; exit 1 ;;
esac
REUSE="${REUSE:-0}"
RUN_TIMEOUT="${RUN_TIMEOUT:-}"
export FAST_REPEAT="${FAST_REPEAT:-1}"
MPI="${MPI:-1}"
MPI_RANKS="${MPI_RANKS:-1 2 4}"
MPI_OBJECTIVE="${MPI_OBJECTIVE:-1}"
MPI_SIZES="${MPI_SIZES-1000000 10000000}"
MPI_MEMORY="${MPI_MEMORY:-}"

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
cmake --build build -j2 --target kerfel kerfel-gen kerfel-milp kerfel-exact-measure >/dev/null
if [ "$MPI" = 1 ] && cmake --build build --target help | grep -x '\.\.\. kerfel-mpi' >/dev/null; then
  cmake --build build -j2 --target kerfel-mpi >/dev/null
fi
measure="$root/build/bench/kerfel-exact-measure"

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

# "-solver exact" on every component of a layout, one thread, EXACT_LIMIT seconds each: record
# name, layout and further options of kerfel-exact-measure. Its lines are written as the
# components are done, so a run stopped by RUN_TIMEOUT keeps those it finished.
measure_exact() {
  local name="$1" layout="$2" tsv="$BENCH_DIR/runs/$1.tsv"
  shift 2
  if [ "$REUSE" = 1 ] && grep -q '^# ' "$tsv" 2>/dev/null; then
    echo "bench: $name (reused)" >&2
    return
  fi
  echo "bench: $name" >&2
  local limit=()
  if [ -n "$RUN_TIMEOUT" ]; then limit=(timeout --kill-after=10 "$RUN_TIMEOUT"); fi
  local cap=()
  if [ -n "$EXACT_MAX_BINARIES" ]; then cap=(-max "$EXACT_MAX_BINARIES"); fi
  "${limit[@]}" "$measure" -incumbent anneal -min 1 "${cap[@]}" "$@" "$layout" >"$tsv" 2>"$BENCH_DIR/runs/$name.err" ||
    echo "bench: $name ended with an error or was stopped, see $tsv" >&2
}

# Every solver path on one layout: name, layout and its size (wires or elements). The layout of
# most input wires so far is kept in largest, largest_layout and largest_wires.
run_layout() {
  local name="$1" layout="$2" size="$3" wires
  if [ "$SCRIPT" = 1 ]; then run "$name" "$layout" "$(solver_path "$size")"; fi
  if [ "$FAST" = 1 ]; then run_fast "$name.fast" "$layout"; fi
  if [ "$FAST" = 1 ] && [ -n "$FAST_TIMELIMIT" ]; then run "$name.fast10" "$layout" "$PATH" -solver fast -timelimit "$FAST_TIMELIMIT"; fi
  if [ "$EXACT" = 1 ]; then measure_exact "$name.exact" "$layout" -limit "$EXACT_LIMIT"; fi
  names+=("$name")
  layout_of["$name"]="$layout"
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

# Every layout of a shared folder (skipped when absent), or those named in the filter.
run_shared_layouts() {
  local dir="$1" filter="$2" layout base
  [ -d "$dir" ] || return 0
  for layout in "$dir"/*.ascii; do
    base="$(basename "$layout" .ascii)"
    if [ -n "$filter" ] && ! [[ " $filter " == *" $base "* ]]; then continue; fi
    run_layout "$base" "$layout" "$(grep -cE '^(BOUNDARY|BOX)' "$layout" || true)"
  done
  run_largest_with_two_threads
}

# The longer exact runs: "NAME COMPONENT" per line, chosen by bench/summarize.py from the
# EXACT_LIMIT runs.
long_runs() {
  /usr/bin/python3 "$root/bench/summarize.py" --long-runs "$BENCH_DIR/runs" "${names[@]}"
}

# The machine's load when the run starts (and ends, below), for the document.
cp /proc/loadavg "$BENCH_DIR/runs/loadavg.start"
date +%s >"$BENCH_DIR/runs/started"

names=()
declare -A layout_of
largest="" largest_layout="" largest_wires=0
for seed in $SEEDS; do
  for n in $SIZES; do
    name="gen_${n}_s$seed"
    layout="$BENCH_DIR/layouts/$name.ascii"
    [ -s "$layout" ] || build/tools/kerfel-gen --wires "$n" --seed "$seed" -o "$layout"
    run_layout "$name" "$layout" "$n"
  done
done
run_largest_with_two_threads
run_shared_layouts "$REAL_DIR" "${REAL:-}"
run_shared_layouts "$SYNTH_DIR" "${SYNTH:-}"

if [ "$EXACT" = 1 ]; then
  while read -r name component; do
    measure_exact "$name.exact$LONG_LIMIT.c$component" "${layout_of[$name]}" -limit "$LONG_LIMIT" -component "$component"
  done < <(long_runs)
fi

# The bundled sample as ./run.sh decomposes it: the stand-in after PATH, its own time limit.
if [ "$SAMPLE" = 1 ]; then
  (unset KERFEL_SOLVER_TIMELIMIT && run sample "$root/data/sample.ascii" "$PATH:$root/solver")
fi

# ---- MPI runs ----
# Each rank runs under /usr/bin/time -v through this wrapper, which names the record after the
# rank (Open MPI's OMPI_COMM_WORLD_RANK, MPICH's PMI_RANK). The peak resident memory comes from
# the kernel when the rank ends (wait4), so it holds the whole life of the process, a rank that
# ends with an error gets its figure too, and it does not rest on the program's own "STAT | rank"
# line, printed only when the whole run succeeds. Ranks that mpirun stops after another one
# failed leave no record.
cat >"$BENCH_DIR/mpi-rank.sh" <<'EOF'
#!/bin/sh
prefix="$1"
shift
exec /usr/bin/time -v -o "$prefix.rank${OMPI_COMM_WORLD_RANK:-${PMI_RANK:-0}}.time" "$@"
EOF
chmod +x "$BENCH_DIR/mpi-rank.sh"

# The memory the machine has available now, in MB.
available_megabytes() {
  awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo
}

# One kerfel-mpi run: record name, layout, ranks and the options after "-solver fast". Leaves the
# output of rank 0 (runs/NAME.out, .err), each rank's /usr/bin/time record (runs/NAME.rankR.time),
# and the exit status, elapsed seconds of the whole mpirun and each rank's -maxmemory
# (runs/NAME.status).
run_mpi() {
  local name="$1" layout="$2" ranks="$3" work status=0 start per_rank
  shift 3
  if [ "$REUSE" = 1 ] && grep -qx 'exit_status=0' "$BENCH_DIR/runs/$name.status" 2>/dev/null; then
    echo "bench: $name (reused)" >&2
    return
  fi
  rm -f "$BENCH_DIR/runs/$name".*
  per_rank=$(( ${MPI_MEMORY:-$(available_megabytes)} / ranks ))
  local launch=(mpirun --oversubscribe)
  if [ "$(id -u)" = 0 ]; then launch+=(--allow-run-as-root); fi
  local limit=()
  if [ -n "$RUN_TIMEOUT" ]; then limit=(timeout --kill-after=10 "$RUN_TIMEOUT"); fi
  work="$(mktemp -d "$BENCH_DIR/work.XXXXXX")"
  echo "bench: $name" >&2
  start=$EPOCHREALTIME
  (cd "$work" && "${limit[@]}" "${launch[@]}" -np "$ranks" "$BENCH_DIR/mpi-rank.sh" "$BENCH_DIR/runs/$name" \
      "$root/build/kerfel-mpi" -inlib "$layout" -solver fast -maxmemory "$per_rank" "$@" \
      >"$BENCH_DIR/runs/$name.out" 2>"$BENCH_DIR/runs/$name.err") || status=$?
  printf 'exit_status=%s\nwall_seconds=%s\nmaxmemory_mb=%s\n' "$status" \
    "$(/usr/bin/python3 -c 'import sys; print(f"{float(sys.argv[2]) - float(sys.argv[1]):.2f}")' "$start" "$EPOCHREALTIME")" \
    "$per_rank" >"$BENCH_DIR/runs/$name.status"
  if [ "$status" != 0 ]; then echo "bench: $name ended with status $status, see $BENCH_DIR/runs/$name.out" >&2; fi
  rm -rf "$work"
}

# The real layout of most elements among those of REAL_DIR that REAL names (none when absent).
largest_real_layout() {
  local layout base count best="" most=-1
  [ -d "$REAL_DIR" ] || return 0
  for layout in "$REAL_DIR"/*.ascii; do
    base="$(basename "$layout" .ascii)"
    if [ -n "${REAL:-}" ] && ! [[ " $REAL " == *" $base "* ]]; then continue; fi
    count="$(grep -cE '^(BOUNDARY|BOX)' "$layout" || true)"
    if [ "$count" -gt "$most" ]; then best="$layout" most="$count"; fi
  done
  echo "$best"
}

# Every rank count on one layout (name and file), after the one-process "-solver fast" run that
# they are compared with, unless the layouts above already made it.
run_mpi_layout() {
  local name="$1" layout="$2" ranks
  if [ "$FAST" = 1 ] && ! [ -s "$BENCH_DIR/runs/$name.fast.json" ]; then
    run_fast "$name.fast" "$layout" -maxmemory "${MPI_MEMORY:-$(available_megabytes)}"
  fi
  # The measured run writes no result file; the objective comes from a run that writes the
  # report, which keeps each rank's own components too (rank 0 gathers the report's records).
  for ranks in $MPI_RANKS; do
    run_mpi "$name.mpi$ranks" "$layout" "$ranks"
    if [ "$MPI_OBJECTIVE" = 1 ]; then
      run_mpi "$name.mpi$ranks.objective" "$layout" "$ranks" -report "$BENCH_DIR/runs/$name.mpi$ranks.objective.json"
    fi
  done
  if ! [[ " ${names[*]} " == *" $name "* ]]; then names+=("$name"); fi
}

if [ "$MPI" = 1 ] && [ -x build/kerfel-mpi ] && command -v mpirun >/dev/null; then
  mpi_seed="${SEEDS%% *}"
  for n in $MPI_SIZES; do
    name="gen_${n}_s$mpi_seed"
    layout="$BENCH_DIR/layouts/$name.ascii"
    # A layout that cannot be generated (the disk is full, say) is recorded as such.
    if ! [ -s "$layout" ] &&
      ! build/tools/kerfel-gen --wires "$n" --seed "$mpi_seed" -o "$layout" 2>"$BENCH_DIR/runs/$name.mpi.skipped"; then
      echo "bench: $name could not be generated, see $BENCH_DIR/runs/$name.mpi.skipped" >&2
      rm -f "$layout"
      names+=("$name")
      continue
    fi
    rm -f "$BENCH_DIR/runs/$name.mpi.skipped"
    run_mpi_layout "$name" "$layout"
  done
  real_layout="$(largest_real_layout)"
  if [ -n "$real_layout" ]; then run_mpi_layout "$(basename "$real_layout" .ascii)" "$real_layout"; fi
elif [ "$MPI" = 1 ]; then
  echo "bench: no MPI runs (build/kerfel-mpi or mpirun is missing)" >&2
fi
# ---- end of the MPI runs ----

cp /proc/loadavg "$BENCH_DIR/runs/loadavg.end"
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
