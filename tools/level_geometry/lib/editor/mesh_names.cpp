/*
 * Builds mesh names from a prefix and the clock time in seconds.
 */
#include "tools/level_geometry/lib/editor/mesh_names.h"

#include <chrono>

#include "engine/core/format.h"

namespace level_geometry {

double secondsSinceNameEpoch() {
    using namespace std::chrono;
    const double sinceUnixEpoch = duration<double>(system_clock::now().time_since_epoch()).count();
    // Eight hours are taken off to move the zero point from 00:00 to 08:00 UTC.
    return sinceUnixEpoch - 8.0 * 3600.0;
}

std::string timedMeshName(const std::string& prefix, double seconds) { return prefix + engine::toString(seconds); }

}  // namespace level_geometry
