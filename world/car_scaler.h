#pragma once
// CarScaler: grows a traffic car's low-detail objects from nothing when the
// car is shown, so a car appearing in the distance swells in rather than
// popping. Switched off until scaleObjects switches it on; once a rendered
// frame it eases the scale towards 1 and switches itself off there.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class CarScaler : public engine::ComponentOf<CarScaler> {
public:
    std::vector<engine::Handle<engine::GameObject>> objectList;
    float scaleFactor = 0.0f;

    void scaleObjects(const std::vector<engine::Handle<engine::GameObject>>& inObjects);

    void update() override;
};
