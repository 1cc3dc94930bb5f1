#pragma once
// The HUD director. Until the HUD is built it keeps the three flash lines as
// text (newest first) and the lifetime odometer.

#include <array>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class Instructor : public engine::ComponentOf<Instructor> {
public:
    static engine::Handle<Instructor> self;

    // Newest first; an empty text pushes the older lines down.
    std::array<std::string, 3> lines;

    void start() override { self = this; }

    // Posts one message; nothing without an instance.
    static void flash(const std::string& text, bool init);
    // Boost fuel was spent.
    void fuelConsumed(float /*inVal*/) {}

    // Metres, lifetime; "distance_driven" is read on first use in a run.
    static float distanceDriven();
    static void setDistanceDriven(float metres);

    static void resetStatics();

private:
    static bool distanceLoaded_;
    static float distance_;
};
