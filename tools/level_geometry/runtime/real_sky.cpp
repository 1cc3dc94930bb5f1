#include "tools/level_geometry/runtime/real_sky.h"

engine::Handle<RealSky> RealSky::Instance;
