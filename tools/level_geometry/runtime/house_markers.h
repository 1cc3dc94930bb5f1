#pragma once
// The building objects of the scenes carry these two markers. The generator
// behind them lives with the level tools (its own HouseBit, in namespace
// level_geometry); in play the markers have nothing to do.

#include "engine/scene/component.h"

class HouseBit : public engine::ComponentOf<HouseBit> {};

class HouseCreator : public engine::ComponentOf<HouseCreator> {};
