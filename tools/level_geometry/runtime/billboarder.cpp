#include "tools/level_geometry/runtime/billboarder.h"

engine::Handle<engine::Camera> Billboarder::currentCamera;
