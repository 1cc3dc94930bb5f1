#pragma once
// A small mission scene for the mission tests: the vehicle fixture's game
// state (statics reset, a store of its own, physics, a game manager with the
// player in the game, the catalogue's templates), plus the registry, a
// vehicle catalogue, a HUD director whose flash lines the tests read, a
// sound handler with one named clip per category, the player's car, and a
// mission built from a few named places on flat ground.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/src/vehicles/vehicle_catalogue.h"
#include "core/sound_handler.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "hud/instructor.h"
#include "tests/vehicles/component_fixture.h"
#include "vehicles/vehicle_manager.h"
#include "world/c_start_player.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"
#include "world/mission_starter.h"
#include "world/mission_target.h"

namespace mission_test {

using namespace engine;

struct MissionPlaces {
    bool chase = true;
    std::vector<Vector3> pickups = {{0, 0, 200}, {0, 0, 400}, {0, 0, 600}};
    std::vector<Vector3> dropoffsFriendly = {{150, 0, 200}, {150, 0, 400}, {150, 0, 600}};
    std::vector<Vector3> dropoffsOther = {{-150, 0, 200}, {-150, 0, 400}, {-150, 0, 600}};
    std::vector<Vector3> startsFriendly = {{0, 0, 0}};
    std::vector<Vector3> startsOther = {{0, 0, 40}};
    bool giver = true;
    bool targets = true;
};

class MissionTest : public vehicle_test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        GameObject* managers = GameObject::create("mission_manager");
        registry = managers->addComponent<MissionManager>();
        auto* catalogue = managers->addComponent<VehicleManager>();
        vehicle_catalogue::fillCatalogue(*catalogue);
        hud = GameObject::create("hud")->addComponent<Instructor>();
        sounds = GameObject::create("sounds")->addComponent<SoundHandler>();
        sounds->mySource = sounds->gameObject()->addComponent<AudioSource>();
        for (int i = 0; i < SoundHandler::kCategoryCount; ++i)
            if (SoundHandler::Clips* clips = sounds->clipsFor(static_cast<SoundHandler::Sounds>(i)))
                *clips = {AudioClip::create("sound_" + std::to_string(i), std::vector<float>(80, 0.0f), 1, 8000)};
        GameObject* ground = place("ground", {0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->setSize({4000, 1, 4000});
        player = spawn(vehicle_catalogue::vehicleTemplates()[0], {0, 0, 0});
    }

    // The category of the clip the handler played last, -1 for none.
    int lastSound() const {
        const AudioClip* clip = sounds->mySource->clip().get();
        if (!clip) return -1;
        return std::stoi(clip->name().substr(6));
    }
    void clearSound() { sounds->mySource->setClip(nullptr); }
    static int sound(SoundHandler::Sounds s) { return static_cast<int>(s); }

    static GameObject* place(const std::string& name, Vector3 at, Transform* parent = nullptr) {
        GameObject* o = GameObject::create(name, parent);
        o->transform()->setPosition(at);
        return o;
    }

    static MissionTarget* target(const std::string& name, bool friendly) {
        GameObject* o = place(name, {0, -50, 0});
        auto* trigger = o->addComponent<SphereCollider>();
        trigger->setRadius(4.0f);
        trigger->setIsTrigger(true);
        auto* t = o->addComponent<MissionTarget>();
        t->isFriendly = friendly;
        return t;
    }

    // A mission object with its children and places; started (one frame).
    MissionHandler* build(const MissionPlaces& at, const std::string& name = "mission_test") {
        GameObject* root = place(name, {20, 0, 20});
        root->setActive(false);
        auto* m = root->addComponent<MissionHandler>();
        m->myName = name;
        m->chaseMode = at.chase;
        if (at.giver) {
            GameObject* giver = place("personpoint", {20, 0, 20}, root->transform());
            giver->addComponent<CStartPlayer>();
        }
        GameObject* end = place("endpoint", {0, 0, 900}, root->transform());
        auto* box = end->addComponent<BoxCollider>();
        box->setIsTrigger(true);
        end->addComponent<TriggerUp>();
        place("startpoint", {0, 0, 0}, root->transform());
        if (at.targets) {
            m->playerTarget = target("target_player", true);
            m->aiTarget = target("target_ai", false);
        }
        auto places = [&](const std::string& prefix, const std::vector<Vector3>& where) {
            std::vector<Handle<GameObject>> out;
            for (size_t i = 0; i < where.size(); ++i) out.emplace_back(place(prefix + std::to_string(i), where[i]));
            return out;
        };
        m->pickup_locations = places("pickup_", at.pickups);
        m->dropoffs_friendly = places("drop_f_", at.dropoffsFriendly);
        m->dropoffs_others = places("drop_o_", at.dropoffsOther);
        m->starts_friendly = places("start_f_", at.startsFriendly);
        m->starts_other = places("start_o_", at.startsOther);
        m->dummy_contra = place("crate", {});
        m->dummy_dropoff_friendly = place("flag_friendly", {});
        m->dummy_dropoff_other = place("flag_other", {});
        root->setActive(true);
        steps(1);
        return m;
    }

    // Started through the registry and past the intro, as the intro's play button leaves it.
    void startAndPlay(MissionHandler* m) {
        ASSERT_TRUE(MissionManager::MissionStarted(m, false));
        m->setCurrentState(MissionHandler::MissionState::state_get_contraband);
        m->refreshStart();
    }

    // A collision report as the physics hands it to `own`: the other party's
    // body box, and the relative speed.
    static Collision hitBy(Motorcycle_Controller* other, float speed) {
        Collision c;
        Transform* box = other->transform()->find("CollidersBox");
        c.collider = box ? box->gameObject()->getComponent<Collider>() : other->getComponentInChildren<Collider>();
        c.rigidbody = other->body.get();
        c.relativeVelocity = {0, 0, speed};
        return c;
    }

    // Game time moves on by whole physics steps.
    static void wait(float seconds) { steps(static_cast<int>(seconds / 0.02f + 0.5f)); }

    MissionManager* registry = nullptr;
    Instructor* hud = nullptr;
    SoundHandler* sounds = nullptr;
    Motorcycle_Controller* player = nullptr;
};

}  // namespace mission_test
