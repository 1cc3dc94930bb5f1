#include "hud/mobile_hud_handler.h"

int mobileHUD_handler::refreshCount = 0;
bool mobileHUD_handler::pendingRestore = false;
