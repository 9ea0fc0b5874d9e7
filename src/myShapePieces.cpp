#include "myShape.h"

void myShape::connectTouchBoxes() {}
void myShape::connectDPLBoxes() {}
