#pragma once
// Rewarded adverts and the personalised-advert consent.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class AdMob_Manager : public engine::ComponentOf<AdMob_Manager> {
public:
    static engine::Handle<AdMob_Manager> instance;

    // The stored consent ("personalisation_granted").
    bool isGrantedPersonalisation() const;

    void awake() override {
        if (!instance) instance = this;
    }

    static void resetStatics() { instance.reset(); }
};
