#!/bin/sh
# A test double of gurobi.sh that keeps every model it is given and answers with every binary at 0.
# Link it as gurobi.sh into a directory of its own and put that directory first on PATH: each
# problem.lp is appended to models.lp beside the link, after a line "\ model <n>" (an LP comment),
# n counted from 0 in the file count. Only shell built-ins, mkdir, rmdir, cat and awk run, so
# that layouts of thousands of components stay cheap. Runs in several working directories at once
# (the ranks of kerfel-mpi) take their turns at the count through the directory lock.
here=${0%/*}
until mkdir "$here/lock" 2>/dev/null; do :; done
n=0
[ -f "$here/count" ] && read -r n < "$here/count"
echo $((n + 1)) > "$here/count"
printf '\\ model %d\n' "$n" >> "$here/models.lp"
cat problem.lp >> "$here/models.lp"
rmdir "$here/lock"
{ echo '# capturing test double'; awk '/^Binaries/ { b = 1; next } /^End/ { b = 0 } b { print $1, 0 }' problem.lp; } > problem.sol
