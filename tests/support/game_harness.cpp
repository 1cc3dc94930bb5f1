/*
 * Runs the whole game inside a test and plays it the way a player would. The constructor resets
 * the static state and picks a data folder, and bootToGarage() must come next, since it starts the
 * session that frame() runs on. The race helpers press the menus' own buttons through click(),
 * which checks that a widget can be pressed before it injects the pointer, and wait with
 * runUntil() for the expected state. Failures come back as an AssertionResult with the reason. The
 * destructor stops the session and resets the statics for the next test.
 */
#include "tests/support/game_harness.h"

#include <unistd.h>

#include <atomic>

#include "core/game_manager.h"
#include "core/state_manager.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/renderer.h"
#include "engine/render/render_system.h"
#include "engine/scene/application.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"
#include "menus/quib_manager.h"
#include "menus/quib_menu.h"
#include "menus/quib_purchase.h"
#include "vehicles/bike_control.h"
#include "vehicles/cam_smooth_follow.h"
#include "menus/quib_select.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/car_main.h"
#include "vehicles/vehicle_manager.h"
#include "vehicles/motorcycle_controller.h"
#include "tests/support/statics.h"

namespace citydrive_test {

// Moves the car at once, with no drive there: its old motion is replaced by speed along the new
// heading and any spin is stopped, so nothing of the earlier drive carries over. A negative speed
// rolls it backwards.
void putDown(Motorcycle_Controller* car, engine::Vector3 at, float yaw, float speed) {
    const engine::Quaternion turn = engine::Quaternion::euler(0, yaw, 0);
    car->transform()->setPositionAndRotation(at, turn);
    car->body->setVelocity(turn * engine::Vector3(0, 0, speed));
    car->body->setAngularVelocity(engine::Vector3::zero);
    CamSmoothFollow::switchCounter = -1.0f;
    CamSmoothFollow::setNewTargetFlag();
}

namespace {

std::filesystem::path freshDataDir() {
    // The process id keeps apart test programs running side by side, and the counter keeps apart
    // harnesses within one: the first folder of process 812 is citydrive_harness_812_0.
    static std::atomic<int> counter{0};
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("citydrive_harness_" + std::to_string(::getpid()) + "_" +
                                       std::to_string(counter++));
    std::error_code ec;
    // A process id can come round again, so a folder left by an earlier run is removed first; an
    // error here is ignored, while create_directories() throws.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

// True for the ancestor itself as well, since the walk up starts at t; false for a null t.
bool isInside(const engine::Transform* t, const engine::Transform* ancestor) {
    for (; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

}  // namespace

GameHarness::GameHarness() : GameHarness(Settings{}) {}

GameHarness::GameHarness(Settings settings) : settings_(std::move(settings)) {
    // First of all, so that nothing a former test left in the statics reaches this game.
    resetAllStatics();
    // Remembered because the destructor deletes only a folder made here; one named in the settings
    // stays, and a second harness can start from its data.
    ownsDataDir_ = settings_.dataDir.empty();
    dataDir_ = ownsDataDir_ ? freshDataDir() : settings_.dataDir;
    log_ = std::make_unique<engine::LogCapture>();
}

void GameHarness::stop() {
    // A test may stop the game itself; the destructor's call then does nothing.
    if (stopped_) return;
    stopped_ = true;
    citydrive_app::stop(session_);
}

GameHarness::~GameHarness() {
    // The session must end before the statics are reset and the folder is deleted, as it may still
    // use both while it stops.
    stop();
    log_.reset();
    resetAllStatics();
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

::testing::AssertionResult GameHarness::bootToGarage(int maxFrames) {
    citydrive_app::Options options;
    options.headless = !settings_.offscreen;
    options.offscreen = settings_.offscreen;
    options.dataDir = dataDir_;
    options.hasSeed = true;
    options.seed = settings_.seed;
    options.promoServer = settings_.promoServer;
    session_ = citydrive_app::start(options);
    if (!session_.ok()) return ::testing::AssertionFailure() << "start-up failed: " << session_.error;
    if (settings_.screenWidth > 0 && settings_.screenHeight > 0)
        engine::Screen::setSize(settings_.screenWidth, settings_.screenHeight);
    const bool up = runUntil(
        [] {
            return StateManager::levelLoaded && !StateManager::_currentlyLoading && Quib_Purchase::isOpen &&
                   GameManager::playerInGarage();
        },
        maxFrames);
    if (!up) return ::testing::AssertionFailure() << "the garage was not up after " << maxFrames << " frames";
    // The garage screen finishes popping up before a player could press anything.
    frames(30);
    // The button is looked for only as an active object, so a start without the consent screen
    // passes straight on.
    if (settings_.answerConsent)
        if (engine::GameObject* proceed = find("btn_consent_continue")) {
            ::testing::AssertionResult answered = click(proceed);
            if (!answered) return ::testing::AssertionFailure() << "the consent screen: " << answered.message();
            frame();
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameHarness::startFreePlay(int maxFrames) {
    // A vehicle the garage shows but the player has not chosen is chosen on
    // the way ("Select" opens the race select too).
    auto selectUp = [] { return Quib_Select::self && Quib_Select::self->state() == QuibMenu::state_up; };
    // A race select already on its way up is waited for, not asked for again.
    const bool coming = Quib_Select::self && Quib_Select::self->state() == QuibMenu::popping_up;
    if (!selectUp() && !coming) {
        const bool choose = Quib_Purchase::currentCarID != VehicleManager::selectedVehicle() && find("btn_selectcar");
        ::testing::AssertionResult races = click(choose ? "btn_selectcar" : "btn_gotoRaces");
        if (!races) return races;
    }
    if (!runUntil(selectUp, 120))
        return ::testing::AssertionFailure() << "the race select did not come up";
    ::testing::AssertionResult clicked = click("btn_freeplay");
    if (!clicked) return clicked;
    // The pointer goes off the HUD's corner buttons, as a player's hand does
    // once the drive begins (left there it would hold one lit as hovered).
    engine::Input::injectMousePosition(
        {0.5f * static_cast<float>(engine::Screen::width()), 0.5f * static_cast<float>(engine::Screen::height())});
    const bool driving = runUntil(
        [] {
            return GameManager::playerInGame() && Motorcycle_Controller::playerCar() &&
                   (CarMain::Instance || BikeControl::Instance);
        },
        maxFrames);
    if (!driving) return ::testing::AssertionFailure() << "no player car in the game after " << maxFrames << " frames";
    return ::testing::AssertionSuccess();
}

bool GameHarness::waitForMenu(const std::string& name, int maxFrames) {
    return runUntil(
        [&] {
            // Looked up again in every frame, since the manager or the menu may not exist yet when
            // the wait begins.
            QuibManager* menus = QuibManager::self.get();
            QuibMenu* menu = menus ? menus->getMenu(name) : nullptr;
            return menu && menu->gameObject()->activeInHierarchy() && menu->state() == QuibMenu::state_up;
        },
        maxFrames);
}

namespace {

// The racers of the current race are on the grid: the player's car is slot 0.
bool raceSetUp() {
    RaceHandler* race = RaceManager::currentRace.get();
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    return race && car && car->competitor && !race->spawnedCars.empty() && race->spawnedCars.front().get() == car;
}

}  // namespace

::testing::AssertionResult GameHarness::openRaceSelect() {
    // A vehicle the garage shows but the player has not chosen is chosen on
    // the way ("Select" opens the race select too).
    const bool choose = Quib_Purchase::currentCarID != VehicleManager::selectedVehicle() && find("btn_selectcar");
    ::testing::AssertionResult clicked = click(choose ? "btn_selectcar" : "btn_gotoRaces");
    if (!clicked) return clicked;
    if (!waitForMenu("quib_select")) return ::testing::AssertionFailure() << "the race select did not come up";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameHarness::startRace(int raceNumber, int maxFrames) {
    ::testing::AssertionResult clicked = openRaceSelect();
    if (!clicked) return clicked;
    if (Quib_Select::currentPanel == 2) {  // the tutorial offer of a first start
        clicked = click("btn_notutorial");
        if (!clicked) return clicked;
    }
    // The buttons are named by number: race 3 is "vs3".
    clicked = click("vs" + std::to_string(raceNumber));
    if (!clicked) return clicked;
    clicked = click("btn_play");
    if (!clicked) return clicked;
    if (!runUntil(raceSetUp, maxFrames))
        return ::testing::AssertionFailure() << "race " << raceNumber << " was not set up after " << maxFrames << " frames";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameHarness::startTutorialRace(int maxFrames) {
    ::testing::AssertionResult clicked = openRaceSelect();
    if (!clicked) return clicked;
    clicked = click("btn_tutorial");
    if (!clicked) return clicked;
    if (!runUntil(raceSetUp, maxFrames))
        return ::testing::AssertionFailure() << "the tutorial race was not set up after " << maxFrames << " frames";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameHarness::chooseVehicle(int id, int maxClicks) {
    // Pages through the garage with its next button until the vehicle is shown; nothing is pressed
    // if it is shown already. This does not select it: openRaceSelect() or startFreePlay() then
    // sees that it differs from the selected one and presses btn_selectcar.
    for (int i = 0; i < maxClicks && Quib_Purchase::currentCarID != id; ++i) {
        ::testing::AssertionResult clicked = click("next");
        if (!clicked) return clicked;
        frame();
    }
    if (Quib_Purchase::currentCarID != id)
        return ::testing::AssertionFailure() << "vehicle " << id << " not shown after " << maxClicks << " clicks";
    return ::testing::AssertionSuccess();
}

void GameHarness::frame() {
    citydrive_app::runFrame(session_);
    ++frames_;
}

// Steps the engine directly by the given time, past the session's own runFrame(), yet counts it as
// a frame.
void GameHarness::tick(float seconds) {
    engine::Engine::runFrame(seconds);
    ++frames_;
}

void GameHarness::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

bool GameHarness::runUntil(const std::function<bool()>& condition, int maxFrames) {
    // The condition is tested before each frame and once more after the last: with maxFrames 3
    // that is up to four tests and three frames, and with 0 one test and no frame.
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        frame();
    }
    return condition();
}

engine::GameObject* GameHarness::find(const std::string& name) { return engine::GameObject::find(name); }

engine::Vector2 GameHarness::screenPoint(engine::GameObject* widget) {
    auto* w = widget->getComponent<engine::UIWidget>();
    engine::UIRoot* root = w ? w->root() : widget->getComponentInParent<engine::UIRoot>();
    if (!root) return {};
    const engine::Vector3 world = w ? w->worldCenter() : widget->transform()->position();
    const engine::Vector3 at = root->worldToRoot(world);
    return root->rootToScreen({at.x, at.y});
}

::testing::AssertionResult GameHarness::pressable(engine::GameObject* widget) {
    // The order matters: a null widget has no name to report, and the later checks need the
    // UIWidget found by the earlier ones.
    if (!widget) return ::testing::AssertionFailure() << "no such widget";
    const std::string name = "\"" + widget->name() + "\"";
    if (!widget->activeInHierarchy()) return ::testing::AssertionFailure() << name << " is not active";
    auto* w = widget->getComponent<engine::UIWidget>();
    if (!w) return ::testing::AssertionFailure() << name << " is not a widget";
    // Half faded is not enough: an alpha of 0.5 fails and 0.6 passes.
    if (w->hidden() || w->finalAlpha() <= 0.5f)
        return ::testing::AssertionFailure() << name << " is not drawn (alpha " << w->finalAlpha() << ")";
    const engine::Vector2 at = screenPoint(widget);
    if (at.x < 0 || at.y < 0 || at.x > float(engine::Screen::width()) || at.y > float(engine::Screen::height()))
        return ::testing::AssertionFailure() << name << " lies off the screen at (" << at.x << ", " << at.y << ")";
    engine::GameObject* hit = engine::UIEventSystem::raycast(at);
    if (!hit) return ::testing::AssertionFailure() << name << ": nothing takes the pointer at its centre";
    // A hit on a child, such as a button's label, counts as the widget; anything else lies over
    // it.
    if (!isInside(hit->transform(), widget->transform()))
        return ::testing::AssertionFailure() << name << " is covered by \"" << hit->name() << "\"";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameHarness::click(engine::GameObject* widget) {
    ::testing::AssertionResult ok = pressable(widget);
    if (!ok) return ok;
    clickAt(screenPoint(widget));
    return ::testing::AssertionSuccess();
}

// Three frames, one each for the move, the press and the release, so the UI sees them as separate
// changes. The pointer stays where it was left.
void GameHarness::clickAt(engine::Vector2 screenPixels) {
    engine::Input::injectMousePosition(screenPixels);
    frame();
    engine::Input::injectMouseButton(0, true);
    frame();
    engine::Input::injectMouseButton(0, false);
    frame();
}

::testing::AssertionResult GameHarness::click(const std::string& name) {
    engine::GameObject* widget = find(name);
    if (!widget) return ::testing::AssertionFailure() << "no active object named \"" << name << "\"";
    return click(widget);
}

void GameHarness::pressKey(engine::KeyCode key) {
    engine::Input::injectKeyDown(key);
    frame();
    engine::Input::injectKeyUp(key);
    frame();
}

// Runs no frame: the key's change shows in the next one the test runs, and a held key needs a
// second call to let go.
void GameHarness::holdKey(engine::KeyCode key, bool down) {
    if (down)
        engine::Input::injectKeyDown(key);
    else
        engine::Input::injectKeyUp(key);
}

void GameHarness::setFocus(bool hasFocus) {
    // Held input is let go before the game hears that it lost focus, so none stays down while it
    // is away.
    if (!hasFocus) engine::Input::releaseAll();
    engine::Application::setFocus(hasFocus);
}

void GameHarness::redraw() {
    // Draws again without a game step, so nothing moves between two pictures.
    if (engine::RenderSystem* render = engine::RenderSystem::instance()) render->render();
}

bool GameHarness::readScreen(std::vector<engine::Color32>& pixels, int& width, int& height) {
    engine::RenderSystem* render = engine::RenderSystem::instance();
    return render && render->backend().readScreen(pixels, width, height);
}

// The share of the screen's pixels that change when the parts are not drawn: 200 changed out of
// 1000 give 0.2, and -1.0 means the screen could not be compared. The parts should be enabled on
// entry, as they are all enabled at the end.
double GameHarness::shareDrawnBy(const std::vector<engine::Renderer*>& parts) {
    std::vector<engine::Color32> with, without;
    int w = 0, h = 0;
    redraw();
    if (!readScreen(with, w, h)) return -1.0;
    for (engine::Renderer* r : parts) r->setEnabled(false);
    redraw();
    // Switched on before the second picture is read, so a failed read leaves them visible.
    for (engine::Renderer* r : parts) r->setEnabled(true);
    // An empty picture would divide by zero below, and pictures of different sizes cannot be
    // compared pixel by pixel.
    if (!readScreen(without, w, h) || with.empty() || with.size() != without.size()) return -1.0;
    size_t changed = 0;
    for (size_t i = 0; i < with.size(); ++i)
        if (with[i].r != without[i].r || with[i].g != without[i].g || with[i].b != without[i].b) ++changed;
    return static_cast<double>(changed) / static_cast<double>(with.size());
}

bool GameHarness::screenshot(const std::string& file) {
    // The writer may be unset, and the answer is then false.
    return session_.writeScreenshot && session_.writeScreenshot(file);
}

}  // namespace citydrive_test
