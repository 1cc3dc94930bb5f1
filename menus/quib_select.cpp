/*
 * Turns button names and the grid's number message into panel switches, race starts and ways out
 * of the select screen. gotoPanel() is the hub: setCar() stores the chosen race in cachedHandler
 * and opens the detail panel, and the start buttons, the preview flight and the trigger switching
 * then read that handle. popUp() resets the state of one showing before it picks a panel, and
 * popDown() takes the preview camera and race triggers off again. The exits into play call
 * popDown() and pauseCar(false) themselves. Centring and the preview flight run once a frame, the
 * star refresh once a physics step.
 */
#include "menus/quib_select.h"

#include <algorithm>

#include "menus/menu_helpers.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/rooter.h"
#include "core/screen_manager.h"
#include "core/sound_handler.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/planar_reflection.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_center_on_child.h"
#include "menus/button_spacer.h"
#include "menus/clicky_unlocky.h"
#include "menus/layout_check.h"
#include "menus/quib_manager.h"
#include "menus/quib_purchase.h"
#include "menus/quib_settings.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/garage_camera.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"

int Quib_Select::currentPanel = 0;
engine::Handle<Quib_Select> Quib_Select::self;

namespace {

using Lane = RaceWaypoint::WaypointLocation;

// Seconds after the grid shows before it centres on the newest race.
constexpr float kCentreDelay = 0.1f;
// m²: the preview moves on to the next waypoint inside √50 of its target.
constexpr float kAdvanceDistanceSq = 50.0f;

using menu_helpers::twoDigits;

using menu_helpers::setActive;

// Whether the garage set (and its camera) is on: a select opened from the
// garage stands over it, one opened in play does not.
bool garageSetOn() {
    GarageCamera* camera = GarageCamera::self.get();
    // Asks for the hierarchy state, so a garage camera under a switched-off parent counts as off.
    return camera && camera->gameObject()->activeInHierarchy();
}

}  // namespace

Quib_Select::Quib_Select() { onMessage("setCar", &Quib_Select::onSetCarMessage); }

void Quib_Select::show() { QuibManager::show("quib_select"); }

void Quib_Select::onSetCarMessage(const engine::MessageArg& arg) {
    // An argument that holds no int gives null here, and the message is then ignored.
    if (const int* number = arg.get<int>()) setCar(*number);
}

// Gives 0 both without a spacer and for a grid whose buttons are not built yet; popUp() uses the
// second case to decide whether to build.
int Quib_Select::gridSize() const {
    ButtonSpacer* spacer = initialSpacer.get();
    return spacer ? static_cast<int>(spacer->allclickies.size()) : 0;
}

// --- the preview camera ------------------------------------------------------------------------

void Quib_Select::findPreviewCamera() {
    // A camera already held is kept, so the search by name runs only while the handle is empty.
    if (previewCamera) return;
    engine::GameObject* object = engine::GameObject::find(previewCameraName);
    if (object) previewCamera = object->getComponent<engine::Camera>();
    if (!previewCamera && !reportedNoCamera_) {
        // popUp() searches again each time, so the flag keeps a lasting absence down to one
        // warning per menu.
        reportedNoCamera_ = true;
        engine::Log::warning("Quib_Select: no preview camera \"" + previewCameraName + "\"; the detail panel shows no preview");
    }
}

void Quib_Select::setPreviewCamera(bool on) {
    if (engine::Camera* camera = previewCamera.get()) camera->setEnabled(on);
}

// --- operations ------------------------------------------------------------------------------

void Quib_Select::setCar(int inVal) {
    // The race shown before may still have its triggers on, and once the handle is overwritten
    // below this menu could no longer reach it to switch them off.
    if (RaceHandler* old = cachedHandler.get()) old->setTriggers(false, false);
    cachedHandler = LevelManager::raceForLevel(inVal);
    gotoPanel(1);
}

void Quib_Select::gotoPanel(int inPanel) {
    currentPanel = inPanel;

    const int earned = LevelManager::refreshRaceStars();
    // Each race counts for four stars, so 10 races give a total of 40. Both numbers are worked out
    // again at every panel change, whichever panel opens.
    const int possible = LevelManager::numRaces() * 4;
    if (engine::UILabel* counter = panboth_noslabel.get()) counter->setText(twoDigits(earned) + "/" + twoDigits(possible));

    if (inPanel == 0) {
        // Undoes what panels 1 and 2 do: they switch the planar reflection off, and it would stay
        // off in the grid.
        engine::PlanarReflection::temporaryDisable = false;
        setPreviewCamera(false);
        // Starts the centring delay anew, so the grid also centres after a return from the detail
        // panel and not just after a pop-up.
        poppedUpTime = engine::Time::time();
    } else if (inPanel == 1) {
        if (RaceHandler* race = cachedHandler.get()) {
            race->setTriggers(true, false);
            const int number = race->raceNumber;
            std::string title;
            // Race number 0 is exempt: it shows its title and 2 laps even if it counts as locked.
            // The other races show the hint in place of the title until they are unlocked.
            if (number != 0 && !LevelManager::isLevelUnlocked(number)) {
                title = "Get 1 [FFFF80]star[-] in the last race to play!";
            } else {
                const int laps = number == 0 ? 2 : RaceManager::MAX_LAPS;
                title = race->raceTitle + " - " + std::to_string(laps) + " laps";
            }
            if (engine::UILabel* label = pan1_title.get()) label->setText(title);
            if (engine::UILabel* label = pan1_bonustext.get())
                label->setText(RaceHandler::stringForBonusType(race->myBonusType));
            // The star images are scene data, so each list is checked for its length. Of the two
            // images for star s one is on and the other off.
            for (int s = 0; s < 4; ++s) {
                const bool star = race->getStar(s);
                if (s < static_cast<int>(pan1_stars_enabled.size())) setActive(pan1_stars_enabled[s], star);
                if (s < static_cast<int>(pan1_stars_disabled.size())) setActive(pan1_stars_disabled[s], !star);
            }
            // The dimming is only a cue; the refusal of a locked race happens in startRace().
            if (engine::UIWidget* button = pan1_button_race.get())
                button->setAlpha(LevelManager::isLevelUnlocked(race) ? 1.0f : 0.5f);
            setPreviewCamera(true);
            // Cleared before the point is looked up: flyPreview() takes zero as no flight, so a
            // race without a preview point cannot go on with the value of the race before.
            previewCameraLerpPosition = {0.0f, 0.0f, 0.0f};
            previewCameraTarget = -1;
            engine::GameObject* point = race->previewPosTarget.get();
            engine::Camera* camera = previewCamera.get();
            if (point && camera) {
                engine::Transform* t = point->transform();
                // The camera starts 10 m above the point, while the field below keeps the point
                // itself.
                camera->transform()->setPositionAndRotation(t->position() + engine::Vector3(0.0f, 10.0f, 0.0f),
                                                            t->rotation());
                previewCameraLerpPosition = t->position();
            } else if (!point) {
                // Only a missing point is reported here, since findPreviewCamera() has already
                // warned about a missing camera.
                engine::Log::warning("Quib_Select: race " + std::to_string(number) + " has no preview point");
            }
            engine::PlanarReflection::temporaryDisable = true;
        } else {
            engine::Log::log("gotoPanel() null handler");
        }
    } else if (inPanel == 2) {
        engine::PlanarReflection::temporaryDisable = true;
        setPreviewCamera(false);
        // The tutorial button starts whatever race cachedHandler holds, so the offer has to put
        // level 2's race there first.
        cachedHandler = LevelManager::raceForLevel(2);
        if (RaceHandler* race = cachedHandler.get()) race->setTriggers(true, false);
    }

    for (size_t i = 0; i < panels.size(); ++i) setActive(panels[i], static_cast<int>(i) == inPanel);
}

// A refused start leaves the screen up: a null race is logged, a locked one plays a sound.
// Otherwise the screen goes down, the vehicle is freed and the level-select state is closed before
// the race manager takes over, so the race does not begin with a frozen vehicle.
void Quib_Select::startRace(RaceHandler* inHandler) {
    RaceManager::hideOtherTriggers();
    if (!inHandler) {
        engine::Log::error("Quib_Select.startRace() Null Handler");
        return;
    }
    if (!LevelManager::isLevelUnlocked(inHandler)) {
        SoundHandler::playClip(SoundHandler::Sounds::ouch);
        return;
    }
    popDown(false);
    pauseCar(false);
    StateManager::controlSelectClosed();
    RaceManager::startRace(inHandler);
}

void Quib_Select::pauseCar(bool inVal) {
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    if (!car) return;
    // Freeing removes all constraints; it does not bring back a set the body had before the
    // freeze.
    if (auto* body = car->getComponent<engine::Rigidbody>())
        body->setConstraints(inVal ? engine::FreezeAll : engine::RigidbodyConstraintsNone);
}

int Quib_Select::wrapWaypoint(int inPoint) const {
    const RaceHandler* race = cachedHandler.get();
    const int highest = race ? race->highestWaypointIndex() : 0;
    // Without a race, or with a highest index of 0, the input comes back unchanged, which also
    // keeps the modulo below from dividing by zero.
    if (highest == 0) return inPoint;
    // C++ keeps the sign of the dividend, hence the second round. With a highest index of 5, 6
    // gives 1, 5 gives 0, and -1 gives (-1 + 5) % 5 = 4.
    return ((inPoint % highest) + highest) % highest;
}

// --- actions -------------------------------------------------------------------------------------

void Quib_Select::buttonPressed(const std::string& inString) {
    if (inString == "btn_levels") {
        gotoPanel(0);
    } else if (inString == "btn_options") {
        Quib_Settings::show();
    } else if (inString == "btn_notutorial") {
        // popUp() reads this flag, so after a refusal the next pop-up opens the grid and not the
        // offer.
        RaceManager::isFirstRace = false;
        gotoPanel(0);
    } else if (inString == "btn_tutorial_panel") {
        gotoPanel(2);
    } else if (inString == "btn_tutorial") {
        RaceManager::isFirstRace = true;
        RaceManager::isTutorial = true;
        RaceManager::clearTutorial();
        startRace(cachedHandler.get());
    } else if (inString == "btn_back") {
        // Only the detail panel goes back one step inside the screen; from the grid and the
        // tutorial offer "Back" leaves it.
        if (currentPanel == 1) {
            gotoPanel(0);
        } else if (garageSetOn()) {
            Quib_Purchase::show();
        } else {
            // Opened in play: the garage screen alone would stand over a
            // switched-off set with no camera and no preview; go the whole
            // way, which the open level-select flag would refuse.
            StateManager::controlSelectClosed();
            if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->GotoGarage();
        }
    } else if (inString == "btn_freeplay") {
        popDown(false);
        pauseCar(false);
        // Shown again as it was: but from the garage the HUD was taken down
        // rather than hidden, and showing it "as it was" would show nothing.
        GameManager* manager = GameManager::Instance.get();
        Rooter* root = Rooter::Instance.get();
        // A missing manager or root counts as not listed, and ShowHud() then gets true as its
        // first argument.
        const bool hudListed = manager && root && manager->isListed(root->MobileHUD_Prefab.get());
        if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->ShowHud(!hudListed, true);
        VehicleManager::testSpawn();
    } else if (inString == "btn_play") {
        // The tutorial button leaves this flag set, so a normal start has to clear it.
        RaceManager::isTutorial = false;
        startRace(cachedHandler.get());
    } else if (inString == "btn_new") {
        popDown(false);
        pauseCar(false);
        if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->ShowHud(true, true);
    } else {
        QuibMenu::buttonPressed(inString);
    }
}

// --- the frame -------------------------------------------------------------------------------------

void Quib_Select::centreGrid() {
    // Zero means nothing is pending. While another panel is open the request is kept, not dropped.
    if (poppedUpTime == 0.0f || currentPanel != 0) return;
    if (engine::Time::time() - poppedUpTime <= kCentreDelay) return;
    // Cleared before the lookups, so one request makes one attempt even when a return below ends
    // it early.
    poppedUpTime = 0.0f;

    // Race 0 is the starting choice without an unlock test; an unlocked race with a higher number
    // replaces it. With 1 to 4 unlocked and 5 locked, race 4 is chosen.
    RaceHandler* chosen = LevelManager::raceForLevel(0);
    for (int level = 1; level < LevelManager::maxLevels; ++level) {
        RaceHandler* race = LevelManager::raceForLevel(level);
        if (race && (!chosen || race->raceNumber > chosen->raceNumber) && LevelManager::isLevelUnlocked(race))
            chosen = race;
    }
    // The race last held goes before the newest one, so coming back from the details of race 3
    // centres on race 3.
    if (RaceHandler* cached = cachedHandler.get(); cached && cached->raceNumber != 0) chosen = cached;

    engine::UICenterOnChild* scroller = centerer.get();
    ButtonSpacer* spacer = initialSpacer.get();
    if (!scroller || !spacer || spacer->allButtons.empty()) return;
    // The tutorial offer's race sits at the start of the grid's first screen.
    int index = 0;
    // The race number doubles as the button index: race 7 centres button 7, and race 2 goes to
    // button 0. A number past the last button leaves the scroller where it is.
    if (chosen) index = chosen->raceNumber == 2 ? 0 : chosen->raceNumber;
    if (index < 0 || index >= static_cast<int>(spacer->allButtons.size())) return;
    if (engine::UIWidget* button = spacer->allButtons[static_cast<size_t>(index)].get())
        scroller->centerOn(button->transform());
}

// The camera turns a little toward a point above the target waypoint each frame and moves along
// its own forward axis, so it flies a curve and not a straight line to the target.
void Quib_Select::flyPreview() {
    engine::Camera* camera = previewCamera.get();
    RaceHandler* race = cachedHandler.get();
    if (!camera || !camera->enabled() || !race || previewCameraLerpPosition.sqrMagnitude() < 1e-10f) return;
    engine::Transform* t = camera->transform();

    // The first frame of a flight takes the waypoint nearest to where gotoPanel() has put the
    // camera.
    if (previewCameraTarget == -1) {
        previewCameraTarget = 1;
        cachedWaypoint = race->getClosestWaypoint(t->position(), 1, 0.0f, Lane::loc_either);
    }
    if (!cachedWaypoint) previewCameraTarget = -1;

    const engine::Vector3 target =
        cachedWaypoint ? cachedWaypoint->transform()->position() : engine::Vector3(0.0f, 0.0f, 0.0f);
    RaceWaypoint* nearest = race->getClosestWaypoint(t->position(), previewCameraTarget, 0.0f, Lane::loc_either);
    if (!nearest) return;
    const engine::Vector3 nearestAt = nearest->transform()->position();

    const float dt = engine::Time::deltaTime();
    const engine::Vector3 from = t->position();
    const engine::Vector3 look = target + engine::Vector3(0.0f, xpreviewCameraHeight, 0.0f) - from;
    // A direction of almost zero length gives no rotation to look along, so the camera then keeps
    // its heading.
    if (look.sqrMagnitude() > 1e-8f) {
        // A long frame would turn past the look direction: at most all the way.
        const float turn = std::clamp(dt, 0.0f, 1.0f);
        t->setRotation(engine::Quaternion::lerp(t->rotation(), engine::Quaternion::lookRotation(look), turn));
    }
    // Read after the turn, so the step already follows the new heading.
    t->setPosition(from + t->forward() * (dt * xpreviewCameraSpeed));

    // Both distances are measured from the position before this frame's step. At 6 m the square is
    // 36, below 50, so the flight moves on; at 8 m it is 64 and the target stays.
    if ((from - target).sqrMagnitude() < kAdvanceDistanceSq || (from - nearestAt).sqrMagnitude() < kAdvanceDistanceSq) {
        previewCameraTarget = wrapWaypoint(previewCameraTarget + 1);
        cachedWaypoint = race->getClosestWaypoint(t->position(), previewCameraTarget, 0.0f, Lane::loc_either);
    }
}

void Quib_Select::safeUpdate() {
    centreGrid();
    flyPreview();
}

void Quib_Select::refillStar() {
    ButtonSpacer* spacer = initialSpacer.get();
    const int buttons = gridSize();
    // While the grid has no buttons the index does not move and the flag stays set, so the refresh
    // begins by itself once they exist.
    if (!updateStars || buttons == 0) return;
    // One running index covers the whole grid: 13 is level 3, star 1. With 20 buttons a full pass
    // takes 80 physics steps.
    const int level = starIndex / 4, star = starIndex % 4;
    if (ClickyUnlocky* button = spacer->allclickies[static_cast<size_t>(level)].get()) {
        RaceHandler* race = LevelManager::raceForLevel(level);
        const bool earned = race && race->getStar(star);
        if (star < static_cast<int>(button->onStars.size())) setActive(button->onStars[star], earned);
        if (star < static_cast<int>(button->offStars.size())) setActive(button->offStars[star], !earned);
    }
    // Also advanced past an empty button slot, which would otherwise stall the pass.
    ++starIndex;
    if (starIndex >= buttons * 4) {
        updateStars = false;
        starIndex = 0;
    }
}

void Quib_Select::safeFixedUpdate() { refillStar(); }

void Quib_Select::safeStart() {
    reportMissingLayout(*this, {{"panels", panels.size() == 3},
                                {"grid builder", static_cast<bool>(initialSpacer)},
                                {"grid scroller", static_cast<bool>(centerer)},
                                {"race title and bonus labels", pan1_title && pan1_bonustext},
                                {"star counter", static_cast<bool>(panboth_noslabel)}});
}

// --- lifecycle ---------------------------------------------------------------------------------------

void Quib_Select::popUp() {
    self = this;
    updateStars = true;
    starIndex = 0;
    // Must come before gotoPanel(), which switches the camera on or off through this handle.
    findPreviewCamera();
    setPreviewCamera(false);
    previewCameraLerpPosition = {0.0f, 0.0f, 0.0f};
    previewCameraTarget = -1;
    engine::PlanarReflection::temporaryDisable = false;
    poppedUpTime = 0.0f;
    gotoPanel(RaceManager::isFirstRace ? 2 : 0);
    pauseCar(true);
    ButtonSpacer* spacer = initialSpacer.get();
    // A grid already built hides its old stars until refillStar() has come round to them; an empty
    // one is built now.
    if (gridSize() > 0) {
        for (const auto& button : spacer->allclickies)
            if (button) button->hideStars();
    } else if (spacer) {
        spacer->forceStart();
    }
    QuibMenu::popUp();
}

void Quib_Select::didPopUp() {
    // Counts the centring delay from the end of the pop-up, replacing the time gotoPanel() may
    // have set at its start.
    poppedUpTime = engine::Time::time();
    QuibMenu::didPopUp();
}

void Quib_Select::popDown(bool forced) {
    QuibMenu::popDown(forced);
    // In startRace() this runs before the race manager is called, so it cannot switch off triggers
    // that the new race turns on.
    if (RaceHandler* race = cachedHandler.get()) race->setTriggers(false, false);
    // Left on, the preview would go on drawing over the game camera for the
    // whole race that follows.
    setPreviewCamera(false);
}

// The base is told false whatever was passed in.
void Quib_Select::didPopDown(bool /*forced*/) { QuibMenu::didPopDown(false); }

void Quib_Select::resetStatics() {
    currentPanel = 0;
    self.reset();
}
