#include "menus/quib_purchase.h"

#include "core/menu_bridge.h"

bool Quib_Purchase::isOpen = false;
engine::Handle<Quib_Purchase> Quib_Purchase::self;
bool Quib_Purchase::hasOpenedOnce = false;
int Quib_Purchase::autoLoadCarID = -1;

void Quib_Purchase::show() { menu_bridge::show("quib_purchase"); }
