#include "races/race_handler.h"

#include "engine/core/preferences.h"

bool RaceHandler::getStar(int star) const {
    return engine::PlayerPrefs::getInt("race_" + name() + "_starx_" + std::to_string(star), 0) > 0;
}

void RaceHandler::setTriggers(bool triggers, bool scenery) {
    triggersOn_ = triggers;
    sceneryOn_ = scenery;
}
