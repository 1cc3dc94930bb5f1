/*
 * Turns presses of on-screen buttons and game pads into driving keys and game actions, and keeps
 * the HUD's read-outs current. A widget's onPress message reaches changeState, which acts by
 * curButton. perFrame, run by both update and refresh, reads the pads for large buttons, then sets
 * visibility, then writes the read-out. Handlers join currentList in start, and refresh walks that
 * list to reach buttons that have switched themselves off. The boost button and the speedometer
 * work apart from this: each polls the player's vehicle in its own update.
 */
#include "hud/mobile_hud_handler.h"

#include <algorithm>
#include <cmath>

#include "core/frame_ticker.h"
#include "core/screen_manager.h"
#include "engine/math/mathf.h"
#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_sprite.h"
#include "hud/driving_keys.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "services/ias_manager.h"
#include "vehicles/bike_control.h"
#include "vehicles/camera_switch.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object.h"
#include "world/c_object_manager.h"
#include "world/mission_manager.h"

namespace mathf = engine::mathf;
using Kind = mobileHUD_handler::hudButtons;

std::vector<engine::Handle<mobileHUD_handler>> mobileHUD_handler::currentList;
bool mobileHUD_handler::pendingRestore = false;

namespace {

// Pads 1 to 4, as the input names them.
bool anyPad(int button, bool (*test)(std::string_view)) {
    // Stops at the first pad that answers, so several pads pressing together count as one press.
    // padDown(1) asks for "joystick 1 button 1" up to "joystick 4 button 1".
    for (int pad = 1; pad <= 4; ++pad)
        if (test("joystick " + std::to_string(pad) + " button " + std::to_string(button))) return true;
    return false;
}
bool padDown(int button) { return anyPad(button, &engine::Input::getKeyDown); }
bool padUp(int button) { return anyPad(button, &engine::Input::getKeyUp); }

// inLastJoypad defaults to false, so touch presses and the releases from refresh are not recorded
// as pad input; readPads passes true where a pad caused the call.
void sendKey(const char* key, bool state, bool inLastJoypad = false) { DrivingKeys::sendKey(key, state, inLastJoypad); }

// Labels rebuild their text geometry on every change, so unchanged text is not written.
void show(engine::UILabel* label, const std::string& text) {
    if (label && label->text() != text) label->setText(text);
}

}  // namespace

// The widget's press arrives as a message by name, so the string has to match the one the widget
// sends.
mobileHUD_handler::mobileHUD_handler() { onMessage("onPress", &mobileHUD_handler::handlePress); }

void mobileHUD_handler::handlePress(const engine::MessageArg& arg) { OnPress(arg.as<bool>(false)); }

void mobileHUD_handler::resetStatics() {
    currentList.clear();
    pendingRestore = false;
}

// Until this has run, refresh cannot reach the handler. A restore request left over from an
// earlier HUD is dropped here.
void mobileHUD_handler::start() {
    currentList.emplace_back(this);
    pendingRestore = false;
}

void mobileHUD_handler::refresh() {
    // Runs backwards so that erasing shifts only entries already visited: with five entries,
    // erasing index 3 moves the old 4 into its place and the walk goes on at 2. The test comes
    // before the decrement, so an empty list ends at once instead of wrapping the unsigned index.
    for (size_t i = currentList.size(); i-- > 0;) {
        mobileHUD_handler* handler = currentList[i].get();
        if (!handler) {
            currentList.erase(currentList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A release, never a press. The action kinds in changeState ignore false, so only driving
        // keys are affected; a new kind that acted on false would fire on every refresh.
        handler->changeState(false);
        handler->perFrame();
    }
}

void mobileHUD_handler::OnPress(bool state) { changeState(state); }

// The vehicle may be null, for instance with no player car; keys are still sent then, and only the
// direct vehicle calls are skipped.
void mobileHUD_handler::changeState(bool state) {
    Motorcycle_Controller* vehicle = Motorcycle_Controller::playerCar();
    switch (curButton) {
        case Kind::forward: sendKey("forward", state); break;
        case Kind::backward:
            // The brake press may end a running boost or drift first.
            if (state && vehicle) vehicle->useBrake(false);
            sendKey("backward", state);
            break;
        case Kind::left: sendKey("left", state); break;
        case Kind::right: sendKey("right", state); break;
        case Kind::handbrake:
        case Kind::handbrake_tilt: sendKey("handbrake", state); break;
        case Kind::reset:
            if (!state) break;
            FrameTicker::doPause(false);
            // Set before PressRestore, so the flag is already up when the vehicle is told to
            // restore.
            pendingRestore = true;
            if (vehicle) vehicle->PressRestore();
            break;
        case Kind::camera:
            // Does nothing before the race has started, and in that case the pause is left alone
            // too.
            if (!state || !RaceManager::IsRaceStarted) break;
            FrameTicker::doPause(false);
            if (CameraSwitch* cameras = CameraSwitch::Instance.get()) cameras->doCameraSwitch();
            break;
        case Kind::exit:
            if (!state) break;
            FrameTicker::doPause(false);
            FrameTicker::doEndLive(false);
            if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->GotoLevelSelect(false);
            break;
        case Kind::changecontrols:
            if (state) pauseToggle();
            break;
        case Kind::nos:
            if (state && vehicle) vehicle->useNos(false, false, false, false, false);
            break;
        case Kind::retry:
            if (!state) break;
            FrameTicker::doPause(false);
            // The mission is tested first: when both a mission and a race are current, only the
            // mission is cancelled.
            if (MissionManager::currentMission)
                MissionManager::cancelMission();
            else if (RaceManager::currentRace)
                RaceManager::cancelRace(true);
            break;
        // Kinds without a press action are listed instead of falling into a default, so the
        // compiler can warn when a new kind is not handled here.
        case Kind::speedometer:
        case Kind::healthbar:
        case Kind::debugBar:
        case Kind::debugLarge:
        case Kind::options: break;
    }
}

void mobileHUD_handler::pauseToggle() {
    if (FrameTicker::noEffects()) {
        FrameTicker::doPause(true);
    } else if (FrameTicker::doingPause) {
        // Resuming turns the cross-promotion slots on.
        for (int slot : {1, 2, 0}) IAS_Manager::RefreshBanners(0, slot, true);
        FrameTicker::doPause(false);
    }
    // The quit dialog or slow motion without a pause: nothing to toggle.
}

// Depends only on curButton and largeButton. With tilt on, a small boost button gives false ||
// !true and is hidden, while a large one is shown. Kinds not listed, the forward key among them,
// show under both schemes.
bool mobileHUD_handler::shownFor(bool tilt) const {
    switch (curButton) {
        case Kind::left:
        case Kind::right:
        case Kind::handbrake: return !tilt;
        case Kind::backward:
        case Kind::nos: return largeButton || !tilt;
        case Kind::handbrake_tilt: return tilt;
        default: return true;
    }
}

// Looked up on first use and kept in a handle; if the label is missing or gone, the next call
// searches again. May return null, which show accepts.
engine::UILabel* mobileHUD_handler::label() {
    if (!myUILabel) myUILabel = getComponent<engine::UILabel>();
    return myUILabel.get();
}

void mobileHUD_handler::update() { perFrame(); }

// The pad's edge events are split over two kinds: the brake button handles pad button 0 and the
// boost button handles 1 and 2. A pad button therefore works only while a large button of the
// matching kind is on the HUD.
void mobileHUD_handler::readPads() {
    Motorcycle_Controller* vehicle = Motorcycle_Controller::playerCar();
    if (curButton == Kind::backward) {
        if (padDown(0)) {
            if (vehicle) vehicle->useBrake(false);
            sendKey("backward", true, true);
        }
        if (padUp(0)) sendKey("backward", false, false);
    } else if (curButton == Kind::nos) {
        if (padDown(1)) {
            if (vehicle) vehicle->useNos(false, false, false, false, false);
            // No layer takes this key: it only records that a pad was used last.
            sendKey("null", false, true);
        }
        if (padDown(2)) {
            if (vehicle) vehicle->useNos(false, false, false, false, true);
            // The state is false, so this releases the brake key rather than pressing it, and
            // marks a pad as the last input.
            sendKey("backward", false, true);
        }
    }
}

void mobileHUD_handler::perFrame() {
    if (largeButton) readPads();
    const bool wanted = shownFor(CarMain::accelerometerControls);
    // Switching itself off ends this object's own updates, so the way back is through refresh. The
    // comparison avoids a needless setActive each frame.
    if (gameObject()->activeSelf() != wanted) gameObject()->setActive(wanted);

    switch (curButton) {
        case Kind::speedometer: {
            engine::UILabel* text = label();
            if (!text) break;
            // The car's speed is converted from m/s, so 10 m/s reads "36 km/h"; the bike's value
            // below is shown unscaled. The bike is written second, so its text stands when both
            // exist, unless an AI rides it.
            if (CarMain* car = CarMain::Instance.get()) show(text, Speedometer::speedText(car->getSpeed() * 3.6f));
            if (BikeControl* bike = BikeControl::Instance.get())
                if (!bike->isAI) show(text, Speedometer::speedText(bike->speed));
            break;
        }
        case Kind::healthbar:
            // Without a player vehicle the bar keeps its last value.
            if (Motorcycle_Controller* vehicle = Motorcycle_Controller::playerCar())
                if (auto* bar = getComponent<engine::UIProgressBar>())
                    if (bar->value() != vehicle->carHealth) bar->setValue(vehicle->carHealth);
            break;
        case Kind::debugBar:
            show(label(), "\n CAR" + std::to_string(CObjectManager::carGrid) + " / " +
                              std::to_string(CObjectManager::gridTimes.size()) + "\n ZC " +
                              std::to_string(CObject::activeZombieCount()) + "\n NUM" +
                              std::to_string(CObjectManager::numActiveGrids()));
            break;
        case Kind::debugLarge:
            show(label(), CObjectManager::getDebugString());
            break;
        default: break;
    }
}

// --- NosButton -------------------------------------------------------------------------

NosButton::NosButton() { onMessage("onClick", &NosButton::OnClick); }

// A fuel of 0.2 gives 0.6 and index 0, 0.5 gives 1.5 and index 1, 0.7 gives 2.1 and index 2, and a
// full tank gives 3. The negated test sends NaN to 0 along with empty and negative values, and the
// cap keeps an overfull tank within the four looks.
int NosButton::indexFor(float fuel) {
    // Whole thirds of the tank, so the ring fills as the tank does.
    if (!(fuel > 0.0f)) return 0;
    return mathf::min(3, mathf::floorToInt(3.0f * fuel));
}

// Starts every frame from the dim, unusable look and raises it only in a playing race with at
// least a third of a tank, so leaving the race needs no reset.
void NosButton::update() {
    canBoost = false;
    float alpha = 0.25f;
    size_t index = 0;
    Motorcycle_Controller* vehicle = Motorcycle_Controller::playerCar();
    RaceHandler* race = RaceManager::currentRace.get();
    if (vehicle && race && race->myState == RaceHandler::RaceState::PLAYING) {
        const int i = indexFor(vehicle->boostFuel());
        if (i >= 1) {
            index = static_cast<size_t>(i);
            canBoost = true;
            alpha = 0.75f;
        }
        // A boost already running blocks another and dims the ring, but index is kept, so the
        // sprites still follow the tank.
        if (vehicle->boostTime() > 0.0f) {
            canBoost = false;
            alpha = 0.25f;
        }
    }
    if (engine::UISprite* ring = ringSprite.get()) {
        if (ring->alpha() != alpha) ring->setAlpha(alpha);
        // The bounds check lets a scene supply fewer than four names: the sprite then stays as it
        // was for the missing indices.
        if (index < ringStrings.size() && ring->spriteName() != ringStrings[index]) ring->setSpriteName(ringStrings[index]);
    }
    if (engine::UISprite* number = numberSprite.get())
        if (index < numberStrings.size() && number->spriteName() != numberStrings[index])
            number->setSpriteName(numberStrings[index]);
}

void NosButton::OnClick() {
    // Relies on the value the last update left, so a click obeys the look the player saw.
    if (!canBoost) return;
    if (Motorcycle_Controller* vehicle = Motorcycle_Controller::playerCar()) vehicle->useNos(false, false, false, false, false);
}

// --- Speedometer ---------------------------------------------------------------------------

std::string Speedometer::speedText(float kmh) {
    // NaN and infinity have no whole-number value to round to, so they read as 0.
    if (!std::isfinite(kmh)) kmh = 0.0f;
    return std::to_string(mathf::roundToInt(kmh)) + " km/h";
}

// At 27 m/s the text is "97 km/h" (97.2 rounded) and the ratio 27 / 54 = 0.5. Without a vehicle
// the text is the fixed zero and the dial eases back to minVal.
void Speedometer::update() {
    std::string text = "0.0km/h";
    float ratio = minVal;
    if (Motorcycle_Controller* vehicle = Motorcycle_Controller::playerCar()) {
        const float speed = vehicle->getForwardSpeed();
        text = speedText(speed * 3.6f);
        // The test keeps a zero or negative reference from being divided by.
        ratio = speedReference > 0.0f ? speed / speedReference : minVal;
    }
    if (engine::UILabel* label = myLabel.get())
        if (label->text() != text) label->setText(text);
    engine::UISprite* dial = rotateyWidget.get();
    if (!dial) return;
    // With the default limits a standing vehicle still fills 0.18 of the dial, and 54 m/s or more
    // stops at 0.9.
    const float target = mathf::clamp(ratio, minVal, maxVal);
    // Covers a share of the remaining gap each frame: at 0.02 s and speed 0.8 that is 1.6%, so
    // from 0.18 toward 0.5 the first step adds about 0.005.
    const float fill = dial->fillAmount() + (target - dial->fillAmount()) * engine::Time::deltaTime() * speedometerSpeed;
    if (fill != dial->fillAmount()) dial->setFillAmount(fill);
}
