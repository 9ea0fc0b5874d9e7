"""HiGHS stand-in for the MILP solver's command-line shell, as kerfel drives it (kept beside the
default stand-in kerfel-milp for comparison).

Started as "gurobi-highs.sh SCRIPT" in the working directory. SCRIPT is the generated Python script
of the run; only its read("MODEL") and write("SOLUTION") calls are used. The model (LP text
format: Minimize/Maximize, Subject To, Bounds, Binaries, Generals, End) is solved and the
solution file written: one header comment line with the objective, whether optimality was
proven and the best bound, then one "name value" line per variable, integral values written as
integers. The log is appended to "gurobi.log". The exit status is non-zero, and no solution is
written, only when the model cannot be solved at all (unreadable, infeasible, unbounded).

Engines: models of at most ENUMERATION_LIMIT binaries are solved exactly by enumeration (this
avoids the import of scipy, the dominant cost for the many small components of a layout); all
others by HiGHS through scipy.optimize.milp with a time limit of DEFAULT_TIME_LIMIT seconds,
overridden by the environment variable KERFEL_SOLVER_TIMELIMIT. When the limit passes without
an integral solution, a trivial feasible one is written instead (every c_ and s_ variable at 1,
every other variable at its lower bound), provided it satisfies every row.
"""

import math
import os
import re
import sys
import time

import numpy as np

DEFAULT_TIME_LIMIT = 60.0
ENUMERATION_LIMIT = 14
FEASIBILITY_TOLERANCE = 1e-6
LOG_NAME = "gurobi.log"


class ModelError(Exception):
    pass


class Model:
    def __init__(self):
        self.names = []
        self.index = {}
        self.objective = {}  # variable index -> coefficient
        self.offset = 0.0
        self.maximize = False
        # Rows as flat coordinates: entry k puts coefficients[k] at variable columns[k] of row row_of[k].
        self.row_of = []
        self.columns = []
        self.coefficients = []
        self.row_lower = []
        self.row_upper = []
        self.lower = []
        self.upper = []
        self.integer = []

    def variable(self, name):
        found = self.index.get(name)
        if found is None:
            found = self.index[name] = len(self.names)
            self.names.append(name)
            self.lower.append(0.0)
            self.upper.append(math.inf)
            self.integer.append(False)
        return found

    def add_row(self, terms, lower, upper):
        row = len(self.row_lower)
        self.row_of.extend([row] * len(terms))
        self.columns.extend(terms.keys())
        self.coefficients.extend(terms.values())
        self.row_lower.append(lower)
        self.row_upper.append(upper)

    @property
    def row_count(self):
        return len(self.row_lower)


# ---------------------------------------------------------------------------------------------
# LP text reader. Models of large components have millions of tokens: the text is cut into
# tokens by one regular expression, the sections are found in one pass, and every section is
# read by a plain loop over its tokens.

TOKEN = re.compile(r"\s*(<=|>=|=<|=>|[<>=]|[+\-:]|[0-9]*\.?[0-9]+(?:[eE][+\-]?[0-9]+)?\.?"
                   r"|[^\s+\-<>=:0-9][^\s+\-<>=:]*|\S)")
SECTIONS = {
    "minimize": "min", "minimise": "min", "minimum": "min", "min": "min",
    "maximize": "max", "maximise": "max", "maximum": "max", "max": "max",
    "st": "rows", "s.t.": "rows", "subject": "rows", "such": "rows",
    "bounds": "bounds", "bound": "bounds",
    "binaries": "binaries", "binary": "binaries", "bin": "binaries",
    "generals": "generals", "general": "generals", "gen": "generals", "integers": "generals",
    "end": "end",
}
SECTION_SECOND_WORDS = {"subject": "to", "such": "that"}
SENSES = {"<=": "<=", "=<": "<=", "<": "<=", ">=": ">=", "=>": ">=", ">": ">=", "=": "="}
INFINITY_WORDS = {"inf", "infinity", "+inf", "+infinity"}


def is_number(token):
    return token[0].isdigit() or (token[0] == "." and len(token) > 1)


def split_sections(tokens):
    """[(section, first token, end token)] in file order."""
    marks = []
    for at, token in enumerate(tokens):
        section = SECTIONS.get(token.lower())
        if section is None:
            continue
        second = SECTION_SECOND_WORDS.get(token.lower())
        if second is not None:
            if at + 1 >= len(tokens) or tokens[at + 1].lower() != second:
                continue
            marks.append((section, at, at + 2))
        else:
            marks.append((section, at, at + 1))
        if section == "end":
            break
    if not marks or marks[0][0] not in ("min", "max") or marks[0][1] != 0:
        raise ModelError("the model must start with Minimize or Maximize")
    sections = []
    for k, (section, _, first) in enumerate(marks):
        end = marks[k + 1][1] if k + 1 < len(marks) else len(tokens)
        if section != "end":
            sections.append((section, first, end))
    return sections


def read_lp(text):
    tokens = TOKEN.findall(text)
    model = Model()
    for section, first, end in split_sections(tokens):
        part = tokens[first:end]
        if section in ("min", "max"):
            model.maximize = section == "max"
            read_objective(model, part)
        elif section == "rows":
            read_rows(model, part)
        elif section == "bounds":
            read_bounds(model, part)
        else:
            read_integers(model, part, section == "binaries")
    return model


def skip_label(tokens, at):
    if at + 1 < len(tokens) and tokens[at + 1] == ":" and not is_number(tokens[at]):
        return at + 2
    return at


def read_expression(model, tokens, at):
    """Linear terms from tokens[at] up to a sense or the end: (next position, {index: coef}, constant)."""
    terms, constant = {}, 0.0
    sign, number = 1.0, None
    while at < len(tokens):
        token = tokens[at]
        if token in SENSES:
            break
        at += 1
        if token == "+" or token == "-":
            if number is not None:
                constant += sign * number
                sign, number = 1.0, None
            if token == "-":
                sign = -sign
        elif is_number(token):
            if number is not None:
                raise ModelError("two numbers in a row: '%s'" % token)
            number = float(token)
        elif token == ":":
            raise ModelError("misplaced ':'")
        else:
            index = model.variable(token)
            terms[index] = terms.get(index, 0.0) + sign * (1.0 if number is None else number)
            sign, number = 1.0, None
    if number is not None:
        constant += sign * number
    return at, terms, constant


def read_objective(model, tokens):
    at, terms, constant = read_expression(model, tokens, skip_label(tokens, 0))
    if at != len(tokens):
        raise ModelError("a comparison in the objective")
    model.objective = terms
    model.offset = constant


def read_signed_number(tokens, at):
    """(next position, value) of an optionally signed number or infinity at tokens[at]."""
    sign = 1.0
    while at < len(tokens) and tokens[at] in ("+", "-"):
        if tokens[at] == "-":
            sign = -sign
        at += 1
    if at >= len(tokens):
        raise ModelError("a number is missing at the end of a section")
    token = tokens[at]
    if token.lower() in INFINITY_WORDS:
        return at + 1, sign * math.inf
    if not is_number(token):
        raise ModelError("number expected, found '%s'" % token)
    return at + 1, sign * float(token)


def read_rows(model, tokens):
    at = 0
    while at < len(tokens):
        at, terms, constant = read_expression(model, tokens, skip_label(tokens, at))
        if at >= len(tokens):
            raise ModelError("a row without a comparison")
        sense = SENSES[tokens[at]]
        at, rhs = read_signed_number(tokens, at + 1)
        rhs -= constant
        model.add_row(terms, -math.inf if sense == "<=" else rhs, math.inf if sense == ">=" else rhs)


def starts_number(token):
    return token in ("+", "-") or is_number(token) or token.lower() in INFINITY_WORDS


def read_bounds(model, tokens):
    """Entries "a <= x <= b", "a <= x", "x <= b", "x >= a", "x = a" and "x free"."""
    flipped = {"<=": ">=", ">=": "<=", "=": "="}
    at = 0
    while at < len(tokens):
        left = None
        if starts_number(tokens[at]):
            at, value = read_signed_number(tokens, at)
            if at + 1 >= len(tokens) or tokens[at] not in SENSES:
                raise ModelError("a bound without a variable")
            left = (flipped[SENSES[tokens[at]]], value)
            at += 1
        index = model.variable(tokens[at])
        at += 1
        if left is not None:
            apply_bound(model, index, *left)
        if at < len(tokens) and tokens[at].lower() == "free":
            model.lower[index], model.upper[index] = -math.inf, math.inf
            at += 1
        elif at < len(tokens) and tokens[at] in SENSES:
            sense = SENSES[tokens[at]]
            at, value = read_signed_number(tokens, at + 1)
            apply_bound(model, index, sense, value)


def apply_bound(model, index, sense, value):
    if sense in ("<=", "="):
        model.upper[index] = value
    if sense in (">=", "="):
        model.lower[index] = value


def read_integers(model, tokens, binary):
    for token in tokens:
        index = model.variable(token)
        model.integer[index] = True
        if binary:
            model.lower[index] = max(model.lower[index], 0.0)
            model.upper[index] = min(model.upper[index], 1.0)


# ---------------------------------------------------------------------------------------------
# Solving

class Solution:
    def __init__(self, values, proven, bound, engine):
        self.values = values
        self.proven = proven
        self.bound = bound
        self.engine = engine


def objective_vector(model):
    c = np.zeros(len(model.names))
    for index, coefficient in model.objective.items():
        c[index] = coefficient
    return -c if model.maximize else c


class Rows:
    """The rows of a model as arrays: entry k puts coefficients[k] at variable columns[k] of row
    row_ids[k]; row r must lie within [lower[r], upper[r]]."""

    def __init__(self, model):
        self.count = model.row_count
        self.row_ids = np.array(model.row_of, dtype=np.int64)
        self.columns = np.array(model.columns, dtype=np.int64)
        self.coefficients = np.array(model.coefficients, dtype=float)
        self.lower = np.array(model.row_lower, dtype=float)
        self.upper = np.array(model.row_upper, dtype=float)

    def dense(self, variable_count):
        matrix = np.zeros((self.count, variable_count))
        matrix[self.row_ids, self.columns] = self.coefficients
        return matrix

    def activity(self, values):
        products = self.coefficients * np.asarray(values, dtype=float)[self.columns]
        return np.bincount(self.row_ids, weights=products, minlength=self.count)


def is_feasible(model, rows, values):
    values = np.asarray(values, dtype=float)
    integer = np.array(model.integer, dtype=bool)
    if np.any(integer & (values != np.round(values))):
        return False
    tolerance = FEASIBILITY_TOLERANCE
    if np.any(values < np.array(model.lower) - tolerance) or np.any(values > np.array(model.upper) + tolerance):
        return False
    activity = rows.activity(values)
    return bool(np.all(activity >= rows.lower - tolerance) and np.all(activity <= rows.upper + tolerance))


def all_binary(model):
    return all(model.integer[i] and model.lower[i] == 0.0 and model.upper[i] == 1.0 for i in range(len(model.names)))


def solve_by_enumeration(model, rows):
    count = len(model.names)
    assignments = ((np.arange(1 << count)[:, None] >> np.arange(count)) & 1).astype(float)
    activity = assignments @ rows.dense(count).T
    tolerance = FEASIBILITY_TOLERANCE
    feasible = np.all((activity >= rows.lower - tolerance) & (activity <= rows.upper + tolerance), axis=1)
    if not feasible.any():
        return None
    costs = np.where(feasible, assignments @ objective_vector(model), np.inf)
    best = int(np.argmin(costs))
    return Solution(list(assignments[best]), True, float(costs[best]), "enumeration")


def solve_without_rows(model):
    """Every variable on its own: the better end of its domain."""
    c = objective_vector(model)
    values = []
    for index in range(len(model.names)):
        lower, upper = model.lower[index], model.upper[index]
        if model.integer[index]:
            lower, upper = math.ceil(lower), math.floor(upper)
        if lower > upper:
            return None
        value = upper if c[index] < 0 else lower
        if not math.isfinite(value):
            if c[index] != 0:
                return None  # unbounded
            value = 0.0 if lower <= 0.0 <= upper else (lower if math.isfinite(lower) else upper)
        values.append(float(value))
    return Solution(values, True, float(c @ np.array(values)) if values else 0.0, "bounds")


def trivial_values(model):
    """All-zero colours and candidates, every conflict and stitch paid for."""
    values = []
    for index, name in enumerate(model.names):
        lower, upper = model.lower[index], model.upper[index]
        wanted = 1.0 if name.startswith(("c_", "s_")) else 0.0
        values.append(min(max(wanted, lower), upper))
    return values


def solve_with_highs(model, rows, time_limit, log):
    from scipy.optimize import Bounds, LinearConstraint, milp
    from scipy.sparse import coo_matrix

    matrix = coo_matrix((rows.coefficients, (rows.row_ids, rows.columns)), shape=(rows.count, len(model.names)))
    constraint = LinearConstraint(matrix.tocsr(), rows.lower, rows.upper)
    result = milp(objective_vector(model), integrality=np.array(model.integer, dtype=int),
                  bounds=Bounds(model.lower, model.upper), constraints=constraint,
                  options={"time_limit": time_limit, "disp": False})
    log.write("HiGHS: status %d (%s)\n" % (result.status, result.message))
    if result.status in (2, 3):  # infeasible or unbounded
        return None
    bound = getattr(result, "mip_dual_bound", None)
    if result.x is not None:
        values = [float(round(v)) if model.integer[i] else float(v) for i, v in enumerate(result.x)]
        if is_feasible(model, rows, values):
            return Solution(values, result.status == 0, bound, "HiGHS")
        log.write("HiGHS solution violates a row after rounding\n")
    values = trivial_values(model)
    if is_feasible(model, rows, values):
        return Solution(values, False, bound, "trivial fallback")
    return None


def solve(model, time_limit, log):
    if model.row_count == 0:
        return solve_without_rows(model)
    rows = Rows(model)
    if len(model.names) <= ENUMERATION_LIMIT and all_binary(model):
        return solve_by_enumeration(model, rows)
    return solve_with_highs(model, rows, time_limit, log)


# ---------------------------------------------------------------------------------------------
# Script, solution file and driver

def script_file_names(script_text):
    model = re.search(r"read\(\s*[\"']([^\"']*)[\"']\s*\)", script_text)
    solution = re.search(r"write\(\s*[\"']([^\"']*)[\"']\s*\)", script_text)
    if model is None or solution is None:
        raise ModelError("the script names no model (read) or no solution (write)")
    return model.group(1), solution.group(1)


def time_limit_from_environment(log):
    text = os.environ.get("KERFEL_SOLVER_TIMELIMIT")
    if text is None:
        return DEFAULT_TIME_LIMIT
    try:
        limit = float(text)
        if math.isfinite(limit) and limit > 0:
            return limit
    except ValueError:
        pass
    log.write("KERFEL_SOLVER_TIMELIMIT=%r is not a positive number of seconds; using %g\n" % (text, DEFAULT_TIME_LIMIT))
    return DEFAULT_TIME_LIMIT


def format_value(value, integer):
    if integer:
        return str(int(round(value)))
    return repr(float(value))


def write_solution(path, model, solution):
    values = solution.values
    objective = model.offset + sum(model.objective.get(i, 0.0) * v for i, v in enumerate(values))
    bound = solution.bound
    bound_text = "%.10g" % (model.offset + (-bound if model.maximize else bound)) \
        if bound is not None and math.isfinite(bound) else "unknown"
    if solution.proven:
        bound_text = "%.10g" % objective
    temporary = path + ".part"
    with open(temporary, "w") as out:
        out.write("# Objective value = %.10g ; optimality proven = %s ; best bound = %s\n"
                  % (objective, "yes" if solution.proven else "no", bound_text))
        out.writelines("%s %s\n" % (name, format_value(values[i], model.integer[i]))
                       for i, name in enumerate(model.names))
    os.replace(temporary, path)
    return objective


def run(script_path, log):
    with open(script_path) as script:
        model_path, solution_path = script_file_names(script.read())
    start = time.monotonic()
    with open(model_path) as lp:
        model = read_lp(lp.read())
    log.write("model %s: %d variables, %d rows, %d objective terms\n"
              % (model_path, len(model.names), model.row_count, len(model.objective)))
    solution = solve(model, time_limit_from_environment(log), log)
    if solution is None:
        log.write("no solution: the model is infeasible or unbounded\n")
        return 1
    objective = write_solution(solution_path, model, solution)
    log.write("%s: objective %.10g, optimality proven: %s, %.3f s\n"
              % (solution.engine, objective, "yes" if solution.proven else "no", time.monotonic() - start))
    return 0


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: gurobi-highs.sh SCRIPT\n")
        return 2
    with open(LOG_NAME, "a") as log:
        try:
            return run(argv[1], log)
        except (OSError, ModelError, ValueError, KeyError) as error:
            log.write("error: %s\n" % error)
            sys.stderr.write("gurobi-highs.sh: %s\n" % error)
            return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
