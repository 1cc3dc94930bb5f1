/*
 * Logs a warning only for a key's first appearance, remembering the keys in one shared set until
 * resetStatics empties it.
 */
#include "world/mission_log.h"

#include <set>

#include "engine/core/log.h"

namespace mission_log {
namespace {

std::set<std::string>& reported() {
    static std::set<std::string> keys;
    return keys;
}

}  // namespace

void once(const std::string& key, const std::string& text) {
    if (reported().insert(key).second) engine::Log::warning(text);
}

void resetStatics() { reported().clear(); }

}  // namespace mission_log
