#!/usr/bin/env bash
# Time and memory of whole "-solver fast" runs, beside a "before" build measured in the same run:
# per generated size and per real layout, the reading, graph construction and colour assignment
# CPU times, the peak resident memory and the bytes per input wire, and whether both builds
# reach the same objective. Prints a Markdown table (and writes it to OUT when given).
#
#   BEFORE=/path/to/old/kerfel bench/lean.sh
#
# Parameters (environment):
#   BEFORE     the kerfel binary to compare with (default: none, only this build is measured)
#   AFTER      the kerfel binary measured (default: build/kerfel of this tree, built first)
#   SIZES      wire counts to generate (default "1000 10000 100000 1000000"; a 10M-wire layout
#              takes about 1.3 GB of disk and 10-15 minutes per build)
#   SEED       generator seed (default 7)
#   REAL_DIR   directory of real layouts (default ../shared/layouts/real next to the repository)
#   REAL       names of the real layouts to run, without .ascii (default: all in REAL_DIR;
#              "none": none)
#   THREADS    "-threads" of every run (default 1)
#   BENCH_DIR  where layouts and run records are kept (default: a new temporary directory);
#              generated layouts already there are reused
#   OUT        also write the table to this file
#
# Times are user CPU seconds. Graph construction and colour assignment are the run's own STAT
# figures; reading is the rest of the run's user time (reading the layout, and the little that
# writing the report and freeing memory at the end take).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

BEFORE="${BEFORE:-}"
SIZES="${SIZES-1000 10000 100000 1000000}"
SEED="${SEED:-7}"
REAL_DIR="${REAL_DIR:-$root/../shared/layouts/real}"
REAL="${REAL:-}"
THREADS="${THREADS:-1}"
BENCH_DIR="${BENCH_DIR:-$(mktemp -d /tmp/kerfel-lean.XXXXXX)}"
OUT="${OUT:-}"
mkdir -p "$BENCH_DIR/layouts" "$BENCH_DIR/runs"

if [ -z "${AFTER:-}" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j2 --target kerfel kerfel-gen >/dev/null
  AFTER="$root/build/kerfel"
fi
generator="$root/build/tools/kerfel-gen"
[ -x "$generator" ] || cmake --build build -j2 --target kerfel-gen >/dev/null
for binary in "$AFTER" $BEFORE; do
  [ -x "$binary" ] || { echo "lean: not executable: $binary" >&2; exit 2; }
done

# One run: record name, binary, layout; leaves NAME.out, NAME.time and NAME.json in runs/.
measure() {
  local name="$1" binary="$2" layout="$3" work
  work="$(mktemp -d "$BENCH_DIR/work.XXXXXX")"
  echo "lean: $name" >&2
  (cd "$work" && /usr/bin/time -v "$binary" -inlib "$layout" -solver fast -threads "$THREADS" \
      -report "$BENCH_DIR/runs/$name.json" >"$BENCH_DIR/runs/$name.out" 2>"$BENCH_DIR/runs/$name.time") ||
    echo "lean: $name ended with an error, see $BENCH_DIR/runs/$name.out" >&2
  rm -rf "$work"
}

# Both builds on one layout, the before build first.
measure_both() {
  local name="$1" layout="$2"
  if [ -n "$BEFORE" ]; then measure "$name.before" "$BEFORE" "$layout"; fi
  measure "$name.after" "$AFTER" "$layout"
  names+=("$name")
}

names=()
for n in $SIZES; do
  layout="$BENCH_DIR/layouts/gen_$n.ascii"
  [ -s "$layout" ] || "$generator" --wires "$n" --seed "$SEED" -o "$layout"
  measure_both "gen_$n" "$layout"
done
if [ -d "$REAL_DIR" ] && [ "$REAL" != none ]; then
  for layout in "$REAL_DIR"/*.ascii; do
    base="$(basename "$layout" .ascii)"
    if [ -n "$REAL" ] && ! [[ " $REAL " == *" $base "* ]]; then continue; fi
    measure_both "$base" "$layout"
  done
fi

/usr/bin/python3 - "$BENCH_DIR/runs" "$OUT" "${names[@]}" <<'PY'
import json, os, re, sys

runs, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]

def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ''

def number(pattern, text):
    m = re.search(pattern, text)
    return float(m.group(1)) if m else None

def figures(record):
    """(wires, reading, graph, colour, peak MB, bytes per wire, objective) of a run, or None."""
    stdout, time = read(os.path.join(runs, record + '.out')), read(os.path.join(runs, record + '.time'))
    wires = number(r'# of input wires = (\d+)', stdout)
    graph = number(r'runtime of graph construction = ([\d.]+)s', stdout)
    colour = number(r'runtime of color assignment = ([\d.]+)s', stdout)
    user = number(r'User time \(seconds\): ([\d.]+)', time)
    peak = number(r'Maximum resident set size \(kbytes\): (\d+)', time)
    try:
        with open(os.path.join(runs, record + '.json')) as f:
            objective = json.load(f)['totals']['objective']
    except (OSError, ValueError, KeyError):
        objective = None
    if None in (wires, graph, colour, user, peak):
        return None
    return wires, user - graph - colour, graph, colour, peak / 1024, peak * 1024 / max(wires, 1), objective

def cell(before, after, fmt):
    if after is None:
        return 'n/a'
    return (fmt % before) + ' → ' + (fmt % after) if before is not None else fmt % after

lines = ['| layout | wires | reading s | graph s | colour (fast) s | peak MB | bytes/wire | same objective |',
         '|---|---:|---:|---:|---:|---:|---:|---|']
for name in names:
    before, after = figures(name + '.before'), figures(name + '.after')
    if after is None:
        lines.append(f'| {name} | run failed | | | | | | |')
        continue
    pick = lambda k: before[k] if before else None
    same = 'n/a' if not before else ('yes' if before[6] == after[6] else f'NO ({before[6]} / {after[6]})')
    lines.append(f'| {name} | {int(after[0]):,} | {cell(pick(1), after[1], "%.2f")} | {cell(pick(2), after[2], "%.2f")} | '
                 f'{cell(pick(3), after[3], "%.2f")} | {cell(pick(4), after[4], "%.0f")} | {cell(pick(5), after[5], "%.0f")} | {same} |')
table = '\n'.join(lines) + '\n'
sys.stdout.write(table)
if out:
    with open(out, 'w') as f:
        f.write(table)
PY
echo "lean: records in $BENCH_DIR" >&2
