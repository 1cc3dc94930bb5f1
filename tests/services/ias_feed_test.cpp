// The cross-promotion feed on its own: which feed a store reads, how a body
// is checked, and the merge of its entries into a new model.

#include <gtest/gtest.h>

#include "services/ias_feed.h"
#include "tests/support/ias_fixtures.h"

using citydrive_test::adModel;
using citydrive_test::adSlot;

namespace {

// The arguments are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
// Slot "12b" gives an image address ending in 12b.png?v=3, from which the cache name 12b.png is
// expected.
std::string entry(const std::string& slotid, int64_t stamp = 100, bool active = true,
                  const std::string& package = "com.sorrelgames.x") {
    return R"({"slotid":")" + slotid + R"(","updatetime":)" + std::to_string(stamp) + R"(,"active":)" +
           (active ? "true" : "false") +
           R"(,"adurl":"https://play.google.com/store/apps/details?id=)" + package +
           R"(&hl=en","imgurl":"https://cdn.test/uploads/adverts/)" + slotid + R"(.png?v=3"})";
}

// Entries are joined as they stand, without checking, so a test can slip in a malformed one such
// as a bare 17.
std::string feed(const std::vector<std::string>& entries) {
    std::string out = R"({"slots":[)";
    for (size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + entries[i];
    return out + "]}";
}

// When failure is set, model and refresh stay empty, and the step counts cover only the entries
// handled before the failure.
struct Merged {
    IASModel model;
    std::vector<bool> refresh;
    int mergedSteps = 0;
    int skippedSteps = 0;
    std::optional<ias::FeedProblem> failure;
    std::vector<std::string> extra, warnings;
};

// Takes a body the whole way: ReadFeed checks it, FeedMerger takes one entry per step, and
// ReplaceModel combines the result with the model in use. A failure in reading or merging returns
// early, before any model is replaced.
Merged merge(const std::string& body, const IASModel& inUse = {}, bool cached = false,
             ias::MergeRules rules = {true, "com.tamber.citydrive", {}}) {
    Merged out;
    ias::FeedRead read = ias::ReadFeed("", body);
    out.warnings = read.warnings;
    if (read.failure) {
        out.failure = read.failure;
        return out;
    }
    ias::FeedMerger merger(inUse, rules, cached);
    merger.beginFeed(0, read.entries);
    for (;;) {
        ias::MergeOutcome step = merger.mergeNext();
        if (!step.extraLine.empty()) out.extra.push_back(step.extraLine);
        if (!step.warning.empty()) out.warnings.push_back(step.warning);
        if (step.step == ias::MergeStep::Failed) {
            out.failure = step.failure;
            return out;
        }
        // Leaving the loop before the count keeps the closing step out of skippedSteps; after this
        // line, whatever is not Merged counts as skipped.
        if (step.step == ias::MergeStep::FeedDone) break;
        (step.step == ias::MergeStep::Merged ? out.mergedSteps : out.skippedSteps)++;
    }
    // A fixed pick stands in for a random one, so the starting positions can be checked exactly.
    merger.finishFeed([](int lo, int hi) { return hi; });
    out.model = ias::ReplaceModel(inUse, merger.model());
    out.refresh = merger.needsRefresh();
    return out;
}

}  // namespace

// The cases also fix which cause wins. A request error is reported although the body is empty too,
// and the body with an error note is blamed on the server although its slots list is empty as
// well.
TEST(IASFeed, EachFailureNamesItsCause) {
    struct Case {
        const char* name;
        std::string error, body;
        const char* crashLine;
    } cases[] = {
        {"request error", "HTTP error 500", "", "IAS JSON download error - HTTP error 500"},
        {"server-side error in valid JSON", "", R"({"slots":[],"note":"There was an error"})",
         "IAS JSON download error! Serverside system error!"},
        {"empty", "", "", "IAS JSON download error! Empty JSON!"},
        {"not JSON", "", "{", "IAS JSON data invalid - "},
        {"not an object", "", "[]", "IAS temp advert data null!"},
        {"no slots", "", R"({"slots":[]})", "IAS temp advert data no slots!"},
        {"slots not a list", "", R"({"slots":5})", "IAS temp advert data no slots!"},
    };
    for (const Case& c : cases) {
        ias::FeedRead read = ias::ReadFeed(c.error, c.body);
        ASSERT_TRUE(read.failure) << c.name;
        // Only the beginning is compared, because some lines go on with details, such as what the
        // JSON parser says after "IAS JSON data invalid - ".
        EXPECT_EQ(read.failure->crashLine.rfind(c.crashLine, 0), 0u) << c.name << ": " << read.failure->crashLine;
    }
}

// A slot id needs a number and exactly one letter: "12b" is slot 12, letter b. Unlike the
// malformed entries that are merely skipped, an id that breaks this abandons the update, even
// after a good entry.
TEST(IASFeed, SlotIdsParseToANumberAndOneLetterOrAbandonTheUpdate) {
    Merged twelve = merge(feed({entry("12b")}));
    ASSERT_FALSE(twelve.failure);
    ASSERT_NE(ias::GetAdDataByChar(twelve.model, 0, 12, u'b'), nullptr);
    EXPECT_EQ(ias::GetAdDataByChar(twelve.model, 0, 12, u'b')->fileName, "12b.png");

    for (const char* bad : {"1ab", "12", "b"}) {
        Merged m = merge(feed({entry("1a"), entry(bad)}));
        ASSERT_TRUE(m.failure) << bad;
        // Only "b" lacks a number. "12" has no letter and "1ab" has two, so both are blamed on the
        // letter.
        const bool number = std::string(bad) == "b";
        EXPECT_EQ(m.failure->crashLine, std::string(number ? "IAS failed to parse slot int from '"
                                                           : "IAS failed to parse slot char from '") +
                                            bad + "'");
    }
    // A path in the slot id names nothing: the cache name is built from 1 and
    // "a" (and the image address, where "/../" is no extension, gives none).
    Merged path = merge(feed({entry("1/../../a")}));
    ASSERT_FALSE(path.failure);
    EXPECT_EQ(ias::GetAdDataByChar(path.model, 0, 1, u'a')->fileName, "1a");
}

TEST(IASFeed, EntriesMergeOnePerStepAndBadOnesAreSkipped) {
    const std::string tooLong(2049, 'x');
    // Eleven entries go in. 1a, 1b, 2b and 3a merge; the bare 17, the numeric slotid, the missing
    // slotid, 1c with a text flag, 1d with an overlong link, 0a and 2a are skipped. 3a shows that
    // a quoted stamp does not stop an entry from merging.
    Merged m = merge(feed({entry("1a"), entry("1b"), "17", R"({"slotid":5})", R"({"adurl":"x"})",
                           R"({"slotid":"1c","active":"yes"})", R"({"slotid":"1d","imgurl":")" + tooLong + R"("})",
                           entry("0a"), R"({"slotid":"2a","updatetime":1.5,"active":true})", entry("2b", 7),
                           R"({"slotid":"3a","updatetime":"12","active":true,"adurl":"a","imgurl":"b"})"}));
    ASSERT_FALSE(m.failure);
    EXPECT_EQ(m.mergedSteps, 4);   // 1a, 1b, 2b, 3a
    EXPECT_EQ(m.skippedSteps, 7);  // six malformed, slot 0
    // The six malformed entries each leave one of these lines, while slot 0 is reported as a
    // warning instead, which is why the seven skipped steps give six lines here.
    EXPECT_EQ(m.extra.size(), 6u);
    for (const std::string& line : m.extra) EXPECT_EQ(line.rfind("Missing slot parameter! ", 0), 0u) << line;
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_NE(m.warnings[0].find("slot 0"), std::string::npos);
    // "2a" lacks its links: its record stays, inactive.
    const AdData* withoutLinks = ias::GetAdDataByChar(m.model, 0, 2, u'a');
    ASSERT_NE(withoutLinks, nullptr);
    EXPECT_FALSE(withoutLinks->isActive);
    EXPECT_EQ(ias::GetAdSlotData(m.model, 0, 0), nullptr);
    // A stamp that is not a whole number reads 0.
    EXPECT_EQ(ias::GetAdDataByChar(m.model, 0, 3, u'a')->newUpdateTime, 0);
    EXPECT_EQ(ias::GetAdDataByChar(m.model, 0, 2, u'b')->newUpdateTime, 7);
    // Skipping has two outcomes: 1c leaves no record at all, while 2a above keeps an inactive one.
    EXPECT_EQ(ias::GetAdDataByChar(m.model, 0, 1, u'c'), nullptr);
}

// Of the 1005 entries the last five are dropped. That is not a failure, and one warning covers
// them together.
TEST(IASFeed, PastAThousandEntriesTheRestIsIgnoredWithOneLine) {
    std::vector<std::string> entries;
    for (int i = 0; i < 1005; ++i) entries.push_back(entry(std::to_string(i + 1) + "a"));
    ias::FeedRead read = ias::ReadFeed("", feed(entries));
    ASSERT_FALSE(read.failure);
    EXPECT_EQ(read.entries.size(), 1000u);
    EXPECT_EQ(read.warnings.size(), 1u);
}

// For Google Play the package is the text after "id=" up to the next "&" or "?", and a link
// without it gives an empty name. For other stores the whole link serves as the name.
TEST(IASFeed, PackageNamesAndImageExtensions) {
    struct Package {
        const char* adurl;
        bool googlePlay;
        const char* package;
    } packages[] = {
        {"https://play.google.com/store/apps/details?id=com.x.y&hl=en", true, "com.x.y"},
        {"https://play.google.com/store/apps/details?id=com.x.y?ref=1", true, "com.x.y"},
        {"https://play.google.com/store/apps/details?hl=en", true, ""},
        {"amzn://apps/android?p=com.x.y", false, "amzn://apps/android?p=com.x.y"},
    };
    for (const Package& p : packages) EXPECT_EQ(ias::PackageNameOf(p.adurl, p.googlePlay), p.package) << p.adurl;

    // An extension is taken only from an image below uploads/adverts, with the query or a stray
    // closing quote cut off. In "banner.p/../x" the text after the dot contains slashes, so it
    // does not count as one.
    struct Extension {
        const char* imgurl;
        const char* extension;
    } extensions[] = {
        {"https://cdn.test/uploads/adverts/banner.png?v=3", ".png"},
        {"https://cdn.test/uploads/adverts/banner.png", ".png"},
        {"https://cdn.test/uploads/adverts/x/banner.jpeg\"", ".jpeg"},
        {"https://cdn.test/images/banner.png", ""},
        {"https://cdn.test/uploads/adverts/banner", ""},
        {"https://cdn.test/uploads/adverts/banner.p/../x", ""},
    };
    for (const Extension& e : extensions) EXPECT_EQ(ias::ImageExtensionOf(e.imgurl), e.extension) << e.imgurl;
}

// All three adverts share slot 1, where letters a, b and c become positions 0, 1 and 2. The first
// matches the game's own bundle, the second the installed list, and the third neither.
TEST(IASFeed, SelfAndInstalledAdvertsAreMarked) {
    ias::MergeRules rules{true, "com.tamber.citydrive", {"com.sorrelgames.installed"}};
    Merged m = merge(feed({entry("1a", 1, true, "com.tamber.citydrive"), entry("1b", 1, true, "com.sorrelgames.installed"),
                           entry("1c", 1, true, "com.sorrelgames.other")}),
                     {}, false, rules);
    ASSERT_FALSE(m.failure);
    const AdSlotData* slot = ias::GetAdSlotData(m.model, 0, 1);
    EXPECT_TRUE(slot->advert[0].isSelf);
    EXPECT_TRUE(slot->advert[1].isInstalled);
    EXPECT_FALSE(slot->advert[2].isSelf || slot->advert[2].isInstalled);
    // The links in use are secure.
    EXPECT_EQ(slot->advert[2].imgUrl.rfind("https://", 0), 0u);
}

TEST(IASFeed, AFirstRunStartsEachSlotAtRandomAndRefreshesIt) {
    Merged m = merge(feed({entry("1a"), entry("1b"), entry("1c"), entry("2a")}));
    ASSERT_FALSE(m.failure);
    // The pick answers the top of its range: count - 2.
    EXPECT_EQ(ias::GetAdSlotData(m.model, 0, 1)->lastSlotId, 1);
    // With a single advert, count - 2 would be -1, so the position must stay at 0 rather than take
    // the pick.
    EXPECT_EQ(ias::GetAdSlotData(m.model, 0, 2)->lastSlotId, 0);
    // The flags are kept per feed, not per slot: two slots were merged, yet there is one value.
    EXPECT_EQ(m.refresh, std::vector<bool>{true});
}

// The model in use is made to look fully downloaded at stamp 100. Sending the same stamps must
// then carry over images and positions, and one newer stamp must disturb only its own image.
TEST(IASFeed, UnchangedStampsKeepImagesAndPositionsAndAskForNoRefresh) {
    IASModel inUse = adModel({adSlot(1, 2, 1), adSlot(2, 1)});
    for (AdSlotData& slot : inUse[0].slotInts)
        for (AdData& ad : slot.advert) {
            ad.isTextureReady = true;
            ad.adTextureId = 3;
            ad.isTextureFileCached = true;
            ad.lastUpdated = 100;
        }
    Merged same = merge(feed({entry("1a", 100), entry("1b", 100), entry("2a", 100)}), inUse, true);
    ASSERT_FALSE(same.failure);
    EXPECT_EQ(same.refresh, std::vector<bool>{false});
    // A fresh pick for two adverts would give 2 - 2 = 0, so the 1 can only have come from the
    // model in use.
    EXPECT_EQ(ias::GetAdSlotData(same.model, 0, 1)->lastSlotId, 1);
    const AdData* kept = ias::GetAdDataByChar(same.model, 0, 1, u'b');
    EXPECT_TRUE(kept->isTextureReady);
    EXPECT_EQ(kept->adTextureId, 3);

    // A newer stamp: that image is fetched again, the slot refreshed.
    Merged newer = merge(feed({entry("1a", 100), entry("1b", 101), entry("2a", 100)}), inUse, true);
    // Stamp 101 against 100 on 1b alone is enough to raise the flag for the whole feed, though 1a
    // keeps its ready image.
    EXPECT_EQ(newer.refresh, std::vector<bool>{true});
    EXPECT_FALSE(ias::GetAdDataByChar(newer.model, 0, 1, u'b')->isTextureReady);
    EXPECT_TRUE(ias::GetAdDataByChar(newer.model, 0, 1, u'a')->isTextureReady);
}

// Merging is spread over steps, so the model in use can change between them. Here 1a has already
// been merged when its image becomes ready, and the replaced model must still show that image.
TEST(IASFeed, AnImageThatFinishesDuringTheMergeIsKept) {
    IASModel inUse = adModel({adSlot(1, 2)});
    ias::FeedMerger merger(inUse, {true, "com.tamber.citydrive", {}}, true);
    merger.beginFeed(0, ias::ReadFeed("", feed({entry("1a", 100), entry("1b", 100)})).entries);
    ASSERT_EQ(merger.mergeNext().step, ias::MergeStep::Merged);
    // The image of "1a" arrives between two merge steps.
    AdData& loading = inUse[0].slotInts[0].advert[0];
    loading.isTextureReady = true;
    // Id 0 is a real texture here, so it must not be mistaken for having none.
    loading.adTextureId = 0;
    ASSERT_EQ(merger.mergeNext().step, ias::MergeStep::Merged);
    ASSERT_EQ(merger.mergeNext().step, ias::MergeStep::FeedDone);
    IASModel replaced = ias::ReplaceModel(inUse, merger.model());
    EXPECT_TRUE(ias::GetAdDataByChar(replaced, 0, 1, u'a')->isTextureReady);
    EXPECT_EQ(ias::GetAdDataByChar(replaced, 0, 1, u'a')->adTextureId, 0);
}

// On Google Play the bundle decides the server: "com.tamber" anywhere in it, as in
// "x.com.tamber.y", selects the first, other names the second. The platform then changes the
// number, 1 to 6 or 4 to 8. The Amazon case uses the first server despite its other bundle. The
// second server is given with a trailing slash, which must not be doubled in the result.
TEST(IASFeed, StoresChooseTheirFeed) {
    const ias::FeedServers servers{"https://pub.test", "https://sis.test/"};
    struct Case {
        StoreKind store;
        UDPStore udp;
        const char* bundle;
        ias::Platform platform;
        const char* url;
    } cases[] = {
        {StoreKind::GooglePlay, UDPStore::UNKNOWN, "com.tamber.citydrive", ias::Platform::Standard, "https://pub.test/ad/1.json"},
        {StoreKind::GooglePlay, UDPStore::UNKNOWN, "x.com.tamber.y", ias::Platform::TV, "https://pub.test/ad/6.json"},
        {StoreKind::GooglePlay, UDPStore::UNKNOWN, "com.other.game", ias::Platform::Standard, "https://sis.test/ad/4.json"},
        {StoreKind::GooglePlay, UDPStore::UNKNOWN, "com.other.game", ias::Platform::TV, "https://sis.test/ad/8.json"},
        {StoreKind::AmazonAppStore, UDPStore::UNKNOWN, "com.other.game", ias::Platform::Standard, "https://pub.test/ad/2.json"},
        {StoreKind::DistributionPortal, UDPStore::SAMSUNGGALAXYSTORE, "", ias::Platform::Standard, "https://pub.test/ad/11.json"},
        {StoreKind::DistributionPortal, UDPStore::XIAOMI, "", ias::Platform::Standard, "https://pub.test/ad/13.json"},
        {StoreKind::DistributionPortal, UDPStore::SHAREIT, "", ias::Platform::Standard, "https://pub.test/ad/20.json"},
        {StoreKind::DistributionPortal, UDPStore::JIO, "", ias::Platform::Standard, "https://pub.test/ad/16.json"},
        {StoreKind::DistributionPortal, UDPStore::HTC, "", ias::Platform::Standard, ""},
        {StoreKind::DistributionPortal, UDPStore::UNKNOWN, "", ias::Platform::Standard, ""},
    };
    // A store without a feed gives an empty optional, read here as an empty address so that it
    // fits the same table.
    for (const Case& c : cases)
        EXPECT_EQ(ias::ChooseFeedUrl(c.store, c.udp, c.bundle, c.platform, servers).value_or(""), c.url)
            << udpStoreName(c.udp) << " " << c.bundle;
}

// Names come back lower-cased and without surrounding spaces, so "COM.SorrelGames.C " is listed as
// "com.sorrelgames.c". The counts need care: "x," counts as 1 beside a sister list but as 0 when
// it stands alone, and lists of bare commas count as 0.
TEST(IASFeed, InstalledPackageLists) {
    struct Case {
        const char* name;
        const char* publisher;
        const char* sister;
        std::vector<std::string> apps;
        int publisherCount, sisterCount;
    } cases[] = {
        {"both", "com.tamber.a,com.tamber.b,", "com.sorrelgames.c,", {"com.tamber.a", "com.tamber.b", "com.sorrelgames.c"}, 2, 1},
        {"none", "", "", {}, 0, 0},
        // Two characters or fewer are left out of the list but still counted.
        {"short publisher list", "x,", "com.sorrelgames.c,", {"com.sorrelgames.c"}, 1, 1},
        {"short publisher list alone", "x,", "", {}, 0, 0},
        // Without the trailing comma the last letter stays.
        {"no trailing comma", "com.tamber.a", "COM.SorrelGames.C ", {"com.tamber.a", "com.sorrelgames.c"}, 1, 1},
        {"only commas", ",,,", ",", {}, 0, 0},
    };
    for (const Case& c : cases) {
        ias::InstalledPackages p = ias::ParseInstalledPackages(c.publisher, c.sister);
        EXPECT_EQ(p.apps, c.apps) << c.name;
        EXPECT_EQ(p.publisherCount, c.publisherCount) << c.name;
        EXPECT_EQ(p.sisterCount, c.sisterCount) << c.name;
    }
    // Case is ignored and the names need not be equal: the listed "com.x" matches because the
    // package asked for contains it. An empty package name matches nothing.
    EXPECT_TRUE(ias::IsPackageInstalled({"com.x"}, "COM.X.Y"));
    EXPECT_FALSE(ias::IsPackageInstalled({"com.x"}, ""));
}

TEST(IASFeed, ImagesComeOnlyOverHttpsFromTheImageHosts) {
    const std::vector<std::string> hosts{"cdn.test", "127.0.0.1:8443"};
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://cdn.test/uploads/adverts/1a.png", true},
        {"https://CDN.test:443/x.png", true},
        {"https://127.0.0.1:8443/x.png", true},
        {"https://127.0.0.1/x.png", false},
        {"http://cdn.test/x.png", false},
        {"https://cdn.test.evil.test/x.png", false},
        {"https://user@cdn.test/x.png", false},
        {"file:///etc/passwd", false},
        {"https://cdn.test:99999/x.png", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ias::IsAllowedImageUrl(c.url, hosts), c.allowed) << c.url;
}
