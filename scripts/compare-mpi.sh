#!/bin/bash
# Runs kerfel and kerfel-mpi (under mpirun with 1 to 4 processes) on the same layouts and checks
# that they give the same standard output (run times, the parameters line and the per-rank lines
# aside), the same decomposed layout, the same report (run times aside), the same marker
# database and the same picture (or none from either).
#
#   scripts/compare-mpi.sh BUILD_DIR [LAYOUT...]
#
# Every layout (default: every *.ascii under ../shared/layouts/real and ../shared/layouts/synthetic)
# runs with "-solver fast" (SOLVER=exact for the exact solver) and each process count in NP
# (default "1 2 3 4"), with "-outlib", "-report", "-rdb" and "-svg" (OPTIONS adds options to both
# programs, e.g. OPTIONS="-complete true" for a run on the whole layout, or OPTIONS="-svgwin x1,y1,x2,y2"
# to draw a window of a layout too large to draw whole). Prints one line per layout and count, "same" or "DIFFERENT: ...";
# exit status 1 when anything differs. mpirun gets --oversubscribe, so that more processes than
# cores may run. With "-solver fast" on 2 processes or more, a component that all ranks anneal
# together gets a solution of its own (within about 1 % of kerfel's objective): such a layout is
# reported as different; its report's per-component entries show which component it was. With SOLVER=exact, the "total gap" of components whose search the time limit
# ended differs from run to run, between two runs of kerfel as well.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: [NP='1 2 3 4'] [SOLVER=fast] [OPTIONS=...] $0 BUILD_DIR [LAYOUT...]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
shift
layouts=("$@")
if [ ${#layouts[@]} -eq 0 ]; then
  layouts=("$root"/../shared/layouts/real/*.ascii "$root"/../shared/layouts/synthetic/*.ascii)
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Without it Open MPI refuses to start as root.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
report() { grep -v -e '^  "runtime_seconds"' -e '^  "wall_seconds"' "$1"; }
# The same file in both runs, or none in either.
same() { if [ -e "$1" ] || [ -e "$2" ]; then cmp -s "$1" "$2"; fi; }
stable() { grep -v -e '^STAT | Parameters' -e '^STAT | rank ' "$1" | sed -E 's/= [0-9]+\.[0-9]{2}s/= X.XXs/'; }
status=0
for layout in "${layouts[@]}"; do
  layout=$(cd "$(dirname "$layout")" && pwd)/$(basename "$layout")
  name=$(basename "$layout" .ascii)
  rm -rf "$scratch/one" && mkdir -p "$scratch/one"
  (cd "$scratch/one" && "$build/kerfel" -inlib "$layout" -solver "${SOLVER:-fast}" -outlib out.ascii \
    -report report.json -rdb out.lyrdb -svg out.svg ${OPTIONS:-} > stdout.txt) || true
  for np in ${NP:-1 2 3 4}; do
    rm -rf "$scratch/many" && mkdir -p "$scratch/many"
    (cd "$scratch/many" && mpirun --oversubscribe -np "$np" "$build/kerfel-mpi" -inlib "$layout" \
      -solver "${SOLVER:-fast}" -outlib out.ascii -report report.json -rdb out.lyrdb -svg out.svg ${OPTIONS:-} > stdout.txt 2> stderr.txt) || true
    if ! diff <(stable "$scratch/one/stdout.txt") <(stable "$scratch/many/stdout.txt") > "$scratch/diff.txt"; then
      echo "$name -np $np: DIFFERENT standard output: $(head -3 "$scratch/diff.txt" | tr '\n' ' ')"
      status=1
    elif ! cmp -s "$scratch/one/out.ascii" "$scratch/many/out.ascii"; then
      echo "$name -np $np: DIFFERENT decomposed layout"
      status=1
    elif ! cmp -s <(report "$scratch/one/report.json") <(report "$scratch/many/report.json"); then
      echo "$name -np $np: DIFFERENT report"
      status=1
    elif ! cmp -s "$scratch/one/out.lyrdb" "$scratch/many/out.lyrdb"; then
      echo "$name -np $np: DIFFERENT marker database"
      status=1
    elif ! same "$scratch/one/out.svg" "$scratch/many/out.svg"; then
      echo "$name -np $np: DIFFERENT picture"
      status=1
    else
      echo "$name -np $np: same ($(grep -c '^STAT | rank ' "$scratch/many/stdout.txt") ranks)"
    fi
  done
done
exit $status
