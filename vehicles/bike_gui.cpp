/*
 * Copies a BikeControl's gear, speed, rpm and boost reserve into the dashboard's widgets once a
 * frame. The component is looked up in start; update stops without it, makes the panel once, shows
 * or hides it by isRunning, and only then writes the readings. Each widget handle is tested on its
 * own, so a dashboard may leave some of them empty.
 */
#include "vehicles/bike_gui.h"

#include <string>

#include "engine/core/log.h"
#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/scene/object.h"
#include "vehicles/bike_control.h"

namespace mathf = engine::mathf;

void BikeGUI::start() { bike_ = getComponent<BikeControl>(); }

void BikeGUI::update() {
    BikeControl* bike = bike_.get();
    if (!bike) {
        if (!reportedBike_) {
            reportedBike_ = true;
            engine::Log::warning("BikeGUI: " + gameObject()->name() + " has no BikeControl; the dashboard stays blank");
        }
        return;
    }
    // This comes before the isRunning check, so the panel is made even while the dashboard is
    // hidden.
    if (!spawned) {
        spawned = true;
        if (engine::GameObject* prefab = touchometerPrefab.get())
            touchometerGameObject = engine::Object::instantiate(prefab);
        else
            engine::Log::warning("BikeGUI: " + gameObject()->name() + " has no touch panel template; it shows none");
    }
    engine::GameObject* panel = touchometerGameObject.get();
    if (!isRunning) {
        if (panel && panel->activeSelf()) panel->setActive(false);
        return;
    }
    if (panel && !panel->activeSelf()) panel->setActive(true);

    gearst = bike->currentGear;
    if (engine::UILabel* label = speedText.get()) label->setText(std::to_string(static_cast<int>(bike->speed)));
    if (engine::UILabel* label = GearText.get()) {
        // Standing wins over the gear: gear 0 at a speed of 0.5 shows a white N, and R appears
        // only above 1.
        const bool standing = bike->speed <= 1.0f;
        if (gearst <= 0 || standing) {
            label->setText(standing ? "N" : "R");
            label->setColor(standing ? engine::Color::white : engine::Color::red);
        } else {
            label->setText(std::to_string(gearst));
            label->setColor(engine::Color::green);
        }
    }
    // One degree per 20 rpm: 3000 rpm gives 150 - 175 = -25, and the stop at 90 is reached at 5300
    // rpm.
    thisAngle = mathf::clamp(bike->motorRPM / 20.0f - 175.0f, -180.0f, 90.0f);
    if (engine::UIWidget* needle = tachometerNeedle.get())
        needle->transform()->setLocalRotation(engine::Quaternion::euler(0.0f, 0.0f, -thisAngle));
    if (engine::UIWidget* bar = barShiftGUI.get()) bar->transform()->setLocalScale({bike->powerShift / 100.0f, 0.7f, 1.0f});
}
