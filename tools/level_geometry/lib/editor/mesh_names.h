#pragma once
// New meshes of the generators are named with a prefix and the seconds since
// 1970-01-01 08:00 UTC, so names made on one machine sort by build time.

#include <string>

namespace level_geometry {

double secondsSinceNameEpoch();
// prefix + the seconds in the shortest text that reads back to the same double.
std::string timedMeshName(const std::string& prefix, double seconds);

}  // namespace level_geometry
