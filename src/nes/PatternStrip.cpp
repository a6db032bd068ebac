#include "nes/PatternStrip.h"
