#pragma once
// CNetworkCoin: a world object shown only while no mission is current.

#include "world/c_object.h"

class CNetworkCoin : public engine::ComponentOf<CNetworkCoin, CObject> {
public:
    int networkID = 0;
    int networkValue = 1;

    bool tickedKind() const override { return true; }
    bool secondaryCheck() override;
};
