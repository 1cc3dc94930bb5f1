#include "tools/level_geometry/runtime/material_switcher.h"

engine::Handle<MaterialSwitcher> MaterialSwitcher::self;
