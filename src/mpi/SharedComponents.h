#pragma once
// Components annealed by all ranks together. A run's largest component may hold almost every
// node of the layout (layers tied into one component by their power rails): solved on one rank,
// it keeps the others idle. Such a component's single annealing run is made by every rank at
// once instead (see ilpsearch::SharedAnnealing), the rest of the plan staying as it is.
#include <string>
#include <vector>

#include "mpi/LayoutComponentModels.h"

class Ranks;

// The components that all ranks anneal together: with "-solver fast" without "-timelimit" on 2
// ranks or more, those that the fast solver searches by one annealing run and nothing after it,
// of at least 20,000 variables, held by a rank whose components hold more than 10 % above an even
// share (1/N on N ranks) of all the layout's model variables, in the layout's order.
std::vector<int> componentsAnnealedTogether(const std::vector<ModelSize>& sizes, int ranks,
                                            const std::string& solverName, const SolverSettings& settings);

// Anneals the component with every rank: the rank that holds it builds its model and sends it
// to the others, all make the run together, and the holder takes the solution (counted as
// solved on the settings). The result depends on the seed and the number of ranks only.
// Collective; a failure on any rank ends it on all.
void annealTogether(LayoutComponentModels& layout, int component, const SolverSettings& settings, Ranks& ranks,
                    int memoryLimitMegabytes);
