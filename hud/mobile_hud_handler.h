#pragma once
// The touch HUD's buttons.

#include "engine/scene/component.h"

class mobileHUD_handler : public engine::ComponentOf<mobileHUD_handler> {
public:
    // Rebuilds the registry of touch buttons (entering play).
    static void refresh() { ++refreshCount; }
    static int refreshCount;

    static void resetStatics() { refreshCount = 0; }
};
