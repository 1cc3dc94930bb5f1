#include "hud/instructor.h"

#include "engine/core/preferences.h"

engine::Handle<Instructor> Instructor::self;
bool Instructor::distanceLoaded_ = false;
float Instructor::distance_ = 0.0f;

void Instructor::flash(const std::string& text, bool /*init*/) {
    Instructor* hud = self.get();
    if (!hud) return;
    hud->lines[2] = hud->lines[1];
    hud->lines[1] = hud->lines[0];
    hud->lines[0] = text;
}

float Instructor::distanceDriven() {
    if (!distanceLoaded_) {
        distance_ = engine::PlayerPrefs::getFloat("distance_driven", 0.0f);
        distanceLoaded_ = true;
    }
    return distance_;
}

void Instructor::setDistanceDriven(float metres) {
    distanceLoaded_ = true;
    distance_ = metres;
}

void Instructor::resetStatics() {
    self.reset();
    distanceLoaded_ = false;
    distance_ = 0.0f;
}
