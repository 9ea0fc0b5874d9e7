#include "layout/myShape.h"

#include <utility>

myBox::myBox(int x1, int y1, int x2, int y2) : vLib::vBox(x1, y1, x2, y2) { init(); }

void myBox::init() {
  if (m_x1 > m_x2) std::swap(m_x1, m_x2);
  if (m_y1 > m_y2) std::swap(m_y1, m_y2);
  m_tmpId = -1;
  m_lgId = -1;
  m_bNeedInDG = true;
  m_parentBox = nullptr;
  m_myShape = nullptr;
  m_superShape = nullptr;
  m_splitBoxes.clear();
}

myShape::myShape(int x1, int y1, int x2, int y2) : vLib::vShape(x1, y1, x2, y2) {}

myShape::~myShape() {
  for (myBox* box : m_realBoxes) delete box;
  m_realBoxes.clear();
  for (myBox* box : m_myBoxes) delete box;
  m_myBoxes.clear();
}

void myShape::setRealBoxes(const std::vector<myBox>& boxes) {
  for (const myBox& box : boxes) {
    myBox* copy = new myBox(box);
    copy->setMyShape(this);
    m_realBoxes.push_back(copy);
  }
}

void myShape::setNeedInDG(bool b) {
  m_bNeedInDG = b;
  for (myBox* box : m_realBoxes) box->setNeedInDG(b);
}
