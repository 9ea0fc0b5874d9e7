/*
 * Defines Kerfel's conflict and stitch set generation with empty bodies.
 */
#include "Kerfel.h"

void Kerfel::generateConflictSets() {}
void Kerfel::generateStitchSets() {}
