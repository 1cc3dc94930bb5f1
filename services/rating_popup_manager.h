#pragma once
// The rating popup and the store links.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class RatingPopupManager : public engine::ComponentOf<RatingPopupManager> {
public:
    static engine::Handle<RatingPopupManager> instance;

    int moreGamesOpened = 0;
    int rateLinkOpened = 0;

    void OpenMoreGamesLink() { ++moreGamesOpened; }
    void OpenRateLinkURL() { ++rateLinkOpened; }

    void awake() override {
        if (!instance) instance = this;
    }

    static void resetStatics() { instance.reset(); }
};
