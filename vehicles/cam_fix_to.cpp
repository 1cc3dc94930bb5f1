/*
 * Copies position and rotation, not scale, from Pos in lateUpdate.
 */
#include "vehicles/cam_fix_to.h"

void CamFixTo::lateUpdate() {
    const engine::Transform* to = Pos.get();
    if (!to) return;
    transform()->setPositionAndRotation(to->position(), to->rotation());
}
