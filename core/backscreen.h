#pragma once
// The quit dialog: the back key opens it over whatever is on screen and
// closes it again; while it is open the world is frozen, every tick gate is
// closed and the dialog is held on top of the panel list. Its buttons return
// to the game, quit, or open the store's rating page.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class Backscreen_Manager : public engine::ComponentOf<Backscreen_Manager> {
public:
    static engine::Handle<Backscreen_Manager> Instance;

    bool windowState() const { return windowState_; }

    void openWindow();
    void closeWindow();

    void awake() override;
    void update() override;

    static void resetStatics() { Instance.reset(); }

private:
    bool windowState_ = false;
};

class Backscreen_Handler : public engine::ComponentOf<Backscreen_Handler> {
public:
    enum class buttons { no = 0, yes = 1, rate = 2 };

    buttons button = buttons::no;

    Backscreen_Handler();
    void OnClick();
};
