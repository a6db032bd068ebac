#include "definitions/Definition.h"
