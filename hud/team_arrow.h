#pragma once
// The arrow above a team vehicle. Until its bobbing is built it is shown or
// hidden with its object.

#include "engine/scene/component.h"

class TeamArrow : public engine::ComponentOf<TeamArrow> {};
