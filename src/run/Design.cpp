/*
 * Releases the super-shapes before deleting each wire the run holds.
 */
#include "run/Design.h"

#include "run/global.h"

Design::Design() = default;

Design::~Design() {
  releaseDGs();
  for (myShape* wire : m_Metals) delete wire;
  m_Metals.clear();
}

void Design::releaseDGs() {
  m_DGs.clear();
  m_superShapeStore.clear();
}
