#include "hud/instructor.h"

#include "engine/core/preferences.h"

engine::Handle<Instructor> Instructor::self;
float Instructor::distance_ = 0.0f;
bool Instructor::loaded_ = false;

bool Instructor::lastWasFinishedMessage = false;

void Instructor::flash(const std::string& text, bool /*init*/) {
    lastWasFinishedMessage = false;
    Instructor* hud = self.get();
    if (!hud) return;
    hud->lines[2] = hud->lines[1];
    hud->lines[1] = hud->lines[0];
    hud->lines[0] = text;
}

float Instructor::distanceDriven() {
    if (!loaded_) {
        distance_ = engine::PlayerPrefs::getFloat("distance_driven", 0.0f);
        loaded_ = true;
    }
    return distance_;
}

void Instructor::setDistanceDriven(float metres) {
    loaded_ = true;
    distance_ = metres;
}

void Instructor::saveDistanceDriven() {
    engine::PlayerPrefs::setFloat("distance_driven", distanceDriven());
    engine::PlayerPrefs::save();
}

void Instructor::resetStatics() {
    lastWasFinishedMessage = false;
    self.reset();
    distance_ = 0.0f;
    loaded_ = false;
}
