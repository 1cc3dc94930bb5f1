#pragma once
// The switchboard of screen states: one class-wide open flag per blocking
// screen, and the gates every ticking component asks before it does its work.
// The gates are evaluated on every call, never cached, because the flags,
// the menu stack and the lesson effects change under them mid-frame.

#include "engine/scene/component.h"

class StateManager : public engine::ComponentOf<StateManager> {
public:
    // --- open flags -----------------------------------------------------------
    static bool _backScreenOpen;
    static bool _controlSelectOpen;
    static bool _carSelectOpen;
    static bool _returnButtonOpen;
    static bool _currentlyLoading;
    static bool _evalOpen;
    static bool _evalIntroOpen;
    // The city has finished loading once; never cleared.
    static bool levelLoaded;

    // --- markers ----------------------------------------------------------------
    static void backScreenOpened() { _backScreenOpen = true; }
    static void backScreenClosed() { _backScreenOpen = false; }
    static void controlSelectOpened() { _controlSelectOpen = true; }
    static void controlSelectClosed() { _controlSelectOpen = false; }
    static void carSelectOpen() { _carSelectOpen = true; }
    static void carSelectClosed() { _carSelectOpen = false; }
    static void returnButtonOpen() { _returnButtonOpen = true; }
    static void returnButtonClosed() { _returnButtonOpen = false; }
    static void loadingStarted() { _currentlyLoading = true; }
    static void loadingFinished() { _currentlyLoading = false; }
    static void evalOpened() { _evalOpen = true; }
    static void evalClosed() { _evalOpen = false; }
    static void evalIntroOpened() { _evalIntroOpen = true; }
    static void evalIntroClosed() { _evalIntroOpen = false; }

    // --- gates ----------------------------------------------------------------
    static bool allClear();
    static bool loadingAvailable() { return allClear(); }
    static bool controlSelectAvailable() { return allClear(); }
    static bool returnButtonAvailable() { return allClear(); }
    static bool carSelectAvailable();
    static bool backscreenAvailable();
    static bool shouldThingsTick();
    static bool shouldRacersTick();

    // Every flag back to false; for scene-independent test fixtures (the game
    // itself never resets them: they live for the run).
    static void resetStatics();
};
