#pragma once
// The trails of racing vehicles, made by the vehicle component when it joins
// a race from the catalogue's templates: two boost flames (BoostTrail) at
// the trail anchors, a trail with sparks and smoke behind each wheel of a car
// (WheelTrail), and wind streaks that show while the vehicle flies
// (WindTrail). Each does nothing until init has run, and stops with its
// vehicle. A template missing a part skips that part.

#include <vector>

#include "engine/math/vector3.h"
#include "engine/render/lens_flare.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class Motorcycle_Controller;

class BoostTrail : public engine::ComponentOf<BoostTrail> {
public:
    bool initialised = false;
    engine::Handle<Motorcycle_Controller> myController;
    engine::Handle<engine::Transform> targTransform;
    engine::Handle<engine::TrailRenderer> innerRender, midRender, outerRender;
    engine::Handle<engine::ParticleSystem> particles;
    engine::Handle<engine::LensFlare> innerFlare;
    bool lastBoost1 = false, lastBoost2 = false;
    float boostTimerInner = 0.0f, boostTimerOuter = 0.0f;  // s, capped at 1

    static engine::GameObject* addTo(Motorcycle_Controller* inController, engine::GameObject* go);
    static engine::GameObject* addTo(Motorcycle_Controller* inController, engine::Transform* inTransform);
    void init(Motorcycle_Controller* inController, engine::Transform* inTransform);

    void fixedUpdate() override;
};

class WheelTrail : public engine::ComponentOf<WheelTrail> {
public:
    bool initialised = false;
    engine::Handle<Motorcycle_Controller> myController;
    engine::Handle<engine::Transform> targTransform;
    // The smoke, the sparks and the ground trail; taken from the trail's own
    // object when the template leaves them empty.
    engine::Handle<engine::Renderer> cachedParticleRenderer;
    engine::Handle<engine::ParticleSystem> cachedParticleSystem;
    engine::Handle<engine::TrailRenderer> cachedTrailRenderer;

    static engine::GameObject* addTo(Motorcycle_Controller* inController, engine::GameObject* go);
    static engine::GameObject* addTo(Motorcycle_Controller* inController, engine::Transform* inTransform);
    void init(Motorcycle_Controller* inController, engine::Transform* inTransform);

    void fixedUpdate() override;
};

class WindTrail : public engine::ComponentOf<WindTrail> {
public:
    bool initialised = false;
    engine::Handle<Motorcycle_Controller> myController;
    engine::Handle<engine::Transform> targTransform;
    engine::Vector3 offsetVector;
    std::vector<engine::Handle<engine::TrailRenderer>> myTrail;
    bool lastInAir = false;

    static engine::GameObject* addTo(Motorcycle_Controller* inController, engine::Transform* inTransform,
                                     engine::Vector3 inVector);
    void init(Motorcycle_Controller* inController, engine::Transform* inTransform, engine::Vector3 inVector);

    void update() override;
};
