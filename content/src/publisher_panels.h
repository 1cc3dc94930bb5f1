#pragma once
// The publisher services' panels, on the kept UI root and built switched
// off: the advert stand-in, the reward prompt, the consent screen, the
// rating popup and the click lock, each modal at its PanelDepth and handed
// to its manager. Also the advert configuration the game runs with, and the
// garage's reward button.

#include "services/admob_manager.h"

namespace engine {
class GameObject;
}

// The desktop and Android record: one rewarded slot of two floors, one
// rewarded-interstitial slot of one floor, the stand-in network's unit ids.
AdMob_Manager::PlatformData advertPlatformData();

// After the managers exist: each panel is wired to its manager's instance.
void buildPublisherPanels(engine::GameObject* uiRoot);

// "Ad_FreeCash_btn": an advert for 1000 money.
void addFreeCashButton(engine::GameObject* garageMenu, engine::GameObject* uiRoot);
