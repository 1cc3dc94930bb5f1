/*
 * Turns driving input into commands for a car or a bike and keeps the vehicle's boost, drift,
 * airtime and restore state. setValues cleans and caches the input and passes it to whichever
 * driving component is present; update then works from the cached figures each frame. Drift and
 * boost share one fuel tank and one boostLevel: drifting fills the tank, useNos spends it, and a
 * boost of level 2 or 3 cannot run alongside a drift. Sibling components are held as handles and
 * tested before use, so the same code serves cars, bikes, the player and computer drivers.
 * getSubParts has to run before those handles mean anything, and both start and makeCompetitor
 * call it.
 */
#include "vehicles/motorcycle_controller.h"

#include <cctype>
#include <cmath>

#include "core/frame_ticker.h"
#include "core/game_manager.h"
#include "core/screen_manager.h"
#include "core/sound_handler.h"
#include "core/state_manager.h"
#include "core/tt.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "hud/car_hud.h"
#include "hud/instructor.h"
#include "hud/minimap_manager.h"
#include "hud/team_arrow.h"
#include "menus/quib_eval.h"
#include "menus/quib_manager.h"
#include "menus/quib_mission_start.h"
#include "menus/quib_purchase.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/bike_control.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/car_main.h"
#include "vehicles/health_system.h"
#include "vehicles/monitor_joint.h"
#include "vehicles/vehicle_audio.h"
#include "vehicles/vehicle_controller.h"
#include "vehicles/vehicle_damage.h"
#include "vehicles/vehicle_manager.h"
#include "vehicles/vehicle_trails.h"
#include "world/collecty_coin.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"
#include "world/puff.h"

using engine::Vector3;

bool Motorcycle_Controller::dontAlterCar = false;
bool Motorcycle_Controller::disableRestore = false;
// Set in start by a vehicle that is not computer-driven and not in the garage; if several qualify,
// the last one to start holds the handle.
engine::Handle<Motorcycle_Controller> Motorcycle_Controller::_playerCar;

namespace {

// Below this height a vehicle has fallen out of the city.
constexpr float kFallHeight = -44.0f;
// Boost figures: one manual boost, the cap of a given (override) boost, a
// computer driver's boost, the fuel one manual boost costs.
constexpr float kBoostSeconds = 2.84f;
// Lower than kBoostSeconds, so a given boost started from an empty clock lands exactly on the cap:
// 0 + 2.84 is cut to 1.84 s.
constexpr float kOverrideBoostCap = 1.84f;
constexpr float kAiBoostSeconds = 1.4f;
constexpr float kBoostFuelCost = 0.1f;

// NaN and both infinities become 0, so an infinite throttle counts as no throttle, not as full
// throttle.
float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

bool introRunning() {
    RaceHandler* race = RaceManager::currentRace.get();
    return Quib_MissionStart::doingIntro || (race && race->myState == RaceHandler::RaceState::INTRO);
}

// A race is under way: the current race is playing and no intro counts down.
bool midRace() {
    // With no current race the answer is false, and because updateDrift asks this before starting
    // a drift, none can begin in free driving.
    RaceHandler* race = RaceManager::currentRace.get();
    return race && race->myState == RaceHandler::RaceState::PLAYING && !Quib_MissionStart::doingIntro;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast to unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Depth first; a later match among the same siblings replaces an earlier
// one, and the search goes no deeper below a level that matched.
engine::Transform* findSpinner(engine::Transform* t) {
    // Only names below t are tested, not t's own. Null means no descendant matched, and
    // updateDrift then skips turning the spinner.
    engine::Transform* found = nullptr;
    for (engine::Transform* child : t->children())
        if (lower(child->gameObject()->name()).find("_spinner") != std::string::npos) found = child;
    if (found) return found;
    for (engine::Transform* child : t->children())
        if (engine::Transform* deeper = findSpinner(child)) return deeper;
    return nullptr;
}

// Unlike findSpinner, this goes on below a match, so a "Seat" with a child "seat_back" adds both,
// parent first. It appends to out, so the caller empties the list beforehand.
void collectSeats(engine::Transform* t, std::vector<engine::Handle<engine::Transform>>& out) {
    for (engine::Transform* child : t->children()) {
        if (lower(child->gameObject()->name()).find("seat") != std::string::npos) out.emplace_back(child);
        collectSeats(child, out);
    }
}

// Brings an angle into the range above -180 up to and including 180. fmod keeps the sign of its
// input, so both ends need a correction: 350 becomes -10, -190 becomes 170, and -180 becomes 180.
float normalisedAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

void fadeOrPlay(engine::AudioSource* source, bool on) {
    if (on) {
        if (!source->isPlaying()) source->play();
        source->setVolume(1.0f);
        return;
    }
    // The fade takes about a fifth of the remaining volume per second, so going from 1 to 0.01
    // lasts roughly 23 s. The source keeps playing meanwhile, and switching it on again in that
    // time lifts the volume without a new play call.
    source->setVolume(source->volume() + (0.0f - source->volume()) * engine::Time::deltaTime() * 0.2f);
    if (source->volume() < 0.01f && source->isPlaying()) source->stop();
}

}  // namespace

Motorcycle_Controller::Motorcycle_Controller() = default;

// --- driving input ----------------------------------------------------------------------

void Motorcycle_Controller::setValues(float inSpeed, float inSteer, float inBrake, float inHandBrake) {
    // A non-finite value from an axis or a driver would pass every clamp.
    inSpeed = finiteOr0(inSpeed);
    inSteer = finiteOr0(inSteer);
    inBrake = finiteOr0(inBrake);
    inHandBrake = finiteOr0(inHandBrake);
    // Steering counts double in a drift, and the clamp to 1 below still applies: 0.3 becomes 0.6,
    // while 0.5 or more gives full lock.
    if (drifting) inSteer = engine::mathf::clamp(inSteer * 2.0f, -2.0f, 2.0f);
    // Comes after the drift doubling and before the caching, so a cinematic overrides whatever the
    // driver asked for and holds the vehicle on its handbrake.
    if (isCinematic()) {
        inSpeed = 0.0f;
        inSteer = 0.0f;
        inBrake = 0.0f;
        inHandBrake = 1.0f;
    }
    cachedInSpeed = engine::mathf::clamp(inSpeed, -1.0f, 1.0f);
    cachedInSteer = engine::mathf::clamp(inSteer, -1.0f, 1.0f);
    cachedBrake = engine::mathf::clamp01(inBrake);
    cachedHandbrake = engine::mathf::clamp01(inHandBrake);
    // A latch for the brake press that goes with a drift. Once set, it outlasts the drift until
    // the brake reads exactly 0, so a car does not brake hard the moment the drift ends with the
    // brake still held. cachedBrake keeps the real value, which updateDrift and doubleBraked read.
    if (cachedBrake > 0.0f && drifting) mustReleaseBrake = true;
    if (cachedBrake == 0.0f) mustReleaseBrake = false;

    if (VehicleController* car = _vControl.get()) {
        car->steerInput = cachedInSteer;
        car->throttleInput = cachedInSpeed;
        car->brakeInput = drifting || mustReleaseBrake ? 0.0f : cachedBrake;
        car->handbrakeInput = cachedHandbrake;
    }
    // The bike receives the plain cached brake; the drift latch affects the car branch alone.
    if (BikeControl* bike = _bikeControl.get()) {
        bike->AI_ACCEL = cachedInSpeed;
        bike->AI_STEER = cachedInSteer;
        bike->AI_BRAKE = cachedBrake;
        bike->AI_HANDBRAKE = cachedHandbrake;
    }
}

void Motorcycle_Controller::useBrake(bool /*isHeld*/) {
    // Braking cancels a manual or double boost (levels 2 and 3), while a given boost at level 1
    // runs on. The drift ends in either case.
    if (boostTime() > 0.0f && boostLevel > 1) endBoost();
    endDrift();
}

void Motorcycle_Controller::setMotorPerformance(float inVal) {
    if (dontAlterCar) return;
    if (VehicleController* car = _vControl.get()) car->maxDriveForce = inVal;
    if (BikeControl* bike = _bikeControl.get()) bike->bikeSetting.bikePower = inVal;
}

int Motorcycle_Controller::gear() const {
    if (VehicleAudio* audio = _vAudio.get()) return audio->m_gear;
    if (BikeControl* bike = _bikeControl.get()) return bike->currentGear;
    return 0;
}

// gear() prefers the audio component's figure, so a value set here shows up there only on a bike
// that has no VehicleAudio.
void Motorcycle_Controller::setGear(int value) {
    if (BikeControl* bike = _bikeControl.get()) bike->currentGear = value;
}

bool Motorcycle_Controller::accelerating() const {
    if (CarMain* layer = _carMain.get()) return layer->forwardButton;
    if (BikeControl* bike = _bikeControl.get()) return bike->forwardButton;
    return false;
}

// --- boost ----------------------------------------------------------------------------------

void Motorcycle_Controller::setBoostFuel(float value) { _boostFuel = engine::mathf::clamp01(finiteOr0(value)); }

void Motorcycle_Controller::endBoost() {
    _boostTime = 0.0f;
    boostLevel = 0;
}

// For the player boostLevel is 0 for none, 1 for a given boost, 2 for a manual one and 3 for the
// double. Given boosts cost no fuel and take effect only from level 0. With fuel 0.5 and enough
// above boostFuelMin, a manual call gives level 2, 2.84 s and fuel 0.4; a second call soon after
// gives level 3, a full clock again and another 0.1 spent.
void Motorcycle_Controller::useNos(bool /*wasShake*/, bool driftOverride, bool airtimeOverride, bool takedownOverride,
                                   bool autoBoost) {
    if (introRunning()) return;
    const bool givenBoost = driftOverride || airtimeOverride || takedownOverride || autoBoost;
    Competitor* racer = competitor.get();
    if (boostLevel >= 1 && !givenBoost && racer) racer->boosted();
    if (!givenBoost && !(boostFuel() > boostFuelMin)) return;

    // Computer drivers only gain time: 1.4 s per call, added up without a cap. Their boostLevel is
    // left alone and no fuel is taken, so the drain in updateDrift, which needs level 2, is not
    // triggered by this.
    if (isAI) {
        _boostTime += kAiBoostSeconds;
        return;
    }
    if (boostLevel == 0 && givenBoost) {
        boostLevel = 1;
        _boostTime = engine::mathf::clamp(_boostTime + kBoostSeconds, 0.0f, kOverrideBoostCap);
        if (!autoBoost) boostMessage(driftOverride, airtimeOverride, takedownOverride);
    } else if (boostLevel == 0) {
        boostLevel = 2;
        _boostTime = engine::mathf::clamp(_boostTime + kBoostSeconds, 0.0f, kBoostSeconds);
        if (racer) racer->boosted();
        spendFuel();
    } else if (boostLevel >= 1 && boostLevel <= 3 && !givenBoost && boostFuel() >= boostFuelMin) {
        // From a boost to the double boost; at the double boost it is refilled.
        boostLevel = 3;
        // The clamp makes this a refill and not a sum: with 1 s left, 1 + 2.84 is cut back to
        // 2.84.
        _boostTime = engine::mathf::clamp(_boostTime + kBoostSeconds, 0.0f, kBoostSeconds);
        if (racer) racer->doubleBoosted();
        spendFuel();
    }
}

// Shared by the manual and double boosts, after boostLevel has been raised. The drift is ended
// here because a drift may go on only at level 1 or below.
void Motorcycle_Controller::spendFuel() {
    if (Instructor* hud = Instructor::self.get()) hud->fuelConsumed(kBoostFuelCost);
    setBoostFuel(boostFuel() - kBoostFuelCost);
    endDrift();
    if (RaceHandler* race = RaceManager::currentRace.get()) race->notifyNOSBoost();
}

void Motorcycle_Controller::boostMessage(bool driftOverride, bool airtimeOverride, bool takedownOverride) {
    // Two empty lines push the older messages away, so this one stands alone.
    Instructor::flash("", false);
    Instructor::flash("", false);
    RaceHandler* race = RaceManager::currentRace.get();
    // When several flags are set, one message wins: takedown before drift before airtime.
    if (takedownOverride) {
        Instructor::flash(TT::red("TAKEDOWN!"), false);
        if (race) race->notifyTakedown();
    } else if (driftOverride) {
        // The race is not told here, because endDrift reports a drift when it finishes.
        Instructor::flash(TT::red("DRIFT BOOST!"), false);
    } else if (airtimeOverride) {
        Instructor::flash(TT::white("AIRTIME BOOST!"), false);
        if (race) race->notifyAirtimeBoost();
    }
}

void Motorcycle_Controller::endDrift() {
    // Braking, spending fuel and the drift update may each call this without checking first; the
    // early return keeps one drift from being reported to the race twice.
    if (!drifting) return;
    if (!isAI)
        if (RaceHandler* race = RaceManager::currentRace.get()) race->notifyDriftBoost();
    // Starting again from 0, a new drift needs about 0.05 s of fresh steering, since the time
    // grows at 2 per second and must pass 0.1.
    currentDriftSteerLockTime = 0.0f;
    drifting = false;
}

void Motorcycle_Controller::updateDrift() {
    const float frame = engine::Time::deltaTime();
    // The 0.25 is a share of 100 speed units, so a drift needs more than 25. It ends below 0.2,
    // and the gap keeps a speed near the limit from switching the drift on and off.
    const bool canStart = !drifting && !isReversing() && midRace() && isGrounded() &&
                          engine::mathf::abs(speedPercentClamped()) > 0.25f;

    Competitor* racer = competitor.get();
    // The accumulator grows only while the slip stays on one side; a change of side restarts it at
    // 0. Any frame that fails the test clears it, which includes each frame of a running drift,
    // because canStart requires that none is running.
    if ((!racer || !racer->isUnsticking) && canStart && skidValue() > 1.28f) {
        engine::Rigidbody* rb = body.get();
        const float sideways = rb ? transform()->inverseTransformDirection(rb->velocity()).x : 0.0f;
        const float side = sideways >= 0.0f ? 1.0f : -1.0f;
        if (side != lateralSkidDirection) {
            lateralSkidDirection = side;
            lateralSkidAccumulator = 0.0f;
        } else {
            lateralSkidAccumulator += engine::Time::fixedDeltaTime();
        }
    } else {
        lateralSkidAccumulator = 0.0f;
    }

    // The cap at 0.1 s keeps one long frame from using up the whole steering reserve and ending a
    // drift.
    const float dt = engine::mathf::clamp(frame, 0.0f, 0.1f);
    // Steering fills a reserve at 2 per second up to 0.5, and a centred wheel drains it at 1 per
    // second. A full reserve therefore carries a drift through half a second without steering,
    // enough to switch sides. It may sink below 0 while driving straight, but the first steered
    // frame clamps it back into range.
    if (engine::mathf::abs(cachedInSteer) > 0.1f)
        currentDriftSteerLockTime = engine::mathf::clamp(currentDriftSteerLockTime + 2.0f * dt, 0.0f, 0.5f);
    else
        currentDriftSteerLockTime -= dt;

    if (drifting) {
        currentDriftingTime += frame;
        if (engine::mathf::abs(speedPercentClamped()) < 0.2f || currentDriftSteerLockTime < 0.0f) endDrift();
        VehicleController* car = _vControl.get();
        spinnerAngleTarg = car ? car->steerAngle() * 0.5f : 0.0f;
        // Tested again because the speed or steering check just above may have ended the drift in
        // this same frame.
        if (drifting) {
            // Drifting fills an empty tank in 5 s, but only at level 0 or 1; a stronger boost ends
            // the drift instead.
            if (boostLevel <= 1)
                setBoostFuel(boostFuel() + 0.2f * frame);
            else
                endDrift();
        }
    } else {
        currentDriftingTime = 0.0f;
        spinnerAngleTarg = 0.0f;
        if (boosting() && boostLevel >= 2) setBoostFuel(boostFuel() - 0.1f * frame);
        // The drift starts by touching the brake while already steering, in a race, on the ground
        // and fast enough. The next setValues then holds that brake back from the car.
        if (canStart && currentDriftSteerLockTime > 0.1f && cachedBrake > 0.0f && boostLevel <= 1) drifting = true;
    }

    // The spinner covers a share of the remaining angle each frame. With 0.02 s frames that is 8%
    // on the ground and 16% in the air, where it heads back to straight.
    const float rate = isGrounded() ? 4.0f : 8.0f;
    const float target = isGrounded() ? spinnerAngleTarg : 0.0f;
    spinnerAngleActual += frame * rate * (target - spinnerAngleActual);
    if (engine::Transform* s = spinner.get()) s->setLocalEulerAngles({0.0f, spinnerAngleActual, 0.0f});
}

// --- lifecycle ----------------------------------------------------------------------------------

void Motorcycle_Controller::getSubParts() {
    // Looks the components up once. makeCompetitor may be called before start, and whichever comes
    // first fills the handles; a component added later is not picked up.
    if (gotSubParts) return;
    gotSubParts = true;
    _thisTransform = transform();
    _bikeControl = getComponent<BikeControl>();
    _carMain = getComponent<CarMain>();
    _vControl = getComponent<VehicleController>();
    _vAudio = getComponent<VehicleAudio>();
    _vDamage = getComponent<VehicleDamage>();
}

void Motorcycle_Controller::start() {
    body = getComponent<engine::Rigidbody>();
    _boostTime = 0.0f;
    _thisTransform = transform();
    const bool player = !isAI && !GameManager::playerInGarage();
    if (player) {
        _playerCar = this;
        CollectyCoin::cacheDirty = true;
        seats.clear();
        collectSeats(transform(), seats);
    }
    spinner = findSpinner(transform());
    getSubParts();
    if (player) {
        const struct {
            engine::Handle<engine::AudioSource>* source;
            SoundHandler::Sounds clip;
        } boostSounds[] = {{&clipNos, SoundHandler::Sounds::clip_nos}, {&clipMoreNos, SoundHandler::Sounds::clip_morenos}};
        for (const auto& s : boostSounds) {
            auto* source = gameObject()->addComponent<engine::AudioSource>();
            source->setLoop(false);
            source->setPlayOnAwake(false);
            // A missing clip still leaves a source behind. updateBoostSounds needs both sources
            // and returns if either is absent, so one missing clip must not silence the other
            // sound.
            SoundHandler::Clips clips = SoundHandler::getClip(s.clip);
            if (!clips.empty() && clips.front())
                source->setClip(clips.front());
            else
                engine::Log::warning("Motorcycle_Controller: no boost clip (category " +
                                     std::to_string(static_cast<int>(s.clip)) + "); that boost sound stays silent");
            *s.source = source;
        }
        if (!RaceManager::currentRace && Quib_Purchase::hasOpenedOnce) {
            const char* startName = Screen_Manager::currentlyStunt ? "start_stunt" : "start_drift";
            if (engine::GameObject* startPoint = engine::GameObject::find(startName)) {
                transform()->setPositionAndRotation(startPoint->transform()->position(),
                                                    startPoint->transform()->rotation());
                // The body gets the same pose as the transform, so physics does not carry on from
                // the place where the vehicle was spawned.
                if (engine::Rigidbody* rb = body.get()) {
                    rb->setPosition(startPoint->transform()->position());
                    rb->setRotation(startPoint->transform()->rotation());
                }
            } else {
                engine::Log::warning(std::string("Motorcycle_Controller: no ") + startName +
                                     " in the scene; the vehicle starts where it was spawned");
            }
        }
    }
    if (engine::GameObject* marker = simpleMapMarker.get()) marker->setActive(true);
    // Read after the move to a start point, so startPosition() reports where the vehicle really
    // begins.
    _startPosition = transform()->position();
    if (!GameManager::playerInGame())
        if (VehicleAudio* audio = _vAudio.get()) audio->setEnabled(false);
    // A new player car is followed from its first frame (the motorbike does the same).
    if (player) sendToCamera(true);
}

void Motorcycle_Controller::update() {
    engine::Rigidbody* rb = body.get();
    // 1. Held in place while paused.
    if (FrameTicker::doingPause && !lastPaused && rb) restorePos = rb->position();
    // The position is taken on the first paused frame only, using lastPaused, and written back on
    // each later one. A restorePos of practically zero length counts as nothing stored.
    if (FrameTicker::doingPause && rb && restorePos.sqrMagnitude() >= 1e-10f) rb->setPosition(restorePos);
    lastPaused = FrameTicker::doingPause;

    updateDrift();

    // 3. A fall out of the city goes back to a safe spot, not 1.6 m up where
    // it is (which stays below and would restore every frame for ever).
    if (transform()->position().y < kFallHeight) restore(false, true);

    // endBoost runs on idle frames too, so the clock rests at 0 and does not sink below it, and
    // the next boost adds to a clean 0.
    _boostTime -= engine::Time::deltaTime();
    if (_boostTime <= 0.0f) endBoost();

    updateBoostSounds();

    if (!isAI)
        if (Competitor* racer = competitor.get()) racer->doubleBraked(cachedBrake > 0.0f);

    // Unscaled time keeps slow motion from shortening the measured airtime.
    const float unscaled = engine::Time::unscaledDeltaTime();
    if (isGrounded()) {
        timeOnGround += unscaled;
        // This fires on the landing frame, before timeOffGround is cleared, and so once per jump.
        // After 1.3 s in the air the boost is requested, lastTimeOffGround becomes 1.3 and the
        // counter returns to 0.
        if (timeOffGround > 1.0f && !Quib_MissionStart::doingIntro) useNos(false, false, true, false, false);
        if (timeOffGround != 0.0f) lastTimeOffGround = timeOffGround;
        timeOffGround = 0.0f;
    } else {
        if (!Quib_MissionStart::doingIntro) timeOffGround += unscaled;
        timeOnGround = 0.0f;
    }

    updateMarker();
}

void Motorcycle_Controller::updateBoostSounds() {
    if (isAI) return;
    engine::AudioSource* nos = clipNos.get();
    engine::AudioSource* moreNos = clipMoreNos.get();
    if (!nos || !moreNos) return;
    Competitor* racer = competitor.get();
    // A vehicle without a Competitor makes no boost sound, and time effects or open menus pause
    // both sources.
    const bool allowed = racer && !racer->doingTimeeffects() && StateManager::allClear() && !QuibManager::activeMenus();
    if (!allowed) {
        nos->setVolume(0.0f);
        nos->pause();
        moreNos->pause();
        return;
    }
    // Going from level 2 to 3 starts this sound at full volume while the ordinary one fades out
    // beneath it.
    fadeOrPlay(moreNos, boostLevel == 3);
    fadeOrPlay(nos, boostLevel == 1 || boostLevel == 2);
}

void Motorcycle_Controller::updateMarker() {
    MinimapManager* map = MinimapManager::Instance.get();
    if (myMarkerId == -1 || !map) return;
    const auto type = MinimapManager::MarkerType::ng_tex_4star_fourstar;
    // The marker is hidden by scaling it to zero and is not deleted. Setting the id to -1 makes
    // later frames return at once, so this happens once. Health of exactly 0 does not trigger it.
    if (myMarkerId >= 0 && carHealth < 0.0f) {
        engine::Log::log("removing my marker");
        if (map->MarkerIsValid(static_cast<int>(type), myMarkerId)) map->SetMarkerScale(type, myMarkerId, Vector3::zero);
        myMarkerId = -1;
        return;
    }
    if (Quib_Eval::doingEval || !map->MarkerIsValid(static_cast<int>(type), myMarkerId)) return;
    map->SetMarkerLocation(type, myMarkerId, transform()->position());
    if (this != playerCar()) map->SetMarkerRotation(type, myMarkerId, transform()->localEulerAngles().y);
}

// --- race, restore and world hooks ---------------------------------------------------------------------

void Motorcycle_Controller::makeCompetitor(int racerID, int charID) {
    // May run ahead of start, and the wheel trails below need _vControl.
    getSubParts();
    if (!hud_spawn_point) {
        engine::GameObject* spawn = engine::GameObject::create("hud_spawn", transform());
        spawn->transform()->setLocalPosition(-3.0f * Vector3::forward);
        spawn->transform()->setLocalRotation(engine::Quaternion());
        hud_spawn_point = spawn;
    }
    // The board and the trails are made together with the Competitor, so a repeated call adds no
    // second set and only runs init again with the new ids.
    if (!competitor) {
        competitor = gameObject()->addComponent<Competitor>();
        VehicleManager* catalogue = VehicleManager::self.get();
        engine::GameObject* board = catalogue ? catalogue->CarHudPrefab.get() : nullptr;
        // A missing template costs only the board; the trails and the Competitor are still set up.
        if (!board) {
            engine::Log::warning("Motorcycle_Controller: no race board template (CarHudPrefab); racer " +
                                 std::to_string(racerID) + " races without one");
        } else if (engine::GameObject* copy = engine::Object::instantiate(board)) {
            if (CarHud* hud = copy->getComponent<CarHud>()) {
                hudObject = hud;
                hud->myController = this;
                copy->transform()->setLocalRotation(engine::Quaternion());
                copy->transform()->setLocalPosition(hud_spawn_point->transform()->localPosition());
                hud->targObject = hud_spawn_point->transform();
            }
        }
        if (VehicleController* car = _vControl.get())
            for (const auto& wheel : car->wheels)
                if (engine::WheelCollider* wc = wheel.wheelCollider.get()) WheelTrail::addTo(this, wc->transform());
        for (engine::GameObject* anchor : {trailLeft.get(), trailRight.get()})
            if (anchor) BoostTrail::addTo(this, anchor);
        WindTrail::addTo(this, transform(), Vector3(0.0f, 0.8f, -2.6f));
    }
    if (Competitor* racer = competitor.get()) racer->init(racerID, charID);
}

void Motorcycle_Controller::nativeRestore() { restore(false, false); }

void Motorcycle_Controller::PressRestore() {
    // Until a race has started the press is ignored, so it cannot reach PlayerCrashed.
    if (!RaceManager::IsRaceStarted) return;
    restore(true, false);
}

void Motorcycle_Controller::restore(bool pressed, bool toStart) {
    // The switch blocks every way in, including the fall check in update.
    if (disableRestore) return;
    CarMain* layer = _carMain.get();
    if (layer) layer->resetValues();
    // Goes through the usual clamps and leaves full throttle in place until the next setValues.
    // The zero brake also releases the drift latch.
    setValues(1.0f, 0.0f, 0.0f, 0.0f);
    if (pressed)
        if (HealthSystem* lives = HealthSystem::Instance.get()) lives->PlayerCrashed();

    Competitor* racer = competitor.get();
    // A racer in a race is put back by doUnstick and repaired, and toStart plays no part there.
    // Outside a race the car layer is tried first and the bike second.
    if (RaceManager::currentRace && racer) {
        if (this == playerCar()) {
            Instructor::flash("", false);
            Instructor::flash("", false);
            Instructor::flash("GO!", false);
        }
        racer->doUnstick(!pressed, false);
        if (VehicleDamage* damage = _vDamage.get()) damage->Repair();
    } else if (layer) {
        layer->resetVehicle(toStart);
    } else if (BikeControl* bike = _bikeControl.get()) {
        if (toStart)
            bike->resetVehicle(true);
        else
            bike->Reload();
    }
    // Parts freed since (a race end destroys them) are dropped, not touched.
    std::erase_if(breakableParts, [](const engine::Handle<MonitorJoint>& p) { return !p; });
    // The loop runs over a copy, so a joint that changes breakableParts during its restore cannot
    // invalidate the iteration. Each handle is tested again because a part may have gone in the
    // meantime.
    for (const auto& part : std::vector<engine::Handle<MonitorJoint>>(breakableParts))
        if (MonitorJoint* joint = part.get()) joint->restoreSelf();
}

void Motorcycle_Controller::registerBreakable(MonitorJoint* inJoint) {
    if (!inJoint) return;
    // A part that registers twice is kept once, so a restore or a breakage reaches it a single
    // time per pass.
    for (const auto& part : breakableParts)
        if (part.get() == inJoint) return;
    breakableParts.emplace_back(inJoint);
}

// During a race one broken part takes the others with it: breakSequence is called on each
// registered part that still exists. Outside a race nothing is passed on.
void Motorcycle_Controller::notifyBreakage(MonitorJoint* /*inJoint*/) {
    Competitor* racer = competitor.get();
    if (!RaceManager::currentRace || !racer) return;
    racer->notifyBreakage(false);
    std::erase_if(breakableParts, [](const engine::Handle<MonitorJoint>& p) { return !p; });
    for (const auto& part : std::vector<engine::Handle<MonitorJoint>>(breakableParts))
        if (MonitorJoint* joint = part.get()) joint->breakSequence();
}

void Motorcycle_Controller::onCollisionEnter(const engine::Collision& collision) {
    if (isBike || !isInTeam) return;
    const float now = engine::Time::time();
    if (now - timeOfLastNotifiedHit <= 0.5f) return;
    // The half-second wait starts only when notifyHit accepts the hit, so a refused contact does
    // not block a real one straight after it.
    if (MissionManager::notifyHit(this, collision)) timeOfLastNotifiedHit = now;
}

void Motorcycle_Controller::disableAI() {
    if (CarMain* layer = _carMain.get()) layer->setEnabled(false);
    if (BikeControl* bike = _bikeControl.get()) bike->setEnabled(false);
}

Vector3 Motorcycle_Controller::startPosition() const {
    engine::Log::log("returning position " + gameObject()->name());
    return _startPosition;
}

void Motorcycle_Controller::puffWheels() {
    if (this != playerCar()) return;
    if (VehicleController* car = _vControl.get()) {
        for (const auto& wheel : car->wheels)
            if (engine::WheelCollider* wc = wheel.wheelCollider.get()) Puff::makePuff(wc->transform()->position(), false);
    } else if (BikeControl* bike = _bikeControl.get()) {
        Puff::makePuff(bike->rearWheelPosition(), false);
        Puff::makePuff(bike->frontWheelPosition(), false);
    }
}

void Motorcycle_Controller::sendToCamera(bool instant) {
    if (BikeControl* bike = _bikeControl.get()) bike->sendToCamera();
    if (CarMain* layer = _carMain.get()) layer->sendToCamera();
    CamSmoothFollow::setNewTargetFlag();
    // Without instant only the flag is raised; with it the camera is also asked to check for its
    // new target now.
    if (instant)
        if (CamSmoothFollow* camera = CamSmoothFollow::self.get()) camera->checkForNewTarget();
}

void Motorcycle_Controller::addMarker(bool isFriendly) {
    MinimapManager* map = MinimapManager::Instance.get();
    if (!map) {
        engine::Log::warning("Motorcycle_Controller: no minimap; " + gameObject()->name() + " gets no marker");
        return;
    }
    MissionHandler* mission = MissionManager::currentMission.get();
    // In chase mode the caller's choice is overridden, and only the first computer-driven car gets
    // the team sprite.
    if (mission && mission->chaseMode) isFriendly = mission->getFirstAICar() == this;
    const auto type = MinimapManager::MarkerType::ng_tex_4star_fourstar;
    const auto sprite = isFriendly ? MinimapManager::MarkerSprites::ng_tex_car_team
                                   : MinimapManager::MarkerSprites::ng_tex_car_other;
    const int id = map->CreateMarker(type, transform()->position());
    map->SetMarkerAlwaysVisible(type, id, true);
    map->SetMarkerRotateAway(type, id, false);
    map->SetMarkerRotateAwayOffScreen(type, id, false);
    map->SetMarkerSprite(type, id, sprite);
    map->SetMarkerOffScreenSprite(type, id, sprite);
    myMarkerId = id;
}

void Motorcycle_Controller::setInitialArrowConditions() {
    _isBearer = false;
    TeamArrow* team = teamArrow.get();
    TeamArrow* other = otherTeamArrow.get();
    MissionHandler* mission = MissionManager::currentMission.get();
    // Chase mode needs both arrows: the first computer car shows the team arrow and the second the
    // other one. The return keeps the ordinary team rule below from overwriting that. The player's
    // own vehicle shows neither arrow in either mode.
    if (mission && mission->chaseMode && team && other) {
        team->gameObject()->setActive(isAI && mission->getFirstAICar() == this);
        other->gameObject()->setActive(isAI && mission->getSecondAICar() == this);
        return;
    }
    if (other) other->gameObject()->setActive(isAI && !isPlayerTeam);
    if (team) team->gameObject()->setActive(isAI && isPlayerTeam);
}

// --- queries -------------------------------------------------------------------------------------------------

bool Motorcycle_Controller::isAllGrounded() const {
    // A bike's two wheels are kept in the two front flags, so the rear ones are not consulted.
    if (isBike) return wheelFLdown && wheelFRdown;
    return wheelFLdown && wheelFRdown && wheelRLdown && wheelRRdown;
}

float Motorcycle_Controller::skidValue() const {
    // Off the ground the value is 0, whatever the components last reported, so a skid cannot be
    // counted in mid-air.
    if (!isGrounded()) return 0.0f;
    if (BikeControl* bike = _bikeControl.get()) return bike->skidVolume;
    if (VehicleAudio* audio = _vAudio.get()) return audio->m_skidRatio;
    return 0.0f;
}

float Motorcycle_Controller::getForwardSpeed() const {
    engine::Rigidbody* rb = body.get();
    return rb ? transform()->inverseTransformDirection(rb->velocity()).z : 0.0f;
}

float Motorcycle_Controller::getVerticalSpeed() const {
    engine::Rigidbody* rb = body.get();
    return rb ? transform()->inverseTransformDirection(rb->velocity()).y : 0.0f;
}

// 100 speed units count as full: 25 forward gives 0.25, and 30 backwards gives -0.3.
float Motorcycle_Controller::speedPercentClamped() const {
    return engine::mathf::clamp(getForwardSpeed() / 100.0f, -1.0f, 1.0f);
}

float Motorcycle_Controller::speedPercentClampedAbs() const { return engine::mathf::abs(speedPercentClamped()); }

float Motorcycle_Controller::twoSpeedClamped() const {
    const float forward = getForwardSpeed();
    const float vertical = getVerticalSpeed();
    // One wheel down is enough for a bike here, whereas isAllGrounded wants both. On the ground,
    // opposite signs cancel: 60 forward with 10 downward gives 0.6 - 0.1 = 0.5.
    const bool grounded = isBike ? (wheelFLdown || wheelFRdown) : isGrounded();
    if (grounded)
        return engine::mathf::min(1.0f, engine::mathf::abs(engine::mathf::clamp(forward / 100.0f, -1.0f, 1.0f) +
                                                           engine::mathf::clamp(vertical / 100.0f, -1.0f, 1.0f)));
    // In the air the speeds are not scaled, so any moving vehicle reads about 1.
    return engine::mathf::min(1.0f, engine::mathf::abs(forward + vertical));
}

bool Motorcycle_Controller::isReversing() const {
    // The upward test leaves out a vehicle lying on its roof, and the limit of -4 ignores a slight
    // roll backwards.
    return isGrounded() && transform()->up().y > 0.0f && getForwardSpeed() < -4.0f;
}

bool Motorcycle_Controller::isCinematic() const {
    Competitor* racer = competitor.get();
    return racer && racer->doingCinematic();
}

bool Motorcycle_Controller::isFlashing() const {
    Competitor* racer = competitor.get();
    return racer && racer->isFlashing();
}

bool Motorcycle_Controller::isOnRoad() const {
    engine::Collider* ground = cachedHitCollider.get();
    return gotCachedHit && ground && ground->compareTag("Road");
}

bool Motorcycle_Controller::isOnMud() const {
    // Any ground not tagged "Road" counts as mud. Without a cached hit both this and isOnRoad are
    // false, so one is not simply the opposite of the other.
    engine::Collider* ground = cachedHitCollider.get();
    return gotCachedHit && ground && !ground->compareTag("Road");
}

float Motorcycle_Controller::getRollDegrees() const {
    engine::Rigidbody* rb = body.get();
    const engine::Transform* t = rb ? rb->transform() : transform();
    return normalisedAngle(t->localEulerAngles().z);
}

float Motorcycle_Controller::getPitchDegrees() const {
    engine::Rigidbody* rb = body.get();
    const engine::Transform* t = rb ? rb->transform() : transform();
    return normalisedAngle(t->localEulerAngles().x);
}

// Turns by the difference: from -10 to a wanted 5 it adds 15 degrees.
void Motorcycle_Controller::setRollDegrees(float inDegrees) { addRollDegrees(inDegrees - getRollDegrees()); }

void Motorcycle_Controller::addRollDegrees(float inDegrees) {
    engine::Rigidbody* rb = body.get();
    engine::Transform* t = rb ? rb->transform() : transform();
    // Multiplying on the right turns the vehicle about its own forward axis, not the world's.
    t->setRotation(t->rotation() * engine::Quaternion::angleAxis(inDegrees, Vector3::forward));
}

Motorcycle_Controller* Motorcycle_Controller::getMCFromParent(const engine::Transform* t) {
    // The search begins with t itself and climbs, so the nearest controller wins; a null t gives
    // null.
    for (; t; t = t->parent())
        if (auto* mc = t->gameObject()->getComponent<Motorcycle_Controller>()) return mc;
    return nullptr;
}

Motorcycle_Controller* Motorcycle_Controller::getMCFromParent(const engine::GameObject* go) {
    return go ? getMCFromParent(go->transform()) : nullptr;
}

// Statics outlive the vehicles, so without this a blocked restore or frozen tuning would carry
// over to the next ones.
void Motorcycle_Controller::resetStatics() {
    dontAlterCar = false;
    disableRestore = false;
    _playerCar.reset();
}
