#pragma once
// The rating popup and the store links. The links are chosen by the store
// the build targets (CrossPlatformManager); a store without one gets a toast
// telling the player where to search, which is a store button's only answer
// on the desktop. The popup itself is still to come.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class RatingPopupManager : public engine::ComponentOf<RatingPopupManager> {
public:
    static engine::Handle<RatingPopupManager> instance;

    // Scene settings: the publisher's pages (empty: not known to this build).
    std::string googlePlayDevUrl;
    std::string samsungDevUrl;
    std::string uptodownAppUrl;
    std::string uptodownDevUrl;

    int moreGamesOpened = 0;
    int rateLinkOpened = 0;

    // This game's rating page on the active store, or the search toast.
    void OpenRateLinkURL();
    // This game's page on the active store, or a search toast.
    void OpenAppStorePage();
    // The publisher's page of more games on the active store, or empty.
    std::string GetMoreGamesURL() const;
    void OpenMoreGamesLink();

    void awake() override {
        if (!instance) instance = this;
    }

    static void resetStatics() { instance.reset(); }

private:
    std::string appLink() const;
};
