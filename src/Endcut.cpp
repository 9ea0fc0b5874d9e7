/*
 * Defines Endcut's bound update as doing nothing and its distance as 0.
 */
#include "Endcut.h"

void Endcut::updateBound() {}
int Endcut::getDist(Endcut*) const { return 0; }
