#pragma once
// Per-track scenery: the shared scenery switches (race_selector_manager.h),
// and GroundCulling and RoadMarker, empty markers of the ground tiles and
// road pieces whose renderers a track's culling pass may switch off
// (RaceHandler::setTriggers).

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "races/race_selector_manager.h"

class GroundCulling : public engine::ComponentOf<GroundCulling> {};
class RoadMarker : public engine::ComponentOf<RoadMarker> {};
