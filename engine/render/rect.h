#pragma once
// Rect is a math type; this path stays for code that included it from here.
#include "engine/math/rect.h"
