#pragma once
// CrossPlatformManager: which store this build targets and, on the
// distribution-portal build, which of the portal's stores this copy was
// published to (read from the portal's configuration file through
// PlatformServices::storePortal()). It names the store for player messages,
// logs it to analytics once per run and raises the store-ready event that
// cross-promotion starts on.
//
// Non-portal builds are ready from the start step; the portal build when the
// portal's store service answers (on its own thread, handed to the main one).

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/services/store_portal.h"
#include "services/service_event.h"
#include "services/store_kinds.h"

// The build's target store (scene setting).
enum class AndroidStore { GooglePlay = 0, AmazonAppStore = 1, DistributionPortal = 2, NotSpecified = 3 };

// The portal's configuration record; only udpStore is used.
struct AppAttributes {
    std::string key;
    std::string udpStore;
    std::string udpClientId;
    std::string cloudProjectId;
};

class CrossPlatformManager : public engine::ComponentOf<CrossPlatformManager> {
public:
    static engine::Handle<CrossPlatformManager> instance;

    // The target is given at creation: the portal build reads its file then.
    explicit CrossPlatformManager(AndroidStore target = AndroidStore::GooglePlay) : targetAndroidStore(target) {}

    AndroidStore targetAndroidStore = AndroidStore::GooglePlay;
    AppAttributes udpStoreInfo;

    // Raised once per run, when the store is ready or has failed. A listener
    // added after that is told at once, through the main-thread queue (it
    // would otherwise wait for ever).
    static ServiceEvent<>::Token AddStoreInitializeFinishedListener(std::function<void()> listener);
    static void RemoveStoreInitializeFinishedListener(ServiceEvent<>::Token token);
    static bool storeInitializeFinished();
    // Raised before the finished event when the portal's store service fails.
    static ServiceEvent<const std::string&> OnStoreInitializeFailed;

    // GooglePlay and NotSpecified answer GooglePlay.
    static StoreKind GetActiveStore();
    // The portal store named by the configuration file: its exact upper-cased
    // name, else the first store whose name it contains, else UNKNOWN.
    static UDPStore GetActiveUDPStore();
    // The store's display name; a store without one gives "app store" with
    // useGenericIfUnknown, else its name in title case ("Shareit").
    static std::string GetCleanStoreName(bool useGenericIfUnknown);
    static std::string GetUniversalPackageName();
    static UDPStore udpStoreFromName(std::string_view name);

    void LogSessionStore();
    void InitialiseStoreService();
    // The portal store service's listener (also called from start on other builds).
    void OnInitialized(const engine::PortalUserInfo* userInfo);
    void OnInitializeFailed(const std::string& error);

    void awake() override;
    void start() override;

    static void resetStatics();

private:
    bool isPortalBuild() const { return targetAndroidStore == AndroidStore::DistributionPortal; }
    void CheckUDPStore();
    void readPortalConfiguration();
};
