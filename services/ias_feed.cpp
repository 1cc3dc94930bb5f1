/*
 * Turns a store and bundle id into a feed address, a downloaded body into entries, and those
 * entries into a new advert model. ReadFeed stops at the first failed check; a bad single entry
 * only carries its reason, which mergeNext later turns into a skip. For each feed the merger needs
 * beginFeed, then mergeNext until it reports FeedDone or Failed, then finishFeed before the next
 * beginFeed. It keeps a pointer to the model in use and reads it at every step, so that model must
 * outlive it. ReplaceModel then compares the same two models again to carry over loaded images.
 */
#include "services/ias_feed.h"

#include <algorithm>
#include <charconv>

#include "engine/services/json_reader.h"
#include "engine/services/regex.h"

namespace ias {

namespace {

// The two feed patterns, compiled once for the run.
struct FeedPatterns {
    // The package name after "id=" up to the next "&" or "?".
    engine::Regex package{R"((?<=id=)((?!(&|\?)).)*)"};
    // The extension after an "/uploads/adverts/" segment. The look-behind of
    // unbounded length the feed's format was written with is refused by PCRE2;
    // \K keeps the same matches.
    engine::Regex extension{R"(/uploads/adverts/.*?\K\.[A-z]*[^(\?|\"|\)])"};

    static const FeedPatterns& get() {
        // Built on the first call and shared by later ones; the language makes this first
        // construction happen once even if two threads arrive together.
        static const FeedPatterns patterns;
        return patterns;
    }
};

// Changes A-Z only and ignores the locale, so the bytes of non-ASCII characters pass through
// unchanged.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

// The result is a view into the caller's text, which must stay alive while the view is used.
std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Feed texts in log lines: on one line and of a readable length.
std::string printable(std::string_view s) {
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up are kept; as a signed char they
    // would be negative, fall below 0x20 and turn into "?".
    for (unsigned char c : s.substr(0, 120)) out += (c < 0x20 || c == 0x7f) ? '?' : char(c);
    if (s.size() > 120) out += "...";
    return out;
}

std::vector<std::string_view> splitNonEmpty(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The test is <= because a trailing comma puts start exactly at the end, where substr still
    // gives an empty part. "a, ,b," yields "a" and "b": blank parts are dropped, and an empty text
    // yields no parts.
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        std::string_view part = trim(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!part.empty()) parts.push_back(part);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

// The plugin ends every name with a comma; only that comma is dropped, so a
// list that lacks it keeps its last letter.
std::string_view withoutTrailingComma(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.back() == ',') s.remove_suffix(1);
    return s;
}

// The advert of the model in use at the same place as a merged one: same feed,
// slot position and advert position, and (so that a feed that broke its
// ordering cannot lend one advert's image to another) the same slot and letter.
const AdData* previousAdvert(const IASModel& inUse, size_t feed, size_t slotIndex, size_t adIndex, int slotInt,
                             char16_t letter) {
    // Either model may have more feeds, slots or adverts than the other, so every index is checked
    // before use. The pointer returned leads into inUse and lasts only until that model is
    // changed.
    if (feed >= inUse.size() || slotIndex >= inUse[feed].slotInts.size()) return nullptr;
    const AdSlotData& slot = inUse[feed].slotInts[slotIndex];
    if (adIndex >= slot.advert.size() || slot.slotInt != slotInt) return nullptr;
    const AdData& ad = slot.advert[adIndex];
    return ad.slotChar == letter ? &ad : nullptr;
}

bool holdsCurrentImage(const AdData* previous, int64_t updatetime) {
    // A stored stamp of 0 means no image is held, even against an entry stamp of 0. With 50
    // stored, an entry stamped 50 or 49 keeps the image and one stamped 51 needs a new one.
    return previous && previous->newUpdateTime != 0 && previous->newUpdateTime >= updatetime;
}

// An optional text key: absent (or null) gives nullopt; any other type, or a
// text over the limit, makes the entry invalid.
bool readText(const engine::JsonNode& entry, std::string_view key, std::optional<std::string>& out,
              std::string& invalid) {
    engine::JsonNode node = entry[key];
    if (!node.exists() || node.isNull()) return true;
    if (!node.isString()) {
        invalid = "\"" + std::string(key) + "\" is not a text";
        return false;
    }
    std::string text = node.getString();
    // The limit is checked on the length in bytes, before the text is moved into the entry, so an
    // over-long text leaves out unset.
    if (text.size() > kMaxTextLength) {
        invalid = "\"" + std::string(key) + "\" is longer than " + std::to_string(kMaxTextLength) + " characters";
        return false;
    }
    out = std::move(text);
    return true;
}

// Returns at the first unusable key, with the reason in invalid; the fields after that key keep
// their defaults.
FeedEntry readEntry(const engine::JsonNode& node, size_t index) {
    FeedEntry entry;
    if (!node.isObject()) {
        entry.invalid = "entry " + std::to_string(index) + " is not an object";
        return entry;
    }
    std::optional<std::string> slotid;
    if (!readText(node, "slotid", slotid, entry.invalid)) return entry;
    if (!slotid) {
        entry.invalid = "entry " + std::to_string(index) + " has no \"slotid\"";
        return entry;
    }
    entry.slotid = std::move(*slotid);
    // A missing or null "active" leaves the entry inactive, while a value of another type, such as
    // 1 or "true", makes the whole entry invalid.
    if (engine::JsonNode active = node["active"]; active.exists() && !active.isNull()) {
        if (!active.isBool()) {
            entry.invalid = "\"active\" of '" + printable(entry.slotid) + "' is not true or false";
            return entry;
        }
        entry.active = active.getBool();
    }
    // Only a whole number is a stamp; anything else reads 0.
    entry.updatetime = node["updatetime"].int64().value_or(0);
    if (!readText(node, "adurl", entry.adurl, entry.invalid)) return entry;
    if (!readText(node, "imgurl", entry.imgurl, entry.invalid)) return entry;
    return entry;
}

}  // namespace

// --- feed choice ---------------------------------------------------------------

std::optional<int> FeedNumber(StoreKind store, UDPStore udpStore, std::string_view bundleId, Platform platform) {
    // The platform matters only for Google Play; the other stores have one feed for both.
    const bool tv = platform == Platform::TV;
    switch (store) {
        case StoreKind::GooglePlay:
            if (bundleId.find("com.tamber.") != std::string_view::npos) return tv ? 6 : 1;
            return tv ? 8 : 4;
        case StoreKind::AmazonAppStore: return 2;
        case StoreKind::DistributionPortal:
            // This inner switch has no default, so a compiler that checks enum switches can point
            // out a store added later without a case. The return after it covers values outside
            // the enum.
            switch (udpStore) {
                case UDPStore::SAMSUNGGALAXYSTORE: return 11;
                case UDPStore::QOOAPP: return 15;
                case UDPStore::ONESTORE: return 12;
                case UDPStore::APPTUTTI: return 19;
                case UDPStore::XIAOMI:
                case UDPStore::XIAOMISTORE:
                case UDPStore::XIAOMISTORECN: return 13;
                case UDPStore::HUAWEI: return 14;
                case UDPStore::UPTODOWN: return 17;
                case UDPStore::LEGIONREALM: return 18;
                case UDPStore::SHAREIT: return 20;
                case UDPStore::JIOGAMESSTORE:
                case UDPStore::JIO: return 16;
                case UDPStore::UNKNOWN:
                case UDPStore::UDPSANDBOX:
                case UDPStore::HTC:
                case UDPStore::TPAY: return std::nullopt;
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}

std::optional<std::string> ChooseFeedUrl(StoreKind store, UDPStore udpStore, std::string_view bundleId,
                                         Platform platform, const FeedServers& servers) {
    std::optional<int> number = FeedNumber(store, udpStore, bundleId, platform);
    if (!number) return std::nullopt;
    // Only Google Play builds of other bundles read the sister brand's server.
    const bool sister = store == StoreKind::GooglePlay && bundleId.find("com.tamber.") == std::string_view::npos;
    // A copy is taken because trailing slashes are cut off it next: a base ending in "//" with
    // feed 4 still ends in "/ad/4.json" after a single slash.
    std::string server = sister ? servers.sister : servers.publisher;
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server + "/ad/" + std::to_string(*number) + ".json";
}

// --- reading a body ------------------------------------------------------------------

FeedRead ReadFeed(std::string_view requestError, std::string_view body) {
    FeedRead read;
    // Every failure is found before the first entry is read, so a failed result has no entries.
    auto fail = [&](std::string crash, std::string extra) {
        read.failure = FeedProblem{std::move(crash), std::move(extra)};
        return read;
    };
    if (!requestError.empty())
        return fail("IAS JSON download error - " + std::string(requestError),
                    "JSON download error! " + std::string(requestError));
    // Looked for before the empty and parse checks, so a server's error page is reported as such
    // and not as invalid JSON. The text counts anywhere in the body, even in one that would parse.
    if (body.find("There was an error") != std::string_view::npos)
        return fail("IAS JSON download error! Serverside system error!",
                    "JSON download error! Serverside system error!");
    if (body.empty()) return fail("IAS JSON download error! Empty JSON!", "JSON download error! Empty JSON!");
    std::string parseError;
    auto doc = engine::JsonDocument::parse(body, &parseError);
    if (!doc) return fail("IAS JSON data invalid - " + parseError, "JSON data invalid!" + parseError);
    engine::JsonNode root = doc->root();
    if (!root.isObject()) return fail("IAS temp advert data null!", "Temp advert data was null!");
    engine::JsonNode slots = root["slots"];
    // An empty list is a failure, not a feed without adverts, so it abandons the update instead of
    // merging nothing.
    if (!slots.isArray() || slots.size() == 0)
        return fail("IAS temp advert data no slots!", "Temp advert data has no slots!");

    const size_t count = std::min(slots.size(), kMaxEntries);
    read.entries.reserve(count);
    // Each element gives one entry, valid or not, so positions here match those in the feed and in
    // the "entry N" messages.
    for (size_t i = 0; i < count; ++i) read.entries.push_back(readEntry(slots[i], i));
    if (slots.size() > kMaxEntries)
        read.warnings.push_back("IAS feed lists " + std::to_string(slots.size()) + " entries; only the first " +
                                std::to_string(kMaxEntries) + " are read");
    return read;
}

// --- texts of an entry ---------------------------------------------------------------

std::string PackageNameOf(std::string_view adurl, bool googlePlay) {
    if (!googlePlay) return std::string(adurl);
    // The first "id=" anywhere in the link counts: "details?id=com.a.b&hl=en" gives "com.a.b". An
    // "id=" followed directly by "&" gives an empty name.
    auto match = FeedPatterns::get().package.search(adurl);
    return match ? match->value : std::string();
}

std::string ImageExtensionOf(std::string_view imgurl) {
    // The match starts at the first dot after the segment and must end in one character that is
    // not a closing mark such as "?". For "/uploads/adverts/3a.png?v=2" the letters first take
    // "png", find "?" refused, and give back the "g" to end the match, leaving ".png".
    auto match = FeedPatterns::get().extension.search(imgurl);
    return match ? SafeExtension(match->value) : std::string();
}

bool IsPackageInstalled(const std::vector<std::string>& installedApps, std::string_view packageName) {
    const std::string name = lower(packageName);
    // The installed names must already be lower-case, as ParseInstalledPackages makes them, since
    // only packageName is lowered here. An installed "com.a.game" also matches "com.a.game.free".
    // An empty name is passed over because it would be found in every package.
    return std::any_of(installedApps.begin(), installedApps.end(),
                       [&](const std::string& app) { return !app.empty() && name.find(app) != std::string::npos; });
}

// --- merging -------------------------------------------------------------------------

FeedMerger::FeedMerger(const IASModel& inUse, MergeRules rules, bool cachedModelLoaded)
    : inUse_(&inUse), rules_(std::move(rules)), cachedModelLoaded_(cachedModelLoaded) {}

void FeedMerger::beginFeed(int j, std::vector<FeedEntry> entries) {
    feed_ = j;
    if (needsRefresh_.size() <= size_t(j)) needsRefresh_.resize(size_t(j) + 1, false);
    // Without a cached model the feed needs a refresh from the start; otherwise the flag waits for
    // mergeNext to meet an advert whose image is not current.
    needsRefresh_[size_t(j)] = !cachedModelLoaded_;
    while (model_.size() <= size_t(j)) model_.emplace_back();
    // The flag belongs to one feed, so finishFeed has to use it before the next beginFeed clears
    // it.
    randomStart_ = false;
    entries_ = std::move(entries);
    next_ = 0;
}

MergeOutcome FeedMerger::mergeNext() {
    MergeOutcome out;
    if (feed_ < 0 || next_ >= entries_.size()) return out;
    // The position moves on before any check, so a skipped or failed entry is not tried again by
    // the next call.
    const FeedEntry& entry = entries_[next_++];
    auto skip = [&](std::string why) {
        out.step = MergeStep::Skipped;
        out.extraLine = "Missing slot parameter! " + why;
        return out;
    };
    auto fail = [&](std::string crash, std::string extra) {
        out.step = MergeStep::Failed;
        out.failure = FeedProblem{std::move(crash), std::move(extra)};
        return out;
    };
    if (!entry.invalid.empty()) return skip(entry.invalid);

    const std::string shown = printable(entry.slotid);
    std::string digits, letters;
    // Digits and small letters are gathered from anywhere in the id and other characters are
    // ignored: "12a" and "1-2a" both give slot 12, letter a. "12A" has no small letter and "12ab"
    // has two, so both fail the update.
    for (char c : entry.slotid) {
        if (c >= '0' && c <= '9') digits += c;
        if (c >= 'a' && c <= 'z') letters += c;
    }
    int number = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Digits too large for an int, such as 99999999999, are caught through ec and fail the update
    // like an id without digits.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return fail("IAS failed to parse slot int from '" + shown + "'", "Failed to parse slot int from '" + shown + "'");
    if (letters.size() != 1)
        return fail("IAS failed to parse slot char from '" + shown + "'",
                    "Failed to parse slot char from '" + shown + "'");
    const char16_t letter = char16_t(letters[0]);
    if (number == 0) {
        // Slots count from 1; the game's own refresh of "slot 0" must never find one.
        out.step = MergeStep::Skipped;
        out.warning = "IAS skipped slot 0 of entry '" + shown + "'";
        return out;
    }

    AdJsonFileData& feed = model_[size_t(feed_)];
    // Slots are stored in the order the feed first names them, not by number. The index is looked
    // up after the append, and the reference to the slot is taken only then, because growing the
    // list can move its elements.
    if (!GetAdSlotData(model_, feed_, number)) feed.slotInts.emplace_back(number);
    const int slotIndex = GetSlotIndex(model_, feed_, number);
    if (slotIndex < 0) return fail("IAS failed to get slotDataIndex", "Failed to get slotDataIndex!");
    AdSlotData& slot = feed.slotInts[size_t(slotIndex)];
    if (!GetAdDataByChar(model_, feed_, number, letter)) {
        // Named from the start: an entry skipped below leaves its record behind.
        slot.advert.emplace_back(letter).fileName = AdFileName(number, letter, "");
    }

    // The rotation survives a feed update: the slot at the same place keeps its position.
    const IASModel& inUse = *inUse_;
    // One slot beyond those in use is enough for a random start of the whole feed: with three
    // slots in use, index 3 gives 3 < 4. A position copied in the other branch may be too high for
    // a slot that now has fewer adverts, which is why finishFeed clamps afterwards.
    if (!DoesSlotFileIdExist(inUse, feed_) || inUse[size_t(feed_)].slotInts.size() < size_t(slotIndex) + 1)
        randomStart_ = true;
    else
        slot.lastSlotId = inUse[size_t(feed_)].slotInts[size_t(slotIndex)].lastSlotId;

    const int adIndex = GetAdIndex(model_, feed_, number, letter);
    const std::string where = std::to_string(number) + ", " + std::string(1, char(letter));
    if (adIndex < 0)
        return fail("IAS failed to get slotAdIndex, could not find " + where,
                    "Failed to get slotAdIndex! Could not find " + where);
    // Without its links the advert stays, inactive, and the entry is passed over.
    if (!entry.adurl) return skip("'" + shown + "' has no \"adurl\"");
    if (!entry.imgurl) return skip("'" + shown + "' has no \"imgurl\"");

    AdData& ad = slot.advert[size_t(adIndex)];
    const std::string package = PackageNameOf(*entry.adurl, rules_.googlePlay);
    ad.fileName = AdFileName(number, letter, ImageExtensionOf(*entry.imgurl));
    // An empty bundle id would be found in every text and mark every advert as the game's own,
    // hence the first test. Containment is used because on other stores the package is the whole
    // link.
    ad.isSelf = !rules_.bundleId.empty() && package.find(rules_.bundleId) != std::string::npos;
    ad.isActive = entry.active;
    ad.isInstalled = IsPackageInstalled(rules_.installedApps, package);
    ad.adUrl = *entry.adurl;
    ad.packageName = package;
    ad.imgUrl = *entry.imgurl;
    // One advert without a current image flags its whole feed, and later entries cannot clear the
    // flag.
    if (!holdsCurrentImage(previousAdvert(inUse, size_t(feed_), size_t(slotIndex), size_t(adIndex), number, letter),
                           entry.updatetime))
        needsRefresh_[size_t(feed_)] = true;
    // ReplaceModel compares this stamp with the model in use again once the merge is over.
    ad.newUpdateTime = entry.updatetime;
    out.step = MergeStep::Merged;
    return out;
}

IASModel ReplaceModel(const IASModel& inUse, const IASModel& merged) {
    IASModel out = DeepCopyAsJsonFileData(merged);
    for (size_t j = 0; j < out.size(); ++j)
        for (size_t s = 0; s < out[j].slotInts.size(); ++s) {
            AdSlotData& slot = out[j].slotInts[s];
            for (size_t a = 0; a < slot.advert.size(); ++a) {
                AdData& ad = slot.advert[a];
                const AdData* previous = previousAdvert(inUse, j, s, a, slot.slotInt, ad.slotChar);
                // A missing previous advert also fails this test, so previous is not null below.
                // Adverts that stop here keep the state the copy gave them.
                if (!holdsCurrentImage(previous, ad.newUpdateTime)) continue;
                ad.adTextureId = previous->adTextureId;
                ad.isTextureReady = previous->isTextureReady;
                ad.lastUpdated = previous->lastUpdated;
                ad.isTextureFileCached = previous->isTextureFileCached;
                // Carried along with the rest so that a download still running stays marked as
                // running in the new model.
                ad.isDownloading = previous->isDownloading;
            }
        }
    return out;
}

// --- installed sister apps -----------------------------------------------------------

InstalledPackages ParseInstalledPackages(std::string_view publisherList, std::string_view sisterList) {
    InstalledPackages out;
    auto ended = [](std::string_view list) {
        std::string s(trim(list));
        // The added comma keeps the last name of one list from fusing with the first of the next:
        // "com.a" and "com.b" join as "com.a,com.b,".
        if (!s.empty() && s.back() != ',') s += ',';
        return s;
    };
    const std::string combined = (trim(publisherList).size() > 2 ? ended(publisherList) : std::string()) + ended(sisterList);
    // Only two blank lists end here. A lone "," from the sister list gets past, splits into no
    // names and is reported as noneFound instead.
    if (combined.empty()) {
        out.listEmpty = true;
        return out;
    }
    for (std::string_view part : splitNonEmpty(withoutTrailingComma(combined))) out.apps.push_back(lower(part));
    out.noneFound = out.apps.empty();
    out.publisherCount = int(splitNonEmpty(withoutTrailingComma(publisherList)).size());
    out.sisterCount = int(splitNonEmpty(withoutTrailingComma(sisterList)).size());
    return out;
}

// --- image addresses -------------------------------------------------------------------

std::optional<std::string> HttpsAuthorityOf(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    // The scheme is compared without regard to case, and at least one character must follow it.
    if (url.size() <= kScheme.size() || lower(url.substr(0, kScheme.size())) != kScheme) return std::nullopt;
    std::string_view rest = url.substr(kScheme.size());
    std::string authority = lower(rest.substr(0, rest.find_first_of("/?#")));
    const size_t colon = authority.find(':');
    const std::string_view host = std::string_view(authority).substr(0, colon);
    if (host.empty()) return std::nullopt;
    // Refusing every other character also rules out user names before the host: "user@host" fails
    // on the "@", and "user:pw@host" fails below because "pw@host" is not a port number.
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.')) return std::nullopt;
    if (colon != std::string::npos) {
        std::string_view port = std::string_view(authority).substr(colon + 1);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        // Dropping the default port makes "host:443" and "host" compare equal; other ports stay
        // part of the result.
        if (port == "443") authority.resize(colon);
    }
    return authority;
}

bool IsAllowedImageUrl(std::string_view url, const std::vector<std::string>& imageHosts) {
    std::optional<std::string> authority = HttpsAuthorityOf(url);
    if (!authority) return false;
    return std::any_of(imageHosts.begin(), imageHosts.end(), [&](const std::string& host) {
        // Listed hosts go through the same parsing as the address, so case and ":443" do not
        // matter on either side. The comparison is exact: "host" does not admit "img.host", a
        // malformed list entry matches nothing, and an empty list refuses every address.
        std::optional<std::string> allowed = HttpsAuthorityOf("https://" + host);
        return allowed && *allowed == *authority;
    });
}

}  // namespace ias
