#pragma once
// The consent screen for personalised adverts.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class PersonalisationManager : public engine::ComponentOf<PersonalisationManager> {
public:
    static engine::Handle<PersonalisationManager> instance;

    // The consent screen object (scene data).
    engine::Handle<engine::GameObject> screen;
    int timesShown = 0;

    void ShowAdPersonalisationScreen();

    void awake() override {
        if (!instance) instance = this;
    }

    static void resetStatics() { instance.reset(); }
};
