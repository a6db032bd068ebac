#include "nes/NesPalette.h"
