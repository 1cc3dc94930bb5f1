#include "hud/instructor.h"

#include "engine/core/preferences.h"

float Instructor::distance_ = 0.0f;
bool Instructor::loaded_ = false;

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

void Instructor::resetStatics() {
    distance_ = 0.0f;
    loaded_ = false;
}
