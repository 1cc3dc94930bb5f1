#pragma once
// IAS_Manager: cross-promotion of the publisher's other games in the game's
// own menus. When the store is known (CrossPlatformManager's ready event,
// then 20 frames) it picks the feed for the store, reads the installed sister
// apps, loads the stored model, downloads and merges the feed (one entry per
// frame), rotates each slot's adverts, fetches their images over https from
// the image hosts and caches them in the data folder, and answers the menu
// views (IAS_Handler). The model is saved 200 frames after a change and when
// the game goes to the background or quits.
//
// The model, its lookups and its stored form are services/ias_model.h; the
// feed and its merge services/ias_feed.h. Everything here runs on the main
// thread except reading and decoding a cached image, which a worker does so a
// large image never stalls a frame.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"
#include "services/ias_feed.h"
#include "services/ias_model.h"
#include "services/service_event.h"

class IAS_Manager : public engine::ComponentOf<IAS_Manager> {
public:
    using Platform = ias::Platform;

    static engine::Handle<IAS_Manager> Instance;

    // Read from the application when the manager is created.
    std::string bundleId;
    std::string appVersion;
    int internalScriptVersion = 31;
    Platform platform = Platform::Standard;
    // The feed addresses chosen at set-up (none or one).
    std::vector<std::string> jsonUrls;
    int slotIdDecimalOffset = 97;
    std::vector<std::string> installedApps;
    // The extra log: more engine log lines about what the system does.
    bool advancedLogging = false;
    std::vector<AdOffsets> maxOffsetAds{{1, 3}, {2, 0}};
    bool logAdImpressions = true;
    bool logAdClicks = true;
    // Slots whose rotation never moves.
    std::vector<int> blacklistedSlots;

    // Build settings: the two advert servers and the hosts images may come from.
    ias::FeedServers feedServers;
    std::vector<std::string> imageHosts;

    // Raised after each offset an image routine handled: views try again.
    static ServiceEvent<> OnIASImageDownloaded;
    // Raised by a forced refresh: views drop their advert and pick again.
    static ServiceEvent<> OnForceChangeWanted;

    int framesUntilIASSave = -1;  // -1: no save pending
    bool hasQuitForceSaveBeenCalled = false;

    bool storeSupportsIAS() const { return storeSupportsIAS_; }
    const IASModel& advertData() const { return advertData_; }
    IASModel& advertData() { return advertData_; }
    const std::vector<engine::TexturePtr>& advertTextures() const { return advertTextures_; }

    // --- queries (no advert while there is no manager or no feed) --------------
    static bool IsAdReady(int jsonFileId, int wantedSlotInt, int offset);
    static engine::TexturePtr GetAdTexture(int jsonFileId, int wantedSlotInt, int offset);
    static std::string GetAdURL(int jsonFileId, int wantedSlotInt, int offset);
    static std::string GetAdPackageName(int jsonFileId, int wantedSlotInt, int offset);

    // Analytics of one impression or click of a view.
    static void OnImpression(const std::string& packageName, bool isBackscreen);
    static void OnClick(const std::string& packageName, bool isBackscreen);

    // Moves one slot's rotation on, starts its image routine and, when
    // forced, makes every view pick again. The game calls it for slots 1, 2
    // and 0 when play resumes.
    static void RefreshBanners(int jsonFileId, int wantedSlotInt, bool forceChangeActive,
                               const IASModel* customData = nullptr);
    // Every slot of every feed, unforced.
    static void RefreshActiveAdSlots();
    // Every slot of one feed, looked up in `customData` when given.
    static void RefreshActiveAdSlots(int jsonFileId, const IASModel* customData);

    // --- model operations --------------------------------------------------
    char16_t GetSlotChar(int jsonFileId, int wantedSlotInt, int offset, const IASModel* customData = nullptr);
    void IncSlotChar(int jsonFileId, int wantedSlotInt, const IASModel* customData = nullptr);
    int GetUniqueUsableAdCount(int jsonFileId, int wantedSlotInt) const;
    int GetMaxAdOffset(int wantedSlotId) const;
    void DownloadAdTexture(int jsonFileId, int wantedSlotInt);
    void UpdateInstalledPackages();
    bool IsPackageInstalled(const std::string& packageName) const;

    // false: a save 200 frames ahead; true: at once.
    void SaveIASData(bool forceSave);
    enum class LoadResult { None, Loaded, Corrupt };
    LoadResult LoadIASData();
    std::string EncodeIASData() const;

    static constexpr int kSaveDelayFrames = 200;
    static constexpr int kSetUpDelayFrames = 20;

    void awake() override;
    void update() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;
    void onApplicationFocus(bool hasFocus) override;
    void onApplicationQuit() override;

    static void resetStatics();

private:
    void OnStoreInitializeFinished();
    engine::Routine waitThenSetUp();
    void SetUp();
    engine::Routine DownloadIASData(bool cachedModelLoaded);
    engine::Routine imageRoutine(int jsonFileId, int wantedSlotInt);
    void backgroundSave();
    void extraLog(const std::string& line) const;
    void extraError(const std::string& line) const;
    // The advert a query names: found, active and not this app.
    const AdData* queryAdvert(int jsonFileId, int wantedSlotInt, int offset) const;
    bool isBlacklisted(int slot) const;

    bool storeSupportsIAS_ = false;
    IASModel advertData_;
    std::vector<engine::TexturePtr> advertTextures_;
    int storeToken_ = 0;
    bool setUpStarted_ = false;
};
