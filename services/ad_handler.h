#pragma once
// The rewarded-advert buttons. Until the advert network is wired, a press
// grants the reward a fully watched advert would: "Ad_FreeLife_btn" gives the
// lives back (HealthSystem::GetRewardLive), "Ad_FreeCash_btn" 1000 money.

#include "engine/scene/game_object.h"

class AdHandler {
public:
    static void OnClickReward(engine::GameObject* button);
};
