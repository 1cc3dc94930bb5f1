#pragma once
// MissionTarget: a mission's target marker; drivers and the route line read
// only its world position. No code path starts a mission yet, so none is
// placed in play.

#include "engine/scene/component.h"

class MissionTarget : public engine::ComponentOf<MissionTarget> {};
