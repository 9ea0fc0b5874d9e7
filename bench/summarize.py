#!/usr/bin/python3
"""Writes the benchmark document from the records of bench/run.sh.

usage: summarize.py RUNS_DIR OUT NAME...
       summarize.py --long-runs RUNS_DIR NAME...
For every NAME, RUNS_DIR holds NAME.out (the program's standard output), NAME.time (the record
of /usr/bin/time -v) and NAME.json (the report) of the run through the solver script, the
same records of the "-solver fast" runs as NAME.fast.* (one thread), NAME.fast10.* (with
"-timelimit") and NAME.fast2.* (two threads), and the exact solver's lines per component from
kerfel-exact-measure as NAME.exact.tsv (EXACT_LIMIT seconds per component) and
NAME.exactSECONDS.cCOMPONENT.tsv (the longer runs), where they were made; sample.* is the
bundled sample through the solver script. The kerfel-mpi runs of N ranks are NAME.mpiN.* (the
output, NAME.mpiN.status with the exit status, elapsed seconds and each rank's -maxmemory, and
NAME.mpiN.rankR.time per rank) and NAME.mpiN.objective.* (the same with "-report", for the
objective); NAME.mpi.skipped says why a layout of those runs could not be generated.
The second form prints the longer exact runs to make, "NAME COMPONENT" per line.
"""
import glob
import json
import math
import os
import re
import subprocess
import sys

NUMBER = r'([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)'
MAX_COMPONENT_ROWS = 12
# Colour assignment budget of the fast solver: seconds per 1,000 input wires, a quarter of it
# on the cell galleries.
BUDGET_PER_1000_WIRES = 1.0
GALLERY_BUDGET_SHARE = 0.25
GALLERIES = {'nangate45_gallery_metal1', 'sg13g2_stdcell_gallery_metal1'}
OBJECTIVE_TOLERANCE = 1e-9
SPEED_UP_TARGET = 1.6
# Targets of the exact solver: components of at most PROOF_BINARIES proven within the
# EXACT_LIMIT run; components of up to GAP_BINARIES within GAP_TARGET in the longer run; the
# fast objective within FAST_TOLERANCE of the proven optimum, and with "-timelimit" equal to it
# on at least LIMITED_SHARE of the proven components.
PROOF_BINARIES = 1100
GAP_BINARIES = 5000
GAP_TARGET = 0.10
FAST_TOLERANCE = 0.02
LIMITED_SHARE = 0.9
# The fast solver's exhaustive search proves models of at most this many variables.
FAST_PROOF_VARIABLES = 300
# Components of fewer binaries are counted per layout instead of getting a row of their own.
COMPONENT_ROW_BINARIES = 100
# Targets of the kerfel-mpi runs: each rank's peak memory at most 1/N of one process's plus the
# margin; 2 ranks at least MPI_SPEED_UP_TARGET times faster than 1 on the generated layout of
# MPI_SPEED_UP_WIRES wires; the one of MPI_COMPLETE_WIRES wires completes with MPI_COMPLETE_RANKS.
MPI_MEMORY_MARGIN = 0.10
MPI_SPEED_UP_TARGET = 1.7
MPI_SPEED_UP_WIRES = 1_000_000
MPI_COMPLETE_WIRES = 10_000_000
MPI_COMPLETE_RANKS = 4
# What follows this line in the document is written by hand and kept as it is.
HAND_WRITTEN_MARK = '<!-- Sections below are written by hand; bench/summarize.py keeps them. -->'


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ''


def stat_value(out, label):
    m = re.search(r'STAT \| ' + re.escape(label) + r' = ' + NUMBER, out)
    return float(m.group(1)) if m else None


def time_value(record, label):
    m = re.search(re.escape(label) + r': ' + NUMBER, record)
    return float(m.group(1)) if m else None


def header_field(header, word):
    # "objective = 3", "Objective value = 3", "best bound: 2.5"
    m = re.search(word + r'(?:\s+value)?\s*[=:]?\s*' + NUMBER, header or '', re.IGNORECASE)
    return m.group(1) if m else 'n/a'


def header_time(header):
    m = re.search(r'(?:time|runtime|seconds)\s*[=:]?\s*' + NUMBER, header or '') or \
        re.search(NUMBER + r'\s*s\b', header or '')
    return m.group(1) if m else 'n/a'


def recorded(runs, name):
    return any(os.path.exists(os.path.join(runs, name + ext)) for ext in ('.out', '.json'))


def proven_bound(components):
    """Sum of the bounds the solver headers give; None unless every component gives one."""
    bounds = [header_field(c.get('solver_header', ''), 'bound') for c in components]
    return None if not bounds or 'n/a' in bounds else sum(float(b) for b in bounds)


def load(runs, name):
    out = read(os.path.join(runs, name + '.out'))
    record = read(os.path.join(runs, name + '.time'))
    try:
        report = json.loads(read(os.path.join(runs, name + '.json')))
    except ValueError:
        report = {}
    totals = report.get('totals', {})
    wires = stat_value(out, '# of input wires') or totals.get('input_wires')
    peak_kb = time_value(record, 'Maximum resident set size (kbytes)')
    graph = stat_value(out, 'runtime of graph construction')
    color = stat_value(out, 'runtime of color assignment')
    if color is None:
        color = report.get('runtime_seconds', {}).get('color_assignment')
    components = report.get('components', [])
    user = time_value(record, 'User time (seconds)')
    return {
        'name': name,
        'ok': bool(report),
        'wires': int(wires) if wires else None,
        'before': stat_value(out, '# of ininitial components'),
        'after': stat_value(out, '# of components after simplification'),
        'set_aside': totals.get('set_aside_wires'),
        'nodes': totals.get('nodes'),
        'conflicts': totals.get('conflict_pairs'),
        'stitch_pairs': totals.get('stitch_pairs'),
        'candidates': totals.get('end_cut_candidates'),
        'objective': totals.get('objective'),
        'graph': graph,
        'color': color,
        'user': user,
        'other': user - graph - color if None not in (user, graph, color) else None,
        'sys': time_value(record, 'System time (seconds)'),
        'peak_mb': peak_kb / 1024 if peak_kb else None,
        'bytes_per_wire': peak_kb * 1024 / wires if peak_kb and wires else None,
        'components': components,
        'wall_color': report.get('wall_seconds', {}).get('color_assignment'),
        'flagged': totals.get('flagged_components'),
        'bound': proven_bound(components),
        'not_solved': any('not solved' in c.get('solver_header', '') for c in components),
    }


def fmt(v, digits=2):
    if v is None:
        return 'n/a'
    if isinstance(v, float) and not v.is_integer():
        return f'{v:,.{digits}f}'
    return f'{int(v):,}'


def machine():
    model = 'unknown'
    for line in read('/proc/cpuinfo').splitlines():
        if line.startswith('model name'):
            model = line.split(':', 1)[1].strip()
            break
    m = re.search(r'MemTotal:\s+(\d+) kB', read('/proc/meminfo'))
    mem = f'{int(m.group(1)) / 1024 / 1024:.1f} GiB' if m else 'unknown'
    try:
        commit = subprocess.run(['git', 'rev-parse', '--short', 'HEAD'], capture_output=True, text=True,
                                cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
    except OSError:
        commit = ''
    return model, os.cpu_count(), mem, commit or 'unknown'


def main_table(rows):
    lines = ['| layout | run | wires | components before / after | set aside | nodes | conflict pairs | stitch pairs '
             '| end-cut candidates | graph construction (s) | colour assignment (s) | reading and results (s) '
             '| system (s) | peak memory (MB) | bytes per wire |',
             '|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|']
    for r in rows:
        lines.append(f"| {r['name']}{'' if r['ok'] else ' (no report)'} | {r['path']} | {fmt(r['wires'])} "
                     f"| {fmt(r['before'])} / {fmt(r['after'])} | {fmt(r['set_aside'])} | {fmt(r['nodes'])} "
                     f"| {fmt(r['conflicts'])} | {fmt(r['stitch_pairs'])} | {fmt(r['candidates'])} "
                     f"| {fmt(r['graph'])} | {fmt(r['color'])} | {fmt(r['other'])} | {fmt(r['sys'])} "
                     f"| {fmt(r['peak_mb'], 0)} | {fmt(r['bytes_per_wire'], 0)} |")
    return lines


def fmt_objective(v):
    """Objectives are sums of 1 and multiples of the stitch weight: one decimal unless that rounds."""
    if v is None:
        return 'n/a'
    v += 0.0  # -0 is written as 0
    digits = 1 if abs(v * 10 - round(v * 10)) < 1e-6 else 2
    return f'{v:,.{digits}f}'


def ratio(a, b):
    return f'{a / b:.2f}' if a and b else 'n/a'


def growth_table(rows):
    lines = ['| from | to | wires | nodes | conflict pairs | candidates | graph construction | peak memory |',
             '|---|---|--:|--:|--:|--:|--:|--:|']
    for a, b in zip(rows, rows[1:]):
        lines.append(f"| {a['name']} | {b['name']} | x{ratio(b['wires'], a['wires'])} | x{ratio(b['nodes'], a['nodes'])} "
                     f"| x{ratio(b['conflicts'], a['conflicts'])} | x{ratio(b['candidates'], a['candidates'])} "
                     f"| x{ratio(b['graph'], a['graph'])} | x{ratio(b['peak_mb'], a['peak_mb'])} |")
    return lines


def solver_table(rows):
    lines = []
    for r in rows:
        comps = sorted(r['components'], key=lambda c: -c.get('nodes', 0))
        if not comps:
            continue
        shown = comps[:MAX_COMPONENT_ROWS]
        lines += ['', f"**{r['name']}**: {len(comps)} components"
                  + (f", the {len(shown)} largest shown" if len(shown) < len(comps) else ''), '',
                  '| component | nodes | conflict pairs | candidates | objective (report) | solver objective '
                  '| proven bound | solver time (s) |',
                  '|--:|--:|--:|--:|--:|--:|--:|--:|']
        for c in shown:
            h = c.get('solver_header', '')
            lines.append(f"| {c.get('component')} | {fmt(c.get('nodes'))} | {fmt(c.get('conflict_pairs'))} "
                         f"| {fmt(c.get('end_cut_candidates'))} | {c.get('objective', 'n/a')} "
                         f"| {header_field(h, 'objective')} | {header_field(h, 'bound')} | {header_time(h)} |")
    return lines


def budget(name, wires):
    share = GALLERY_BUDGET_SHARE if name in GALLERIES else 1.0
    return wires / 1000 * BUDGET_PER_1000_WIRES * share


def yes_no(flag):
    return 'n/a' if flag is None else ('yes' if flag else 'no')


def fast_comparison(name, script, fast):
    """One layout's figures against the two targets; a target is None where it cannot be judged."""
    wires = fast['wires'] or (script or {}).get('wires')
    limit = budget(name, wires) if wires else None
    in_time = fast['color'] <= limit if fast['ok'] and None not in (fast['color'], limit) else None
    if script is None or not script['ok']:
        reason = 'n/a (no stand-in run)'
    elif script['not_solved']:
        reason = 'n/a (stand-in did not solve it: SOLVE_MAX_WIRES)'
    elif not fast['ok'] or fast['objective'] is None or script['objective'] is None:
        reason = 'n/a (no objective)'
    else:
        reason = None
    better = None if reason else fast['objective'] <= script['objective'] + OBJECTIVE_TOLERANCE
    both = reason or yes_no(better and in_time if in_time is not None else None)
    return {'wires': wires, 'budget': limit, 'better': better, 'in_time': in_time, 'both': both,
            'per_1000': fast['color'] / wires * 1000 if fast['color'] is not None and wires else None}


def fast_table(pairs):
    lines = ['| layout | wires | stand-in objective | stand-in proven bound | stand-in colour assignment (s) '
             '| fast objective | fast colour assignment (s) | fast s per 1,000 wires | budget (s) '
             '| fast flagged components | objective at most the stand-in\'s | within budget | both targets |',
             '|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|']
    for name, script, fast, c in pairs:
        s = script or {}
        lines.append(f"| {name}{'' if fast['ok'] else ' (no fast report)'} | {fmt(c['wires'])} "
                     f"| {fmt_objective(s.get('objective'))} | {fmt_objective(s.get('bound'))} | {fmt(s.get('color'))} "
                     f"| {fmt_objective(fast['objective'])} | {fmt(fast['color'])} | {fmt(c['per_1000'])} "
                     f"| {fmt(c['budget'])} | {fmt(fast['flagged'])} | {yes_no(c['better'])} "
                     f"| {yes_no(c['in_time'])} | {c['both']} |")
    return lines


def fast_budget_table(pairs):
    lines = ['| layout | wires | fast objective | fast colour assignment (s) | fast s per 1,000 wires | budget (s) '
             '| fast flagged components | within budget |',
             '|---|--:|--:|--:|--:|--:|--:|--:|']
    for name, _, fast, c in pairs:
        lines.append(f"| {name}{'' if fast['ok'] else ' (no fast report)'} | {fmt(c['wires'])} "
                     f"| {fmt_objective(fast['objective'])} | {fmt(fast['color'])} | {fmt(c['per_1000'])} "
                     f"| {fmt(c['budget'])} | {fmt(fast['flagged'])} | {yes_no(c['in_time'])} |")
    return lines


def threads_table(runs, names):
    """The table of the two-thread runs and, per run, whether it met the speed-up target and
    whether its objective is at most the one-thread one (None: no figures); no lines when there
    is no such run."""
    lines = ['| layout | wires | colour assignment, 1 thread (wall s) | 2 threads (wall s) | speed-up '
             '| objective, 1 thread | objective, 2 threads |',
             '|---|--:|--:|--:|--:|--:|--:|']
    met, never_worse = [], []
    for name in names:
        if not recorded(runs, name + '.fast2'):
            continue
        one = load(runs, name + '.fast')
        two = load(runs, name + '.fast2')
        lines.append(f"| {name} | {fmt(two['wires'] or one['wires'])} | {fmt(one['wall_color'])} "
                     f"| {fmt(two['wall_color'])} | {ratio(one['wall_color'], two['wall_color'])} "
                     f"| {fmt_objective(one['objective'])} | {fmt_objective(two['objective'])} |")
        both = one['wall_color'] and two['wall_color']
        met.append(one['wall_color'] / two['wall_color'] >= SPEED_UP_TARGET if both else None)
        objectives = one['objective'] is not None and two['objective'] is not None
        never_worse.append(two['objective'] <= one['objective'] + 1e-9 if objectives else None)
    return (lines, met, never_worse) if met else ([], [], [])


def count_line(text, flags):
    judged = [f for f in flags if f is not None]
    return f'- {text}: {sum(judged)} of {len(judged)} layouts'


def fast_section(runs, names, limit):
    count = int(os.environ.get('FAST_REPEAT', '1'))
    repeats = f'; of {count} runs each, the one of median colour assignment wall time' if count > 1 else ''
    pairs = []
    for name in names:
        if not recorded(runs, name + '.fast'):
            continue
        script = load(runs, name) if recorded(runs, name) else None
        fast = load(runs, name + '.fast')
        pairs.append((name, script, fast, fast_comparison(name, script, fast)))
    if not pairs:
        return []
    standin = any(script is not None for _, script, _, _ in pairs)
    budget_text = ['Colour assignment times are CPU seconds of the "runtime of color assignment" line. The budget',
                   'is 1 s per 1,000 input wires, a quarter of that on the cell galleries `nangate45_gallery_metal1`',
                   'and `sg13g2_stdcell_gallery_metal1`.']
    if standin:
        doc = ['## Fast solver against the stand-in', '',
               'Each layout through the solver script with the stand-in `solver/gurobi.sh` (at most',
               f'{limit} s per component, `KERFEL_SOLVER_TIMELIMIT`) and with `-solver fast` (one thread, seed 1{repeats}).',
               'Objectives are the report\'s totals (the sum of the components\' checked objectives); the',
               'proven bound is the sum of the best bounds of the stand-in\'s solution headers ("n/a" unless',
               'every component gives one).'] + budget_text + [
               'The targets: the fast objective at most the stand-in\'s (to within 1e-9) and the fast colour',
               'assignment within the budget; the fast run must flag no component.', '']
        doc += fast_table(pairs)
    else:
        doc = ['## Fast solver', '',
               f'Each layout with `-solver fast` (one thread, seed 1{repeats}); no run through the solver script',
               '(`SCRIPT=0`), whose stand-in is the exact solver of the section above.'] + budget_text + [
               'The targets: the fast colour assignment within the budget; the fast run must flag no component.', '']
        doc += fast_budget_table(pairs)
    threads, speed_ups_met, never_worse = threads_table(runs, names)
    if threads:
        doc += ['', '### Two threads', '',
                'The generated, the real and the synthetic layout of most input wires with `-solver fast -threads 2`',
                'as well.',
                'Wall-clock seconds of the colour assignment (the report\'s `wall_seconds`; CPU seconds add up',
                'over the threads); speed-up = one thread / two threads. '
                f'The targets: at least {SPEED_UP_TARGET}, and an objective at most the one-thread one.', ''] + threads
    comparisons = [c for _, _, _, c in pairs]
    flagged = sum(int(f['flagged'] or 0) for _, _, f, _ in pairs)
    doc.append('')
    if standin:
        doc.append(count_line('fast objective at most the stand-in\'s', [c['better'] for c in comparisons]))
    doc.append(count_line('fast colour assignment within the budget', [c['in_time'] for c in comparisons]))
    if standin:
        doc.append(count_line('both targets', [None if c['both'].startswith('n/a') else c['both'] == 'yes'
                                               for c in comparisons]))
    doc.append(f'- flagged components in the fast runs: {flagged}')
    if threads:
        doc.append(count_line(f'two threads at least {SPEED_UP_TARGET} times faster', speed_ups_met))
        doc.append(count_line('two threads never worse than one', never_worse))
    doc.append('')
    return doc


def number(text):
    """A figure of kerfel-exact-measure's lines; None for n/a."""
    try:
        return float(text)
    except ValueError:
        return None


def read_exact(path):
    """The per-component lines of one kerfel-exact-measure run, and whether it finished (its
    summary line); None when there is no such record."""
    text = read(path)
    if not text:
        return None
    components = []
    for line in text.splitlines():
        fields = line.split('\t')
        if line.startswith('#') or fields[0] == 'layout' or len(fields) < 12:
            continue
        components.append({
            'component': int(fields[1]), 'binaries': int(fields[2]), 'fast': number(fields[3]),
            'exact': number(fields[4]), 'bound': number(fields[5]), 'proven': fields[7] == 'yes',
            'skipped': fields[7] == 'skipped', 'seconds': number(fields[8]), 'cpu': number(fields[11])})
    finished = any(line.startswith('# ') and ' components, ' in line for line in text.splitlines())
    broken = [line[2:] for line in text.splitlines() if line.startswith('# ') and 'breaks a row' in line]
    return {'components': components, 'finished': finished, 'broken': broken}


def certified_bound(c):
    """The component's bound; a bound of -inf (no relaxation solved before the limit) counts as
    0, which holds for every model (no cost is negative)."""
    if c['bound'] is None:
        return None
    return c['bound'] if math.isfinite(c['bound']) else 0.0


def relative_gap(c):
    """(objective - bound) / objective, 0 for a proven component or an objective of 0."""
    if c['proven']:
        return 0.0
    bound = certified_bound(c)
    if c['exact'] is None or bound is None:
        return None
    return 0.0 if c['exact'] <= 0 else max(0.0, c['exact'] - bound) / c['exact']


def long_records(runs, name):
    """The longer exact runs of a layout: {component: (seconds limit, line)}."""
    found = {}
    for path in glob.glob(os.path.join(glob.escape(runs), glob.escape(name) + '.exact*.c*.tsv')):
        m = re.fullmatch(re.escape(name) + r'\.exact(\d+)\.c(\d+)\.tsv', os.path.basename(path))
        record = read_exact(path) if m else None
        if record and record['components']:
            found[int(m.group(2))] = (int(m.group(1)), record['components'][0], record['finished'])
    return found


def report_components(runs, name):
    """Per component index, the component of a report (empty when there is none)."""
    try:
        report = json.loads(read(os.path.join(runs, name + '.json')))
    except ValueError:
        return {}
    return {c.get('component'): c for c in report.get('components', [])}


def choose_long_runs(runs, names):
    """The components that get a longer run: of LONG_FROM .. LONG_TO binaries, neither proven nor
    within LONG_GAP in the first run; at most LONG_COUNT, spread evenly over their sizes."""
    low, high = int(os.environ.get('LONG_FROM', '1101')), int(os.environ.get('LONG_TO', '5000'))
    gap, count = float(os.environ.get('LONG_GAP', '0.10')), int(os.environ.get('LONG_COUNT', '4'))
    open_ones = []
    for name in names:
        record = read_exact(os.path.join(runs, name + '.exact.tsv'))
        for c in (record or {}).get('components', []):
            g = relative_gap(c)
            if low <= c['binaries'] <= high and not c['skipped'] and (g is None or g > gap):
                open_ones.append((c['binaries'], name, c['component']))
    open_ones.sort()
    if count <= 0 or not open_ones:
        return []
    if len(open_ones) <= count:
        return open_ones
    step = (len(open_ones) - 1) / max(1, count - 1)
    return [open_ones[round(k * step)] for k in range(count)]


def exact_rows(runs, names):
    """Every measured component of every layout, with the fast solver's figures, the longer run
    where one was made, and the optimum where it is proven."""
    rows, layouts, broken = [], [], []
    for name in names:
        record = read_exact(os.path.join(runs, name + '.exact.tsv'))
        if record is None:
            continue
        limited = report_components(runs, name + '.fast10')
        fast = report_components(runs, name + '.fast')
        longer = long_records(runs, name)
        mine = []
        for c in record['components']:
            # The fast objective of the run's own report where there is one: the measurement's
            # fast run may come from an older build when its record is reused.
            report_fast = fast.get(c['component'], {}).get('objective')
            row = dict(c, name=name, fast10=limited.get(c['component'], {}).get('objective'),
                       measured_fast=c['fast'], fast=c['fast'] if report_fast is None else report_fast)
            if c['component'] in longer:
                limit, line, finished = longer[c['component']]
                row['long'] = dict(line, limit=limit, finished=finished)
            proven = [r for r in (row, row.get('long')) if r and r['proven']]
            row['optimum'] = proven[0]['exact'] if proven else None
            mine.append(row)
        rows += mine
        layouts.append((name, record['finished'], mine))
        broken += [f'{name}: {line}' for line in record['broken']]
    return rows, layouts, broken


def fmt_seconds(v):
    return 'n/a' if v is None else f'{v:,.2f}'


def fmt_gap(c):
    g = relative_gap(c)
    return 'n/a' if g is None else f'{100 * g:.1f} %'


def sum_of(values):
    return None if any(v is None for v in values) else sum(values)


def exact_layout_table(runs, layouts, limit):
    lines = ['| layout | wires | components (solved / all) | fast objective | fast objective, -timelimit '
             f'{os.environ.get("FAST_TIMELIMIT", "10")} | exact objective | certified bound | gap | components proven '
             '| exact time (s) | exact CPU (s) |',
             '|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|']
    for name, finished, comps in layouts:
        fast = load(runs, name + '.fast') if recorded(runs, name + '.fast') else None
        limited = load(runs, name + '.fast10') if recorded(runs, name + '.fast10') else None
        solved = [c for c in comps if not c['skipped']]
        note = '' if finished else ' (stopped before the end: RUN_TIMEOUT)'
        complete = finished and len(solved) == len(comps)
        exact = sum_of([c['exact'] for c in solved]) if complete else None
        bound = sum_of([certified_bound(c) for c in solved]) if complete else None
        gap = None if None in (exact, bound) else max(0.0, exact - bound)
        share = f' ({100 * gap / exact:.1f} %)' if gap is not None and exact else ''
        wires = (fast or {}).get('wires') or (limited or {}).get('wires')
        lines.append(f"| {name}{note} | {fmt(wires)} | {len(solved)} / {len(comps)} "
                     f"| {fmt_objective((fast or {}).get('objective'))} | {fmt_objective((limited or {}).get('objective'))} "
                     f"| {fmt_objective(exact)} | {fmt_objective(bound)} | {fmt_objective(gap)}{share} "
                     f"| {sum(c['proven'] for c in solved)} of {len(solved)} "
                     f"| {fmt_seconds(sum(c['seconds'] or 0 for c in solved))} "
                     f"| {fmt_seconds(sum(c['cpu'] or 0 for c in solved))} |")
    return lines


def component_line(name, c, limit):
    g = relative_gap(c) if not c['skipped'] else None
    return (f"| {name} | {c['component']} | {c['binaries']:,} | {fmt_objective(c['fast'])} | {fmt_objective(c.get('fast10'))} "
            f"| {limit} | {fmt_objective(c['exact'])} | {fmt_objective(certified_bound(c))} "
            f"| {'n/a' if g is None else f'{100 * g:.1f} %'} | {'skipped' if c['skipped'] else yes_no(c['proven'])} "
            f"| {fmt_seconds(c['seconds'])} | {fmt_seconds(c['cpu'])} |")


def exact_component_table(layouts, limit):
    lines = ['| layout | component | binaries | fast, default effort | fast, -timelimit '
             f'{os.environ.get("FAST_TIMELIMIT", "10")} | limit (s) | exact objective | bound | gap | proven '
             '| time (s) | CPU (s) |',
             '|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|']
    small = []
    for name, _, comps in layouts:
        few = [c for c in comps if c['binaries'] < COMPONENT_ROW_BINARIES]
        if few:
            small.append(f'{name}: {len(few)} ({sum(c["proven"] for c in few)} proven)')
        for c in sorted(comps, key=lambda c: -c['binaries']):
            if c['binaries'] < COMPONENT_ROW_BINARIES:
                continue
            lines.append(component_line(name, c, limit))
            if 'long' in c:
                longer = dict(c['long'], fast10=c.get('fast10'))
                lines.append(component_line(name, longer, longer['limit']) if longer['finished']
                             else f"| {name} | {c['component']} | {c['binaries']:,} | | | {longer['limit']} "
                                  '| stopped (RUN_TIMEOUT) | | | | | |')
    return lines, small


def verdict(met, text):
    return f'**{"met" if met else "missed"}**: {text}'


def miss_lines(rows, describe):
    return [f'  - {r["name"]} component {r["component"]} ({r["binaries"]:,} binaries): {describe(r)}' for r in rows]


def proof_target(rows, limit):
    small = [r for r in rows if r['binaries'] <= PROOF_BINARIES and not r['skipped']]
    missed = [r for r in small if not r['proven']]
    lines = [f'- (a) every component of at most {PROOF_BINARIES:,} binaries proven optimal within {limit} s, one thread: '
             + verdict(not missed and small, f'{len(small) - len(missed)} of {len(small)} proven')]
    return lines + miss_lines(missed, lambda r: f'objective {fmt_objective(r["exact"])}, bound '
                              f'{fmt_objective(certified_bound(r))}, gap {fmt_gap(r)} after {fmt_seconds(r["seconds"])} s '
                              f'({fmt_seconds(r["cpu"])} CPU s)')


def gap_target(rows, limit):
    middle = [r for r in rows if PROOF_BINARIES < r['binaries'] <= GAP_BINARIES and not r['skipped']]
    long_limit = os.environ.get('LONG_LIMIT', '300')
    judged, missed, open_ones = 0, [], []
    for r in middle:
        run = r.get('long') if r.get('long', {}).get('finished') else None
        gaps = [g for g in (relative_gap(r), relative_gap(run) if run else None) if g is not None]
        if gaps and min(gaps) <= GAP_TARGET + 1e-12:
            judged += 1
        elif run:
            judged += 1
            missed.append(r)
        else:
            open_ones.append(r)
    if not middle:
        return [f'- (b) components of {PROOF_BINARIES + 1:,} to {GAP_BINARIES:,} binaries within a '
                f'{100 * GAP_TARGET:.0f} % gap in {long_limit} s: n/a (no such component)']
    text = f'{judged - len(missed)} of {judged} judged components within the gap'
    if open_ones:
        text += (f'; {len(open_ones)} more neither within it after {limit} s nor given a {long_limit} s run '
                 '(LONG_COUNT), so not judged')
    head = (verdict(False, text) if missed else
            f'**not shown**: {text}' if open_ones else verdict(True, text))
    lines = [f'- (b) components of {PROOF_BINARIES + 1:,} to {GAP_BINARIES:,} binaries within a {100 * GAP_TARGET:.0f} % '
             f'gap ((objective - bound) / objective) in {long_limit} s, one thread: {head}']
    lines += miss_lines(missed, lambda r: f'after {r["long"]["limit"]} s objective {fmt_objective(r["long"]["exact"])}, '
                        f'bound {fmt_objective(certified_bound(r["long"]))}, gap {fmt_gap(r["long"])} '
                        f'({fmt_seconds(r["long"]["cpu"])} CPU s)')
    lines += miss_lines(open_ones, lambda r: f'after {limit} s gap {fmt_gap(r)}, not run longer')
    return lines


def fast_targets(rows):
    proven = [r for r in rows if r['optimum'] is not None]
    close = [r for r in proven if r['fast'] is not None
             and r['fast'] <= r['optimum'] * (1 + FAST_TOLERANCE) + OBJECTIVE_TOLERANCE]
    with_limit = [r for r in proven if r.get('fast10') is not None]
    equal = [r for r in with_limit if abs(r['fast10'] - r['optimum']) <= 1e-6]
    large = [r for r in proven if r['binaries'] > FAST_PROOF_VARIABLES]
    large_close = [r for r in large if r in close]
    large_limit = [r for r in large if r in with_limit]
    large_equal = [r for r in large_limit if r in equal]
    share = len(equal) / len(with_limit) if with_limit else 0.0
    lines = [f'- (c) the fast path with default effort within {100 * FAST_TOLERANCE:.0f} % of the proven optimum: '
             + verdict(proven and len(close) == len(proven), f'{len(close)} of {len(proven)} proven components')
             + f'; of those of more than {FAST_PROOF_VARIABLES} binaries (beyond the fast solver\'s own exhaustive '
             f'search): {len(large_close)} of {len(large)}']
    lines += miss_lines([r for r in proven if r not in close],
                        lambda r: f'fast {fmt_objective(r["fast"])}, optimum {fmt_objective(r["optimum"])} '
                                  f'(+{100 * (r["fast"] - r["optimum"]) / r["optimum"]:.1f} %)' if r['optimum']
                                  else f'fast {fmt_objective(r["fast"])}, optimum 0')
    lines.append(f'- (c) the fast path with -timelimit {os.environ.get("FAST_TIMELIMIT", "10")} equal to the proven '
                 f'optimum on at least {LIMITED_SHARE * 10:.0f} in 10: '
                 + verdict(with_limit and share >= LIMITED_SHARE - 1e-12,
                           f'{len(equal)} of {len(with_limit)} ({100 * share:.0f} %)')
                 + f'; of more than {FAST_PROOF_VARIABLES} binaries: {len(large_equal)} of {len(large_limit)}')
    lines += miss_lines([r for r in with_limit if r not in equal],
                        lambda r: f'-timelimit {fmt_objective(r["fast10"])}, optimum {fmt_objective(r["optimum"])}')
    return lines


def sample_target(runs):
    try:
        report = json.loads(read(os.path.join(runs, 'sample.json')))
    except ValueError:
        return ['- (d) the default script path (./run.sh on data/sample.ascii) proves every component optimal: '
                'n/a (no sample run)']
    comps = report.get('components', [])
    proven = [c for c in comps if c.get('proven_optimal') is True]
    lines = ['- (d) the default script path (./run.sh on data/sample.ascii: solver/gurobi.sh, kerfel-milp, its '
             'default time limit) proves every component optimal: '
             + verdict(comps and len(proven) == len(comps), f'{len(proven)} of {len(comps)} components proven, '
                       f'objective {fmt_objective(report.get("totals", {}).get("objective"))}, colour assignment '
                       f'{fmt(report.get("wall_seconds", {}).get("color_assignment"))} s')]
    return lines + [f'  - component {c.get("component")}: {c.get("solver_header", "")}' for c in comps if c not in proven]


def index_check(rows):
    """The exact measurement's own fast objectives against the "-solver fast" reports: runs of one
    build agree, which also shows that the component numbers match."""
    compared = [r for r in rows if r['measured_fast'] is not None and r['fast'] is not None]
    differ = [r for r in compared if abs(r['measured_fast'] - r['fast']) > 0.05 + 1e-9]
    if not differ:
        return []
    return ['', f'Warning: on {len(differ)} of {len(compared)} components the fast objective of the exact measurement '
            'differs from the one of the `-solver fast` report (the tables give the report\'s): the measurement\'s '
            'record may come from another build, or the component numbers may not match.']


def exact_section(runs, names):
    rows, layouts, broken = exact_rows(runs, names)
    if not rows:
        sample = os.path.exists(os.path.join(runs, 'sample.json'))
        return ['## Exact solver and the proven optimum', ''] + sample_target(runs) + [''] if sample else []
    limit = os.environ.get('EXACT_LIMIT', '60')
    fast_limit = os.environ.get('FAST_TIMELIMIT', '10')
    capped = os.environ.get('EXACT_MAX_BINARIES', '')
    seconds = sum(r['seconds'] or 0 for r in rows) + sum(r['long']['seconds'] or 0 for r in rows if 'long' in r)
    cpu = sum(r['cpu'] or 0 for r in rows) + sum(r['long']['cpu'] or 0 for r in rows if 'long' in r)
    doc = ['## Exact solver and the proven optimum', '',
           f'Every component solved as `-solver exact` solves it, one thread, at most {limit} s each: an annealed',
           'incumbent (one run of the fast solver\'s effort, seed 1), then the branch and cut; measured per component',
           'by `build/bench/kerfel-exact-measure -incumbent anneal`, which builds the same models in process. The',
           'fast objectives are `-solver fast` with its default effort (one thread, seed 1) and with',
           f'`-timelimit {fast_limit}` (the whole colour assignment of the layout, so a layout of many components',
           'shares it), from their reports. The bound is the exact solver\'s certified lower bound (computed from',
           'the LP duals, never above the optimum); a bound of -inf, where no relaxation was solved before the limit,',
           'counts as 0, which holds for every model. Gap: (objective - bound) / objective. Times are elapsed',
           'seconds of the solve (the limit is elapsed time) and the CPU seconds it got: other jobs shared the two',
           f'processors, and the exact solves got {100 * cpu / seconds:.0f} % of a processor on average.'
           if seconds else 'processors.']
    if capped:
        doc += ['', f'Components of more than {int(capped):,} binaries are not given to the exact solver (`EXACT_MAX_BINARIES`,',
                '"skipped"): the root relaxation of such a model takes many minutes, past any limit; the layouts',
                'that have one get no exact objective or bound.']
    doc += ['', '### Targets', ''] + proof_target(rows, limit) + gap_target(rows, limit) + fast_targets(rows)
    doc += sample_target(runs) + index_check(rows)
    if broken:
        doc += ['', 'Warning: exact solutions that break a row of their model:'] + [f'- {line}' for line in broken]
    doc += ['', '### Per layout', ''] + exact_layout_table(runs, layouts, limit)
    table, small = exact_component_table(layouts, limit)
    doc += ['', '### Per component', '',
            f'Components of at least {COMPONENT_ROW_BINARIES} binaries, largest first per layout; a component that',
            f'got a longer run has a second row with that limit. The fast solver proves models of at most {FAST_PROOF_VARIABLES}',
            'variables itself. Components of fewer binaries: ' + ('; '.join(small) if small else 'none') + '.', '']
    return doc + table + ['']


def mpi_status(runs, name):
    """The key=value lines bench/run.sh leaves after a kerfel-mpi run."""
    status = {}
    for line in read(os.path.join(runs, name + '.status')).splitlines():
        key, _, value = line.partition('=')
        status[key.strip()] = value.strip()
    return status


def rank_peaks(runs, name):
    """Peak resident memory of each rank in MB, by rank, from the wrapper's /usr/bin/time records."""
    peaks = {}
    for path in glob.glob(os.path.join(runs, glob.escape(name) + '.rank*.time')):
        rank = re.search(r'\.rank(\d+)\.time$', path)
        kb = time_value(read(path), 'Maximum resident set size (kbytes)')
        if rank and kb:
            peaks[int(rank.group(1))] = kb / 1024
    return [peaks[r] for r in sorted(peaks)]


def first_error(runs, name):
    for ext in ('.out', '.err'):
        for line in read(os.path.join(runs, name + ext)).splitlines():
            if line.startswith('ERROR| '):
                return line[len('ERROR| '):].strip()
    return None


def mpi_outcome(status, error):
    """How a kerfel-mpi run ended, in words: "done", or why there is no result."""
    code = status.get('exit_status')
    if code == '0':
        return 'done'
    if code in ('124', '137'):
        return 'stopped (RUN_TIMEOUT)'
    if error and 'out of memory' in error:
        return f"does not fit (-maxmemory {status.get('maxmemory_mb', 'n/a')} MB per rank)"
    return f"failed (exit status {code or 'n/a'}{': ' + error if error else ''})"


def load_mpi(runs, name, ranks):
    status = mpi_status(runs, name)
    try:
        report = json.loads(read(os.path.join(runs, name + '.objective.json')))
    except ValueError:
        report = {}
    wall = status.get('wall_seconds')
    return {'ranks': ranks, 'outcome': mpi_outcome(status, first_error(runs, name)),
            'wall': float(wall) if wall else None, 'peaks': rank_peaks(runs, name),
            'objective': report.get('totals', {}).get('objective')}


def mpi_runs_of(runs, name):
    """The kerfel-mpi runs of a layout, fewest ranks first."""
    found = set()
    for path in glob.glob(os.path.join(runs, glob.escape(name) + '.mpi*.status')):
        m = re.search(r'\.mpi(\d+)\.status$', path)
        if m:
            found.add(int(m.group(1)))
    return [load_mpi(runs, f'{name}.mpi{n}', n) for n in sorted(found)]


def memory_target(single_peak, ranks):
    return single_peak / ranks * (1 + MPI_MEMORY_MARGIN) if single_peak else None


def mpi_table(single, mpi):
    """One layout's table; the runs with their memory target judged (None: not judged)."""
    base = next((r['wall'] for r in mpi if r['ranks'] == 1 and r['outcome'] == 'done'), None)
    lines = ['| ranks | result | wall time (s) | speed-up over 1 rank | peak memory per rank, max (MB) '
             '| each rank (MB) | memory target (MB) | objective | difference from one process |',
             '|--:|---|--:|--:|--:|--:|--:|--:|--:|']
    for r in mpi:
        done = r['outcome'] == 'done'
        target = memory_target(single['peak_mb'], r['ranks'])
        peak = max(r['peaks']) if r['peaks'] else None
        r['memory_met'] = peak <= target if done and None not in (peak, target) else None
        difference = None
        if r['objective'] is not None and single['objective'] is not None:
            difference = f"{r['objective'] - single['objective'] + 0.0:+,.2f}"
        lines.append(f"| {r['ranks']} | {r['outcome']} | {fmt(r['wall'])} "
                     f"| {ratio(base, r['wall']) if done else 'n/a'} | {fmt(peak, 0)} "
                     f"| {' / '.join(fmt(p, 0) for p in r['peaks']) or 'n/a'} | {fmt(target, 0)} "
                     f"| {fmt_objective(r['objective'])} | {difference or 'n/a'} |")
    return lines


def generated_with(name, wires):
    return name.startswith(f'gen_{wires}_s')


def speed_up_target(layouts):
    text = f'- 2 ranks at least {MPI_SPEED_UP_TARGET}x faster than 1 on the generated layout of {MPI_SPEED_UP_WIRES:,} wires: '
    for name, _, mpi in layouts:
        if not generated_with(name, MPI_SPEED_UP_WIRES):
            continue
        by_ranks = {r['ranks']: r for r in mpi if r['outcome'] == 'done'}
        if 1 in by_ranks and 2 in by_ranks and by_ranks[2]['wall']:
            speed_up = by_ranks[1]['wall'] / by_ranks[2]['wall']
            return [text + verdict(speed_up >= MPI_SPEED_UP_TARGET, f'{name}: {speed_up:.2f}x')]
        return [text + f'n/a ({name}: no finished run with 1 and with 2 ranks)']
    return [text + 'n/a (no such layout)']


def skipped_reason(runs, name):
    """The first line of what the generator said when it could not make the layout."""
    return next(iter(read(os.path.join(runs, name + '.mpi.skipped')).strip().splitlines()), '')


def completion_target(runs, layouts):
    text = f'- the generated layout of {MPI_COMPLETE_WIRES:,} wires completes with {MPI_COMPLETE_RANKS} ranks: '
    for name, _, mpi in layouts:
        if not generated_with(name, MPI_COMPLETE_WIRES):
            continue
        run = next((r for r in mpi if r['ranks'] == MPI_COMPLETE_RANKS), None)
        if run is None:
            skipped = skipped_reason(runs, name)
            return [text + f"n/a ({name}: {'not generated: ' + skipped if skipped else 'no such run'})"]
        return [text + verdict(run['outcome'] == 'done', f"{name}: {run['outcome']}")]
    return [text + 'n/a (no such layout)']


def memory_target_line(layouts):
    judged = [(name, r) for name, _, mpi in layouts for r in mpi if r.get('memory_met') is not None]
    missed = [(name, r) for name, r in judged if not r['memory_met']]
    lines = [f'- peak memory of every rank at most 1/N of the one-process run plus {100 * MPI_MEMORY_MARGIN:.0f} %: '
             + (verdict(not missed, f'{len(judged) - len(missed)} of {len(judged)} finished runs')
                if judged else 'n/a (no finished run with both figures)')]
    return lines + [f"  - {name} with {r['ranks']} rank{'s' if r['ranks'] > 1 else ''}: {fmt(max(r['peaks']), 0)} MB"
                    for name, r in missed]


def mpi_section(runs, names):
    layouts = []
    for name in names:
        mpi = mpi_runs_of(runs, name)
        skipped = os.path.exists(os.path.join(runs, name + '.mpi.skipped'))
        if mpi or skipped:
            layouts.append((name, load(runs, name + '.fast'), mpi))
    if not layouts:
        return []
    doc = ['## MPI runs', '',
           '`mpirun --oversubscribe -np N build/kerfel-mpi -inlib LAYOUT -solver fast` on the generated layouts of',
           '`MPI_SIZES` and the real layout of most elements. Wall time: elapsed seconds of the whole `mpirun`;',
           'speed-up = 1 rank / N ranks. Peak memory: the maximum resident set size of each rank from',
           '`/usr/bin/time -v` around it (ranks in order). Each rank may allocate `MPI_MEMORY` / N MB',
           '(`-maxmemory`), so a layout that does not fit stops with its out-of-memory error. The measured run',
           'writes no result file, so that each rank keeps only its own components; the objective is that of the',
           'same run with `-report` (where rank 0 gathers the report from the own components of each rank). The one-process',
           'run is `kerfel -solver fast` (one thread) of the same layout; the memory target of N ranks is its',
           f'peak / N + {100 * MPI_MEMORY_MARGIN:.0f} %.', '']
    for name, single, mpi in layouts:
        wires = single['wires']
        doc += [f"### {name}" + (f" ({wires:,} wires)" if wires else ''), '']
        if not mpi:
            skipped = skipped_reason(runs, name)
            doc += ['Not generated' + (f': {skipped}' if skipped else '') + '.', '']
            continue
        peak = f"{fmt(single['peak_mb'], 0)} MB" if single['peak_mb'] else 'n/a'
        doc.append(f"One process: peak memory {peak}, objective "
                   f"{fmt_objective(single['objective'])}{'' if single['ok'] else ' (no report)'}.")
        doc += [''] + mpi_table(single, mpi) + ['']
    doc += ['### Targets', ''] + memory_target_line(layouts) + speed_up_target(layouts)
    return doc + completion_target(runs, layouts) + ['']


def hand_written_part(previous):
    """The hand-written sections of the previous document, from the mark on ('' if none)."""
    start = previous.find(HAND_WRITTEN_MARK)
    return '' if start < 0 else '\n' + previous[start:]


def load_layout(runs, name):
    """The layout's record through the solver script, else its "-solver fast" record."""
    if recorded(runs, name):
        return dict(load(runs, name), path='script')
    return dict(load(runs, name + '.fast'), name=name, path='fast')


def load_line(runs):
    """The machine's load average when the run started and when it ended, and how long it took."""
    start = read(os.path.join(runs, 'loadavg.start')).split()[:3]
    end_path = os.path.join(runs, 'loadavg.end')
    end = read(end_path).split()[:3]
    started = read(os.path.join(runs, 'started')).strip()
    took = ''
    if started.isdigit() and os.path.exists(end_path):
        took = f', the whole run {(os.path.getmtime(end_path) - int(started)) / 60:.0f} min elapsed'
    return (f'- load average (1, 5, 15 min) at the start: {" ".join(start) or "n/a"}, at the end: '
            f'{" ".join(end) or "n/a"}{took}')


def main():
    if sys.argv[1] == '--long-runs':
        for _, name, component in choose_long_runs(sys.argv[2], sys.argv[3:]):
            print(name, component)
        return
    runs, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    out_before = open(out).read() if os.path.exists(out) else ''
    rows = [load_layout(runs, n) for n in names if recorded(runs, n) or recorded(runs, n + '.fast')]
    generated = [r for r in rows if r['name'].startswith('gen_')]
    synthetic = [r for r in rows if r['name'].startswith('synth_')]
    real = [r for r in rows if r not in generated and r not in synthetic]
    seeds = os.environ.get('SEEDS', '1').split()
    first_seed = [r for r in generated if r['name'].endswith('_s' + seeds[0])] if seeds else generated
    model, cpus, mem, commit = machine()
    limit = os.environ.get('KERFEL_SOLVER_TIMELIMIT', 'default')
    doc = ['# Benchmarks', '',
           'Written by `bench/run.sh`; run it again to refresh. Times are CPU seconds of the process as the',
           'program reports them (user time; "reading and results" is the rest of the user time: reading the',
           'layout and writing the report). Peak memory is the maximum resident set size from',
           '`/usr/bin/time -v`: for a run through the solver script the larger of the program\'s and the',
           'solver\'s. The layout tables show the run through the solver script where there is one, else the',
           '`-solver fast` run (column "run").', '',
           '## Machine', '',
           f'- CPU: {model}, {cpus} logical processors (`nproc`)',
           f'- memory: {mem}',
           f'- commit: {commit}, Release build',
           load_line(runs)]
    if any(r['path'] == 'script' for r in rows):
        doc.append(f'- solver time limit: {limit} s per component (`KERFEL_SOLVER_TIMELIMIT`)')
    solve_max = os.environ.get('SOLVE_MAX_WIRES', '')
    if solve_max:
        doc += [f'- layouts of more than {int(solve_max):,} wires are not solved (`SOLVE_MAX_WIRES`): a stand-in',
                '  answers each model at once with every variable 0, so their colour assignment time is writing',
                '  and reading back the models, and their objectives are not results (solver header',
                '  "not solved (benchmark)")']
    doc += ['']
    if generated:
        doc += ['## Generated layouts', '',
                f'`kerfel-gen --wires N --seed S` (layout gen_N_sS, seeds {", ".join(seeds)}): rows of ten tracks at pitch 80',
                'with a full-width power rail per row.', '']
        doc += main_table(generated) + ['']
        if len(first_seed) > 1:
            doc += [f'### Growth from one size to the next (seed {seeds[0]})', ''] + growth_table(first_seed) + ['']
    if real:
        doc += ['## Real layouts', ''] + main_table(real) + ['']
    if synthetic:
        doc += ['## Synthetic layouts', '', 'The shared folder\'s generated layouts (see its README).', '']
        doc += main_table(synthetic) + ['']
    doc += exact_section(runs, names)
    scripted = [r for r in rows if r['path'] == 'script']
    if scripted:
        doc += ['## Solver per component', '',
                'Objective, bound and time come from the header line the solver writes into its solution',
                '(the report\'s `solver_header`); "n/a" where the header does not give them.']
        doc += solver_table(scripted) + ['']
    doc += fast_section(runs, names, limit)
    doc += mpi_section(runs, names)
    with open(out, 'w') as f:
        f.write('\n'.join(doc) + hand_written_part(out_before))


if __name__ == '__main__':
    main()
