#include "views/PatternTableView.h"
