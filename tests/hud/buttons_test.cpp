// The touch HUD's buttons: what a press sends, which scheme shows what, the
// pause toggle, retry, the game pads on the large buttons, the boost button
// and the speedometer.

#include <string>
#include <vector>

#include "core/frame_ticker.h"
#include "engine/platform/input.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "hud/mobile_hud_handler.h"
#include "tests/hud/hud_fixture.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"

namespace hud_test {
namespace {

using Kind = mobileHUD_handler::hudButtons;

class ButtonsTest : public HudTest {
protected:
    // The player's car layer, where the keys land (it does not run here).
    CarMain* layer = nullptr;

    void SetUp() override {
        HudTest::SetUp();
        GameObject* o = GameObject::create("car_layer");
        o->setActive(false);
        layer = o->addComponent<CarMain>();
        CarMain::Instance = layer;
    }

    static mobileHUD_handler* button(Kind kind, bool large = false) {
        auto* b = GameObject::create("button")->addComponent<mobileHUD_handler>();
        b->curButton = kind;
        b->largeButton = large;
        return b;
    }
};

TEST_F(ButtonsTest, DrivingButtonsSendTheirKeysAndBrakingFirstEndsABigBoost) {
    Motorcycle_Controller* car = playerVehicle();
    car->boostLevel = 2;
    car->setBoostTime(2.0f);
    mobileHUD_handler* brake = button(Kind::backward);
    brake->OnPress(true);
    EXPECT_EQ(car->boostLevel, 0);
    EXPECT_TRUE(layer->backwardButton);
    EXPECT_FALSE(layer->lastKeyWasJoypad);
    // Letting go only clears the key.
    car->boostLevel = 2;
    car->setBoostTime(2.0f);
    brake->OnPress(false);
    EXPECT_FALSE(layer->backwardButton);
    EXPECT_EQ(car->boostLevel, 2);

    const struct {
        Kind kind;
        bool CarMain::*key;
    } keys[] = {{Kind::forward, &CarMain::forwardButton},
                {Kind::left, &CarMain::leftButton},
                {Kind::right, &CarMain::rightButton},
                {Kind::handbrake, &CarMain::handbrakeButton},
                {Kind::handbrake_tilt, &CarMain::handbrakeButton}};
    for (const auto& k : keys) {
        mobileHUD_handler* b = button(k.kind);
        b->OnPress(true);
        EXPECT_TRUE(layer->*k.key) << static_cast<int>(k.kind);
        b->OnPress(false);
        EXPECT_FALSE(layer->*k.key) << static_cast<int>(k.kind);
    }
}

TEST_F(ButtonsTest, TheSchemeDecidesWhatShowsAtTheNextRefresh) {
    const struct {
        Kind kind;
        bool large;
        bool touch, tilt;
    } cases[] = {
        {Kind::forward, false, true, true},        {Kind::left, false, true, false},
        {Kind::right, false, true, false},         {Kind::handbrake, false, true, false},
        {Kind::backward, false, true, false},      {Kind::nos, false, true, false},
        {Kind::backward, true, true, true},        {Kind::nos, true, true, true},
        {Kind::handbrake_tilt, false, false, true}, {Kind::reset, false, true, true},
    };
    CarMain::accelerometerControls = false;
    std::vector<mobileHUD_handler*> buttons;
    for (const auto& c : cases) buttons.push_back(button(c.kind, c.large));
    frame();
    for (bool tilt : {true, false, true}) {
        CarMain::accelerometerControls = tilt;
        layer->leftButton = true;  // a key held when the scheme changed
        mobileHUD_handler::refresh();
        EXPECT_FALSE(layer->leftButton);
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->gameObject()->activeSelf(), tilt ? cases[i].tilt : cases[i].touch)
                << "button " << i << (tilt ? " with tilt" : " with touch");
    }

    // A destroyed HUD's buttons leave the list at the next refresh.
    EXPECT_EQ(mobileHUD_handler::currentList.size(), buttons.size());
    engine::Object::destroy(buttons.front()->gameObject());
    frame();
    mobileHUD_handler::refresh();
    EXPECT_EQ(mobileHUD_handler::currentList.size(), buttons.size() - 1);
}

TEST_F(ButtonsTest, ThePauseButtonPausesAndResumes) {
    mobileHUD_handler* pause = button(Kind::changecontrols);
    pause->OnPress(true);
    EXPECT_TRUE(FrameTicker::doingPause);
    pause->OnPress(false);
    EXPECT_TRUE(FrameTicker::doingPause);  // the release does nothing
    pause->OnPress(true);
    EXPECT_FALSE(FrameTicker::doingPause);
    // Under the quit dialog with the game not paused it does nothing, and in
    // slow motion without a pause neither.
    FrameTicker::doingBackScreen = true;
    pause->OnPress(true);
    EXPECT_FALSE(FrameTicker::doingPause);
    FrameTicker::doingBackScreen = false;
    FrameTicker::tutorialTarg = 0.2f;
    pause->OnPress(true);
    EXPECT_FALSE(FrameTicker::doingPause);
}

TEST_F(ButtonsTest, ActionButtons) {
    Motorcycle_Controller* car = playerVehicle();
    const auto paused = [] { FrameTicker::doingPause = true; };

    // Retry with nothing running only unpauses.
    paused();
    button(Kind::retry)->OnPress(true);
    EXPECT_FALSE(FrameTicker::doingPause);

    // Boost from the button (before the retry below, whose new race leaves this car behind).
    car->setBoostFuel(1.0f);
    car->endBoost();
    button(Kind::nos)->OnPress(true);
    EXPECT_EQ(car->boostLevel, 2);

    // Retry in a race restarts it: the race is ended as cancelled and run again.
    raceWith(car);
    engine::Handle<RaceHandler> race = RaceManager::currentRace;
    paused();
    button(Kind::retry)->OnPress(true);
    EXPECT_FALSE(FrameTicker::doingPause);
    EXPECT_EQ(RaceManager::lastRace.get(), race.get());
    EXPECT_EQ(RaceManager::currentRace.get(), race.get());  // run again from its grid

    // A mission comes before the race.
    auto* mission = GameObject::create("mission")->addComponent<MissionHandler>();
    MissionManager::currentMission = mission;
    MissionManager::lastMission = mission;
    button(Kind::retry)->OnPress(true);
    EXPECT_FALSE(MissionManager::currentMission);
    EXPECT_EQ(MissionManager::lastMission.get(), mission);

    // Reset: unpaused, and the restore's jump is not scored.
    paused();
    button(Kind::reset)->OnPress(true);
    EXPECT_FALSE(FrameTicker::doingPause);
    EXPECT_TRUE(mobileHUD_handler::pendingRestore);

    // The camera waits for the race's start.
    paused();
    RaceManager::IsRaceStarted = false;
    button(Kind::camera)->OnPress(true);
    EXPECT_TRUE(FrameTicker::doingPause);
    RaceManager::IsRaceStarted = true;
    button(Kind::camera)->OnPress(true);
    EXPECT_FALSE(FrameTicker::doingPause);

    // Exit leaves the end-of-lives screen and the pause.
    paused();
    FrameTicker::endLivesScreen = true;
    button(Kind::exit)->OnPress(true);
    EXPECT_FALSE(FrameTicker::doingPause);
    EXPECT_FALSE(FrameTicker::endLivesScreen);

}

TEST_F(ButtonsTest, GamePadsWorkTheLargeButtons) {
    Motorcycle_Controller* car = playerVehicle();
    car->setBoostFuel(0.0f);
    button(Kind::backward, true);
    button(Kind::nos, true);
    frame();

    engine::Input::injectJoystickButton(2, 0, true);
    frame();
    EXPECT_TRUE(layer->backwardButton);
    EXPECT_TRUE(layer->lastKeyWasJoypad);
    engine::Input::injectJoystickButton(2, 0, false);
    frame();
    EXPECT_FALSE(layer->backwardButton);

    // Button 2 of any pad: the automatic boost, which needs no fuel.
    engine::Input::injectJoystickButton(4, 2, true);
    frame();
    EXPECT_EQ(car->boostLevel, 1);
    EXPECT_GT(car->boostTime(), 0.0f);
    EXPECT_FALSE(layer->backwardButton);
}

TEST_F(ButtonsTest, TheBoostButtonLightsByThirdsOfTheTankInARace) {
    const struct {
        float fuel;
        int index;
    } cases[] = {{0, 0}, {0.2f, 0}, {0.34f, 1}, {0.67f, 2}, {0.99f, 2}, {1.0f, 3}, {-1.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(NosButton::indexFor(c.fuel), c.index) << c.fuel;

    Motorcycle_Controller* car = playerVehicle();
    GameObject* o = GameObject::create("boost_button");
    auto* nos = o->addComponent<NosButton>();
    nos->ringStrings = {"r0", "r1", "r2", "r3"};
    nos->numberStrings = {"n0", "n1", "n2", "n3"};
    nos->ringSprite = GameObject::create("ring", o->transform())->addComponent<engine::UISprite>();
    nos->numberSprite = GameObject::create("number", o->transform())->addComponent<engine::UISprite>();
    car->setBoostFuel(0.5f);
    frame();
    EXPECT_FALSE(nos->canBoost);  // outside a race
    EXPECT_EQ(nos->ringSprite->spriteName(), "r0");

    raceWith(car);
    frame();
    EXPECT_TRUE(nos->canBoost);
    EXPECT_EQ(nos->ringSprite->spriteName(), "r1");
    EXPECT_EQ(nos->numberSprite->spriteName(), "n1");
    EXPECT_FLOAT_EQ(nos->ringSprite->alpha(), 0.75f);
    nos->OnClick();
    EXPECT_EQ(car->boostLevel, 2);
    frame();
    EXPECT_FALSE(nos->canBoost);  // a boost is running
    EXPECT_FLOAT_EQ(nos->ringSprite->alpha(), 0.25f);
}

TEST_F(ButtonsTest, SpeedReadsInWholeKilometresPerHourRoundedToEven) {
    const struct {
        float kmh;
        const char* text;
    } cases[] = {{12.5f, "12 km/h"}, {13.5f, "14 km/h"}, {0.0f, "0 km/h"}, {99.6f, "100 km/h"}, {-2.5f, "-2 km/h"}};
    for (const auto& c : cases) EXPECT_EQ(Speedometer::speedText(c.kmh), c.text);

    GameObject* o = GameObject::create("speedometer");
    auto* speed = o->addComponent<Speedometer>();
    speed->myLabel = GameObject::create("label", o->transform())->addComponent<engine::UILabel>();
    speed->rotateyWidget = GameObject::create("dial", o->transform())->addComponent<engine::UISprite>();
    frames(600);
    EXPECT_EQ(speed->myLabel->text(), "0.0km/h");
    EXPECT_NEAR(speed->rotateyWidget->fillAmount(), 0.18f, 0.01f);
}

}  // namespace
}  // namespace hud_test
