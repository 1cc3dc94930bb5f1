#include "world/simple_bonus_handler.h"

engine::Handle<SimpleBonusHandler> SimpleBonusHandler::Instance;

void SimpleBonusHandler::registerJump(int labelID, float inValue, bool /*doingIntro*/, const std::string& /*otherStuff*/) {
    if (labelID < 0 || labelID >= kLabels) return;
    values[static_cast<size_t>(labelID)] = labelID == 2 ? values[2] + 1.0f : inValue;
    running[static_cast<size_t>(labelID)] = true;
}

void SimpleBonusHandler::finishedJump(int labelID) {
    if (labelID < 0 || labelID >= kLabels) return;
    running[static_cast<size_t>(labelID)] = false;
}
