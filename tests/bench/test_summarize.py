"""Tests of bench/summarize.py: the comparison of the "-solver fast" runs with the script runs,
written from hand-made run records in a temporary directory."""

import json
import os
import subprocess
import tempfile
import unittest

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SUMMARIZE = os.path.join(SOURCE_DIR, "bench", "summarize.py")
GALLERY = "nangate45_gallery_metal1"
STOPPED = "stopped_layout"


def report(wires, objective, cpu, wall, headers, flagged=0):
    components = [{"component": i, "nodes": 10, "objective": 0, "flagged": False, "solver_header": h}
                  for i, h in enumerate(headers)]
    return {"runtime_seconds": {"graph_construction": 0.0, "color_assignment": cpu},
            "wall_seconds": {"graph_construction": 0.0, "color_assignment": wall},
            "totals": {"input_wires": wires, "objective": objective, "flagged_components": flagged},
            "components": components}


HAND_MARK = "<!-- Sections below are written by hand; bench/summarize.py keeps them. -->"
FAST_HEADER = "# Objective value = 1 ; optimality proven = no ; best bound = unknown"
RECORDS = {
    # A generated layout through both paths, and with two threads.
    "gen_1000": report(1001, 188.2, 4.5, 4.6, ["# Objective value = 150 ; best bound = 100.5",
                                               "# Objective value = 38.2 ; best bound = 3"]),
    "gen_1000.fast": report(1001, 183.3, 0.4, 0.8, [FAST_HEADER]),
    "gen_1000.fast2": report(1001, 184.0, 0.5, 0.32, [FAST_HEADER]),
    # A gallery with the fast run only: 0.3 s is within 1 s per 1,000 wires but not a quarter.
    GALLERY + ".fast": report(880, 1188.5, 0.3, 0.3, [FAST_HEADER]),
    # A layout whose stand-in run was stopped: it left an output but no report.
    STOPPED + ".fast": report(5000, 900.0, 1.0, 1.0, [FAST_HEADER]),
}


class FastSection(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as runs:
            for name, record in RECORDS.items():
                with open(os.path.join(runs, name + ".json"), "w") as f:
                    json.dump(record, f)
            with open(os.path.join(runs, STOPPED + ".out"), "w") as f:
                f.write("STAT| # of input wires: 5000\n")
            out = os.path.join(runs, "BENCHMARKS.md")
            with open(out, "w") as f:
                f.write("# Old figures\n\n" + HAND_MARK + "\n\n## Written by hand\n\nkept\n")
            subprocess.run(["/usr/bin/python3", SUMMARIZE, runs, out, "gen_1000", GALLERY, STOPPED], check=True,
                           env=dict(os.environ, KERFEL_SOLVER_TIMELIMIT="300"))
            with open(out) as f:
                cls.doc = f.read()
        cls.section = cls.doc[cls.doc.index("## Fast solver against the stand-in"):]

    def row(self, name, table_start="## Fast"):
        table = self.section[self.section.index(table_start):]
        line = next(l for l in table.splitlines() if l.startswith(f"| {name} |"))
        return [cell.strip() for cell in line.strip("|").split("|")]

    def test_layout_through_both_paths_meets_both_targets(self):
        # layout, wires, stand-in objective, bound, time, fast objective, time, per 1,000 wires,
        # budget, flagged, objective target, time target, both
        self.assertEqual(self.row("gen_1000"), ["gen_1000", "1,001", "188.2", "103.5", "4.50", "183.3", "0.40",
                                                "0.40", "1.00", "0", "yes", "yes", "yes"])

    def test_gallery_budget_is_a_quarter_and_missing_stand_in_is_not_judged(self):
        row = self.row(GALLERY)
        self.assertEqual(row[8:], ["0.22", "0", "n/a", "no", "n/a (no stand-in run)"])

    def test_two_threads_compares_wall_clock_seconds(self):
        self.assertEqual(self.row("gen_1000", "### Two threads"),
                         ["gen_1000", "1,001", "0.80", "0.32", "2.50", "183.3", "184.0"])

    def test_stopped_stand_in_run_has_neither_objective_nor_bound(self):
        self.assertEqual(self.row(STOPPED)[2:4], ["n/a", "n/a"])

    def test_summary_counts_only_judged_layouts(self):
        self.assertIn("- fast objective at most the stand-in's: 1 of 1 layouts", self.section)
        self.assertIn("- fast colour assignment within the budget: 2 of 3 layouts", self.section)
        self.assertIn("- two threads at least 1.6 times faster: 1 of 1 layouts", self.section)
        self.assertIn("- two threads never worse than one: 0 of 1 layouts", self.section)

    def test_hand_written_sections_are_kept_and_old_figures_replaced(self):
        self.assertTrue(self.doc.startswith("# Benchmarks\n"))
        self.assertNotIn("# Old figures", self.doc)
        self.assertTrue(self.doc.endswith(HAND_MARK + "\n\n## Written by hand\n\nkept\n"))

    def test_layout_tables_take_the_script_run_else_the_fast_one(self):
        layout_part = self.doc[:self.doc.index("## Fast solver against the stand-in")]
        self.assertIn("| gen_1000 | script |", layout_part)
        self.assertIn("| %s | fast |" % GALLERY, layout_part)
        self.assertNotIn("183.3", layout_part)


ONE_MILLION = "gen_1000000_s1"
TEN_MILLION = "gen_10000000_s1"
NOT_GENERATED = "gen_20000000_s1"


def time_record(peak_mb):
    return f"\tUser time (seconds): 1.00\n\tMaximum resident set size (kbytes): {peak_mb * 1024}\n"


def mpi_records(runs):
    """A one-process run and kerfel-mpi runs of 1, 2 and 4 ranks (the last out of memory; the
    objectives from the runs with "-report" beside them) of the 1M layout, a stopped 4-rank run
    of the 10M one, and a layout that could not be generated."""
    files = {
        ONE_MILLION + ".fast.json": json.dumps(report(1000001, 500.0, 9.0, 9.0, [FAST_HEADER])),
        ONE_MILLION + ".fast.time": time_record(4000),
        ONE_MILLION + ".mpi1.objective.json": json.dumps(report(1000001, 500.0, 9.0, 9.0, [FAST_HEADER])),
        ONE_MILLION + ".mpi1.status": "exit_status=0\nwall_seconds=100.00\nmaxmemory_mb=20000\n",
        ONE_MILLION + ".mpi1.rank0.time": time_record(4100),
        ONE_MILLION + ".mpi2.objective.json": json.dumps(report(1000001, 500.5, 9.0, 9.0, [FAST_HEADER])),
        ONE_MILLION + ".mpi2.status": "exit_status=0\nwall_seconds=62.50\nmaxmemory_mb=10000\n",
        ONE_MILLION + ".mpi2.rank0.time": time_record(2100),
        ONE_MILLION + ".mpi2.rank1.time": time_record(2300),
        ONE_MILLION + ".mpi4.out": "ERROR| out of memory: the run needs more than 900 MB (-maxmemory); nothing was written\n",
        ONE_MILLION + ".mpi4.status": "exit_status=1\nwall_seconds=20.00\nmaxmemory_mb=900\n",
        TEN_MILLION + ".mpi4.status": "exit_status=124\nwall_seconds=3600.00\nmaxmemory_mb=5000\n",
        NOT_GENERATED + ".mpi.skipped": "No space left on device\n",
    }
    for name, text in files.items():
        with open(os.path.join(runs, name), "w") as f:
            f.write(text)


class MpiSection(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as runs:
            mpi_records(runs)
            out = os.path.join(runs, "BENCHMARKS.md")
            subprocess.run(["/usr/bin/python3", SUMMARIZE, runs, out, ONE_MILLION, TEN_MILLION, NOT_GENERATED],
                           check=True, env=dict(os.environ, SEEDS="1"))
            with open(out) as f:
                doc = f.read()
        cls.section = doc[doc.index("## MPI runs"):]

    def rows(self, name):
        table = self.section[self.section.index(f"### {name}"):]
        table = table[:table.index("\n###", 1)]
        return [[cell.strip() for cell in line.strip("|").split("|")]
                for line in table.splitlines() if line.startswith("| ") and not line.startswith("| ranks")]

    def test_each_rank_count_against_one_rank_and_one_process(self):
        # ranks, result, wall time, speed-up, peak max, each rank, memory target, objective, difference
        self.assertEqual(self.rows(ONE_MILLION), [
            ["1", "done", "100", "1.00", "4,100", "4,100", "4,400", "500.0", "+0.00"],
            ["2", "done", "62.50", "1.60", "2,300", "2,100 / 2,300", "2,200", "500.5", "+0.50"],
            ["4", "does not fit (-maxmemory 900 MB per rank)", "20", "n/a", "n/a", "n/a", "1,100", "n/a", "n/a"],
        ])

    def test_stopped_run_and_layout_not_generated(self):
        self.assertEqual(self.rows(TEN_MILLION)[0][:2], ["4", "stopped (RUN_TIMEOUT)"])
        self.assertIn(f"### {NOT_GENERATED}\n\nNot generated: No space left on device.", self.section)

    def test_targets_judge_only_finished_runs(self):
        self.assertIn("- peak memory of every rank at most 1/N of the one-process run plus 10 %: **missed**: "
                      f"1 of 2 finished runs\n  - {ONE_MILLION} with 2 ranks: 2,300 MB", self.section)
        self.assertIn("than 1 on the generated layout of 1,000,000 wires: **missed**: "
                      f"{ONE_MILLION}: 1.60x", self.section)
        self.assertIn("completes with 4 ranks: **missed**: "
                      f"{TEN_MILLION}: stopped (RUN_TIMEOUT)", self.section)


if __name__ == "__main__":
    unittest.main()
