#include "app/Quelmo.h"
