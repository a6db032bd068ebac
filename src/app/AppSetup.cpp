#include "app/AppSetup.h"
