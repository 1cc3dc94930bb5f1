#pragma once
// The HUD director. Until the HUD is built this holds only the lifetime
// odometer, which the vehicle unlocks and the debug tools read.

#include "engine/scene/component.h"

class Instructor : public engine::ComponentOf<Instructor> {
public:
    // Metres driven over every run; loaded from "distance_driven" on the first read.
    static float distanceDriven();
    static void setDistanceDriven(float metres);

    static void resetStatics();

private:
    static float distance_;
    static bool loaded_;
};
