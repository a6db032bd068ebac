#include "rom/BlockTable.h"
