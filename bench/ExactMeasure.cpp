// Measures the exact solver on the components of layouts: builds every component's model in
// process, solves it with the fast path ("-solver fast", one thread), then gives the fast
// solution to the exact solver as its incumbent. Prints one line per component of at least
// the given number of binaries, and a summary per layout.
//
// Usage: kerfel-exact-measure [-limit SECONDS] [-min BINARIES] LAYOUT.ascii [kerfel options] ...
//   -limit  seconds of the exact solver per component (default 60)
//   -min    smallest model, in binaries, that gets a line of its own (default 50)
// Each layout may be followed by kerfel options (up to the next .ascii name).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "run/Kerfel_Orvane13.h"
#include "solvers/ExactSolver.h"

namespace {

struct Settings {
  double limit = 60.0;
  std::size_t minimum = 50;
};

struct Totals {
  int components = 0;
  int proven = 0;
  double fast = 0.0, exact = 0.0, bound = 0.0, seconds = 0.0, slowest = 0.0;
};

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
  driver->colorAssignment();
  return driver;
}

void measure(FILE* out, const std::string& layout, const std::vector<std::string>& options, const Settings& settings) {
  const std::unique_ptr<Kerfel_Orvane13> driver = decomposeFast(layout, options);
  if (driver == nullptr) {
    std::fprintf(out, "%s: options not accepted\n", layout.c_str());
    return;
  }
  Totals totals;
  for (int c = 0; c < (int)driver->m_DGs.size(); ++c) {
    const IlpModel& model = driver->modelOf(c);
    ilpsearch::Result fast;
    fast.values = driver->solutionValues(c);
    model.completeAuxiliaries(fast.values);
    fast.objective = model.objectiveValue(fast.values);
    exact::Statistics statistics;
    exact::Options exactOptions;
    exactOptions.statistics = &statistics;
    const auto start = exact::Clock::now();
    const auto deadline = start + std::chrono::duration_cast<exact::Clock::duration>(std::chrono::duration<double>(settings.limit));
    const ilpsearch::Result result = exact::solveExact(model, fast, deadline, exactOptions);
    const double seconds = std::chrono::duration<double>(exact::Clock::now() - start).count();
    if (model.firstViolatedRow(result.values) >= 0) std::fprintf(out, "# component %d: the exact solution breaks a row\n", c);
    ++totals.components;
    totals.proven += result.proven ? 1 : 0;
    totals.fast += fast.objective;
    totals.exact += result.objective;
    totals.bound += result.bound;
    totals.seconds += seconds;
    totals.slowest = std::max(totals.slowest, seconds);
    if (model.variables.size() < settings.minimum) continue;
    std::fprintf(out, "%s\t%d\t%zu\t%.1f\t%.1f\t%.1f\t%.1f\t%s\t%.2f\t%ld\t%d\n", layout.c_str(), c, model.variables.size(),
                 fast.objective, result.objective, result.bound, statistics.rootBound, result.proven ? "yes" : "no",
                 seconds, statistics.nodes, statistics.cuts);
    std::fflush(out);
  }
  std::fprintf(out, "# %s: %d components, %d proven; fast %.1f, exact %.1f, bound %.1f; %.1f s in all, slowest %.1f s\n",
               layout.c_str(), totals.components, totals.proven, totals.fast, totals.exact, totals.bound, totals.seconds,
               totals.slowest);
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
  }
  FILE* out = keepStandardOutput();
  std::fprintf(out, "layout\tcomponent\tbinaries\tfast\texact\tbound\troot bound\tproven\tseconds\tnodes\tcuts\n");
  while (k < argc) {
    const std::string layout = argv[k++];
    std::vector<std::string> options;
    for (; k < argc && !isLayout(argv[k]); ++k) options.push_back(argv[k]);
    measure(out, layout, options, settings);
  }
  return 0;
}
