#pragma once
// The stunt combo display. Until its panel is built it keeps only the state
// the player's car reads and writes: whether a combo runs and which stunt
// it shows with what score.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class Combo_Handler : public engine::ComponentOf<Combo_Handler> {
public:
    // The first combo display created; none when the scene has none.
    static engine::Handle<Combo_Handler> Instance;

    bool comboRunning = false;
    bool stuntRunning = false;
    std::string currentStunt;
    float currentStuntTime = 0.0f;
    float runningScore = 0.0f;

    void awake() override {
        if (!Instance) Instance = this;
    }

    void stuntRegister(const std::string& stuntName, float stuntTime);
    void stuntFinish();
    void addBoost() { addItem(); }
    void addHit() { addItem(); }
    void addFrontFlip() { addItem(); }
    void addBackFlip() { addItem(); }
    void addLeftRoll() { addItem(); }
    void addRightRoll() { addItem(); }

    static void resetStatics() { Instance.reset(); }

private:
    void addItem();
};
