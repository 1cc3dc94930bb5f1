#pragma once
// CarHud: the board floating behind a computer-driven race car near the
// player, showing that car's race position as a mesh. The vehicle component
// makes one from the catalogue's board template when the car joins a race
// and sets the car and the point the board follows ("hud_spawn", 3 m behind
// it). The board destroys itself the frame after its car is gone. Its speed
// and boost meters are kept off.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/mesh.h"
#include "engine/scene/transform.h"

namespace engine {
class MeshRenderer;
}
class Motorcycle_Controller;

class CarHud : public engine::ComponentOf<CarHud> {
public:
    engine::Handle<Motorcycle_Controller> myController;
    engine::Handle<engine::Transform> targObject;
    engine::Handle<engine::MeshRenderer> posMeter;
    // One mesh per race position, index 0 = first.
    std::vector<engine::MeshPtr> largePosBars;
    engine::Handle<engine::MeshRenderer> speedMeter, nosMeter;
    float lerpSpeed = 2.0f;  // rotation smoothing, per second

    // The board shows (for this car, now).
    bool shown() const;

    void update() override;

private:
    bool reportedPosition_ = false;
};
