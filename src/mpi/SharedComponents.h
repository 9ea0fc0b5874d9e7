#pragma once
// Components annealed by all ranks together. A run's largest component may hold almost every
// node of the layout (layers tied into one component by their power rails): solved on one rank,
// it keeps the others idle. Such a component's single annealing run is made by every rank at
// once instead (see ilpsearch::SharedAnnealing), the rest of the plan staying as it is.
#include <string>
#include <vector>

#include "mpi/LayoutComponentModels.h"

class Ranks;

// The components that all ranks anneal together, in the layout's order: with "-solver fast"
// without "-timelimit" on 2 ranks or more, of those that the fast solver searches by one
// annealing run and nothing after it and that have at least 40,000 nodes, the largest few
// whose sharing leaves the busiest rank (by the model variables of its components) least work,
// as long as each takes off at least a tenth of it.
std::vector<int> componentsAnnealedTogether(const std::vector<ModelSize>& sizes, int ranks,
                                            const std::string& solverName, const SolverSettings& settings);

// Anneals the component with every rank: the rank that holds it builds its model and sends it
// to the others, all make the run together, and the holder takes the solution (counted as
// solved on the settings). The result depends on the seed and the number of ranks only.
// Collective; a failure on any rank ends it on all.
void annealTogether(LayoutComponentModels& layout, int component, const SolverSettings& settings, Ranks& ranks,
                    int memoryLimitMegabytes);
