// Race overlays (fade in and out with their event, per kind) and the race
// boards behind computer-driven racers.

#include <functional>
#include <memory>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_texture.h"
#include "hud/car_hud.h"
#include "hud/overlay_handler.h"
#include "tests/hud/hud_fixture.h"

namespace hud_test {
namespace {

using Overlay = OverlayHandler::OverlayType;

// Sets the state of a car, a racer or the race, lets frames pass and reads whether a texture or
// mesh is drawn. OverlaysTest opens the tick gate, makes the player's car and enters it in a race
// before each test; its overlays react to that shared car and racer. BoardsTest builds a board by
// hand around a given car, and sets a rival's position in RaceManager's static table. The race
// state is shared as well, reached through lastRace or currentRace.
class OverlaysTest : public HudTest {
public:
    // Public because the event lambdas further down reach these through an OverlaysTest reference;
    // from a test's derived class, protected members could not be used that way.
    Motorcycle_Controller* car = nullptr;
    Competitor* racer = nullptr;

    void SetUp() override {
        HudTest::SetUp();
        openTickGate();
        car = playerVehicle();
        racer = raceWith(car);
    }

    static OverlayHandler* overlay(Overlay type) {
        GameObject* o = GameObject::create("overlay");
        // Inactive while it is put together, so the handler first becomes active with its type set
        // and the texture beside it.
        o->setActive(false);
        auto* texture = o->addComponent<engine::UITexture>();
        texture->setColor(engine::Color(0.2f, 0.6f, 1.0f, 0.8f));
        auto* handler = o->addComponent<OverlayHandler>();
        handler->myType = type;
        o->setActive(true);
        return handler;
    }
    // Dereferences the texture, so it cannot be asked of an overlay that has none.
    static bool lit(OverlayHandler* o) { return o->myTexture->enabled(); }

    // Drifting with a wheel on ground of that tag.
    void driftOn(const char* tag) {
        GameObject* ground = GameObject::create("ground");
        ground->setTag(tag);
        car->cachedHitCollider = ground->addComponent<engine::BoxCollider>();
        car->gotCachedHit = true;
        car->drifting = true;
    }
};

// The intensity gains 0.4 a second and loses 0.2: one second of boost gives 0.4, 1.9 s later about
// 0.02 is left, and another 0.15 s takes it to exactly 0, not below.
TEST_F(OverlaysTest, ABoostOfASecondShowsFortyPercentAndIsGoneTwoSecondsLater) {
    OverlayHandler* boost = overlay(Overlay::boost);
    OverlayHandler* drift = overlay(Overlay::driftRoad);
    frame();
    EXPECT_FALSE(lit(boost));
    EXPECT_EQ(boost->onColor, engine::Color(0.2f, 0.6f, 1.0f, 0.8f));  // the texture's own colour

    car->setBoostTime(5.0f);
    run(1.0f);
    EXPECT_NEAR(boost->currentTime, 0.4f, 0.01f);
    EXPECT_TRUE(lit(boost));
    EXPECT_FALSE(lit(drift));
    car->setBoostTime(0.0f);
    run(1.9f);
    EXPECT_TRUE(lit(boost));
    run(0.15f);
    EXPECT_FALSE(lit(boost));
    EXPECT_EQ(boost->currentTime, 0.0f);
}

TEST_F(OverlaysTest, EachKindLightsOnItsOwnEvent) {
    const struct {
        const char* name;
        std::function<void(OverlaysTest&)> event;
        Overlay lights;
    } cases[] = {
        // The names say the opposite of what they light on; the scenes rely on it.
        {"a drift on the road", [](OverlaysTest& t) { t.driftOn("Road"); }, Overlay::driftOffroad},
        {"a drift in the mud", [](OverlaysTest& t) { t.driftOn("Untagged"); }, Overlay::driftRoad},
        {"a crash cinematic", [](OverlaysTest& t) { t.racer->cinematicTimer = 1.0f; }, Overlay::smash},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Run again for each row, so that car and racer are set anew and the drift or cinematic of
        // the row before does not carry over. The overlays are made after it.
        SetUp();
        OverlayHandler* all[] = {overlay(Overlay::boost), overlay(Overlay::driftOffroad), overlay(Overlay::driftRoad),
                                 overlay(Overlay::smash), overlay(Overlay::highlight)};
        frame();
        c.event(*this);
        run(0.5f);
        for (OverlayHandler* o : all) {
            // A crash lights the highlight as well as the smash; in the other rows exactly one
            // overlay may be lit.
            const bool expected = o->myType == c.lights || (c.lights == Overlay::smash && o->myType == Overlay::highlight);
            EXPECT_EQ(lit(o), expected) << static_cast<int>(o->myType);
        }
        // The highlight drives the texture's alpha by the intensity.
        if (c.lights == Overlay::smash) {
            EXPECT_NEAR(all[4]->myTexture->alpha(), all[4]->currentTime, 1e-6f);
        }
    }
}

TEST_F(OverlaysTest, InstantOnJumpsToFullAndLeavingTheRaceSwitchesOffAtOnce) {
    OverlayHandler* smash = overlay(Overlay::smash);
    smash->instantOn = true;
    smash->maxtime = 0.7f;
    frame();
    racer->cinematicTimer = 1.0f;
    frame();
    // Fading in gradually would leave a single frame far below 0.7, so equality shows the jump,
    // and that full means maxtime rather than 1.
    EXPECT_FLOAT_EQ(smash->currentTime, 0.7f);
    EXPECT_TRUE(lit(smash));
    RaceManager::lastRace->myState = RaceHandler::RaceState::INTRO;
    frame();
    EXPECT_FALSE(lit(smash));
}

TEST_F(OverlaysTest, AnOverlayWithoutATextureSaysSoAndShowsNothing) {
    engine::LogCapture log;
    auto* handler = GameObject::create("bare")->addComponent<OverlayHandler>();
    car->setBoostTime(5.0f);
    frames(30);
    // The intensity still builds up without a texture, and thirty frames leave just one log line.
    EXPECT_GT(handler->currentTime, 0.0f);
    EXPECT_EQ(log.count("has no texture"), 1u);
}

class BoardsTest : public HudTest {
protected:
    CarHud* board(Motorcycle_Controller* car) {
        GameObject* o = GameObject::create("car_hud_board");
        auto* hud = o->addComponent<CarHud>();
        // Index 0 is pos1, so a position of 1 picks pos2, and 6 is past the end.
        for (int i = 0; i < 6; ++i) hud->largePosBars.push_back(std::make_shared<engine::Mesh>("pos" + std::to_string(i + 1)));
        auto meter = [&](const char* name) {
            GameObject* m = GameObject::create(name, o->transform());
            m->addComponent<engine::MeshFilter>();
            return m->addComponent<engine::MeshRenderer>();
        };
        hud->posMeter = meter("position");
        hud->speedMeter = meter("speed");
        hud->nosMeter = meter("nos");
        hud->myController = car;
        GameObject* spawn = GameObject::create("hud_spawn", car->transform());
        // Three metres behind the car: with the car at z 50, the board belongs at 47.
        spawn->transform()->setLocalPosition({0, 0, -3});
        hud->targObject = spawn->transform();
        return hud;
    }
    static Motorcycle_Controller* rival(int id, Vector3 at) {
        GameObject* o = GameObject::create("rival");
        o->transform()->setPosition(at);
        auto* mc = o->addComponent<Motorcycle_Controller>();
        mc->isAI = true;
        frame();
        // Switched off after one frame, the controller no longer updates itself, so what the test
        // writes into it stays.
        mc->setEnabled(false);
        auto* racer = o->addComponent<Competitor>();
        racer->myID = id;
        mc->competitor = racer;
        return mc;
    }
};

TEST_F(BoardsTest, ABoardShowsItsRacersPositionOnlyForNearComputerCarsInPlay) {
    Motorcycle_Controller* player = playerVehicle();
    raceWith(player);
    Motorcycle_Controller* car = rival(3, {10, 0, 50});
    RaceManager::_position_for_competitor[3] = 1;
    CarHud* hud = board(car);
    // The player's car is not computer-driven, so its board must stay off in the same race.
    CarHud* own = board(player);
    frame();
    EXPECT_TRUE(hud->posMeter->enabled());
    EXPECT_EQ(hud->posMeter->getComponent<engine::MeshFilter>()->sharedMesh()->name, "pos2");
    EXPECT_FALSE(hud->speedMeter->enabled());
    EXPECT_FALSE(hud->nosMeter->enabled());
    EXPECT_NEAR(hud->transform()->position().z, 47.0f, 1e-4f);
    EXPECT_FALSE(own->posMeter->enabled());

    const struct {
        const char* name;
        std::function<void()> change, undo;
    } hidden[] = {
        {"far from the player", [&] { car->cachedNearPlayer = false; }, [&] { car->cachedNearPlayer = true; }},
        {"the race intro", [] { RaceManager::currentRace->myState = RaceHandler::RaceState::INTRO; },
         [] { RaceManager::currentRace->myState = RaceHandler::RaceState::PLAYING; }},
        {"a position with no board", [] { RaceManager::_position_for_competitor[3] = 6; },
         [] { RaceManager::_position_for_competitor[3] = 1; }},
    };
    // One condition is broken at a time and then restored, which shows that each hides the board
    // by itself and that the board comes back.
    for (const auto& h : hidden) {
        h.change();
        frame();
        EXPECT_FALSE(hud->posMeter->enabled()) << h.name;
        h.undo();
        frame();
        EXPECT_TRUE(hud->posMeter->enabled()) << h.name;
    }

    // The car goes: its board follows the frame after.
    engine::Handle<CarHud> held(hud);
    engine::Object::destroy(car->gameObject());
    frames(2);
    EXPECT_FALSE(held);
}

}  // namespace
}  // namespace hud_test
