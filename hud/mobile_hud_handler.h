#pragma once
// The touch HUD's buttons.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class mobileHUD_handler : public engine::ComponentOf<mobileHUD_handler> {
public:
    // Rebuilds the registry of touch buttons (entering play).
    static void refresh();
    static int refreshCount;
    // The restore button was pressed: the stunt detectors read it once and
    // clear it, so the jump of a restore is not scored.
    static bool pendingRestore;
    // The retry button: unpause, then the running mission is cancelled or the
    // running race starts again from its grid.
    static void pressRetry();
    // The retry button, shown by refresh only while a race or mission runs.
    static engine::Handle<engine::GameObject> retryButton;

    static void resetStatics() {
        refreshCount = 0;
        pendingRestore = false;
        retryButton.reset();
    }
};
