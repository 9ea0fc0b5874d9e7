#!/usr/bin/python3
"""Writes the benchmark document from the records of bench/run.sh.

usage: summarize.py RUNS_DIR OUT NAME...
For every NAME, RUNS_DIR holds NAME.out (the program's standard output), NAME.time (the record
of /usr/bin/time -v) and NAME.json (the report) of the run through the solver script, and the
same records of the "-solver fast" runs as NAME.fast.* (one thread) and NAME.fast2.* (two
threads), where they were made.
"""
import json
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
    lines = ['| layout | wires | components before / after | set aside | nodes | conflict pairs | stitch pairs '
             '| end-cut candidates | graph construction (s) | colour assignment (s) | reading and results (s) '
             '| system (s) | peak memory (MB) | bytes per wire |',
             '|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|']
    for r in rows:
        lines.append(f"| {r['name']}{'' if r['ok'] else ' (no report)'} | {fmt(r['wires'])} "
                     f"| {fmt(r['before'])} / {fmt(r['after'])} | {fmt(r['set_aside'])} | {fmt(r['nodes'])} "
                     f"| {fmt(r['conflicts'])} | {fmt(r['stitch_pairs'])} | {fmt(r['candidates'])} "
                     f"| {fmt(r['graph'])} | {fmt(r['color'])} | {fmt(r['other'])} | {fmt(r['sys'])} "
                     f"| {fmt(r['peak_mb'], 0)} | {fmt(r['bytes_per_wire'], 0)} |")
    return lines


def fmt_objective(v):
    """Objectives are sums of 1 and multiples of the stitch weight: one decimal unless that rounds."""
    if v is None:
        return 'n/a'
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
    doc = ['## Fast solver against the stand-in', '',
           'Each layout through the solver script with the stand-in `solver/gurobi.sh` (at most',
           f'{limit} s per component, `KERFEL_SOLVER_TIMELIMIT`) and with `-solver fast` (one thread, seed 1{repeats}).',
           'Objectives are the report\'s totals (the sum of the components\' checked objectives); the',
           'proven bound is the sum of the best bounds of the stand-in\'s solution headers ("n/a" unless',
           'every component gives one). Colour assignment times are CPU seconds of the "runtime of color',
           'assignment" line. The budget is 1 s per 1,000 input wires, a quarter of that on the cell',
           'galleries `nangate45_gallery_metal1` and `sg13g2_stdcell_gallery_metal1`. The targets: the fast',
           'objective at most the stand-in\'s (to within 1e-9) and the fast colour assignment within the',
           'budget; the fast run must flag no component.', '']
    doc += fast_table(pairs)
    threads, speed_ups_met, never_worse = threads_table(runs, names)
    if threads:
        doc += ['', '### Two threads', '',
                'The generated and the real layout of most input wires with `-solver fast -threads 2` as well.',
                'Wall-clock seconds of the colour assignment (the report\'s `wall_seconds`; CPU seconds add up',
                'over the threads); speed-up = one thread / two threads. '
                f'The targets: at least {SPEED_UP_TARGET}, and an objective at most the one-thread one.', ''] + threads
    comparisons = [c for _, _, _, c in pairs]
    flagged = sum(int(f['flagged'] or 0) for _, _, f, _ in pairs)
    doc += ['', count_line('fast objective at most the stand-in\'s', [c['better'] for c in comparisons]),
            count_line('fast colour assignment within the budget', [c['in_time'] for c in comparisons]),
            count_line('both targets', [None if c['both'].startswith('n/a') else c['both'] == 'yes'
                                        for c in comparisons]),
            f'- flagged components in the fast runs: {flagged}']
    if threads:
        doc.append(count_line(f'two threads at least {SPEED_UP_TARGET} times faster', speed_ups_met))
        doc.append(count_line('two threads never worse than one', never_worse))
    doc.append('')
    return doc


def hand_written_part(previous):
    """The hand-written sections of the previous document, from the mark on ('' if none)."""
    start = previous.find(HAND_WRITTEN_MARK)
    return '' if start < 0 else '\n' + previous[start:]


def main():
    runs, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    out_before = open(out).read() if os.path.exists(out) else ''
    rows = [load(runs, n) for n in names if recorded(runs, n)]
    generated = [r for r in rows if r['name'].startswith('gen_')]
    real = [r for r in rows if not r['name'].startswith('gen_')]
    model, cpus, mem, commit = machine()
    limit = os.environ.get('KERFEL_SOLVER_TIMELIMIT', 'default')
    doc = ['# Benchmarks', '',
           'Written by `bench/run.sh`; run it again to refresh. Times are CPU seconds of the process as the',
           'program reports them (user time; "reading and results" is the rest of the user time: reading the',
           'layout and writing the report). Peak memory is the maximum resident set size from',
           '`/usr/bin/time -v`: the larger of the program\'s and the solver\'s, so for solved layouts it is',
           'mostly the solver\'s; only the unsolved ones show the program\'s own (and its bytes per wire).', '',
           '## Machine', '',
           f'- CPU: {model}, {cpus} logical processors (`nproc`)',
           f'- memory: {mem}',
           f'- commit: {commit}, Release build',
           f'- solver time limit: {limit} s per component (`KERFEL_SOLVER_TIMELIMIT`)']
    solve_max = os.environ.get('SOLVE_MAX_WIRES', '')
    if solve_max:
        doc += [f'- layouts of more than {int(solve_max):,} wires are not solved (`SOLVE_MAX_WIRES`): a stand-in',
                '  answers each model at once with every variable 0, so their colour assignment time is writing',
                '  and reading back the models, and their objectives are not results (solver header',
                '  "not solved (benchmark)")']
    doc += ['']
    if generated:
        doc += ['## Generated layouts', '',
                '`kerfel-gen --wires N --seed 1`: rows of ten tracks at pitch 80 with a full-width power rail per row.', '']
        doc += main_table(generated) + ['', '### Growth from one size to the next', ''] + growth_table(generated) + ['']
    if real:
        doc += ['## Real layouts', ''] + main_table(real) + ['']
    doc += ['## Solver per component', '',
            'Objective, bound and time come from the header line the solver writes into its solution',
            '(the report\'s `solver_header`); "n/a" where the header does not give them.']
    doc += solver_table(rows) + ['']
    doc += fast_section(runs, names, limit)
    with open(out, 'w') as f:
        f.write('\n'.join(doc) + hand_written_part(out_before))


if __name__ == '__main__':
    main()
