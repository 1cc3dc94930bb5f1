#pragma once
// The HUD director. Until the HUD is built it keeps the three flash lines as
// text (newest first) and the lifetime odometer, which the vehicle unlocks
// and the debug tools read.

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
    // A full refresh at once; the seam has nothing to refresh.
    static void forceCheck() {}
    // Boost fuel was spent.
    void fuelConsumed(float /*inVal*/) {}

    // Metres driven over every run; loaded from "distance_driven" on the first read.
    static float distanceDriven();
    static void setDistanceDriven(float metres);

    static void resetStatics();

private:
    static float distance_;
    static bool loaded_;
};
