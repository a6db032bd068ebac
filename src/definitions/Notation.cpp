#include "definitions/Notation.h"
