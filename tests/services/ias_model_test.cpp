// The cross-promotion model on its own: the rotation walk, the lookups by
// slot and letter, file names, and the stored form.

#include <gtest/gtest.h>

#include "engine/services/base64.h"
#include "engine/services/binary_serialiser.h"
#include "engine/services/data_files.h"
#include "services/ias_model.h"
#include "tests/support/ias_fixtures.h"

using citydrive_test::adModel;
using citydrive_test::adSlot;

namespace {

// One slot of adverts described as "package:flags" ("p" plain, "p:s" this
// app, "p:i" installed, "p:x" inactive).
AdSlotData slotOf(int number, std::vector<std::string> adverts, int lastSlotId) {
    AdSlotData slot(number);
    // Taken as given, with no clamping, so the cases can hand the walk positions such as 7 and -4
    // that lie outside the slot.
    slot.lastSlotId = lastSlotId;
    for (size_t i = 0; i < adverts.size(); ++i) {
        // Letters follow the list order, so position 0 is "a", position 1 is "b" and so on; the
        // expected letters in the cases rely on that.
        AdData ad(char16_t(u'a' + i));
        const std::string& entry = adverts[i];
        // Without a colon, find gives npos and substr takes the whole entry, so "p" is a package
        // name with no flags.
        ad.packageName = entry.substr(0, entry.find(':'));
        // Each flag is searched for together with its colon: "p:s:i" sets two flags, while "p:si"
        // would set isSelf alone.
        ad.isActive = entry.find(":x") == std::string::npos;
        ad.isSelf = entry.find(":s") != std::string::npos;
        ad.isInstalled = entry.find(":i") != std::string::npos;
        slot.advert.push_back(ad);
    }
    return slot;
}

// The walk answers 0 when it has no advert to give; "none" lets the tables state that case as
// text.
std::string letter(char16_t c) { return c ? std::string(1, char(c)) : std::string("none"); }

}  // namespace

// The walk starts one past lastSlotId and wraps at the end of the slot. In the first case it
// starts at position 1: "b" is installed and skipped, "c" is plain and taken. With nothing usable
// and n = 2 it skips b, a, b, a, which is 2n skips, and then answers the next position, "b".
TEST(IASRotation, TheWalkSkipsThisAppInactiveRepeatedAndInstalledAdverts) {
    struct Case {
        const char* name;
        std::vector<std::string> adverts;
        int lastSlotId;
        int offset;
        const char* expected;
    };
    const Case cases[] = {
        {"self and installed skipped", {"a:s", "b:i", "c"}, 0, 0, "c"},
        // b, c, a, b skipped (four skips, more than n = 3): then installed apps count.
        {"all usable installed: four skips, then c", {"a:s", "b:i", "c:i"}, 0, 0, "c"},
        {"first after the position", {"p", "p", "q"}, 2, 0, "a"},
        {"a repeated package is skipped", {"p", "p", "q"}, 2, 1, "c"},
        {"inactive skipped", {"a", "b:x", "c"}, 0, 0, "c"},
        {"offset walks on", {"a", "b", "c", "d"}, 0, 2, "d"},
        {"wraps round", {"a", "b", "c", "d"}, 3, 0, "a"},
        // One usable package: the position for offset 3 is below 2, so nothing.
        {"offset 3 with one package", {"p", "p:x", "p:s"}, 0, 3, "none"},
        {"nothing usable: the position after 2n skips", {"a:s", "b:x"}, 0, 0, "b"},
        {"a stored position outside the slot reads 0", {"a", "b", "c"}, 7, 0, "b"},
        {"a negative position reads 0", {"a", "b", "c"}, -4, 0, "b"},
        {"an empty slot answers none", {}, 0, 0, "none"},
    };
    for (const Case& c : cases) {
        IASModel model = adModel({slotOf(1, c.adverts, c.lastSlotId)});
        EXPECT_EQ(letter(ias::GetSlotChar(model, 0, 1, c.offset)), c.expected) << c.name;
    }
}

TEST(IASRotation, LookupsGoBySlotNumberAndLetterWhateverTheOrder) {
    // Slots listed 3, 1 and a slot whose letters skip "b": lookups by number
    // and letter still find them; a missing letter in the walk is skipped.
    AdSlotData gappy(1);
    // Two adverts give the walk positions 0 and 1, which stand for "a" and "b"; "c" sits at index
    // 1 of the list but is the third letter, so index and letter disagree here.
    for (char16_t l : {u'a', u'c'}) {
        AdData ad(l);
        ad.isActive = true;
        ad.packageName = std::string("pkg") + char(l);
        gappy.advert.push_back(ad);
    }
    IASModel model = adModel({adSlot(3, 2), gappy});
    EXPECT_EQ(ias::GetSlotIndex(model, 0, 3), 0);
    EXPECT_EQ(ias::GetSlotIndex(model, 0, 1), 1);
    EXPECT_EQ(ias::GetSlotIndex(model, 0, 2), -1);
    EXPECT_EQ(ias::GetAdIndex(model, 0, 1, u'c'), 1);
    EXPECT_EQ(ias::GetAdDataByChar(model, 0, 1, u'b'), nullptr);
    // The model holds one feed, at index 0, so both 1 and -1 are out of range and must give null.
    EXPECT_EQ(ias::GetAdSlotData(model, 1, 1), nullptr);
    EXPECT_EQ(ias::GetAdSlotData(model, -1, 1), nullptr);
    EXPECT_EQ(ias::GetUniqueUsableAdCount(model, 0, 3), 2);
    // Position 0 is "a"; position 1 would be "b", which is missing: skipped, so
    // the walk goes round to "a" again.
    EXPECT_EQ(letter(ias::GetSlotChar(model, 0, 1, 0)), "a");
}

TEST(IASRotation, AdvancingMovesToTheNextUsableAdvertAndACustomModelIsNotWalked) {
    IASModel model = adModel({slotOf(1, {"a", "b:s", "c"}, 0)});
    EXPECT_EQ(letter(ias::AdvanceSlot(model, 0, 1)), "c");
    // The stored value is the position landed on, not the number of steps: from 0 the walk skips
    // this app at 1 and stops at 2, and the next call wraps from there to "a".
    EXPECT_EQ(model[0].slotInts[0].lastSlotId, 2);
    EXPECT_EQ(letter(ias::AdvanceSlot(model, 0, 1)), "a");
    // A slot the model does not have stays as it is.
    EXPECT_EQ(ias::AdvanceSlot(model, 0, 9), 0);

    // With a custom model no advert is skipped: position L + 1 + offset.
    IASModel custom = adModel({slotOf(1, {"a", "b:s", "c"}, 0)});
    // Both models stand at position 0 by now, so the sum is 0 + 1 + 0 = 1, and "b" is answered
    // although it is marked as this app.
    EXPECT_EQ(letter(ias::GetSlotChar(model, 0, 1, 0, &custom)), "b");
}

TEST(IASRotation, RandomStartStaysBelowTheLastAdvert) {
    AdJsonFileData feed = adModel({adSlot(1, 4), adSlot(2, 1), adSlot(3, 0), adSlot(5, 3)})[0];
    std::vector<std::pair<int, int>> asked;
    ias::RandomizeAdSlots(feed, [&](int lo, int hi) {
        asked.emplace_back(lo, hi);
        return hi;
    });
    // Slots 1, 2, 3 in order (5 is past the gap); count - 2 is the top.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(0, 2));
    EXPECT_EQ(feed.slotInts[0].lastSlotId, 2);
    EXPECT_EQ(feed.slotInts[1].lastSlotId, 0);
    EXPECT_EQ(feed.slotInts[2].lastSlotId, 0);
}

TEST(IASTexts, SecureProtocolAndFileNames) {
    EXPECT_EQ(ias::ConvertToSecureProtocol("http://a.test/x?r=http://b.test"), "https://a.test/x?r=http://b.test");
    EXPECT_EQ(ias::ConvertToSecureProtocol("HTTP://a.test/"), "https://a.test/");
    EXPECT_EQ(ias::ConvertToSecureProtocol("https://a.test/"), "https://a.test/");
    EXPECT_EQ(ias::ConvertToSecureProtocol("ftp://http://a.test/"), "ftp://http://a.test/");

    // An extension that does not fit is dropped whole rather than shortened or repaired, leaving
    // slot number and letter as the name. An accepted one keeps its case, as ".PNG8" does.
    struct Case {
        int slot;
        char16_t letter;
        const char* extension;
        const char* name;
    } cases[] = {
        {1, u'a', ".png", "1a.png"},      {12, u'b', ".jpeg", "12b.jpeg"}, {3, u'c', "", "3c"},
        {1, u'a', "/../x", "1a"},          {1, u'a', ".p/g", "1a"},        {1, u'a', ".toolongext", "1a"},
        {1, u'a', ".", "1a"},              {7, u'z', ".PNG8", "7z.PNG8"},
    };
    for (const Case& c : cases) {
        const std::string name = ias::AdFileName(c.slot, c.letter, c.extension);
        EXPECT_EQ(name, c.name) << c.extension;
        // The cache stores images under the "IAS_" prefix, so the prefixed name is the one that
        // has to pass the data file rules.
        EXPECT_TRUE(engine::DataFiles::isValidName("IAS_" + name));
    }
    EXPECT_EQ(ias::ExtensionOf("1a.png"), ".png");
    EXPECT_EQ(ias::ExtensionOf("1a"), "");
    // The last dot here is followed by "/etc/passwd", which is no extension.
    EXPECT_EQ(ias::ExtensionOf("../../etc/passwd"), "");
}

TEST(IASStoredModel, RoundTripClearsRunStateAndRebuildsFileNames) {
    IASModel model = adModel({adSlot(1, 3, 2), adSlot(2, 2, 1)});
    // Index 1 of slot 1 is letter "b", hence the rebuilt name "1b.png" below.
    AdData& ad = model[0].slotInts[0].advert[1];
    ad.adTextureId = 4;
    ad.isTextureReady = true;
    ad.isDownloading = true;
    ad.lastUpdated = 99;
    // These two flags describe the device rather than the run, so they must survive the round
    // trip, unlike the four fields above.
    ad.isTextureFileCached = true;
    ad.isInstalled = true;
    ad.imgUrl = "http://cdn.test/uploads/adverts/1b.png";
    ad.fileName = "1b/../../x.png";

    std::string error;
    const std::string text = ias::EncodeIASData(model, &error);
    ASSERT_FALSE(text.empty()) << error;
    auto back = ias::DecodeIASData(text, &error);
    ASSERT_TRUE(back) << error;
    const AdData& read = (*back)[0].slotInts[0].advert[1];
    EXPECT_EQ(read.adTextureId, -1);
    EXPECT_FALSE(read.isTextureReady);
    EXPECT_FALSE(read.isDownloading);
    EXPECT_EQ(read.lastUpdated, 0);
    EXPECT_TRUE(read.isTextureFileCached);
    EXPECT_TRUE(read.isInstalled);
    EXPECT_EQ(read.imgUrl, "https://cdn.test/uploads/adverts/1b.png");
    EXPECT_EQ(read.fileName, "1b.png");
    EXPECT_EQ((*back)[0].slotInts[0].lastSlotId, 2);
    EXPECT_EQ((*back)[0].slotInts[1].lastSlotId, 1);
    // Stable: what was read encodes to the same text.
    EXPECT_EQ(ias::EncodeIASData(*back), text);
}

TEST(IASStoredModel, BadStoredModelsAreRefusedWithTheirStage) {
    // Goes straight from the serialiser to Base64 instead of through EncodeIASData, so the broken
    // models reach the decoder exactly as built.
    auto encoded = [](IASModel m) {
        return engine::Base64::encode(ias::SerialiseIASModel(m));
    };
    IASModel outside = adModel({adSlot(1, 2)});
    outside[0].slotInts[0].advert[1].slotChar = u'A';
    IASModel twiceLetter = adModel({adSlot(1, 2)});
    twiceLetter[0].slotInts[0].advert[1].slotChar = u'a';
    IASModel twiceSlot = adModel({adSlot(1, 1), adSlot(1, 1)});
    IASModel zeroSlot = adModel({adSlot(0, 1)});
    IASModel negativeSlot = adModel({adSlot(-3, 1)});
    const std::string good = encoded(adModel({adSlot(1, 2)}));
    auto bytes = *engine::Base64::decode(good);
    // Well-formed serialiser output under a different schema name, so the refusal comes from what
    // the data claims to be, not from damaged bytes.
    std::vector<uint8_t> otherSchema = engine::serialise(adModel({adSlot(1, 1)})[0], "SomethingElse", 1);
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 5);
    std::vector<uint8_t> badMagic = bytes;
    badMagic[0] = 'X';

    // The Base64 fault covers text that cannot be turned into bytes; whatever goes wrong after
    // that, from a damaged header to a duplicate letter, is a Model fault. The manager reports the
    // two stages with different crash lines, so they must stay distinct.
    struct Case {
        const char* name;
        std::string text;
        ias::DecodeFault fault;
    } cases[] = {
        {"not Base64", "@@@@", ias::DecodeFault::Base64},
        {"letter outside a-z", encoded(outside), ias::DecodeFault::Model},
        {"duplicate letters", encoded(twiceLetter), ias::DecodeFault::Model},
        {"duplicate slots", encoded(twiceSlot), ias::DecodeFault::Model},
        {"slot 0", encoded(zeroSlot), ias::DecodeFault::Model},
        {"negative slot", encoded(negativeSlot), ias::DecodeFault::Model},
        {"another schema", engine::Base64::encode(otherSchema), ias::DecodeFault::Model},
        {"truncated", engine::Base64::encode(truncated), ias::DecodeFault::Model},
        {"bad header", engine::Base64::encode(badMagic), ias::DecodeFault::Model},
    };
    for (const Case& c : cases) {
        std::string error;
        // Reset for each case, so a fault left by the previous one cannot satisfy the check.
        ias::DecodeFault fault = ias::DecodeFault::None;
        EXPECT_FALSE(ias::DecodeIASData(c.text, &error, &fault)) << c.name;
        EXPECT_EQ(fault, c.fault) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // The control: the truncated and bad-header cases are cut from this same text, so their
    // refusal is down to the damage. It also decodes without the error and fault arguments.
    EXPECT_TRUE(ias::DecodeIASData(good));
}
