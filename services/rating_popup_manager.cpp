#include "services/rating_popup_manager.h"

#include "engine/scene/application.h"
#include "engine/services/platform_services.h"
#include "services/cross_platform_manager.h"
#include "services/jar_loader.h"

engine::Handle<RatingPopupManager> RatingPopupManager::instance;

namespace {

void openOrTell(const std::string& link, const std::string& toast) {
    if (link.empty()) {
        JarLoader::DisplayToastMessage(toast);
        return;
    }
    engine::PlatformServices::urlOpener().openUrl(link);
}

std::string storeName() { return CrossPlatformManager::GetCleanStoreName(true); }

}  // namespace

std::string RatingPopupManager::appLink() const {
    const std::string& id = engine::Application::identity().identifier;
    switch (CrossPlatformManager::GetActiveStore()) {
        case StoreKind::GooglePlay: return "https://play.google.com/store/apps/details?id=" + id;
        case StoreKind::AmazonAppStore: return "amzn://apps/android?p=" + id;
        case StoreKind::DistributionPortal:
            switch (CrossPlatformManager::GetActiveUDPStore()) {
                case UDPStore::SAMSUNGGALAXYSTORE: return "samsungapps://AppRating/" + id;
                case UDPStore::UPTODOWN: return uptodownAppUrl;
                default: return {};
            }
        default: return {};
    }
}

void RatingPopupManager::OpenRateLinkURL() {
    ++rateLinkOpened;
    openOrTell(appLink(), "Search " + engine::Application::identity().productName + " on the " + storeName() +
                              " to leave a rating!\nYour ratings help us out a lot!");
}

void RatingPopupManager::OpenAppStorePage() {
    openOrTell(appLink(),
               "Search " + engine::Application::identity().productName + " on the " + storeName() + " to visit our game page!");
}

std::string RatingPopupManager::GetMoreGamesURL() const {
    const std::string& id = engine::Application::identity().identifier;
    switch (CrossPlatformManager::GetActiveStore()) {
        case StoreKind::GooglePlay: return googlePlayDevUrl;
        case StoreKind::AmazonAppStore: return "amzn://apps/android?p=" + id + "&showAll=1";
        case StoreKind::DistributionPortal:
            switch (CrossPlatformManager::GetActiveUDPStore()) {
                case UDPStore::SAMSUNGGALAXYSTORE: return samsungDevUrl;
                case UDPStore::UPTODOWN: return uptodownDevUrl;
                default: return {};
            }
        default: return {};
    }
}

void RatingPopupManager::OpenMoreGamesLink() {
    ++moreGamesOpened;
    openOrTell(GetMoreGamesURL(), "Search " + engine::Application::identity().companyName + " on the " + storeName() +
                                      " to find more of our games!");
}
