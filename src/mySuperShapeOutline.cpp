/*
 * Outline members that ignore their arguments: lengths and coordinates are zero, setters do
 * nothing.
 */
#include "mySuperShape.h"

int shapeEdge::getLength() const { return 0; }
void mySuperShape::setPoints() {}
void mySuperShape::setEdges() {}
int mySuperShape::getPointX(int) const { return 0; }
int mySuperShape::getPointY(int) const { return 0; }
