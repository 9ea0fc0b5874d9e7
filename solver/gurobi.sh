#!/bin/sh
# Stand-in for the MILP solver's command-line shell: "gurobi.sh SCRIPT" solves the model named
# in SCRIPT's read("...") call and writes the solution named in its write("...") call (see
# kerfel_milp.py). Debian's own interpreter is used: it is the one that has numpy and scipy.
here=$(dirname "$(readlink -f "$0")")
exec /usr/bin/python3 "$here/kerfel_milp.py" "$@"
