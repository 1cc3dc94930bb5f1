/*
 * Gives path states their printable names and measures a path along its corners.
 */
#include "engine/navigation/nav_mesh_path.h"

namespace engine {

const char* navMeshPathStatusName(NavMeshPathStatus status) {
    switch (status) {
        case NavMeshPathStatus::Complete: return "PathComplete";
        case NavMeshPathStatus::Partial: return "PathPartial";
        case NavMeshPathStatus::Invalid: return "PathInvalid";
    }
    // Reached only by a value outside the enumerators.
    return "PathInvalid";
}

float NavMeshPath::length() const {
    float total = 0.0f;
    // Starts at the second corner, so an empty or single-corner path measures 0.
    for (size_t i = 1; i < corners.size(); ++i) total += Vector3::distance(corners[i - 1], corners[i]);
    return total;
}

}  // namespace engine
