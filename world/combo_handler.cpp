#include "world/combo_handler.h"

engine::Handle<Combo_Handler> Combo_Handler::Instance;

void Combo_Handler::stuntRegister(const std::string& stuntName, float stuntTime) {
    if (!comboRunning) runningScore = 0.0f;
    currentStunt = stuntName;
    currentStuntTime = stuntTime;
    comboRunning = true;
    stuntRunning = true;
}

void Combo_Handler::stuntFinish() {
    runningScore += currentStuntTime;
    currentStunt.clear();
    currentStuntTime = 0.0f;
    stuntRunning = false;
}

void Combo_Handler::addItem() {
    runningScore += 100.0f;
    comboRunning = true;
    stuntRunning = true;
}
