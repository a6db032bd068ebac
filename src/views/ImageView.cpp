#include "views/ImageView.h"
