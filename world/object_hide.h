#pragma once
// Marker on vehicle templates and UI panels; showing a panel or spawning a
// vehicle removes it from the copy.

#include "engine/scene/component.h"

class ObjectHide : public engine::ComponentOf<ObjectHide> {};
