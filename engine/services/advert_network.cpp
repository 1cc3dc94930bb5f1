/*
 * Formats an advert error as one line, and passes the advert handlers in and out as whole sets
 * under one mutex.
 */
#include "engine/services/advert_network.h"

namespace engine {

std::string AdError::toString() const {
    return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
}

void RewardedAd::setHandlers(RewardedAdHandlers handlers) {
    std::lock_guard lock(handlersMutex_);
    handlers_ = std::move(handlers);
}

RewardedAdHandlers RewardedAd::handlers() const {
    std::lock_guard lock(handlersMutex_);
    return handlers_;
}

}  // namespace engine
