/*
 * Keeps the list of known menus and turns requests to show, hide or go back into pop-up and
 * pop-down calls on them. Requests by name end in the pointer form of showMenu, which drops dead
 * handles, hides the current menu if the new one asks for it, pushes the new one and starts its
 * pop-up. Going back follows lastOpenedBy, written on that same path, and not the order of the
 * stack. The message box calls fill the dialog first and then show it like any other menu.
 */
#include "menus/quib_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "menus/quib_menu.h"
#include "menus/quib_message_box.h"

engine::Handle<QuibManager> QuibManager::self;

void QuibManager::resetStatics() { self.reset(); }

void QuibManager::awake() {
    self = this;
    collectChildMenus();
}

// Trees are often built under the manager after it was created.
void QuibManager::start() { collectChildMenus(); }

void QuibManager::collectChildMenus() {
    for (engine::Transform* child : transform()->children()) {
        QuibMenu* menu = child->gameObject()->getComponent<QuibMenu>();
        if (!menu) continue;
        // Both awake and start collect, and the list may arrive pre-filled, so a menu can be met
        // several times; a second entry would make getMenu report multiple matches.
        const bool listed = std::any_of(menuList.begin(), menuList.end(), [&](const auto& h) { return h.get() == menu; });
        if (!listed) menuList.emplace_back(menu);
    }
}

void QuibManager::show(const std::string& menuName) {
    if (!self) {
        engine::Log::log("QuibManager not loaded yet...");
        return;
    }
    self->showMenu(menuName, false, "");
}

void QuibManager::showMenu(const std::string& menuName, bool isReturningFromBackButton,
                           const std::string& overridePrevious) {
    QuibMenu* current = currentMenu();
    // The name is taken before the show sequence runs, because that sequence may hide the current
    // menu and take it off the stack.
    std::string previous = current ? current->gameObject()->name() : std::string();
    if (!overridePrevious.empty()) previous = overridePrevious;
    QuibMenu* menu = getMenu(menuName);
    if (!menu) {
        engine::Log::log("No such menu: " + menuName);
        return;
    }
    showMenu(menu, isReturningFromBackButton, &previous);
}

void QuibManager::showMenu(QuibMenu* inMenu, bool isReturningFromBackButton, const std::string* inPreviousMenu) {
    if (!inMenu) {
        engine::Log::log("showMenu() - null menu");
        return;
    }
    menuStack.erase(std::remove_if(menuStack.begin(), menuStack.end(), [](const auto& h) { return !h; }),
                    menuStack.end());
    QuibMenu* current = currentMenu();
    // A menu that is already current is left to the stacked check below. With nothing current,
    // hideMenu gets null and returns.
    if (current != inMenu && inMenu->hideOthers) hideMenu(current);
    const bool stacked =
        std::any_of(menuStack.begin(), menuStack.end(), [&](const auto& h) { return h.get() == inMenu; });
    // Showing a stacked menu again moves it to the top instead of listing it twice. With A, B on
    // the stack and A hiding others, showing A removes B, then A, then pushes A alone. The forced
    // pop-down also matters because popUp ignores a menu that is popping up or up.
    if (stacked) hideMenu(inMenu);
    menuStack.emplace_back(inMenu);
    // A return keeps the old opener, so back can walk a chain of menus.
    if (inPreviousMenu && !isReturningFromBackButton) inMenu->lastOpenedBy = *inPreviousMenu;
    inMenu->popped_up_by_menu_manager = true;
    // Catches an object that is still on without having been hidden above, such as one left active
    // in the scene, and brings it to state_down first.
    if (inMenu->gameObject()->activeSelf()) {
        engine::Log::log("toggling menu off... " + inMenu->toString());
        inMenu->popDown(true);
    }
    inMenu->popUp();
}

void QuibManager::hideMenu(QuibMenu* inMenu) {
    if (!inMenu) return;
    // The entry goes before the pop-down, so hooks run by popDown already see the menu below as
    // current.
    menuStack.erase(std::remove_if(menuStack.begin(), menuStack.end(), [&](const auto& h) { return h.get() == inMenu; }),
                    menuStack.end());
    inMenu->popDown(true);
}

QuibMenu* QuibManager::getMenu(const std::string& menuName) {
    const std::string wanted = engine::strings::toLowerInvariant(menuName);
    QuibMenu* found = nullptr;
    for (const auto& entry : menuList) {
        QuibMenu* menu = entry.get();
        if (!menu) {
            engine::Log::log("there's a null menu in your menu list thingie");
            continue;
        }
        if (engine::strings::toLowerInvariant(menu->gameObject()->name()) != wanted) continue;
        // The loop goes on after a match so that duplicate names get logged.
        if (found) engine::Log::log("getMenu multiple matches: " + menu->gameObject()->name());
        found = menu;
    }
    if (!found) engine::Log::log("No such menu: " + menuName);
    return found;
}

// A menu destroyed while shown leaves an empty entry; the current menu is the
// last one still there, so it is still hidden by the next menu and still
// recorded as that menu's opener.
QuibMenu* QuibManager::currentMenu() const {
    for (auto it = menuStack.rbegin(); it != menuStack.rend(); ++it)
        if (QuibMenu* menu = it->get()) return menu;
    return nullptr;
}

std::string QuibManager::getCurrentMenuName() const {
    QuibMenu* current = currentMenu();
    return current ? engine::strings::toLowerInvariant(current->gameObject()->name()) : std::string();
}

bool QuibManager::gotLastMenu() const { return currentMenu() != nullptr; }

void QuibManager::showLastMenu() {
    QuibMenu* current = currentMenu();
    if (current && !current->lastOpenedBy.empty()) {
        // Passing true keeps the target's own opener. If A opened B and B opened C, back from C
        // shows B, whose opener is still A, so the next back reaches A; recording C there would
        // bounce between B and C.
        showMenu(current->lastOpenedBy, true, "");
        return;
    }
    engine::Log::error("overriding to intro menu");
    show("quib_intro");
}

bool QuibManager::activeMenus() {
    QuibManager* manager = self.get();
    if (!manager) return false;
    // A menu that closes itself through popDown stays on the stack, so presence alone is not
    // enough and the state is tested too.
    return std::any_of(manager->menuStack.begin(), manager->menuStack.end(), [](const auto& h) {
        const QuibMenu* m = h.get();
        return m && !m->isOverlay && (m->state() == QuibMenu::popping_up || m->state() == QuibMenu::state_up);
    });
}

bool QuibManager::hideHUD() {
    QuibManager* manager = self.get();
    if (!manager) return false;
    // The flag alone decides, whatever state the menu is in.
    return std::any_of(manager->menuList.begin(), manager->menuList.end(),
                       [](const auto& h) { return h && h->hideHUD; });
}

void QuibManager::clearEverything() {
    QuibManager* manager = self.get();
    if (!manager) return;
    // A copy: hiding may run menu hooks that touch the list.
    const std::vector<engine::Handle<QuibMenu>> menus = manager->menuList;
    for (const auto& entry : menus)
        if (QuibMenu* menu = entry.get()) manager->hideMenu(menu);
}

void QuibManager::messageBoxOK(const std::string& inTitle, const std::string& inBody, okFunction inOKFunction,
                               const std::string& oktext, const std::string& optionalOK) {
    // The cast also gives null when getMenu found nothing, so a missing menu and one of another
    // class end in the same branch.
    auto* box = dynamic_cast<Quib_MessageBox*>(getMenu("quib_messagebox"));
    if (!box) {
        engine::Log::log("No message box to show");
        return;
    }
    // Filled before it is shown, so the first visible frame has the new texts. If the box is still
    // up from an earlier question, that question's callbacks are replaced here and never run.
    box->prepareOKBox(inTitle, inBody, std::move(inOKFunction), oktext, optionalOK);
    showMenu("quib_messagebox", false, "");
}

void QuibManager::messageBoxYesNo(const std::string& inTitle, const std::string& inBody, okFunction inNoFunction,
                                  const std::string& noText, okFunction inYesFunction, const std::string& yesText,
                                  const std::string& optionalNo, const std::string& optionalYes) {
    auto* box = dynamic_cast<Quib_MessageBox*>(getMenu("quib_messagebox"));
    if (!box) {
        engine::Log::log("No message box to show");
        return;
    }
    box->prepareYesNoBox(inTitle, inBody, std::move(inNoFunction), noText, std::move(inYesFunction), yesText,
                         optionalNo, optionalYes);
    showMenu("quib_messagebox", false, "");
}
