#pragma once
// Cross-promotion: adverts of the publisher's own games in menu slots.

#include <vector>

#include "engine/scene/component.h"

class IAS_Manager : public engine::ComponentOf<IAS_Manager> {
public:
    struct Refresh {
        int jsonFileId;
        int wantedSlotInt;
        bool forceChangeActive;
    };

    // Advances a slot of a feed entry to its next advert. Until cross-promotion
    // is supported the request is only recorded.
    static void RefreshBanners(int jsonFileId, int wantedSlotInt, bool forceChangeActive, const void* customData = nullptr);
    static const std::vector<Refresh>& refreshes() { return refreshes_; }

    static void resetStatics() { refreshes_.clear(); }

private:
    static std::vector<Refresh> refreshes_;
};
