#pragma once
// Which rank solves which component.
#include <cstddef>
#include <vector>

// Per component, the rank that solves it: the largest components first, each to the rank with
// the least work so far (the lowest of equal ranks), a component's work being its size.
std::vector<int> ranksBySize(const std::vector<std::size_t>& sizes, int ranks);
