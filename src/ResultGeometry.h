#pragma once
// Geometry helpers of the result files.
#include <vector>

#include "vLib/vLibShape.h"

class myBox;

// The region covered by the boxes, as simple polygons (open vertex lists): one per connected
// region, or its rectangles where a region has holes.
std::vector<std::vector<vLib::vPoint>> regionPolygons(const std::vector<myBox*>& boxes);

// A rectangle marking the space between two boxes (their gap, or their common part when they
// meet), grown to at least minSize in each direction so that it can be seen.
vLib::vBox markerBetween(const vLib::vBox& a, const vLib::vBox& b, int minSize);
