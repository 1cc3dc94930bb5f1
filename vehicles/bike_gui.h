#pragma once
// BikeGUI: a motorbike dashboard for scenes that place one beside a
// BikeControl (the game's HUD shows speed and boost itself; nothing in the
// game places this): the speed, the gear ("N" at a standstill, "R" in
// reverse), a rev needle and the nitro reserve's bar, and a touch panel made
// from its template on the first frame. It shows only while isRunning.
//
// Without a BikeControl on its object, or without a panel template, it logs
// once and does nothing (without the template) or skips the readings.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_widget.h"

class BikeControl;

class BikeGUI : public engine::ComponentOf<BikeGUI> {
public:
    engine::Handle<engine::UIWidget> tachometerNeedle, barShiftGUI;
    engine::Handle<engine::UILabel> speedText, GearText;
    int gearst = 0;
    float thisAngle = -150.0f;  // the needle's angle, degrees
    bool isRunning = false;
    engine::Handle<engine::GameObject> touchometerPrefab;
    engine::Handle<engine::GameObject> touchometerGameObject;
    bool spawned = false;

    void start() override;
    void update() override;

private:
    engine::Handle<BikeControl> bike_;
    bool reportedBike_ = false;
};
