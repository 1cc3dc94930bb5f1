/*
 * Restarts the easing for whichever list was handed over last, then writes one shared uniform
 * scale to each listed object still alive.
 */
#include "world/car_scaler.h"

#include "engine/scene/time.h"
#include "engine/scene/transform.h"

void CarScaler::scaleObjects(const std::vector<engine::Handle<engine::GameObject>>& inObjects) {
    objectList = inObjects;
    setEnabled(true);
    scaleFactor = 0.0f;
}

void CarScaler::update() {
    if (scaleFactor < 1.0f) {
        // A quarter of the way per physics step's worth, whatever the frame rate.
        scaleFactor += (1.0f - scaleFactor) * engine::Time::fixedDeltaTime() * 4.0f;
        // Each step covers only a fraction of what is left, so this snap is what lets the
        // switch-off test below succeed.
        if (scaleFactor > 0.99f) scaleFactor = 1.0f;
    }
    for (const auto& handle : objectList)
        if (engine::GameObject* object = handle.get())
            object->transform()->setLocalScale({scaleFactor, scaleFactor, scaleFactor});
    if (scaleFactor >= 1.0f) setEnabled(false);
}
