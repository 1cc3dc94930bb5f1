// libFuzzer target for the cross-promotion feed: arbitrary bytes as a feed
// body, merged over a fixed model in use, with the random start, then every
// query at offsets 0-4 and one rotation move per slot. Positions must stay
// inside their slots and every cache file name must be one the data folder
// accepts, of the form IAS_<slot><letter>[.<ext>]. Built by scripts/fuzz.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/ias_fuzz_common.h"
#include "services/ias_feed.h"

namespace {

// Slot 1: four adverts (one this game, one installed), slot 2: two; images cached.
IASModel modelInUse() {
    IASModel model(1);
    for (int slot = 1; slot <= 2; ++slot) {
        AdSlotData s(slot);
        s.lastSlotId = slot;
        for (int i = 0; i < (slot == 1 ? 4 : 2); ++i) {
            AdData ad(char16_t(u'a' + i));
            const std::string id = std::to_string(slot) + char('a' + i);
            ad.fileName = id + ".png";
            ad.isActive = true;
            ad.isSelf = slot == 1 && i == 2;
            ad.isInstalled = slot == 1 && i == 1;
            ad.isTextureFileCached = true;
            ad.isTextureReady = i == 0;
            ad.adTextureId = i == 0 ? 0 : -1;
            ad.newUpdateTime = 1700000000;
            ad.packageName = "com.sorrelgames.game" + id;
            ad.adUrl = "https://play.google.com/store/apps/details?id=" + ad.packageName;
            ad.imgUrl = "https://ias.test/uploads/adverts/" + id + ".png";
            s.advert.push_back(ad);
        }
        model[0].slotInts.push_back(s);
    }
    return model;
}

void writeSeed(const char* dir, const char* name, const std::string& text) {
    std::string path = std::string(dir) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzcheck::quietLog();
    // With CITYDRIVE_FUZZ_SEED_DIR set, writes a few feeds as seeds.
    const char* dir = std::getenv("CITYDRIVE_FUZZ_SEED_DIR");
    if (!dir) return 0;
    auto entry = [](const char* id, const char* package, bool active, long stamp) {
        return std::string(R"({"slotid":")") + id + R"(","updatetime":)" + std::to_string(stamp) + R"(,"active":)" +
               (active ? "true" : "false") + R"(,"adurl":"http://play.google.com/store/apps/details?id=)" + package +
               R"(&hl=en","imgurl":"https://ias.test/uploads/adverts/)" + id + R"(_banner.png?v=3"})";
    };
    writeSeed(dir, "feed.json",
              std::string(R"({"slots":[)") + entry("1a", "com.tamber.roadrush", true, 1700000000) + "," +
                  entry("1b", "com.sorrelgames.tinytanks", false, 1700000000) + "," +
                  entry("1c", "com.tamber.citydrive", true, 1700000001) + "," +
                  entry("1d", "com.sorrelgames.skyhopper", true, 1700000000) + "," +
                  entry("2a", "com.tamber.dirtbike", true, 1700000000) + "," +
                  entry("2b", "com.sorrelgames.pocketkart", true, 1700000000) + "]}");
    writeSeed(dir, "odd.json",
              R"({"slots":[{"slotid":"12b","updatetime":1.5,"active":true,"adurl":"x","imgurl":"/uploads/adverts/a.b.c"},)"
              R"({"slotid":"3a"},7,{"slotid":"0a","adurl":"","imgurl":""},{"slotid":"3c","active":"no"}]})");
    writeSeed(dir, "bad.json", R"({"slots":[{"slotid":"1ab","adurl":"x","imgurl":"y"}]})");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const IASModel inUse = modelInUse();
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    ias::FeedRead read = ias::ReadFeed("", body);
    if (read.failure) {
        if (read.failure->crashLine.empty()) fuzzcheck::fail("a failure without its line");
        return 0;
    }
    if (read.entries.size() > ias::kMaxEntries) fuzzcheck::fail("more entries than the limit");

    // The first byte picks the store's rules and whether a model was cached.
    const uint8_t pick = size ? data[0] : 0;
    ias::MergeRules rules{(pick & 1) != 0, "com.tamber.citydrive", {"com.sorrelgames.game1b", "com.tamber."}};
    ias::FeedMerger merger(inUse, rules, (pick & 2) != 0);
    merger.beginFeed(0, std::move(read.entries));
    for (size_t steps = 0;; ++steps) {
        if (steps > ias::kMaxEntries) fuzzcheck::fail("the merge did not end");
        ias::MergeOutcome out = merger.mergeNext();
        if (out.step == ias::MergeStep::Failed) {
            if (out.failure.crashLine.empty()) fuzzcheck::fail("a failed merge without its line");
            return 0;
        }
        if (out.step == ias::MergeStep::FeedDone) break;
    }
    uint32_t state = 2166136261u;
    for (size_t i = 0; i < size; ++i) state = (state ^ data[i]) * 16777619u;
    merger.finishFeed([&](int lo, int hi) {
        if (hi < lo) fuzzcheck::fail("an empty random range");
        state = state * 1664525u + 1013904223u;
        return lo + int(state % uint32_t(hi - lo + 1));
    });
    IASModel model = ias::ReplaceModel(inUse, merger.model());
    fuzzcheck::exercise(model);
    return 0;
}
