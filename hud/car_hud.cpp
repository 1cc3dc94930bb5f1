/*
 * Chooses the mesh for a rival car's race place and eases the board towards its anchor. shown()
 * decides from the car, the current race and the car's near-player flag, and update() overrules it
 * when the place has no mesh. Following comes last and only while the board shows, so a hidden one
 * keeps its old pose.
 */
#include "hud/car_hud.h"

#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/motorcycle_controller.h"

bool CarHud::shown() const {
    Motorcycle_Controller* car = myController.get();
    if (!car || !car->competitor) return false;
    RaceHandler* race = RaceManager::currentRace.get();
    if (!race) return false;
    const bool playing = race->myState == RaceHandler::RaceState::PLAYING || race->myState == RaceHandler::RaceState::OUTRO;
    return playing && car->isAI && car->cachedNearPlayer;
}

void CarHud::update() {
    Motorcycle_Controller* car = myController.get();
    if (!car) {
        engine::Object::destroy(gameObject());
        return;
    }
    for (auto* meter : {&speedMeter, &nosMeter})
        if (engine::MeshRenderer* r = meter->get())
            if (r->enabled()) r->setEnabled(false);
    engine::MeshRenderer* meter = posMeter.get();
    if (!meter) return;
    bool show = shown();
    if (show) {
        // Places count from 0: with six meshes, 0 to 5 are valid, and a negative place or 6 hides
        // the board.
        const int position = RaceManager::getPositionForCompetitor(car->competitor->myID);
        if (position < 0 || position >= static_cast<int>(largePosBars.size())) {
            // A position with no mesh would index past the list.
            if (!reportedPosition_)
                engine::Log::warning("CarHud: no board for race position " + std::to_string(position) + "; hidden");
            // Latched for this board's life, so a lasting bad place logs one warning, not one a
            // frame.
            reportedPosition_ = true;
            show = false;
        } else if (engine::MeshFilter* filter = meter->getComponent<engine::MeshFilter>()) {
            const engine::MeshPtr& mesh = largePosBars[static_cast<size_t>(position)];
            if (filter->sharedMesh() != mesh) filter->setSharedMesh(mesh);
        }
    }
    if (meter->enabled() != show) meter->setEnabled(show);
    if (!show) return;
    if (engine::Transform* target = targObject.get()) {
        engine::Transform* t = transform();
        t->setPosition(target->position());
        // Position snaps while rotation lags: at 60 frames a second and lerpSpeed 2, each frame
        // closes about 1/30 of the turn.
        t->setRotation(engine::Quaternion::lerp(t->rotation(), target->rotation(), engine::Time::deltaTime() * lerpSpeed));
    }
}
