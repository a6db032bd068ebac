#include "rom/RomImage.h"
