/*
 * Builds the menus atlas first, then the four screens, because their sprites fetch it while being
 * made.
 */
#include "content/src/menus/screens.h"

#include "content/src/menus/menu_atlas.h"

void buildFrontEndScreens(engine::GameObject* menus, engine::GameObject* uiRoot) {
    menu_atlas::build();
    buildGarageScreen(menus, uiRoot);
    buildSelectScreen(menus, uiRoot);
    buildIntroScreen(menus, uiRoot);
    buildResultScreen(menus, uiRoot);
}
