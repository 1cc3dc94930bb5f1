#pragma once
// The rating popup and the store links.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class RatingPopupManager : public engine::ComponentOf<RatingPopupManager> {
public:
    static engine::Handle<RatingPopupManager> instance;

    int moreGamesOpened = 0;
    int rateLinkOpened = 0;
    int screensShown = 0;

    void OpenMoreGamesLink() { ++moreGamesOpened; }
    void OpenRateLinkURL() { ++rateLinkOpened; }
    // The rating prompt; until it is built the request is only counted.
    void ShowScreen(bool /*fromSettings*/) { ++screensShown; }

    void awake() override {
        if (!instance) instance = this;
    }

    static void resetStatics() { instance.reset(); }
};
