#include "menus/quib_select.h"

#include "core/level_manager.h"
#include "core/screen_manager.h"
#include "core/sound_handler.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "menus/quib_manager.h"
#include "menus/quib_purchase.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"

int Quib_Select::currentPanel = 0;
engine::Handle<Quib_Select> Quib_Select::self;

Quib_Select::Quib_Select() {
    onMessage("setCar", [this](const engine::MessageArg& arg) { setCar(arg.as<int>(0)); });
}

void Quib_Select::show() { QuibManager::show("quib_select"); }

void Quib_Select::setCar(int inVal) {
    if (RaceHandler* previous = cachedHandler.get()) previous->setTriggers(false, false);
    cachedHandler = LevelManager::raceForLevel(inVal);
    gotoPanel(1);
}

void Quib_Select::gotoPanel(int inPanel) {
    currentPanel = inPanel;
    if (inPanel == 1) {
        if (RaceHandler* race = cachedHandler.get()) {
            race->setTriggers(true, false);
            const int laps = race->raceNumber == 0 ? 2 : RaceManager::MAX_LAPS;
            const bool open = race->raceNumber == 0 || LevelManager::isLevelUnlocked(race->raceNumber);
            if (engine::UILabel* title = pan1_title.get())
                title->setText(open ? race->raceTitle + " - " + std::to_string(laps) + " laps"
                                    : "Get 1 [FFFF80]star[-] in the last race to play!");
            if (engine::UILabel* bonus = pan1_bonustext.get())
                bonus->setText(RaceHandler::stringForBonusType(race->myBonusType));
        } else {
            engine::Log::log("gotoPanel() null handler");
        }
    } else if (inPanel == 2) {
        // The tutorial offer races race 2.
        cachedHandler = LevelManager::raceForLevel(2);
        if (RaceHandler* race = cachedHandler.get()) race->setTriggers(true, false);
    }
    for (size_t i = 0; i < panels.size(); ++i)
        if (engine::GameObject* panel = panels[i].get()) panel->setActive(static_cast<int>(i) == inPanel);
}

void Quib_Select::startRace(RaceHandler* inHandler) {
    RaceManager::hideOtherTriggers();
    if (!inHandler) {
        engine::Log::error("Quib_Select.startRace() Null Handler");
        return;
    }
    if (!LevelManager::isLevelUnlocked(inHandler)) {
        SoundHandler::playClip(SoundHandler::Sounds::ouch);
        return;
    }
    popDown(false);
    pauseCar(false);
    StateManager::controlSelectClosed();
    RaceManager::startRace(inHandler);
}

void Quib_Select::pauseCar(bool inVal) {
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    engine::Rigidbody* rb = car ? car->body.get() : nullptr;
    if (rb) rb->setConstraints(inVal ? engine::FreezeAll : engine::RigidbodyConstraintsNone);
}

void Quib_Select::buttonPressed(const std::string& inString) {
    if (inString == "btn_levels") {
        gotoPanel(0);
    } else if (inString == "btn_notutorial") {
        RaceManager::isFirstRace = false;
        gotoPanel(0);
    } else if (inString == "btn_tutorial_panel") {
        gotoPanel(2);
    } else if (inString == "btn_tutorial") {
        RaceManager::isFirstRace = true;
        RaceManager::isTutorial = true;
        RaceManager::clearTutorial();
        startRace(cachedHandler.get());
    } else if (inString == "btn_back") {
        if (currentPanel == 1)
            gotoPanel(0);
        else
            Quib_Purchase::show();
    } else if (inString == "btn_freeplay") {
        popDown(false);
        pauseCar(false);
        if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->ShowHud(false, true);
        VehicleManager::testSpawn();
    } else if (inString == "btn_play") {
        RaceManager::isTutorial = false;
        startRace(cachedHandler.get());
    }
}

void Quib_Select::popUp() {
    self = this;
    gotoPanel(RaceManager::isFirstRace ? 2 : 0);
    pauseCar(true);
    QuibMenu::popUp();
}

void Quib_Select::popDown(bool forced) {
    QuibMenu::popDown(forced);
    if (RaceHandler* race = cachedHandler.get()) race->setTriggers(false, false);
}
