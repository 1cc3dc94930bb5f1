#include "world/fence_collider.h"

bool FenceCollider::pendingHit = false;
