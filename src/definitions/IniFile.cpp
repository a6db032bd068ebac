#include "definitions/IniFile.h"
