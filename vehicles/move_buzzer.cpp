/*
 * Sets the height each frame from the position captured in start(), so the bobbing cannot drift
 * away.
 */
#include "vehicles/move_buzzer.h"

#include <cmath>

#include "engine/scene/time.h"
#include "engine/scene/transform.h"

void MoveBuzzer::start() { startingPos = transform()->position(); }

void MoveBuzzer::update() {
    const float bob = std::sin(engine::Time::time()) * static_cast<float>(factor);
    transform()->setPosition(startingPos + engine::Vector3(0.0f, bob, 0.0f));
}
