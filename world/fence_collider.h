#pragma once
// Breakable fences and trees. The player's car reads and clears the flag a
// knocked-over one sets.

class FenceCollider {
public:
    static bool pendingHit;
    static void resetStatics() { pendingHit = false; }
};
