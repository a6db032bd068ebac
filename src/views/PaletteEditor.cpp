#include "views/PaletteEditor.h"
