#include "views/BlockView.h"
