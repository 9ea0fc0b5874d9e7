/*
 * Gives myGraph methods that ignore their arguments. Each method returns false or zero or does
 * nothing. Only myNode's constructor keeps state: it stores its id, shape id and the two degrees
 * it is given.
 */
#include "myGraph.h"

myNode::myNode(int id, int shapeId, int degreeConflict, int degreeStitch)
    : m_id(id), m_shapeId(shapeId), m_degreeConflict(degreeConflict), m_degreeStitch(degreeStitch) {}

myGraph::myGraph(const std::vector<myShape*>&) {}
myGraph::~myGraph() {}
bool myGraph::addConflictEdge(int, int) { return false; }
bool myGraph::isActive(int) const { return false; }
int myGraph::getDegreeConflictPreVdd(int) const { return 0; }
bool myGraph::hideNode(int, std::stack<int>&, std::list<int>&) { return false; }
void myGraph::iterVertexRemoval(std::set<int>&, std::stack<int>&, std::list<int>&, bool) {}
void myGraph::biConnectCompute() {}
void myGraph::biConnect(int, int) {}
