#pragma once
// The menu registry and the stack of shown menus. Its direct child objects
// are the menus; the last menu of the stack is the current one.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class QuibMenu;

class QuibManager : public engine::ComponentOf<QuibManager> {
public:
    using okFunction = std::function<void()>;

    // The manager; a later manager replaces it.
    static engine::Handle<QuibManager> self;

    // The known menus (may arrive pre-filled); every direct child carrying a
    // menu is appended when the manager is created.
    std::vector<engine::Handle<QuibMenu>> menuList;
    // The shown menus in showing order.
    std::vector<engine::Handle<QuibMenu>> menuStack;

    // showMenu(menuName, false, "") on the manager; logged without one.
    static void show(const std::string& menuName);
    // The previous name is the current menu's object name ("" for none) unless
    // overridePrevious is given.
    void showMenu(const std::string& menuName, bool isReturningFromBackButton, const std::string& overridePrevious);
    // The show sequence. A null inPreviousMenu gives no previous name.
    void showMenu(QuibMenu* inMenu, bool isReturningFromBackButton, const std::string* inPreviousMenu);
    // Off the stack, then forced down.
    void hideMenu(QuibMenu* inMenu);
    // By object name, any case; the last match wins.
    QuibMenu* getMenu(const std::string& menuName);
    QuibMenu* currentMenu() const;
    // Lower-cased, or "".
    std::string getCurrentMenuName() const;
    bool gotLastMenu() const;
    // Back: reopens the menu that opened the current one.
    void showLastMenu();

    // A non-overlay menu of the stack is popping up or up; false without a manager.
    static bool activeMenus();
    // Some listed menu asks for the HUD to be hidden; false without a manager.
    static bool hideHUD();
    // Every listed menu off the stack and forced down.
    static void clearEverything();
    static void hideAllMenus() { clearEverything(); }
    static void hideEverythign() { clearEverything(); }
    static void menu_did_close(QuibMenu* menu) {}

    // The ready-made dialog "quib_messagebox".
    void messageBoxOK(const std::string& inTitle, const std::string& inBody, okFunction inOKFunction,
                      const std::string& oktext, const std::string& optionalOK);
    void messageBoxYesNo(const std::string& inTitle, const std::string& inBody, okFunction inNoFunction,
                         const std::string& noText, okFunction inYesFunction, const std::string& yesText,
                         const std::string& optionalNo, const std::string& optionalYes);

    // Appends every direct child menu not yet listed (for trees built after
    // the manager was created).
    void collectChildMenus();

    void awake() override;
    void start() override;

    static void resetStatics();
};
