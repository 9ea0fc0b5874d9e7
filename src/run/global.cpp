/*
 * Defines the run's rule values as global variables with starting values.
 */
#include "run/global.h"

int MINDPLDIST = DEFAULT_MINDPLDIST;
int PITCH = 80;
int NUM_COLORS = 3;
int INIT_COLOR = -1;
double ALPHA = 0.1;
