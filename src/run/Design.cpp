#include "run/Design.h"

#include "run/global.h"

Design::Design() = default;

Design::~Design() {
  for (myShape* wire : m_Metals) delete wire;
  m_Metals.clear();
}
