#!/bin/sh
# The HiGHS stand-in for the MILP solver's command-line shell, kept for comparison with
# kerfel-milp (solver/gurobi.sh): "gurobi-highs.sh SCRIPT" solves the model named in SCRIPT's
# read("...") call and writes the solution named in its write("...") call (see kerfel_milp.py).
# Debian's own interpreter is used: it is the one that has numpy and scipy. To let kerfel run it,
# put a directory first on PATH in which gurobi.sh is a link to this file.
here=$(dirname "$(readlink -f "$0")")
exec /usr/bin/python3 "$here/kerfel_milp.py" "$@"
