/*
 * Drives the cross-promotion adverts from store start-up to the answers given to menu views. The
 * store's ready event leads, through the main thread and a short wait, to SetUp, which chooses a
 * feed, loads the stored model and starts the download routine. Refreshes move a slot's rotation
 * and start imageRoutine, which fills advertTextures_ and raises OnIASImageDownloaded. Queries,
 * refreshes and routines share advertData_, so a pointer into it must be looked up again after a
 * wait. Until SetUp finds a feed, storeSupportsIAS_ keeps the static queries, refreshes and
 * automatic saves idle.
 */
#include "services/ias_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/preferences.h"
#include "engine/math/random.h"
#include "engine/scene/application.h"
#include "engine/scene/game_object.h"
#include "engine/services/data_files.h"
#include "engine/core/image_decoder.h"
#include "engine/services/platform_services.h"
#include "services/cached_image.h"
#include "services/cross_platform_manager.h"
#include "services/firebase_analytics_manager.h"
#include "services/jar_loader.h"

engine::Handle<IAS_Manager> IAS_Manager::Instance;
ServiceEvent<> IAS_Manager::OnIASImageDownloaded;
ServiceEvent<> IAS_Manager::OnForceChangeWanted;

namespace {

constexpr const char* kModelKey = "IASAdvertData";
constexpr const char* kGamesLoggedKey = "IASTotalGamesLogged";

// Gives an empty text for 0, GetSlotChar's answer when there is no advert, so log lines can append
// the result without a test. The a to z check also means that narrowing to char loses nothing.
std::string letterText(char16_t c) { return c >= u'a' && c <= u'z' ? std::string(1, char(c)) : std::string(); }

// The first `count` characters (whole UTF-8 characters, never half of one).
std::string cutCharacters(const std::string& text, size_t count) {
    // i counts bytes and n counts characters. The inner loop steps over continuation bytes, whose
    // top two bits are 10. For "a", a two-byte letter and "b" with count 2, i becomes 1, then 2,
    // then 3, and three bytes are kept.
    size_t i = 0;
    for (size_t n = 0; i < text.size() && n < count; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

// Makes a feed's text fit for one log line: 200 bytes at most, with control characters such as
// line breaks shown as a question mark so they cannot split the line.
std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s.substr(0, 200)) out += (c < 0x20 || c == 0x7f) ? '?' : char(c);
    return out;
}

}  // namespace

// --- start-up ----------------------------------------------------------------------

void IAS_Manager::awake() {
    // A second manager is destroyed before it subscribes or touches Instance, so a single manager
    // owns the model and its routines.
    if (Instance) {
        engine::destroy(this);
        return;
    }
    Instance = this;
    bundleId = engine::Application::identity().identifier;
    appVersion = engine::Application::identity().version;
    // The listener holds a handle instead of a bare pointer. An event that comes after the manager
    // is gone finds the handle empty and does nothing.
    engine::Handle<IAS_Manager> self(this);
    storeToken_ = CrossPlatformManager::AddStoreInitializeFinishedListener([self] {
        if (self) self->OnStoreInitializeFinished();
    });
}

void IAS_Manager::onDestroy() { CrossPlatformManager::RemoveStoreInitializeFinishedListener(storeToken_); }

void IAS_Manager::OnStoreInitializeFinished() {
    // The portal's store answers on a thread of its own: act on the main one.
    engine::Handle<IAS_Manager> self(this);
    engine::MainThreadQueue::post([self] {
        // setUpStarted_ is tested and set inside the posted job, on the main thread, so a ready
        // event raised twice still starts one set-up and no lock is needed.
        if (!self || self->setUpStarted_) return;
        self->setUpStarted_ = true;
        self->startRoutine(self->waitThenSetUp());
    });
}

engine::Routine IAS_Manager::waitThenSetUp() {
    for (int i = 0; i < kSetUpDelayFrames; ++i) co_await engine::nextFrame();
    SetUp();
}

void IAS_Manager::SetUp() {
    CrossPlatformManager::RemoveStoreInitializeFinishedListener(storeToken_);
    std::optional<std::string> url =
        ias::ChooseFeedUrl(CrossPlatformManager::GetActiveStore(), CrossPlatformManager::GetActiveUDPStore(), bundleId,
                           platform, feedServers);
    // Without a feed address the set-up ends here. No model is loaded and no download starts, and
    // the false flag makes queries, refreshes and saves on pause or quit return early.
    if (!url) {
        storeSupportsIAS_ = false;
        engine::Log::log("IAS not supported on the app store");
        return;
    }
    storeSupportsIAS_ = true;
    jsonUrls = {*url};
    // Logs just the last part of the address: what follows the final slash. If there is no slash,
    // npos + 1 wraps to 0 and the whole text is logged.
    engine::Log::log("IAS Init [" + std::to_string(internalScriptVersion) + "] " + bundleId + " (" + appVersion +
                     ") (" + url->substr(url->rfind('/') + 1) + ") - ImpLog[" + (logAdImpressions ? "PASS" : "FAIL") +
                     "] ClkLog[" + (logAdClicks ? "PASS" : "FAIL") + "]");
    // Must come before the download starts, because DownloadIASData copies installedApps into its
    // merge rules. A list read later would not reach that merge.
    UpdateInstalledPackages();
    // A stored model that does not read is dropped and the run carries on as
    // a first one, rather than leaving cross-promotion off until it is
    // overwritten by a later save.
    const bool cached = LoadIASData() == LoadResult::Loaded;
    startRoutine(DownloadIASData(cached));
    // A loaded model is rotated and its images requested at once, so adverts can appear before the
    // feed answers or with no network. With no stored model, the first refresh comes from the end
    // of the download.
    if (cached) RefreshActiveAdSlots();
}

void IAS_Manager::UpdateInstalledPackages() {
    installedApps.clear();
    extraLog("IAS Updating Installed Packages");
    const ias::InstalledPackages packages =
        ias::ParseInstalledPackages(JarLoader::GetPackageList("com.tamber."), JarLoader::GetPackageList("com.sorrelgames."));
    if (packages.listEmpty) extraLog("Filtered package list was empty!");
    if (packages.noneFound) extraLog("No other installed packages found matching filter!");
    installedApps = packages.apps;
    // The two counts are reported while the saved key is absent and the key is then written, so
    // later runs refresh installedApps but send nothing.
    if (!engine::PlayerPrefs::hasKey(kGamesLoggedKey)) {
        FirebaseAnalyticsManager::SetUserProperty("tamber_games_installed", std::to_string(packages.publisherCount));
        FirebaseAnalyticsManager::SetUserProperty("sorrel_games_installed", std::to_string(packages.sisterCount));
        engine::PlayerPrefs::setInt(kGamesLoggedKey, 1);
    }
}

bool IAS_Manager::IsPackageInstalled(const std::string& packageName) const {
    return ias::IsPackageInstalled(installedApps, packageName);
}

// --- the feed ------------------------------------------------------------------------

engine::Routine IAS_Manager::DownloadIASData(bool cachedModelLoaded) {
    engine::HttpClient& http = engine::PlatformServices::http();
    // Offline, the routine ends without an error and whatever model was loaded stays in use.
    if (http.reachability() == engine::NetworkReachability::NotReachable) co_return;
    extraLog("IAS downloading data..");
    ias::MergeRules rules;
    rules.googlePlay = CrossPlatformManager::GetActiveStore() == StoreKind::GooglePlay;
    rules.bundleId = bundleId;
    rules.installedApps = installedApps;
    ias::FeedMerger merger(advertData_, std::move(rules), cachedModelLoaded);
    auto fail = [this](const ias::FeedProblem& problem) {
        FirebaseAnalyticsManager::LogError(problem.crashLine);
        extraError(problem.extraLine);
    };

    // A failed read or merge leaves the routine through co_return, ahead of the assignment to
    // advertData_ and the save request further down. One bad feed therefore ends the whole update,
    // not just its own part.
    for (size_t j = 0; j < jsonUrls.size(); ++j) {
        engine::HttpRequestHandle request = http.getText(ias::ConvertToSecureProtocol(jsonUrls[j]));
        // Predicates holding a shared pointer are named before they are awaited
        // (see engine/scene/routine.h: a co_await temporary is destroyed twice).
        auto answered = [request] { return request->isDone(); };
        co_await engine::waitUntil(answered);
        // The error and the body are copied out before the handle is released. A failed request
        // yields an empty body, and ReadFeed gets the error text beside it to report.
        const std::string error = request->error();
        const std::string body = request->succeeded() ? request->text() : std::string();
        request.reset();
        ias::FeedRead read = ias::ReadFeed(error, body);
        for (const std::string& warning : read.warnings) engine::Log::warning(warning);
        if (read.failure) {
            fail(*read.failure);
            co_return;
        }
        merger.beginFeed(int(j), std::move(read.entries));
        // Takes one entry per pass. A merged entry gives up the rest of the frame, which spreads a
        // long feed over many frames; a step that is neither merged, failed nor the end goes
        // straight on to the next entry.
        for (;;) {
            ias::MergeOutcome out = merger.mergeNext();
            if (!out.warning.empty()) engine::Log::warning(out.warning);
            if (!out.extraLine.empty()) extraLog(out.extraLine);
            if (out.step == ias::MergeStep::Failed) {
                fail(out.failure);
                co_return;
            }
            if (out.step == ias::MergeStep::FeedDone) break;
            if (out.step == ias::MergeStep::Merged) co_await engine::nextFrame();
        }
        merger.finishFeed([](int lo, int hi) { return engine::Random::range(lo, hi + 1); });
    }

    advertData_ = ias::ReplaceModel(advertData_, merger.model());
    // Has to follow the assignment above: the refresh reads advertData_ through Instance, so done
    // earlier it would rotate slots of the model about to be replaced.
    for (size_t j = 0; j < merger.needsRefresh().size(); ++j)
        if (merger.needsRefresh()[j]) RefreshActiveAdSlots(int(j), nullptr);
    SaveIASData(false);
    extraLog("IAS Done");
}

// --- rotation ---------------------------------------------------------------------------

char16_t IAS_Manager::GetSlotChar(int jsonFileId, int wantedSlotInt, int offset, const IASModel* customData) {
    // Stays -1 when the slot is missing or has no adverts, which keeps the log quiet. A walk that
    // ran but returned 0 still sets it, so its landing place is logged.
    int position = -1;
    const char16_t c = ias::GetSlotChar(advertData_, jsonFileId, wantedSlotInt, offset, customData, &position);
    if (position >= 0) extraLog("WantedSlotCharId: " + std::to_string(position));
    return c;
}

bool IAS_Manager::isBlacklisted(int slot) const {
    return std::find(blacklistedSlots.begin(), blacklistedSlots.end(), slot) != blacklistedSlots.end();
}

void IAS_Manager::IncSlotChar(int jsonFileId, int wantedSlotInt, const IASModel* customData) {
    // A blacklisted slot returns before both steps: its position stays put and no image routine is
    // started from here.
    if (isBlacklisted(wantedSlotInt)) return;
    // With customData the stored rotation is left alone. The image routine still runs, and on
    // advertData_, since DownloadAdTexture is not given the custom model.
    if (!customData) {
        const char16_t c = ias::AdvanceSlot(advertData_, jsonFileId, wantedSlotInt);
        extraLog("Last char was " + letterText(c));
    }
    DownloadAdTexture(jsonFileId, wantedSlotInt);
}

int IAS_Manager::GetUniqueUsableAdCount(int jsonFileId, int wantedSlotInt) const {
    return ias::GetUniqueUsableAdCount(advertData_, jsonFileId, wantedSlotInt);
}

// The highest offset whose image is loaded ahead. With the default table slot 1 gives 3, so
// offsets 0 to 3 are handled, while slot 2 and slots not in the table give 0, so just offset 0 is.
int IAS_Manager::GetMaxAdOffset(int wantedSlotId) const {
    for (const AdOffsets& o : maxOffsetAds)
        if (o.slotid == wantedSlotId) return o.maxPreloadedAdOffset;
    return 0;
}

void IAS_Manager::DownloadAdTexture(int jsonFileId, int wantedSlotInt) {
    startRoutine(imageRoutine(jsonFileId, wantedSlotInt));
}

// --- images ---------------------------------------------------------------------------
// Across every wait the advert is looked up again by feed, slot and letter: a
// feed update may replace the model meanwhile (the new record then gets the
// result), and an advert the update withdrew drops it.

engine::Routine IAS_Manager::imageRoutine(int feed, int slot) {
    co_await engine::nextFrame();
    const int maxOffset = GetMaxAdOffset(slot);
    const std::string slotText = std::to_string(slot);
    auto find = [this, feed, slot](char16_t c) { return ias::GetAdDataByChar(advertData_, feed, slot, c); };

    for (int i = 0;; ++i) {
        // The slot is looked up afresh on each pass because the model may have been replaced
        // during a wait. The loop ends at the offset limit or the number of adverts, whichever
        // comes first: with a limit of 3 and two adverts, offsets 0 and 1 are handled.
        const AdSlotData* slotData = ias::GetAdSlotData(advertData_, feed, slot);
        if (!slotData || i > maxOffset || i >= int(slotData->advert.size())) break;
        // This is the same walk that queryAdvert uses, so the image loaded for offset i is the one
        // a view with that offset asks for, as long as the rotation has not moved in between.
        const char16_t c = GetSlotChar(feed, slot, i);
        AdData* ad = c ? find(c) : nullptr;
        const std::string where = slotText + letterText(c);
        extraLog("char was " + letterText(c));
        extraLog("i was " + std::to_string(i));
        if (!ad) {
            co_await engine::nextFrame();
            continue;
        }
        extraLog("(char: " + letterText(c) + ") Load tex for " + ad->adUrl);
        // Copied because it is logged after waits, when the pointer ad may no longer refer to a
        // live record.
        const std::string package = ad->packageName;

        // Nothing to fetch for an image that is current, for this app or an
        // inactive advert, nor for one another routine is fetching now.
        const bool current = ad->isTextureReady && ad->lastUpdated >= ad->newUpdateTime;
        // The test and the setting of isDownloading happen with no wait between them. On the one
        // main thread that is enough to stop two routines fetching the same advert, so keep any
        // new co_await out of this gap. Each later exit that still finds the advert has to clear
        // the flag, or the advert would be passed over for the rest of the run.
        if (!current && !ad->isSelf && ad->isActive && !ad->isDownloading) {
            ad->isDownloading = true;
            ad->lastUpdated = ad->newUpdateTime;
            co_await engine::nextFrame();
            if (!(ad = find(c))) continue;
            const std::string cacheName = ias::CacheFileName(*ad);
            // Records a finished image. The id is the texture's place in advertTextures_, so the
            // third texture gets 2. The list only grows, which keeps ids already given to adverts
            // valid; removing an element would make later ids point at the wrong image.
            auto complete = [&](AdData& done, engine::TexturePtr texture) {
                advertTextures_.push_back(std::move(texture));
                extraLog("IAS done for " + where);
                done.isDownloading = false;
                done.isTextureReady = true;
                done.adTextureId = int(advertTextures_.size()) - 1;
            };

            if (ad->isTextureFileCached) {
                extraLog("Starting ad download of " + package + " " + where + " (CACHED)");
                // The model says the file is there but the data folder does not have it. The flag
                // is cleared first, so the new routine takes the download branch; that routine
                // starts again at offset 0 and skips fetching images that are already current.
                if (!engine::DataFiles::exists(cacheName)) {
                    FirebaseAnalyticsManager::LogError("IAS saved cached image missing!");
                    ad->isTextureFileCached = false;
                    ad->isDownloading = false;
                    SaveIASData(false);
                    co_await engine::nextFrame();
                    // A fresh routine downloads it.
                    DownloadAdTexture(feed, slot);
                    co_return;
                }
                extraLog("Cached file exists for " + where);
                co_await engine::nextFrame();
                // The job is shared between this routine and the predicate, and is polled until
                // done. The advert is looked up again afterwards, since many frames may have
                // passed.
                auto job = std::make_shared<CachedImageLoad>(cacheName);
                auto decoded = [job] { return job->done(); };
                co_await engine::waitUntil(decoded);
                if (!(ad = find(c))) continue;
                // A file that cannot be read or decoded loses its cached flag, so the next routine
                // for this slot downloads it again. This routine stops here, which leaves the
                // remaining offsets to that next one as well.
                if (job->readFailed() || job->decodeFailed()) {
                    if (job->readFailed()) {
                        extraLog("IAS Failed to load cached file " + where);
                        FirebaseAnalyticsManager::LogError("IAS failed to load cached file - " + job->error());
                    }
                    ad->isTextureFileCached = false;
                    ad->isDownloading = false;
                    SaveIASData(false);
                    co_return;
                }
                extraLog("Ad texture added for " + where);
                complete(*ad, job->takeTexture(cacheName));
            } else {
                extraLog("Starting ad download of " + package + " " + where + " (NOT CACHED)");
                const std::string url = ad->imgUrl;
                // A refused address clears isDownloading but does not end the routine: control
                // falls through to the event below and then to the next offset.
                if (!ias::IsAllowedImageUrl(url, imageHosts)) {
                    engine::Log::warning("IAS refused image address \"" + printable(url) +
                                         "\": images come only over https from the image hosts");
                    ad->isDownloading = false;
                } else {
                    engine::HttpRequestHandle request = engine::PlatformServices::http().getImage(url);
                    auto answered = [request] { return request->isDone(); };
                    co_await engine::waitUntil(answered);
                    // Gone with a feed update: the result is dropped.
                    if (!(ad = find(c))) continue;
                    // Both failures below clear isDownloading so that a later routine can try
                    // again, and both end this routine, leaving its remaining offsets unhandled.
                    if (!request->succeeded() || !request->image()) {
                        FirebaseAnalyticsManager::LogError("IAS image download error - " + request->error());
                        ad->isDownloading = false;
                        co_return;
                    }
                    std::string writeError;
                    // The bytes are stored as received, not as decoded pixels, so the next run
                    // reads the same encoded image. isTextureFileCached is set after the write
                    // succeeds; set earlier, it could be saved for a file that does not exist.
                    if (!engine::DataFiles::write(cacheName, request->bytes(), &writeError)) {
                        FirebaseAnalyticsManager::LogError("IAS failed to create cache file - " + writeError);
                        ad->isDownloading = false;
                        co_return;
                    }
                    const engine::RgbaImage& image = *request->image();
                    auto texture = advertTexture(image.width, image.height, bottomUpPixels(image), cacheName);
                    ad->isTextureFileCached = true;
                    // Asked for because isTextureFileCached changed. What complete sets next is
                    // run-time state, which the stored form resets anyway.
                    SaveIASData(false);
                    complete(*ad, std::move(texture));
                }
            }
        }
        // Reached also when nothing needed fetching, so views hear about an image that was ready
        // before they were. Offsets without an advert, withdrawn adverts and failures that end the
        // routine do not get this far.
        extraLog("Finished ad download of " + package);
        co_await engine::nextFrame();
        OnIASImageDownloaded.raise();
        co_await engine::nextFrame();
    }
}

// --- persistence -------------------------------------------------------------------------

void IAS_Manager::SaveIASData(bool forceSave) {
    // Each unforced request restarts the countdown, so a burst of changes ends in one write. A
    // change made 150 frames after another moves the save to 200 frames after the later one.
    if (!forceSave) {
        framesUntilIASSave = kSaveDelayFrames;
        return;
    }
    // Cancels a pending countdown, which would otherwise write the same model a second time.
    framesUntilIASSave = -1;
    std::string error;
    std::string text = ias::EncodeIASData(advertData_, &error);
    // An empty text counts as a failure only together with an error message.
    if (text.empty() && !error.empty()) {
        // The stored value keeps what it had.
        FirebaseAnalyticsManager::LogError("IAS encode fail - " + error);
        return;
    }
    engine::PlayerPrefs::setString(kModelKey, text);
}

std::string IAS_Manager::EncodeIASData() const { return ias::EncodeIASData(advertData_); }

// Returns None for an absent or empty value and Corrupt for one that does not decode. In both
// cases advertData_ is untouched. A corrupt value is deleted so that the same failure is not
// reported on each start.
IAS_Manager::LoadResult IAS_Manager::LoadIASData() {
    const std::string text = engine::PlayerPrefs::getString(kModelKey);
    if (text.empty()) return LoadResult::None;
    std::string error;
    ias::DecodeFault fault = ias::DecodeFault::None;
    std::optional<IASModel> model = ias::DecodeIASData(text, &error, &fault);
    if (!model) {
        const std::string line = (fault == ias::DecodeFault::Base64 ? "IAS data corrupt - " : "IAS decode fail - ") + error;
        FirebaseAnalyticsManager::LogError(line);
        engine::Log::warning(line + "; the stored cross-promotion model is dropped");
        engine::PlayerPrefs::deleteKey(kModelKey);
        return LoadResult::Corrupt;
    }
    advertData_ = std::move(*model);
    return LoadResult::Loaded;
}

void IAS_Manager::update() {
    // Zero and below mean that nothing is pending. The count drops by one per frame, and the
    // forced save at 0 sets it back to -1.
    if (!storeSupportsIAS_ || framesUntilIASSave <= 0) return;
    if (--framesUntilIASSave == 0) SaveIASData(true);
}

// Losing focus, pausing and quitting can follow one another. The flag lets the first of them save
// and the rest pass; coming back to the game clears it, so the next departure saves again.
void IAS_Manager::backgroundSave() {
    if (!storeSupportsIAS_ || hasQuitForceSaveBeenCalled) return;
    hasQuitForceSaveBeenCalled = true;
    SaveIASData(true);
}

void IAS_Manager::onApplicationPause(bool paused) {
    if (paused)
        backgroundSave();
    else
        hasQuitForceSaveBeenCalled = false;
}

void IAS_Manager::onApplicationFocus(bool hasFocus) {
    if (!hasFocus)
        backgroundSave();
    else
        hasQuitForceSaveBeenCalled = false;
}

void IAS_Manager::onApplicationQuit() { backgroundSave(); }

// --- queries -------------------------------------------------------------------------------

const AdData* IAS_Manager::queryAdvert(int jsonFileId, int wantedSlotInt, int offset) const {
    // Finds the letter for the offset and then its advert, without moving the rotation or logging.
    // The pointer refers into advertData_, so callers use it at once or copy from it.
    if (!storeSupportsIAS_) return nullptr;
    const char16_t c = ias::GetSlotChar(advertData_, jsonFileId, wantedSlotInt, offset);
    if (c == 0) return nullptr;
    const AdData* ad = ias::GetAdDataByChar(advertData_, jsonFileId, wantedSlotInt, c);
    // A walk that found nothing usable lands on any advert; never show one the
    // feed withdrew or this very app.
    return ad && ias::IsUsable(*ad) ? ad : nullptr;
}

bool IAS_Manager::IsAdReady(int jsonFileId, int wantedSlotInt, int offset) {
    if (!Instance) return false;
    const AdData* ad = Instance->queryAdvert(jsonFileId, wantedSlotInt, offset);
    // An advert without a texture holds id -1. The range test comes before the id may be used as
    // an index.
    return ad && ad->isTextureReady && ad->adTextureId >= 0 &&
           size_t(ad->adTextureId) < Instance->advertTextures_.size();
}

// Tests the id but not isTextureReady, which is IsAdReady's part. No manager, no advert or an id
// out of range gives a null texture.
engine::TexturePtr IAS_Manager::GetAdTexture(int jsonFileId, int wantedSlotInt, int offset) {
    if (!Instance) return nullptr;
    const AdData* ad = Instance->queryAdvert(jsonFileId, wantedSlotInt, offset);
    if (!ad || ad->adTextureId < 0 || size_t(ad->adTextureId) >= Instance->advertTextures_.size()) return nullptr;
    return Instance->advertTextures_[size_t(ad->adTextureId)];
}

// Returns a copy, so the caller's text survives a later replacement of the model.
std::string IAS_Manager::GetAdURL(int jsonFileId, int wantedSlotInt, int offset) {
    if (!Instance) return {};
    const AdData* ad = Instance->queryAdvert(jsonFileId, wantedSlotInt, offset);
    return ad ? ad->adUrl : std::string();
}

std::string IAS_Manager::GetAdPackageName(int jsonFileId, int wantedSlotInt, int offset) {
    if (!Instance) return {};
    const AdData* ad = Instance->queryAdvert(jsonFileId, wantedSlotInt, offset);
    return ad ? ad->packageName : std::string();
}

void IAS_Manager::OnImpression(const std::string& packageName, bool isBackscreen) {
    if (!Instance || !Instance->storeSupportsIAS_ || !Instance->logAdImpressions) return;
    // The bundle id is cut to 27 characters to leave room for the label: 27 plus the 12 of
    // "(backscreen)" makes 39, within the 40 that the package name is cut to.
    FirebaseAnalyticsManager::LogEvent("ias_impression",
                                       cutCharacters(Instance->bundleId, 27) + (isBackscreen ? "(backscreen)" : "(main)"),
                                       cutCharacters(packageName, 40));
}

void IAS_Manager::OnClick(const std::string& packageName, bool isBackscreen) {
    if (!Instance || !Instance->storeSupportsIAS_ || !Instance->logAdClicks) return;
    FirebaseAnalyticsManager::LogEvent("ias_click",
                                       cutCharacters(Instance->bundleId, 27) + (isBackscreen ? "(backscreen)" : "(main)"),
                                       cutCharacters(packageName, 40));
}

// --- refreshes ----------------------------------------------------------------------------

void IAS_Manager::RefreshBanners(int jsonFileId, int wantedSlotInt, bool forceChangeActive, const IASModel* customData) {
    if (!Instance || !Instance->storeSupportsIAS_) return;
    IAS_Manager& m = *Instance;
    // The slot is looked for in the custom model when one is given. A missing slot ends the call
    // before the forced event, so views are not told to drop their adverts.
    if (!ias::GetAdSlotData(customData ? *customData : m.advertData_, jsonFileId, wantedSlotInt)) {
        m.extraLog("Refresh failed, blacklisted? Slot " + std::to_string(wantedSlotInt));
        return;
    }
    m.extraLog("Refreshing banners for jsonFileId:" + std::to_string(jsonFileId) +
               ", wantedSlotInt: " + std::to_string(wantedSlotInt) + " has custom data? " + (customData ? "YES" : "NO"));
    m.IncSlotChar(jsonFileId, wantedSlotInt, customData);
    // Raised after the rotation has moved, so views that pick again in response see the new
    // position.
    if (forceChangeActive) OnForceChangeWanted.raise();
}

void IAS_Manager::RefreshActiveAdSlots() {
    if (!Instance || !Instance->storeSupportsIAS_) return;
    for (int feed = 0; ias::DoesSlotFileIdExist(Instance->advertData_, feed); ++feed)
        RefreshActiveAdSlots(feed, nullptr);
}

void IAS_Manager::RefreshActiveAdSlots(int jsonFileId, const IASModel* customData) {
    if (!Instance || !Instance->storeSupportsIAS_) return;
    // Slots are taken as numbered from 1 without gaps: with slots 1, 2 and 4 the loop ends at 3.
    // Instance is tested again on each pass, before the model is read through it.
    for (int slot = 1; Instance && ias::GetAdSlotData(customData ? *customData : Instance->advertData_, jsonFileId, slot);
         ++slot)
        RefreshBanners(jsonFileId, slot, false, customData);
}

// --- logging -------------------------------------------------------------------------------

void IAS_Manager::extraLog(const std::string& line) const {
    if (advancedLogging) engine::Log::log(line);
}

void IAS_Manager::extraError(const std::string& line) const {
    if (advancedLogging) engine::Log::error(line);
}

// These statics outlive a manager object. Clearing them drops the old handle and listeners, so a
// manager created afterwards does not take itself for a second one in awake.
void IAS_Manager::resetStatics() {
    Instance.reset();
    OnIASImageDownloaded.clear();
    OnForceChangeWanted.clear();
}
