#pragma once
// The vehicle catalogue, the opponents, money and the selected vehicle.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class VehicleManager : public engine::ComponentOf<VehicleManager> {
public:
    static engine::Handle<VehicleManager> Instance;

    // The stored money ("pMoney").
    static int PlayerMoney();
    // "pMoney" becomes the money plus (add) or minus the value, with no lower
    // bound; the money labels follow.
    static void ChangePlayerMoney(int value, bool add);

    void awake() override {
        if (!Instance) Instance = this;
    }

    static void resetStatics() { Instance.reset(); }
};
