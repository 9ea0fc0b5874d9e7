// Measures the exact solver on the components of layouts: builds every component's model in
// process, solves it with the fast path ("-solver fast", one thread), then solves it with the
// exact solver. Prints one line per component of at least the given number of binaries, and a
// summary per layout.
//
// Usage: kerfel-exact-measure [-limit SECONDS] [-min BINARIES] [-incumbent fast|anneal]
//                             [-component N] LAYOUT.ascii [kerfel options] ...
//   -limit      seconds of the exact solver per component (default 60)
//   -min        smallest model, in binaries, that gets a line of its own (default 50)
//   -incumbent  fast (default): the fast solution is the exact solver's incumbent, and the
//               limit counts from the branch and cut; anneal: the component is solved as
//               "-solver exact" solves it (one annealing run for the incumbent, then the branch
//               and cut, the limit counting from the annealing)
//   -component  only this component of each layout is solved exactly (default: all)
//   -max        largest model, in binaries, given to the exact solver (default: no limit); a
//               larger one gets a line with "skipped" and n/a for the exact solver's figures
// Each layout may be followed by kerfel options (up to the next .ascii name).
// Seconds are elapsed ones; the column "cpu seconds" gives the process's CPU seconds of the same solve,
// the last one the rows of the relaxation when the branch and cut ended.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "run/Kerfel_Orvane13.h"
#include "solvers/ExactSolver.h"

namespace {

struct Settings {
  double limit = 60.0;
  std::size_t minimum = 50;
  bool annealedIncumbent = false;
  int onlyComponent = -1;  // -1: every component
  std::size_t maximum = 0;  // 0: no limit
};

// The exact solve of one component as measured: its result, elapsed and CPU seconds, and the
// branch and cut's statistics.
struct Measurement {
  ilpsearch::Result result;
  double seconds = 0.0, cpuSeconds = 0.0;
  exact::Statistics statistics;
};

struct Totals {
  int components = 0;
  int proven = 0;
  int skipped = 0;
  double fast = 0.0, exact = 0.0, bound = 0.0, seconds = 0.0, slowest = 0.0;
};

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// The driver's own output goes to /dev/null; the measurement is written to the standard
// output as it was at the start.
FILE* keepStandardOutput() {
  std::fflush(stdout);
  FILE* out = fdopen(dup(1), "w");
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::exit(1);
  return out;
}

std::unique_ptr<Kerfel_Orvane13> decomposeFast(const std::string& layout, const std::vector<std::string>& options) {
  std::vector<std::string> words{"kerfel", "-inlib", layout};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  auto driver = std::make_unique<Kerfel_Orvane13>();
  if (!driver->parseParameters((int)argv.size(), argv.data())) return nullptr;
  driver->readAll();
  driver->genGraphs();
  driver->m_solverName = "fast";
  driver->m_solverSettings.threads = 1;
  // A solution marks its placed end-cuts in the run state, so the models are kept as they stand
  // before any is stored.
  driver->buildModels();
  driver->colorAssignment();
  return driver;
}

// The fast solution of a component with its auxiliary variables completed.
std::vector<int> completedSolution(Kerfel_Orvane13& driver, int component) {
  const IlpModel& model = driver.modelOf(component);
  std::vector<int> values = driver.solutionValues(component, model);
  model.completeAuxiliaries(values);
  return values;
}

// The exact solve of one component within the limit, from the fast solution or as "-solver
// exact" makes it.
Measurement solveExactly(const IlpModel& model, const ilpsearch::Result& fast, unsigned long seed,
                         const Settings& settings) {
  Measurement measured;
  const double cpuStart = processCpuSeconds();
  const auto start = exact::Clock::now();
  const auto deadline = ilpsearch::deadlineAfter(settings.limit, start);
  if (settings.annealedIncumbent) {
    measured.result = exact::solveFromAnnealing(model, seed, deadline, &measured.statistics);
  } else {
    exact::Options options;
    options.statistics = &measured.statistics;
    measured.result = exact::solveExact(model, fast, deadline, options);
  }
  measured.seconds = std::chrono::duration<double>(exact::Clock::now() - start).count();
  measured.cpuSeconds = processCpuSeconds() - cpuStart;
  return measured;
}

void measure(FILE* out, const std::string& layout, const std::vector<std::string>& options, const Settings& settings) {
  const std::unique_ptr<Kerfel_Orvane13> driver = decomposeFast(layout, options);
  if (driver == nullptr) {
    std::fprintf(out, "%s: options not accepted\n", layout.c_str());
    return;
  }
  Totals totals;
  for (int c = 0; c < (int)driver->m_DGs.size(); ++c) {
    if (settings.onlyComponent >= 0 && c != settings.onlyComponent) continue;
    const IlpModel& model = driver->modelOf(c);
    if (settings.maximum > 0 && model.variables.size() > settings.maximum) {
      std::fprintf(out, "%s\t%d\t%zu\t%.1f\tn/a\tn/a\tn/a\tskipped\tn/a\tn/a\tn/a\tn/a\tn/a\n", layout.c_str(), c,
                   model.variables.size(), model.objectiveValue(completedSolution(*driver, c)));
      ++totals.skipped;
      continue;
    }
    ilpsearch::Result fast;
    fast.values = completedSolution(*driver, c);
    fast.objective = model.objectiveValue(fast.values);
    const Measurement measured = solveExactly(model, fast, driver->m_solverSettings.seed, settings);
    const ilpsearch::Result& result = measured.result;
    if (model.firstViolatedRow(result.values) >= 0) std::fprintf(out, "# component %d: the exact solution breaks a row\n", c);
    ++totals.components;
    totals.proven += result.proven ? 1 : 0;
    totals.fast += fast.objective;
    totals.exact += result.objective;
    totals.bound += result.bound;
    totals.seconds += measured.seconds;
    totals.slowest = std::max(totals.slowest, measured.seconds);
    if (model.variables.size() < settings.minimum) continue;
    std::fprintf(out, "%s\t%d\t%zu\t%.1f\t%.1f\t%.1f\t%.1f\t%s\t%.2f\t%ld\t%d\t%.2f\t%d\n", layout.c_str(), c,
                 model.variables.size(), fast.objective, result.objective, result.bound,
                 measured.statistics.rootBound, result.proven ? "yes" : "no", measured.seconds,
                 measured.statistics.nodes, measured.statistics.cuts, measured.cpuSeconds, measured.statistics.rows);
    std::fflush(out);
  }
  std::fprintf(out,
               "# %s: %d components, %d proven, %d skipped; fast %.1f, exact %.1f, bound %.1f; %.1f s in all, slowest "
               "%.1f s\n",
               layout.c_str(), totals.components, totals.proven, totals.skipped, totals.fast, totals.exact, totals.bound,
               totals.seconds, totals.slowest);
  std::fflush(out);
}

bool isLayout(const std::string& word) { return word.find(".ascii") != std::string::npos; }

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  int k = 1;
  for (; k + 1 < argc && argv[k][0] == '-' && !isLayout(argv[k]); k += 2) {
    const std::string option = argv[k];
    if (option == "-limit") settings.limit = std::atof(argv[k + 1]);
    if (option == "-min") settings.minimum = (std::size_t)std::atol(argv[k + 1]);
    if (option == "-incumbent") settings.annealedIncumbent = std::string(argv[k + 1]) == "anneal";
    if (option == "-component") settings.onlyComponent = std::atoi(argv[k + 1]);
    if (option == "-max") settings.maximum = (std::size_t)std::atol(argv[k + 1]);
  }
  FILE* out = keepStandardOutput();
  std::fprintf(out, "layout\tcomponent\tbinaries\tfast\texact\tbound\troot bound\tproven\tseconds\tnodes\tcuts\tcpu seconds\trows\n");
  while (k < argc) {
    const std::string layout = argv[k++];
    std::vector<std::string> options;
    for (; k < argc && !isLayout(argv[k]); ++k) options.push_back(argv[k]);
    measure(out, layout, options, settings);
  }
  return 0;
}
