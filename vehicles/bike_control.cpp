/*
 * Turns keys, tilt or AI values into the throttle, steering and gear of one motorbike, and builds
 * its wheel colliders. start() finds the body and the Motorcycle_Controller, repairs unusable
 * settings and then makes the wheels, which copy the steering limit. Each update() settles which
 * bike is Instance, passes ground contact to the controller, reads input, shifts gears, and last
 * eases steer2 and MotorRotation and turns the handlebar. Instance is shared by all bikes, and
 * only the bike it names reads the desktop axes. Without a controller update() ends early and the
 * bike takes no input.
 */
#include "vehicles/bike_control.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/sound_handler.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/platform/input.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/time.h"
#include "vehicles/bike_model.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/camera_switch.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"

using engine::Vector3;
namespace mathf = engine::mathf;

engine::Handle<BikeControl> BikeControl::Instance;

namespace {

// steer() moves on from its own last value, so a single NaN let in here would stay in the
// steering.
float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

void setActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->setActive(active);
}

// Mute is tested only when a sound would begin, so one already playing is not cut off here.
void playOnce(engine::AudioSource* source) {
    if (source && !source->isPlaying() && !AppSoundManager::MuteSfx) source->play();
}

}  // namespace

BikeControl::BikeControl() = default;

// Stands in for an empty efficiencyTable; validateSettings() copies it. It peaks at 1.0 in entries
// 7 and 8, counted from 0.
const std::vector<float>& BikeControl::defaultEfficiencyTable() {
    static const std::vector<float> table{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f, 1.0f, 0.95f, 0.8f,
                                          0.7f, 0.6f,  0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f, 0.1f, 0.05f};
    return table;
}

// --- interfaces -----------------------------------------------------------------------------

void BikeControl::setKey(const std::string& key, bool state, bool inLastJoypad) {
    // A button keeps its state until the same key arrives with false, though a change of tilt
    // control also lets go of left and right. An unknown key changes no button but still updates
    // lastKeyWasJoyad.
    if (key == "forward") forwardButton = state;
    else if (key == "backward") backwardButton = state;
    else if (key == "left") leftButton = state;
    else if (key == "right") rightButton = state;
    else if (key == "handbrake") handbrakeButton = state;
    lastKeyWasJoyad = inLastJoypad;
}

bool BikeControl::useTilt() const { return !isAI && CarMain::accelerometerControls; }

// The targets go into static fields, so the last bike to call this wins. The body's transform is
// preferred because the Rigidbody may sit on the controller's object instead of this one.
void BikeControl::sendToCamera() {
    engine::Rigidbody* rb = body_.get();
    CamSmoothFollow::nextCenterOfMass = rb ? rb->transform() : transform();
    CameraSwitch::nextFollowTarget = followTarget;
    CameraSwitch::nextDashTarget = dashTarget;
}

// The front wheel is the entry with `drive` false. If its mesh was missing or is gone, the bike's
// own position is the answer.
Vector3 BikeControl::frontWheelPosition() const {
    for (const WheelComponent& w : wheels)
        if (!w.drive && w.wheel) return w.wheel->position();
    return transform()->position();
}

Vector3 BikeControl::rearWheelPosition() const {
    for (const WheelComponent& w : wheels)
        if (w.drive && w.wheel) return w.wheel->position();
    return transform()->position();
}

float BikeControl::curve(const engine::AnimationCurve& c, float t) const {
    return c.length() == 0 ? 1.0f : c.evaluate(t);
}

// Bank and pitch each become 0..1, with the sign dropped and anything past 90 degrees counted as
// 90. Their mean is looked up in bankPowerCurve: 45 degrees of bank on no pitch reads the curve at
// 0.25.
float BikeControl::getCurTorque(bool shiftInstead) const {
    const float bank = mathf::min(mathf::abs(surfaceAngle / 90.0f), 1.0f);
    const float pitch = mathf::min(mathf::abs(currentPitch / 90.0f), 1.0f);
    return (shiftInstead ? bikeSetting.shiftPower : bikeSetting.bikePower) * curve(bankPowerCurve, (bank + pitch) * 0.5f);
}

void BikeControl::PressNitroBtn() {
    shift = true;
    engine::Log::log("press nitro");
}

void BikeControl::ReleaseNitroBtn() {
    shift = false;
    engine::Log::log("release nitro");
}

// Differs from OnArrowsPress() only in hiding the left and right buttons. Neither changes
// useTilt(), which reads CarMain::accelerometerControls.
void BikeControl::OnTiltPress() {
    setActive(preStartMenu, false);
    setActive(initMenuButtons, true);
    setActive(leftRigbhtButtons, false);
    setActive(touchometer, true);
}

void BikeControl::OnArrowsPress() {
    setActive(preStartMenu, false);
    setActive(initMenuButtons, true);
    setActive(leftRigbhtButtons, true);
    setActive(touchometer, true);
}

void BikeControl::ToggleControlTypeBtn() {
    // A button hidden while held may not report its release, so both directions are let go first.
    moveLeft = moveRight = false;
    if (engine::GameObject* arrows = leftRigbhtButtons.get()) arrows->setActive(!arrows->activeSelf());
}

// --- start ------------------------------------------------------------------------------------

void BikeControl::validateSettings() {
    const BikeSetting defaults;
    std::string bad;
    auto note = [&bad](const char* what) { bad += bad.empty() ? what : std::string(", ") + what; };
    // update() reads gears[0] without a check, and shiftGears() can leave gear 0 only if there is
    // an index 1.
    if (bikeSetting.gears.size() < 2) {
        note("fewer than two gears");
        bikeSetting.gears = defaults.gears;
    }
    if (efficiencyTable.empty()) {
        note("an empty efficiency table");
        efficiencyTable = defaultEfficiencyTable();
    }
    // The form !(x > 0) also catches NaN, which a plain x <= 0 would let through. The tests below
    // use it for the same reason.
    if (!(efficiencyTableStep > 0.0f)) {
        note("efficiencyTableStep <= 0");
        efficiencyTableStep = 250.0f;
    }
    if (!(bikeSetting.maxSteerAngle > 0.0f)) {
        note("maxSteerAngle <= 0");
        bikeSetting.maxSteerAngle = defaults.maxSteerAngle;
    }
    if (!(skidMarkMax > 0.0f)) {
        note("skidMarkMax <= 0");
        skidMarkMax = 10.0f;
    }
    // Both values are replaced together, since a default shiftUpRPM alone could still lie below a
    // custom idleRPM.
    if (!(bikeSetting.shiftUpRPM > bikeSetting.idleRPM)) {
        note("shiftUpRPM <= idleRPM");
        bikeSetting.shiftUpRPM = defaults.shiftUpRPM;
        bikeSetting.idleRPM = defaults.idleRPM;
    }
    // The magnitude is tested, so a mirrored bike keeps its negative scale. Only scaleX_ is
    // replaced; the transform stays as it is.
    const float scale = transform()->lossyScale().x;
    scaleX_ = scale;
    if (!(mathf::abs(scale) > 1e-6f)) {
        note("a zero scale");
        scaleX_ = 1.0f;
    }
    if (!bad.empty())
        engine::Log::warning("BikeControl: " + gameObject()->name() + " has " + bad + "; the defaults are used for those");

    // Unset curves are named but not filled in, because curve() already answers 1 for them.
    std::string unset;
    const struct {
        const engine::AnimationCurve& c;
        const char* name;
    } curves[] = {{rearSlideCurve, "rearSlideCurve"},     {frictionDecreaseWithLeanCurve, "frictionDecreaseWithLeanCurve"},
                  {rearTurnCurve, "rearTurnCurve"},       {pitchTurnCurve, "pitchTurnCurve"},
                  {bankTurnCurve, "bankTurnCurve"},       {bankPowerCurve, "bankPowerCurve"}};
    for (const auto& c : curves)
        if (c.c.length() == 0) unset += unset.empty() ? c.name : std::string(", ") + c.name;
    if (!unset.empty())
        engine::Log::warning("BikeControl: " + gameObject()->name() + " has no " + unset + "; they count as 1");
}

// The collider gets a holder of its own under the bike, at the mesh's position but with the bike's
// rotation, so a mesh modelled on turned axes does not tilt the wheel. A missing mesh adds no
// entry: `wheels` may hold none, one or two, and the index alone does not tell front from rear.
// Test `drive` for that.
void BikeControl::buildWheel(engine::Transform* mesh, engine::Transform* axle, bool drive) {
    if (!mesh) {
        engine::Log::warning(std::string("BikeControl: ") + gameObject()->name() + " has no " +
                             (drive ? "rear" : "front") + " wheel mesh; it runs without that wheel");
        return;
    }
    engine::GameObject* holder = engine::GameObject::create(mesh->gameObject()->name() + "WheelCollider", transform());
    holder->transform()->setPosition(mesh->position());
    holder->transform()->setRotation(transform()->rotation());
    holder->transform()->setLocalScale(mesh->localScale());
    // The radius a wheel collider is given here when nobody sets one. Read
    // from a collider that never joins the scene: one added to the wheel
    // mesh would be a second live wheel, springing and spinning with it.
    const engine::WheelCollider fresh;
    auto* collider = holder->addComponent<engine::WheelCollider>();
    collider->setRadius(fresh.radius());

    WheelComponent w;
    w.wheel = mesh;
    w.axle = axle;
    w.collider = collider;
    w.drive = drive;
    // Read only after the holder has been moved to the mesh; before that it would give the height
    // the holder was created at.
    w.pos_y = holder->transform()->localPosition().y;
    w.maxSteer = bikeSetting.maxSteerAngle;
    w.startPos = axle ? axle->localPosition() : Vector3::zero;
    wheels.push_back(std::move(w));
}

void BikeControl::start() {
    body_ = getComponent<engine::Rigidbody>();
    myController = Motorcycle_Controller::getMCFromParent(transform());
    // When this component sits below the controller, the Rigidbody may be up there: the
    // controller's `body` field is tried first, then a component on its object.
    if (!body_)
        if (Motorcycle_Controller* mc = myController.get()) body_ = mc->body ? mc->body : mc->getComponent<engine::Rigidbody>();

    // A garage preview never speaks for the player: the HUD would read its
    // standstill and send it the keys and the restore flag.
    if (!isAI && !GameManager::playerInGarage()) {
        Instance = this;
        sendToCamera();
    }
    // Seeded so that the first update() does not take the current control type for a change and
    // clear the buttons.
    lastUseTilt = useTilt();
    m_skidmarks = engine::Object::findObjectOfType<engine::SkidMarks>();
    if (!m_skidmarks && engine::SceneManager::activeSceneBuildIndex() > 0) engine::Log::log("No skidmarks in this scene.");
    if (!myController) {
        engine::Log::warning("BikeControl: " + gameObject()->name() +
                             " has no Motorcycle_Controller on it or above it; the bike stays idle");
    }
    // The rest rotation is kept because update() rebuilds the bar's rotation from it every frame;
    // turning the bar from its current rotation would add up.
    if (engine::Transform* steerPart = bikeSetting.bikeSteer.get()) SteerRotation = steerPart->localRotation();
    validateSettings();

    wheels.clear();
    wheels.reserve(2);
    buildWheel(bikeWheels.wheels.wheelFront.get(), bikeWheels.wheels.AxleFront.get(), false);
    buildWheel(bikeWheels.wheels.wheelBack.get(), bikeWheels.wheels.AxleBack.get(), true);
    startPos = transform()->position();
    applyWheelSettings();

    audioSource = getComponent<engine::AudioSource>();
    if (!audioSource) engine::Log::log("No audio please add one");
}

// --- the frame ----------------------------------------------------------------------------------

void BikeControl::followInstance() {
    // The old bike lets go when playerCar() is another controller, and the new one claims Instance
    // without waiting for that. Either may update first: if the new one does, the old one finds
    // Instance is no longer itself and changes nothing. With no player car the holder keeps it.
    Motorcycle_Controller* own = myController.get();
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (Instance.get() == this) {
        if (player && player != own) Instance.reset();
    } else if (!isAI && player && player == own) {
        Instance = this;
    }
}

void BikeControl::readInput() {
    const bool mine = Instance.get() == this;
    // An AI bike takes its values as given and returns before any key, tilt or axis is read.
    if (isAI) {
        setSteer(AI_STEER);
        accel = AI_ACCEL;
        brake = AI_BRAKE;
        handbrakeButton = AI_HANDBRAKE > 0.0f;
        handbrakeAxis_ = false;
        return;
    }
    // The desktop's axes stand in for the touch keys, on the player's bike only.
    const float vertical = mine ? finiteOr0(engine::Input::getAxis("Vertical")) : 0.0f;
    // Later tests win. With forward and back both held accel ends at -1, and nitro above 5 km/h
    // with shifmotor set brings it back to 1. update() has zeroed accel, so no input means no
    // throttle.
    if (moveUp || forwardButton || vertical > 0.0f) accel = 1.0f;
    if (moveDown || backwardButton || vertical < 0.0f) accel = -1.0f;
    if (shift && speed > 5.0f && shifmotor) accel = 1.0f;
    handbrakeAxis_ = mine && finiteOr0(engine::Input::getAxis("Jump")) > 0.0f;

    float target;
    if (useTilt()) {
        const float x = finiteOr0(engine::Input::acceleration().x);
        moveRight = x > 0.0f;
        moveLeft = x < 0.0f;
        target = x;
    } else if (moveRight || rightButton) {
        target = 1.0f;
    } else if (moveLeft || leftButton) {
        target = -1.0f;
    } else {
        // The axis counts only while no direction button is held; with both buttons held, right
        // wins.
        target = mine ? mathf::clamp(finiteOr0(engine::Input::getAxis("Horizontal")), -1.0f, 1.0f) : 0.0f;
    }
    // A jolt over 1 g would steer past full lock.
    setSteer(mathf::clamp(mathf::moveTowards(steer(), target, relativeSteeringSpeed), -1.0f, 1.0f));
}

void BikeControl::shiftGears() {
    if (!bikeSetting.automatic) return;
    const int gearCount = static_cast<int>(bikeSetting.gears.size());
    const int want = bike_model::wantedShift(currentGear, accel, speed, motorRPM, bikeSetting.shiftUpRPM,
                                             bikeSetting.shiftDownRPM);
    const float now = engine::Time::timeSinceLevelLoad();
    // shiftDelay is a moment in level time, not a duration: the earliest time the next shift may
    // happen.
    if (want == 0 || now < shiftDelay) return;
    if (want > 0 && currentGear < gearCount - 1) {
        playOnce(bikeSounds.switchGear.get());
        // A shift up at 12.0 s blocks the next until 13.0 s, while a shift down blocks for only
        // 0.1 s, so the gears drop quickly. At the top gear or gear 0 a refused shift leaves the
        // delay as it was.
        shiftDelay = now + 1.0f;
        ++currentGear;
    } else if (want < 0 && currentGear >= 1) {
        playOnce(bikeSounds.switchGear.get());
        --currentGear;
        shiftDelay = now + 0.1f;
    }
}

void BikeControl::update() {
    const float dt = engine::Time::deltaTime();
    // Counted before the controller test, so it runs on an idle bike too; it is not stopped at
    // zero here.
    carResetCooldown -= dt;
    Motorcycle_Controller* mc = myController.get();
    if (!mc) return;
    followInstance();

    // The garage shuts the tick gate, and nothing else would hold the
    // preview upright on the turntable.
    const bool inGarage = GameManager::playerInGarage();
    // Acts only on entering or leaving the garage. Saving the constraints on every garage frame
    // would store the frozen set as the bike's own, and rotation would stay locked after leaving.
    if (engine::Rigidbody* rb = body_.get(); rb && inGarage != frozenInGarage_) {
        if (inGarage) {
            freeConstraints_ = rb->constraints();
            rb->setConstraints(freeConstraints_ | engine::FreezeRotation);
        } else {
            rb->setConstraints(freeConstraints_);
        }
        frozenInGarage_ = inGarage;
    }

    // With the tick gate shut (a garage preview) the physics step does not
    // run: the wheels are still shown on the ground, not at full compression.
    const bool stepping = StateManager::shouldThingsTick();
    // All four flags are cleared first because the loop only ever sets them, so a wheel in the air
    // cannot undo the contact of the other.
    mc->wheelFLdown = mc->wheelFRdown = mc->wheelRLdown = mc->wheelRRdown = false;
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelComponent& w = wheels[i];
        engine::WheelCollider* wc = w.collider.get();
        engine::WheelHit hit;
        const bool down = wc && wc->getGroundHit(hit);
        if (!stepping && wc) placeAxle(w, down ? &hit : nullptr);
        if (down) {
            w.cachedGrounded = true;
            // A hit without a collider gets the same tag as a wheel in the air; cachedGrounded
            // tells the two apart.
            w.cachedTag = hit.collider ? hit.collider->tag() : "Untagged";
            // Either wheel of a bike counts for the front pair (wheels 2 and
            // up would be a rear pair), so one wheel down is all grounded.
            (i >= 2 ? mc->wheelRLdown : mc->wheelFLdown) = true;
            (i >= 2 ? mc->wheelRRdown : mc->wheelFRdown) = true;
        } else {
            w.cachedGrounded = false;
            w.cachedTag = "Untagged";
        }
    }

    accel = 0.0f;
    // The furthest the steering may move this frame, needed by readInput() below. With
    // steeringSpeed 5 and 0.02 s it is 0.1, so full lock takes ten frames from the middle.
    relativeSteeringSpeed = dt * steeringSpeed;
    if (useTilt() != lastUseTilt) {
        // Tilt writes moveLeft and moveRight as if they were buttons. Left set after a switch to
        // buttons, the last lean would go on steering as a held key.
        leftButton = rightButton = moveLeft = moveRight = false;
        engine::Log::log("Tilt changed...");
    }
    readInput();
    lastUseTilt = useTilt();
    shiftGears();

    const std::vector<float>& gears = bikeSetting.gears;
    // In gear 0 the throttle changes sign below this speed limit. With gears[0] at -10 the limit
    // is 100, so at 30 km/h a held back key turns from -1 to 1. It comes after shiftGears(), which
    // judges the direction as pressed.
    if (currentGear == 0 && speed < gears[0] * -10.0f) accel = -accel;

    const float maxSteer = bikeSetting.maxSteerAngle;
    // Closes 10 * dt of the gap to the target angle, whose sign is opposite to steer(). At full
    // steer, a 30 degree limit and 0.02 s it goes from 0 to -6, then -10.8. The clamp keeps a
    // frame longer than 0.1 s from overshooting.
    steer2 += mathf::wrapAngle(-steer() * maxSteer - steer2) * mathf::clamp01(10.0f * dt);
    // The target grows with speed up to 100 km/h and is zero at standstill or at negative speed.
    // With steer2 at -20, maxTurn 1.5 and 50 km/h it is -15, approached at half the rate of
    // steer2.
    MotorRotation += (steer2 * bikeSetting.maxTurn * mathf::clamp01(speed / 100.0f) - MotorRotation) * mathf::clamp01(5.0f * dt);

    if (engine::Transform* bar = bikeSetting.bikeSteer.get()) {
        for (const WheelComponent& w : wheels) {
            // Only the front wheel turns the bar, by its collider's own steer angle and not by
            // steer2; without a front wheel the bar stays as it is.
            if (w.drive) continue;
            if (engine::WheelCollider* wc = w.collider.get())
                bar->setLocalRotation(SteerRotation * engine::Quaternion::angleAxis(wc->steerAngle(), Vector3::up));
        }
    }
}
