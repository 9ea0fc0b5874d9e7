#include "run/Design.h"

#include "run/global.h"

Design::Design() : m_alpha(ALPHA) {}

Design::~Design() {
  for (myShape* wire : m_Metals) delete wire;
  m_Metals.clear();
}
