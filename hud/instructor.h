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

    // The last flash was an opponent's finish: the next one shares its cleared board.
    static bool lastWasFinishedMessage;

    // Posts one message; nothing without an instance. Every flash clears
    // lastWasFinishedMessage.
    static void flash(const std::string& text, bool init);
    // Refreshes the HUD at once.
    static void forceCheck() {}
    // The objects shown only while paused go (a race starts).
    void hideHideyStuff() {}
    // Boost fuel was spent.
    void fuelConsumed(float /*inVal*/) {}

    // Metres driven over every run; loaded from "distance_driven" on the first read.
    static float distanceDriven();
    static void setDistanceDriven(float metres);
    // Stores the odometer ("distance_driven").
    static void saveDistanceDriven();

    static void resetStatics();

private:
    static float distance_;
    static bool loaded_;
};
