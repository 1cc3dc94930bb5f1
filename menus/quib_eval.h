#pragma once
// The race result screen.

class Quib_Eval {
public:
    // From the moment the screen pops up until it pops down or is closed.
    static bool doingEval;

    static void resetStatics() { doingEval = false; }
};
