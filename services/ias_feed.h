#pragma once
// The cross-promotion feed: which address a build's store reads, how a
// downloaded body is checked and read into entries, and the merge of those
// entries, one at a time, into a new model beside the one in use. Also the
// installed-sister-app list and the image-address check.
//
// No engine loop here (the manager's routines pace the merge one entry per
// frame); the fuzz target feeds bodies straight in. Everything a feed says is
// untrusted: texts are bounded, slot ids are parsed to a number and a letter
// before they name anything, and file names are rebuilt from those.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/ias_model.h"
#include "services/store_kinds.h"

namespace ias {

enum class Platform { Standard = 0, TV = 1 };

// --- feed choice ---------------------------------------------------------------

// Base addresses ("https://host[:port]") of the two advert servers.
struct FeedServers {
    std::string publisher;  // the publisher's cross-promotion server
    std::string sister;     // the sister brand's advert server
};

// The feed number for the store, or nullopt when the store has no feed.
std::optional<int> FeedNumber(StoreKind store, UDPStore udpStore, std::string_view bundleId, Platform platform);
// server + "/ad/" + number + ".json", or nullopt when the store has no feed.
std::optional<std::string> ChooseFeedUrl(StoreKind store, UDPStore udpStore, std::string_view bundleId,
                                         Platform platform, const FeedServers& servers);

// --- reading a body ------------------------------------------------------------------

// Past this many entries the rest of a feed is ignored (one log line).
inline constexpr size_t kMaxEntries = 1000;

struct FeedEntry {
    std::string slotid;
    int64_t updatetime = 0;  // a value that is not a whole number reads 0
    bool active = false;
    std::optional<std::string> adurl;
    std::optional<std::string> imgurl;
    // Non-empty: the entry is not usable at all (not an object, a key of the
    // wrong type, a text that is too long, no slot id) and is skipped at once.
    std::string invalid;
};

// A failure that abandons the whole update: the crash-report line and the
// extra-log error line.
struct FeedProblem {
    std::string crashLine;
    std::string extraLine;
};

struct FeedRead {
    std::vector<FeedEntry> entries;
    std::optional<FeedProblem> failure;
    std::vector<std::string> warnings;  // engine log lines (entries ignored past the limit)
};

// Checks a finished request (its error text and body) in the order the
// update reports them, then reads the entries.
FeedRead ReadFeed(std::string_view requestError, std::string_view body);

// --- texts of an entry ---------------------------------------------------------------

// Google Play links name the package after "id=" up to the next "&" or "?"
// ("" without "id="); on other stores the whole link is the package name.
std::string PackageNameOf(std::string_view adurl, bool googlePlay);
// The image's extension, "." + 1-8 letters or digits, found after an
// "/uploads/adverts/" segment ("" without one, or when it is anything else).
std::string ImageExtensionOf(std::string_view imgurl);

// Lower-cased `packageName` contains one of the installed names.
bool IsPackageInstalled(const std::vector<std::string>& installedApps, std::string_view packageName);

// --- merging -------------------------------------------------------------------------

struct MergeRules {
    bool googlePlay = true;
    std::string bundleId;
    std::vector<std::string> installedApps;
};

enum class MergeStep {
    Merged,   // one entry merged: the caller waits a frame
    Skipped,  // an entry skipped: the next follows at once
    Failed,   // the update is abandoned (see outcome.failure)
    FeedDone, // no entry left in this feed
};

struct MergeOutcome {
    MergeStep step = MergeStep::FeedDone;
    FeedProblem failure;
    std::string extraLine;  // for the extra log (a skipped entry)
    std::string warning;    // for the engine log
};

// Builds the new model from the feeds' entries. `inUse` is the manager's
// model at each step (it may rotate and load images meanwhile, but is only
// replaced once the merge is over).
class FeedMerger {
public:
    FeedMerger(const IASModel& inUse, MergeRules rules, bool cachedModelLoaded);

    // Starts feed j (feeds are merged in order 0, 1, ...).
    void beginFeed(int j, std::vector<FeedEntry> entries);
    MergeOutcome mergeNext();
    // After the last entry of a feed: the random start when a slot was new,
    // then every position brought inside its slot.
    template <class Pick>
    void finishFeed(Pick&& pick) {
        if (randomStart_) RandomizeAdSlots(model_[size_t(feed_)], pick);
        ClampSlotPositions(model_);
    }

    bool randomStartWanted() const { return randomStart_; }
    const IASModel& model() const { return model_; }
    IASModel& model() { return model_; }
    const std::vector<bool>& needsRefresh() const { return needsRefresh_; }

private:
    const IASModel* inUse_;
    MergeRules rules_;
    bool cachedModelLoaded_;
    IASModel model_;
    std::vector<bool> needsRefresh_;
    std::vector<FeedEntry> entries_;
    size_t next_ = 0;
    int feed_ = -1;
    bool randomStart_ = false;
};

// The model that replaces the one in use: a secure copy of the merged model
// in which each advert whose image the model in use already holds for the
// same (or a newer) stamp keeps that image state, read now rather than when
// its entry was merged, so an image that finished loading during the merge
// is not lost.
IASModel ReplaceModel(const IASModel& inUse, const IASModel& merged);

// --- installed sister apps -----------------------------------------------------------

struct InstalledPackages {
    std::vector<std::string> apps;  // trimmed, lower-cased
    int publisherCount = 0;
    int sisterCount = 0;
    bool listEmpty = false;  // "Filtered package list was empty!"
    bool noneFound = false;  // "No other installed packages found matching filter!"
};

// From the plugin's two comma-separated answers (each name followed by a comma).
InstalledPackages ParseInstalledPackages(std::string_view publisherList, std::string_view sisterList);

// --- image addresses -------------------------------------------------------------------

// "host[:port]" of an https:// address, lower-cased, ":443" dropped; nullopt
// for any other scheme or a malformed authority.
std::optional<std::string> HttpsAuthorityOf(std::string_view url);
// Images are fetched only over https from the image hosts ("host" or "host:port").
bool IsAllowedImageUrl(std::string_view url, const std::vector<std::string>& imageHosts);

}  // namespace ias
