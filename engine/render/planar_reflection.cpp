/*
 * Defines the class-wide reflection switch, which starts out as false.
 */
#include "engine/render/planar_reflection.h"

namespace engine {

bool PlanarReflection::temporaryDisable = false;

}  // namespace engine
