#pragma once
// A run on every process of an MPI job: each rank reads a part of the layout, finds the
// components of the wires of its region, and solves a share of the components; every rank also
// builds the whole graph and every model from all the wires (checking the components found by
// region against it), and rank 0 alone prints and writes the result files.
#include <chrono>
#include <cstdio>
#include <vector>

#include "mpi/RegionalComponents.h"
#include "run/Kerfel_Orvane13.h"

class Ranks;

class MpiKerfel : public Kerfel_Orvane13 {
 public:
  explicit MpiKerfel(Ranks& ranks);
  ~MpiKerfel() override;
  MpiKerfel(const MpiKerfel&) = delete;
  MpiKerfel& operator=(const MpiKerfel&) = delete;

  // After the command line: ranks other than 0 show no progress and write no result file.
  void keepOtherRanksQuiet();

  void readAll() override;
  // Every rank builds all the models, solves its share and gathers the solutions of the others.
  void solveComponents(ComponentModels& components, std::chrono::steady_clock::time_point limitStart) override;

  int wiresRead() const { return m_wiresRead; }
  int componentsSolved() const { return m_componentsSolved; }
  const RegionalComponents& regional() const { return m_regional; }

 private:
  // The components from all the wires are the ones the later stages use; those found by region
  // must be the same, wire by wire. A difference is a fault of the program.
  void checkRegionalComponents() const;

  // The solution of every model, in order: this rank's share solved here, the others gathered.
  std::vector<Solution> solveModels(const std::vector<const IlpModel*>& models,
                                    std::chrono::steady_clock::time_point limitStart);

  Ranks& m_ranks;
  FILE* m_discarded = nullptr;  // the output of ranks other than 0
  int m_wiresRead = 0;  // the wires of this rank's part of the file
  int m_componentsSolved = 0;
  RegionalComponents m_regional;  // the components found from the wires of this rank's region
};
