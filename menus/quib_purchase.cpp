#include "menus/quib_purchase.h"

#include "engine/core/log.h"
#include "menus/quib_manager.h"
#include "menus/quib_select.h"
#include "core/state_manager.h"
#include "races/race_manager.h"

bool Quib_Purchase::isOpen = false;
engine::Handle<Quib_Purchase> Quib_Purchase::self;
bool Quib_Purchase::hasOpenedOnce = false;
int Quib_Purchase::autoLoadCarID = -1;

void Quib_Purchase::show() { QuibManager::show("quib_purchase"); }

void Quib_Purchase::buttonPressed(const std::string& inString) {
    if (inString == "btn_gotoRaces") Quib_Select::show();
}

void Quib_Purchase::popUp() {
    QuibMenu::popUp();
    self = this;
    isOpen = true;
    hasOpenedOnce = true;
    StateManager::carSelectOpen();
}

void Quib_Purchase::didPopDown(bool forced) {
    isOpen = false;
    QuibMenu::didPopDown(forced);
}
