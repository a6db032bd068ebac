#include "nes/Bitmap32.h"
