#!/bin/bash
# Runs two builds of kerfel on the same layouts and checks that they write the same models.
#
#   scripts/compare-models.sh OLD_KERFEL NEW_KERFEL [LAYOUT...]
#
# Every layout (default: every *.ascii under ../shared/layouts/real and ../shared/layouts/synthetic,
# beside the project root) runs with the default options and with -prslct 1, through the solver
# script with a test double of gurobi.sh (tests/e2e/capture-gurobi.sh) that keeps every problem.lp
# and answers every binary with 0. Each layout/case prints one line, "same (N models)" or
# "DIFFERENT: first difference at model k line l" (line 1 is a model's "Minimize"), and the
# seconds it took; the standard output's STAT, Warning and ERROR lines (run times masked) must
# match as well. Exit status 1 when anything differs.
#
# Environment:
#   MODELS_DIR   where the captures are kept (default: a fresh directory under /tmp, printed):
#                MODELS_DIR/old/<layout>_<case>/ and MODELS_DIR/new/<layout>_<case>/, each with
#                models.lp (all models of the run, each after a line "\ model <n>") and stdout.txt.
#                The captures of all shared layouts take about 1.7 GB per binary.
#   OLD_MODELS   a directory of captures of the old binary to reuse instead of MODELS_DIR/old:
#                captures found there are not made again; missing ones are made there with
#                OLD_KERFEL (so the first run fills it, later runs only run NEW_KERFEL).
# The two binaries run side by side, each in a scratch directory of its own.
set -euo pipefail

usage() {
  echo "usage: [MODELS_DIR=dir] [OLD_MODELS=dir] $0 OLD_KERFEL NEW_KERFEL [LAYOUT...]" >&2
  exit 2
}
[ $# -ge 2 ] || usage

root=$(cd "$(dirname "$0")/.." && pwd)
double="$root/tests/e2e/capture-gurobi.sh"
absolute() {
  local dir
  dir=$(dirname "$1")
  if [ -d "$dir" ]; then dir=$(cd "$dir" && pwd); fi
  echo "$dir/$(basename "$1")"
}
old_kerfel=$(absolute "$1")
new_kerfel=$(absolute "$2")
shift 2
[ -x "$new_kerfel" ] || { echo "not executable: $new_kerfel" >&2; exit 2; }

layouts=()
if [ $# -gt 0 ]; then
  for layout in "$@"; do
    [ -f "$layout" ] || { echo "no such layout: $layout" >&2; exit 2; }
    layouts+=("$(absolute "$layout")")
  done
else
  for dir in "$root/../shared/layouts/real" "$root/../shared/layouts/synthetic"; do
    [ -d "$dir" ] || continue
    for layout in "$dir"/*.ascii; do [ -f "$layout" ] && layouts+=("$(cd "$dir" && pwd)/${layout##*/}"); done
  done
fi
[ ${#layouts[@]} -gt 0 ] || { echo "no layouts" >&2; exit 2; }

MODELS_DIR=${MODELS_DIR:-$(mktemp -d /tmp/compare-models-XXXXXX)}
mkdir -p "$MODELS_DIR"
MODELS_DIR=$(cd "$MODELS_DIR" && pwd)
echo "captures in $MODELS_DIR"
old_dir=${OLD_MODELS:-$MODELS_DIR/old}
mkdir -p "$old_dir" "$MODELS_DIR/new"
old_dir=$(cd "$old_dir" && pwd)

case_names=(default prslct1)
case_args=("" "-prslct 1")

# capture KERFEL LAYOUT ARGS OUT: runs kerfel on LAYOUT in OUT/work with the double first on
# PATH and leaves OUT/models.lp and OUT/stdout.txt (written last: a capture is complete when it
# exists).
capture() {
  local kerfel=$1 layout=$2 args=$3 out=$4
  rm -rf "$out"
  mkdir -p "$out/bin" "$out/work"
  ln -s "$double" "$out/bin/gurobi.sh"
  ln -s "$layout" "$out/work/${layout##*/}"
  local status=0
  # shellcheck disable=SC2086  # args holds the case's options, split on blanks
  (cd "$out/work" && PATH="$out/bin:$PATH" "$kerfel" -inlib "${layout##*/}" $args </dev/null >../output.txt) || status=$?
  touch "$out/bin/models.lp"
  mv "$out/bin/models.lp" "$out/models.lp"
  { grep -E '^(STAT \| |Warning\| |ERROR\| )' "$out/output.txt" || true; } |
    sed -E 's/= [0-9]+\.[0-9]{2}s/= X.XXs/' >"$out/stdout.tmp"
  [ "$status" -eq 0 ] || echo "exit status $status" >>"$out/stdout.tmp"
  rm -rf "${out:?}/bin" "${out:?}/work" "${out:?}/output.txt"
  mv "$out/stdout.tmp" "$out/stdout.txt"
}

model_count() { grep -c '^\\ model ' "$1" || true; }

# The model and the line within it of line L of a capture (the separator is line 0).
locate_line() {
  awk -v target="$2" 'NR > target { exit } /^\\ model / { model = $3; start = NR } END { print "model " model " line " target - start }' "$1"
}

# Where two captures' models first differ; cmp gives the first differing line, or the end of
# the shorter one.
first_difference() {
  local old=$1 new=$2 report line
  report=$(cmp "$old" "$new" 2>&1 || true)
  if [[ $report =~ differ:\ (char|byte)\ [0-9]+,\ line\ ([0-9]+) ]]; then
    line=${BASH_REMATCH[2]}
    echo "first difference at $(locate_line "$new" "$line")"
  elif [[ $report =~ EOF\ on\ ([^ ]+).*line\ ([0-9]+) ]]; then
    local shorter=${BASH_REMATCH[1]} longer=$new
    [ "$shorter" = "$new" ] && longer=$old
    line=$((BASH_REMATCH[2] + 1))
    echo "first difference at $(locate_line "$longer" "$line") (one side ends at line $((line - 1)))"
  else
    echo "first difference: $report"
  fi
}

# The first pair of lines in which two captured outputs differ.
first_stat_difference() {
  { diff "$1" "$2" || true; } | grep -m2 '^[<>]' | tr '\n' ' '
}

different=0
for layout in "${layouts[@]}"; do
  name=$(basename "$layout" .ascii)
  for i in "${!case_names[@]}"; do
    key="${name}_${case_names[$i]}"
    start=$SECONDS
    old_pid=
    if [ -z "${OLD_MODELS:-}" ] || [ ! -f "$old_dir/$key/stdout.txt" ]; then
      capture "$old_kerfel" "$layout" "${case_args[$i]}" "$old_dir/$key" &
      old_pid=$!
    fi
    capture "$new_kerfel" "$layout" "${case_args[$i]}" "$MODELS_DIR/new/$key"
    [ -z "$old_pid" ] || wait "$old_pid"
    old="$old_dir/$key" new="$MODELS_DIR/new/$key"
    if ! cmp -s "$old/models.lp" "$new/models.lp"; then
      verdict="DIFFERENT: $(first_difference "$old/models.lp" "$new/models.lp")"
    elif ! cmp -s "$old/stdout.txt" "$new/stdout.txt"; then
      verdict="DIFFERENT: STAT lines: $(first_stat_difference "$old/stdout.txt" "$new/stdout.txt")"
    else
      verdict="same ($(model_count "$new/models.lp") models)"
    fi
    [[ $verdict == same* ]] || different=1
    printf '%s %s: %s [%ds]\n' "$name" "${case_names[$i]}" "$verdict" $((SECONDS - start))
  done
done
exit $different
