#pragma once
// A run on every process of an MPI job: each rank reads a part of the layout, finds the
// components of the wires of its region, and solves a share of the components; rank 0 alone
// prints and writes the result files.
//
// A run that completes no set-aside wire and solves in the process keeps on each rank only the
// wires of the components given to it and those within the halo of them, and builds the graph
// and the models of its own components alone (see OwnComponents.h); rank 0 writes the result
// files from the records every rank sends it of its components (see GatheredResults.h). Any
// other run builds the whole graph and every model on every rank from all the wires, checking
// the components found by region against it.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "mpi/GatheredResults.h"
#include "mpi/OwnComponents.h"
#include "mpi/RegionalComponents.h"
#include "run/Kerfel_Orvane13.h"

class Ranks;

class MpiKerfel : public Kerfel_Orvane13 {
 public:
  explicit MpiKerfel(Ranks& ranks);
  ~MpiKerfel() override;
  MpiKerfel(const MpiKerfel&) = delete;
  MpiKerfel& operator=(const MpiKerfel&) = delete;

  // After the command line: ranks other than 0 show no progress and write no result file, and
  // keep the script solver's files in a directory of their own ("rank.N" in the working
  // directory).
  void keepOtherRanksQuiet();

  void readAll() override;
  // Whether this run keeps only the components of each rank (decided after the command line).
  bool holdsOwnComponentsOnly() const { return m_ownOnly; }

  // The stages that need facts of the whole layout, told them by the other ranks when a rank
  // holds only its own components.
  void generateLGs() override;
  void lgSimplification() override;
  int layoutWireCount() const override;
  int layoutInitialComponentCount() const override;
  int layoutComponentCount() const override;
  void reportRepeatedInput() const override;
  void printOptimality() const override;
  // Rank 0 prints the flagged components and judges the conflicts left by all of them.
  void checkConflictLimit() override;

  // With result files on the own components: every rank checks its components, and rank 0
  // writes the files from the records of all of them.
  bool checksResults() const override;
  void writeResults() override;
  ComponentSummary componentSummary(int component) const override;
  std::string reportEntry(int component) const override;
  void writeComponentLayout(FILE* out, LayoutPart part, int component) const override;
  void writeSetAsideWires(FILE* out) const override;
  int setAsideWireCount() const override;
  void writeComponentFindings(FILE* out, FindingsPart part, int component, const std::string& cell) const override;
  void writeSetAsideFindings(FILE* out, const std::string& cell) const override;
  long long picturePieces() const override;
  void writeComponentPicture(FILE* out, LayoutPart part, int component) const override;
  void writeSetAsidePicture(FILE* out) const override;

  // With its own components, a rank solves them as its share of all; otherwise every rank builds
  // all the models, solves its share and gathers the solutions of the others.
  void solveComponents(ComponentModels& components, std::chrono::steady_clock::time_point limitStart) override;

  int wiresRead() const { return m_wiresRead; }
  int componentsSolved() const { return m_componentsSolved; }
  int wiresBuilt() const { return m_releasedWires + (int)m_Metals.size(); }
  // The rank's summary counts the wires it built: they are counted before their records go. On
  // the whole layout the records stay: the components found by region are checked against them
  // when the models are solved.
  void releaseWireRecords() override {
    if (!m_ownOnly) return;
    m_releasedWires += (int)m_Metals.size();
    Kerfel_Orvane13::releaseWireRecords();
  }
  const RegionalComponents& regional() const { return m_regional; }

 private:
  // The components from all the wires are the ones the later stages use; those found by region
  // must be the same, wire by wire. A difference is a fault of the program.
  void checkRegionalComponents() const;
  // With m_ownOnly: rank 0 learns the repeated wires of the whole layout for its warning.
  void gatherRepeatedWires();
  // With m_gathersResults: rank 0 receives every rank's records of its components.
  void gatherResultRecords();
  // With m_gathersResults and a picture: whether rank 0 draws it, from the pieces of every
  // rank's own wires (learnt by every rank, so that none draws its share of a picture declined).
  bool layoutPictureDrawn();
  // With m_ownOnly: the components of the rank's own wires must be those found by region.
  void checkOwnComponents() const;

  // The solution of every model, in order: this rank's share solved here, the others gathered.
  std::vector<Solution> solveModels(const std::vector<const IlpModel*>& models,
                                    std::chrono::steady_clock::time_point limitStart);

  // This rank's own components as its share of the whole layout's, of whose models the others
  // tell the sizes: a solver plans for all of them and solves this share, building each own
  // model when its turn comes (see LayoutComponentModels.h).
  void solveOwnComponents(ComponentModels& components, std::chrono::steady_clock::time_point limitStart);

  // The result files this run may write on its own components.
  bool ownComponentsSuffice() const;

  // The directory of the script solver's files of a rank other than 0, made before it solves
  // (one already there is used) and removed when it is left empty after.
  void makeRankWorkingDirectory() const;
  void removeRankWorkingDirectory() const;

  Ranks& m_ranks;
  bool m_ownOnly = false;
  bool m_gathersResults = false;  // with m_ownOnly, when there are result files to write
  RecordedFiles m_recordedFiles;  // with m_gathersResults: the files rank 0 writes
  std::optional<GatheredResults> m_gathered;  // on rank 0, once gathered
  long long m_layoutPicturePieces = 0;  // with m_gathersResults and a picture, once learnt
  OwnComponents m_own;  // with m_ownOnly: what this rank holds of the layout
  std::vector<int> m_ownSubComponents;  // with m_ownOnly: per own sub-component, its number in the layout
  std::string m_repeatedWires;  // with m_ownOnly: the warning about repeated wires, on rank 0
  FILE* m_discarded = nullptr;  // the output of ranks other than 0
  int m_wiresRead = 0;  // the wires of this rank's part of the file
  int m_componentsSolved = 0;
  int m_releasedWires = 0;  // wires built whose records the run has dropped
  RegionalComponents m_regional;  // the components found from the wires of this rank's region
};
