#pragma once
// A fresh run for each HUD test: every class-wide state reset, an empty
// preferences store of this program's own, fixed 1/60 s frames. Helpers make
// the small scenes the tests need: a player vehicle with a race component, a
// race, and a HUD director with its widgets.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/game_manager.h"
#include "engine/core/paths.h"
#include "engine/core/preferences.h"
#include "engine/platform/platform_system.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "hud/instructor.h"
#include "hud/ui_follow_target.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "tests/support/statics.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"

namespace hud_test {

using engine::GameObject;
using engine::Vector3;

inline std::filesystem::path prefsDir() {
    return std::filesystem::temp_directory_path() / ("citydrive_hud_test_" + std::to_string(::getpid()));
}

class HudTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        citydrive_test::resetAllStatics();
        std::error_code ec;
        std::filesystem::remove_all(prefsDir(), ec);
    }

    static void reset() {
        citydrive_test::resetAllStatics();
        std::filesystem::create_directories(prefsDir());
        engine::Paths::setDataDir(prefsDir());
        engine::PlayerPrefs::open(prefsDir() / "prefs.sqlite");
        engine::PlayerPrefs::deleteAll();
        // Input is read in the platform phase of each frame.
        engine::Engine::addSystem(std::make_unique<engine::HeadlessPlatformSystem>());
    }

    static void frame(float dt = 1.0f / 60.0f) { engine::Engine::runFrame(dt); }
    static void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    // Frames for `seconds` of unscaled time.
    static void run(float seconds) { frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // The world ticks (StateManager::shouldThingsTick): a game manager, the
    // player in the game, a car layer. The two sit on an object that is never
    // switched on, so neither runs.
    static void openTickGate() {
        GameObject* holder = GameObject::create("tick_gate");
        holder->setActive(false);
        GameManager::Instance = holder->addComponent<GameManager>();
        CarMain::Instance = holder->addComponent<CarMain>();
        GameManager::setPlayerInGame(true);
        GameManager::setPlayerInGarage(false);
    }

    // The player's vehicle (a bare one: no wheels, no body), started and then
    // switched off, so its drift and boost state are the test's to set.
    static Motorcycle_Controller* playerVehicle(Vector3 at = {}) {
        GameObject* o = GameObject::create("player_car");
        o->transform()->setPosition(at);
        auto* mc = o->addComponent<Motorcycle_Controller>();
        frame();
        mc->setEnabled(false);
        return mc;
    }

    // Waypoints per lap of the fixture's race.
    static constexpr int kLapLength = 10;

    // A race under way with the player as racer 0, of `racers` cars in all.
    static Competitor* raceWith(Motorcycle_Controller* player, int racers = 6, int laps = 3) {
        auto* track = GameObject::create("track")->addComponent<RaceHandler>();
        track->myState = RaceHandler::RaceState::PLAYING;
        // Laps of kLapLength waypoints: the closing marker registers when it starts.
        auto* closing = GameObject::create("closing_marker")->addComponent<RaceWaypoint>();
        closing->m_Index = kLapLength;
        closing->myParent = track;
        track->spawnedCars.emplace_back(player);
        for (int i = 1; i < racers; ++i) {
            auto* rival = GameObject::create("rival_" + std::to_string(i))->addComponent<Motorcycle_Controller>();
            rival->isAI = true;
            track->spawnedCars.emplace_back(rival);
        }
        RaceManager::currentRace = track;
        RaceManager::lastRace = track;
        RaceManager::isFirstRace = false;
        RaceManager::MAX_LAPS = laps;
        auto* racer = player->gameObject()->addComponent<Competitor>();
        player->competitor = racer;
        return racer;
    }
};

// A HUD director with every widget it refers to, under a UI root.
struct DirectorScene {
    GameObject* root = nullptr;
    Instructor* director = nullptr;

    static engine::UILabel* label(const std::string& name, GameObject* parent) {
        auto* l = GameObject::create(name, parent->transform())->addComponent<engine::UILabel>();
        l->setOverflow(engine::UILabelOverflow::ResizeFreely);
        return l;
    }
    static engine::UISprite* sprite(const std::string& name, GameObject* parent) {
        return GameObject::create(name, parent->transform())->addComponent<engine::UISprite>();
    }

    DirectorScene() {
        root = GameObject::create("UI Root");
        root->addComponent<engine::UIRoot>()->manualHeight = 720;
        GameObject* hud = GameObject::create("hud", root->transform());
        hud->setActive(false);
        director = hud->addComponent<Instructor>();
        director->line1 = label("line1", hud);
        director->line2 = label("line2", hud);
        director->line3 = label("line3", hud);
        director->lapLabel = label("lap", hud);
        director->posLabel = label("pos", hud);
        engine::UILabel* drift = label("drift", hud);
        drift->leftAnchor.set(root, 1.4f, 0);
        director->driftLabel = drift;
        director->distanceLabel = label("distance", hud);
        director->NOSLabel = label("nos", hud);
        director->fuelSpriteBG = sprite("gauge", hud);
        director->fuelSpriteBack = sprite("spent", director->fuelSpriteBG->gameObject());
        director->fuelSpriteReal = sprite("fuel", director->fuelSpriteBG->gameObject());
        for (int k = 0; k < 6; ++k) {
            engine::UISprite* marker = sprite("marker_" + std::to_string(k), hud);
            auto* follow = marker->gameObject()->addComponent<UIFollowTarget>();
            follow->setEnabled(false);
            marker->gameObject()->setActive(false);
            director->markerSprites.emplace_back(marker);
            director->anchorSprites.emplace_back(follow);
        }
        hud->setActive(true);
        engine::Engine::runFrame(1.0f / 60.0f);
    }

    bool shown(const engine::Handle<engine::UILabel>& l) const { return l && l->gameObject()->activeSelf(); }
    const std::string& text(const engine::Handle<engine::UILabel>& l) const { return l->text(); }
};

}  // namespace hud_test
