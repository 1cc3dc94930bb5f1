#include "world/object_hide.h"
