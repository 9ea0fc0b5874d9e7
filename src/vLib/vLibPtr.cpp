#include "vLib/vLibPtr.h"
