#pragma once
// The race board that floats behind a race car. Until it is built it only
// holds the car it belongs to and the point it follows.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class Motorcycle_Controller;

class CarHud : public engine::ComponentOf<CarHud> {
public:
    engine::Handle<Motorcycle_Controller> myController;
    engine::Handle<engine::Transform> targObject;
};
