"""Tests of the HiGHS solver stand-in solver/gurobi-highs.sh, run in a temporary working directory
the way the generated C-shell script starts gurobi.sh. Run with Debian's /usr/bin/python3 (numpy, scipy)."""

import os
import random
import subprocess
import sys
import tempfile
import unittest

import numpy as np

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GUROBI_SH = os.path.join(SOURCE_DIR, "solver", "gurobi-highs.sh")
sys.path.insert(0, os.path.join(SOURCE_DIR, "solver"))
import kerfel_milp  # noqa: E402
SCRIPT = 'from gurobipy import *\nm = read("problem.lp");\nm.optimize();\nm.write("problem.sol");\nquit\n'


class WriterShapedModel:
    """A random component written in the layout of the model writer: conflict pairs (with or
    without an own end-cut candidate, pre-selected or not), stitch pairs, candidate exclusions
    and short end-cut cycles. Rows are kept as ({name: coefficient}, sense, rhs)."""

    def __init__(self, rng, nodes, conflict_reach=3, conflict_chance=0.6, stitch_chance=0.3,
                 cut_chance=0.5, preselect_chance=0.2, exclusion_chance=0.3):
        self.nodes = nodes
        self.conflicts = [(i, j) for i in range(nodes) for j in range(i + 1, min(nodes, i + conflict_reach + 1))
                          if rng.random() < conflict_chance]
        conflict_set = set(self.conflicts)
        self.stitches = [(i, i + 1) for i in range(nodes - 1)
                         if (i, i + 1) not in conflict_set and rng.random() < stitch_chance]
        self.cuts = []  # [pair, used, conflicting local ids]
        self.cut_of = {}
        for pair in self.conflicts:
            if rng.random() < cut_chance:
                self.cut_of[pair] = len(self.cuts)
                self.cuts.append([pair, False, set()])
        for a in range(len(self.cuts)):  # candidates only exclude near ones, as in a layout
            for b in range(a + 1, min(len(self.cuts), a + 5)):
                if rng.random() < exclusion_chance:
                    self.cuts[a][2].add(b)
                    self.cuts[b][2].add(a)
        for cut in self.cuts:
            if not cut[2] and rng.random() < preselect_chance:
                cut[1] = True
        self.objective = {}
        self.rows = []
        self.variables = []
        self.build(conflict_set)

    def cut_between(self, a, b):
        return self.cut_of.get((min(a, b), max(a, b)))

    def build(self, conflict_set):
        neighbours = {k: set() for k in range(self.nodes)}
        for i, j in self.conflicts:
            neighbours[i].add(j)
            neighbours[j].add(i)
        open_pairs = [p for p in self.conflicts if p not in self.cut_of or not self.cuts[self.cut_of[p]][1]]
        for i, j in open_pairs:
            self.objective["c_%d_%d" % (i, j)] = 1.0
        for i, j in self.stitches:
            self.objective["s_%d_%d" % (i, j)] = 0.1
        cycles = 0
        for i, j in self.conflicts:
            x, c = {"x_%d" % i: 1, "x_%d" % j: 1}, "c_%d_%d" % (i, j)
            own = self.cut_of.get((i, j))
            if own is None:
                thirds = [k for k in sorted(neighbours[i] & neighbours[j])
                          if self.cut_between(i, k) is not None and self.cut_between(j, k) is not None]
                gs = {"g_%d" % (cycles + t): -1 for t in range(len(thirds))}
                self.rows.append(({**x, c: -1, **gs}, "<=", 1))
                self.rows.append(({**x, c: 1, **gs}, ">=", 1))
                for t, k in enumerate(thirds):
                    a, b, g = "e_%d" % self.cut_between(i, k), "e_%d" % self.cut_between(j, k), "g_%d" % (cycles + t)
                    self.rows += [({a: 1, b: 1, g: -1}, "<=", 1), ({a: 1, g: -1}, ">=", 0), ({b: 1, g: -1}, ">=", 0)]
                cycles += len(thirds)
            elif not self.cuts[own][1]:
                self.rows.append(({**x, c: -1, "e_%d" % own: -1}, "<=", 1))
                self.rows.append(({**x, c: 1, "e_%d" % own: 1}, ">=", 1))
        for i, j in self.stitches:
            s = "s_%d_%d" % (i, j)
            self.rows += [({"x_%d" % i: 1, "x_%d" % j: -1, s: -1}, "<=", 0),
                          ({"x_%d" % j: 1, "x_%d" % i: -1, s: -1}, "<=", 0)]
        for a, cut in enumerate(self.cuts):
            self.rows += [({"e_%d" % a: 1, "e_%d" % b: 1}, "<=", 1) for b in sorted(cut[2]) if a < b]
        for l, ((w1, w2), used, _) in enumerate(self.cuts):
            if not used:
                self.rows += [({"e_%d" % l: 1, "x_%d" % w1: 1, "x_%d" % w2: -1}, "<=", 1),
                              ({"e_%d" % l: 1, "x_%d" % w2: 1, "x_%d" % w1: -1}, "<=", 1)]
        self.variables = (["c_%d_%d" % p for p in open_pairs] + ["s_%d_%d" % p for p in self.stitches]
                          + ["x_%d" % k for k in range(self.nodes)] + ["e_%d" % l for l in range(len(self.cuts))]
                          + ["g_%d" % m for m in range(cycles)])

    def lp_text(self):
        def term(name, coefficient, first):  # rows start with a positive term: " x_0 + x_1 - c_0_1"
            return " " + name if first else " %s %s" % ("-" if coefficient < 0 else "+", name)

        lines = ["Minimize", "obj: " + "".join(
            " + %s%s \n" % ("" if w == 1 else "%g " % w, name) for name, w in self.objective.items()) + "Subject To"]
        for terms, sense, rhs in self.rows:
            lines.append("".join(term(n, a, k == 0) for k, (n, a) in enumerate(terms.items()))
                         + " %s %d" % (sense, rhs))
        lines += ["Bounds"] + [" 0 <= %s <= 1" % v for v in self.variables]
        lines += ["Binaries"] + [" " + v for v in self.variables] + ["End"]
        return "\n".join(lines) + "\n"

    def violated_rows(self, values):
        bad = []
        for terms, sense, rhs in self.rows:
            activity = sum(a * values[n] for n, a in terms.items())
            if (sense == "<=" and activity > rhs + 1e-9) or (sense == ">=" and activity < rhs - 1e-9):
                bad.append((terms, sense, rhs))
        return bad

    def cost(self, values):
        return sum(w * values[n] for n, w in self.objective.items())

    def enumerated_optimum(self):
        """The least cost over every 0-1 assignment that satisfies all rows."""
        names = self.variables
        index = {n: k for k, n in enumerate(names)}
        matrix = np.zeros((len(self.rows), len(names)))
        for r, (terms, _, _) in enumerate(self.rows):
            for n, a in terms.items():
                matrix[r, index[n]] = a
        upper = np.array([rhs if sense == "<=" else np.inf for _, sense, rhs in self.rows])
        lower = np.array([rhs if sense == ">=" else -np.inf for _, sense, rhs in self.rows])
        weights = np.array([self.objective.get(n, 0.0) for n in names])
        best = np.inf
        chunk = 1 << min(len(names), 16)
        for start in range(0, 1 << len(names), chunk):
            codes = np.arange(start, start + chunk)
            assignments = ((codes[:, None] >> np.arange(len(names))) & 1).astype(float)
            activity = assignments @ matrix.T
            feasible = np.all((activity <= upper) & (activity >= lower), axis=1)
            if feasible.any():
                best = min(best, float((assignments[feasible] @ weights).min()))
        return best


def read_solution(path):
    with open(path) as solution:
        lines = solution.read().splitlines()
    values = {}
    for line in lines[1:]:
        name, value = line.split()
        values[name] = int(value)  # an integral value must be written as an integer
    return lines[0], values


class StandInTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        with open(self.path("rungrb.grb"), "w") as script:
            script.write(SCRIPT)

    def path(self, name):
        return os.path.join(self.directory.name, name)

    def solve(self, lp_text, time_limit=None):
        with open(self.path("problem.lp"), "w") as model:
            model.write(lp_text)
        environment = dict(os.environ)
        environment.pop("KERFEL_SOLVER_TIMELIMIT", None)
        if time_limit is not None:
            environment["KERFEL_SOLVER_TIMELIMIT"] = str(time_limit)
        return subprocess.run([GUROBI_SH, "./rungrb.grb"], cwd=self.directory.name, env=environment,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)

    def solved_values(self, model, lp_text=None, time_limit=None):
        run = self.solve(lp_text or model.lp_text(), time_limit)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(os.path.exists(self.path("gurobi.log")))
        header, values = read_solution(self.path("problem.sol"))
        self.assertTrue(header.startswith("#") and "Objective" in header and "bound" in header, header)
        self.assertEqual(sorted(values), sorted(model.variables))
        self.assertTrue(all(v in (0, 1) for v in values.values()), values)
        self.assertEqual(model.violated_rows(values), [])
        return header, values

    def test_random_models_reach_the_enumerated_optimum(self):
        rng = random.Random(7)
        tried = 0
        while tried < 24:
            model = WriterShapedModel(rng, nodes=rng.randint(3, 7))
            if len(model.variables) > 20:
                continue
            tried += 1
            with self.subTest(seed_round=tried, variables=len(model.variables)):
                _, values = self.solved_values(model)
                self.assertAlmostEqual(model.cost(values), model.enumerated_optimum(), places=9)

    def test_models_with_an_empty_part(self):
        empty = WriterShapedModel(random.Random(1), nodes=0)
        lone_nodes = WriterShapedModel(random.Random(1), nodes=3, conflict_chance=0)
        cases = {
            "no variables": (empty, "Minimize\nobj: Subject To\nBounds\nBinaries\nEnd\n"),
            "no rows, no objective": (lone_nodes, None),
        }
        for label, (model, text) in cases.items():
            with self.subTest(label):
                header, _ = self.solved_values(model, text)
                self.assertIn("= 0", header)

    def test_rows_without_objective_terms(self):
        text = ("Minimize\nobj: Subject To\n x_0 + x_1 >= 1\n x_0 - x_1 <= 0\nBounds\n 0 <= x_0 <= 1\n"
                " 0 <= x_1 <= 1\nBinaries\n x_0\n x_1\nEnd\n")
        self.assertEqual(self.solve(text).returncode, 0)
        _, values = read_solution(self.path("problem.sol"))
        self.assertEqual(values["x_1"], 1)

    def test_a_model_that_cannot_be_solved_writes_no_solution(self):
        cases = {
            "infeasible": "Minimize\nobj:  + x_0 \nSubject To\n x_0 >= 2\nBounds\n 0 <= x_0 <= 1\nBinaries\n x_0\nEnd\n",
            "unreadable": "Minimize\nobj: + x_0 \nSubject To\n x_0 <= <= 1\nEnd\n",
        }
        for label, text in cases.items():
            with self.subTest(label):
                self.assertNotEqual(self.solve(text).returncode, 0)
                self.assertFalse(os.path.exists(self.path("problem.sol")))

    def test_a_large_model_under_a_short_time_limit_gets_a_feasible_integral_solution(self):
        model = WriterShapedModel(random.Random(3), nodes=2500)
        self.assertGreater(len(model.variables), 5000)
        self.solved_values(model, time_limit=1)


class TrivialFallbackTest(unittest.TestCase):
    """What is written when the time limit passes without a solution must satisfy every row."""

    def test_trivial_solution_satisfies_writer_shaped_models(self):
        rng = random.Random(11)
        for round_number in range(40):
            model = WriterShapedModel(rng, nodes=rng.randint(2, 30))
            parsed = kerfel_milp.read_lp(model.lp_text())
            values = dict(zip(parsed.names, kerfel_milp.trivial_values(parsed)))
            with self.subTest(round_number=round_number):
                self.assertEqual(sorted(values), sorted(model.variables))
                self.assertEqual(model.violated_rows(values), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + ["-v"])
