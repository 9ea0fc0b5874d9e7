#!/bin/sh
# Stand-in for the MILP solver's command-line shell: "gurobi.sh SCRIPT" solves the model named in
# SCRIPT's read("...") call with kerfel-milp (kerfel's exact solver) and writes the solution named
# in its write("...") call. kerfel-milp is taken from $KERFEL_MILP when set, else from the
# checkout's build directory next to solver/, else from PATH. solver/gurobi-highs.sh is the older
# HiGHS stand-in.
here=$(dirname "$(readlink -f "$0")")
if [ -n "${KERFEL_MILP:-}" ]; then
  milp=$KERFEL_MILP
elif [ -x "$here/../build/kerfel-milp" ]; then
  milp=$here/../build/kerfel-milp
else
  milp=$(command -v kerfel-milp || true)
fi
if [ -z "$milp" ] || [ ! -x "$milp" ]; then
  echo "gurobi.sh: kerfel-milp not found (${KERFEL_MILP:-not in $here/../build nor on PATH});" \
    "build it with 'cmake --build build --target kerfel-milp' or set KERFEL_MILP" >&2
  exit 127
fi
exec "$milp" "$@"
