/*
 * Stores a super-shape's final color, printing a warning for an out-of-range value but storing it
 * anyway, and works out its bounding box lazily from its boxes.
 */
#include "layout/mySuperShape.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "run/global.h"
#include "run/messages.h"
#include "layout/myShape.h"

void mySuperShape::setMultiColorFinal(int color) {
  if (color < 0 || color > NUM_COLORS) std::printf(msg::kColorOutOfRange, color);
  m_multiColorFinal = color;
}

void mySuperShape::calculateBoundary() {
  // Without boxes the cached bounds keep their values.
  if (m_boxes.empty()) return;
  m_x1 = m_boxes[0]->x1();
  m_x2 = m_boxes[0]->x2();
  m_y1 = m_boxes[0]->y1();
  m_y2 = m_boxes[0]->y2();
  for (const myBox* box : m_boxes) {
    m_x1 = std::min(m_x1, box->x1());
    m_x2 = std::max(m_x2, box->x2());
    m_y1 = std::min(m_y1, box->y1());
    m_y2 = std::max(m_y2, box->y2());
  }
}

int mySuperShape::x1() {
  if (m_boxes.empty()) return -1;
  // Both bounds of an axis still at -1 mark the box as not yet computed; the first call fills all
  // four bounds at once.
  if (m_x1 == -1 && m_x2 == -1) calculateBoundary();
  return m_x1;
}

int mySuperShape::x2() {
  if (m_boxes.empty()) return -1;
  if (m_x1 == -1 && m_x2 == -1) calculateBoundary();
  return m_x2;
}

int mySuperShape::y1() {
  if (m_boxes.empty()) return -1;
  if (m_y1 == -1 && m_y2 == -1) calculateBoundary();
  return m_y1;
}

int mySuperShape::y2() {
  if (m_boxes.empty()) return -1;
  if (m_y1 == -1 && m_y2 == -1) calculateBoundary();
  return m_y2;
}
