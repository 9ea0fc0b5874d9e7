#include <gtest/gtest.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>
#include <random>
#include <vector>

#include "geometry/vLibComponents.h"

// The same numbers as a depth-first search of an adjacency list, on random graphs from sparse
// (many isolated vertices) to dense (one component), edges given in any order and repeated.
TEST(vComponents, NumbersAsADepthFirstSearch) {
  std::mt19937 rng(5);
  for (int edgeCount : {0, 10, 40, 120, 400}) {
    const int n = 100;
    std::uniform_int_distribution<int> pick(0, n - 1);
    boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS> graph(n);
    vLib::vComponents components(n);
    for (int e = 0; e < edgeCount; ++e) {
      const int a = pick(rng), b = pick(rng);
      boost::add_edge(a, b, graph);
      components.join(a, b);
    }
    std::vector<int> expected(n);
    const int expectedCount = boost::connected_components(graph, expected.data());
    std::vector<int> labels;
    EXPECT_EQ(components.label(labels), expectedCount) << edgeCount;
    EXPECT_EQ(labels, expected) << edgeCount;
  }
}

TEST(vComponents, NoVertices) {
  vLib::vComponents components(0);
  std::vector<int> labels{7};
  EXPECT_EQ(components.label(labels), 0);
  EXPECT_TRUE(labels.empty());
}
