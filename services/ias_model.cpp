/*
 * Holds the advert model's rules: how it is stored, searched and rotated. A model is a list of
 * feeds, each with numbered slots whose adverts carry letters. The lookups go feed, slot, letter,
 * and the rotation walks the letters from a slot's last position to choose what an offset shows.
 * Saving copies the model, strips run-time state and encodes the bytes as Base64; loading reverses
 * this and checks numbers, letters, text lengths and positions before handing the model out.
 * Pointers returned by the lookups refer into the model passed in and last only while it is
 * unchanged.
 */
#include "services/ias_model.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/services/base64.h"
#include "engine/services/binary_serialiser.h"

using engine::BinaryReader;
using engine::BinaryWriter;

// --- records -----------------------------------------------------------------
// Field order is the stored layout; new fields go at the end of a record
// (older readers skip them).

void AdData::write(BinaryWriter& w) const {
    // The order here has to match AdData::read field by field. A swap on one side would still
    // compile but would put values into the wrong fields.
    engine::writeRecord(w, [&] {
        w.writeChar16(slotChar);
        w.writeString(fileName);
        w.writeBool(isTextureFileCached);
        w.writeBool(isTextureReady);
        w.writeBool(isInstalled);
        w.writeBool(isSelf);
        w.writeBool(isActive);
        w.writeBool(isDownloading);
        w.writeInt64(lastUpdated);
        w.writeInt64(newUpdateTime);
        w.writeString(imgUrl);
        w.writeString(adUrl);
        w.writeString(packageName);
        w.writeInt32(adTextureId);
    });
}

bool AdData::read(BinaryReader& r) {
    const uint32_t n = uint32_t(ias::kMaxStoredTextLength);
    int32_t texture = -1;
    return engine::readRecord(r, [&] {
        // The chain stops at the first field that fails, leaving later fields as they were, so a
        // record that returns false must not be used. Each text is read with the same length
        // limit. The texture id goes through an int32_t and stays -1 if the chain never reaches
        // it.
        bool good = r.readChar16(slotChar) && r.readString(fileName, n) && r.readBool(isTextureFileCached) &&
                    r.readBool(isTextureReady) && r.readBool(isInstalled) && r.readBool(isSelf) &&
                    r.readBool(isActive) && r.readBool(isDownloading) && r.readInt64(lastUpdated) &&
                    r.readInt64(newUpdateTime) && r.readString(imgUrl, n) && r.readString(adUrl, n) &&
                    r.readString(packageName, n) && r.readInt32(texture);
        adTextureId = texture;
        return good;
    });
}

void AdSlotData::write(BinaryWriter& w) const {
    engine::writeRecord(w, [&] {
        w.writeInt32(slotInt);
        engine::writeList(w, advert);
        w.writeInt32(lastSlotId);
    });
}

bool AdSlotData::read(BinaryReader& r) {
    int32_t number = 0, position = 0;
    // The numbers are read into locals and copied afterwards, so a failed read leaves 0 in those
    // not reached. The advert list is capped at kMaxLetters, since each advert of a slot needs a
    // letter of its own.
    bool good = engine::readRecord(r, [&] {
        return r.readInt32(number) && engine::readList(r, advert, uint32_t(ias::kMaxLetters)) &&
               r.readInt32(position);
    });
    slotInt = number;
    lastSlotId = position;
    return good;
}

void AdJsonFileData::write(BinaryWriter& w) const {
    engine::writeRecord(w, [&] { engine::writeList(w, slotInts); });
}

bool AdJsonFileData::read(BinaryReader& r) {
    // A feed holds at most 1,000 entries, so no more slots than that.
    return engine::readRecord(r, [&] { return engine::readList(r, slotInts, 1000u); });
}

namespace ias {

namespace {

// The whole stored value: the list of feeds inside one record.
struct StoredModel {
    IASModel feeds;
    void write(BinaryWriter& w) const {
        engine::writeRecord(w, [&] { engine::writeList(w, feeds); });
    }
    bool read(BinaryReader& r) {
        // One feed address per build; a handful leaves room without inviting abuse.
        return engine::readRecord(r, [&] { return engine::readList(r, feeds, 16u); });
    }
};

// Chooses the model for a lookup: the custom one replaces the stored one completely, with no
// mixing of the two.
const IASModel& source(const IASModel& model, const IASModel* custom) { return custom ? *custom : model; }

// The % operator keeps the sign of the left side, so -1 % 4 is -1; adding 4 and taking the
// remainder again gives 3. n must not be 0.
int64_t positiveModulo(int64_t value, int64_t n) { return ((value % n) + n) % n; }

// Brings an outdated position back into range: 5 in a slot of three adverts counts as 0, and so
// does a negative one. An empty slot also gives 0, so callers must still check the size before
// dividing by it.
int positionOf(const AdSlotData& slot) {
    const int n = int(slot.advert.size());
    return slot.lastSlotId >= 0 && slot.lastSlotId < n ? slot.lastSlotId : 0;
}

// What the stored form holds of an advert: no run-time image state, and a
// file name made again from its slot, letter and extension.
void toStoredForm(IASModel& model) {
    // Used when saving and again when loading, so a stored value cannot claim a texture that this
    // run has not loaded. isTextureFileCached is kept, which lets the next run read the image from
    // the data folder.
    for (AdJsonFileData& feed : model)
        for (AdSlotData& slot : feed.slotInts)
            for (AdData& ad : slot.advert) {
                ad.adTextureId = -1;
                ad.isTextureReady = false;
                ad.isDownloading = false;
                ad.lastUpdated = 0;
                // Slot 2, letter c and an old name ending in .png give 2c.png. Nothing but the
                // extension survives from the old name, so a stored name cannot carry a path.
                ad.fileName = AdFileName(slot.slotInt, ad.slotChar, ExtensionOf(ad.fileName));
                ad.imgUrl = ConvertToSecureProtocol(ad.imgUrl);
                ad.adUrl = ConvertToSecureProtocol(ad.adUrl);
            }
}

// Made secure, a link grows; one that no longer fits would not read back.
bool fitsStoredForm(const IASModel& model, std::string& why) {
    // Needs toStoredForm to have run first, because changing http to https adds one byte. The file
    // name is not tested: it was rebuilt from a number, one letter and a short extension.
    for (const AdJsonFileData& feed : model)
        for (const AdSlotData& slot : feed.slotInts)
            for (const AdData& ad : slot.advert)
                for (const std::string* text : {&ad.imgUrl, &ad.adUrl, &ad.packageName})
                    if (text->size() > kMaxStoredTextLength) {
                        why = "slot " + std::to_string(slot.slotInt) + " has a text of " +
                              std::to_string(text->size()) + " bytes";
                        return false;
                    }
    return true;
}

// The checks a stored model must pass; the first fault is named.
bool checkModel(const IASModel& model, std::string& why) {
    for (const AdJsonFileData& feed : model) {
        // Numbers must be unique within one feed, so two feeds may both have a slot 1. The lookup
        // returns the first match, and a duplicate behind it would never be found.
        std::set<int> numbers;
        for (const AdSlotData& slot : feed.slotInts) {
            if (slot.slotInt <= 0) {
                why = "slot number " + std::to_string(slot.slotInt) + " is not above 0";
                return false;
            }
            if (!numbers.insert(slot.slotInt).second) {
                why = "slot " + std::to_string(slot.slotInt) + " appears twice";
                return false;
            }
            // Letters are unique per slot for the same reason: adverts are found by letter, and a
            // second one with the same letter could not be reached.
            std::set<char16_t> letters;
            for (const AdData& ad : slot.advert) {
                if (ad.slotChar < u'a' || ad.slotChar > u'z') {
                    why = "slot " + std::to_string(slot.slotInt) + " has a letter outside a-z (" +
                          std::to_string(int(ad.slotChar)) + ")";
                    return false;
                }
                if (!letters.insert(ad.slotChar).second) {
                    why = "slot " + std::to_string(slot.slotInt) + " has letter " + std::string(1, char(ad.slotChar)) + " twice";
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace

// --- lookups -----------------------------------------------------------------

bool DoesSlotFileIdExist(const IASModel& model, int jsonFileId) {
    return jsonFileId >= 0 && size_t(jsonFileId) < model.size();
}

// Returns the first slot with that number, or null when the feed or the slot is missing. The
// number is searched for, not used as an index.
const AdSlotData* GetAdSlotData(const IASModel& model, int jsonFileId, int wantedSlotInt) {
    if (!DoesSlotFileIdExist(model, jsonFileId)) return nullptr;
    for (const AdSlotData& slot : model[size_t(jsonFileId)].slotInts)
        if (slot.slotInt == wantedSlotInt) return &slot;
    return nullptr;
}

AdSlotData* GetAdSlotData(IASModel& model, int jsonFileId, int wantedSlotInt) {
    // std::as_const picks the const version; without it this function would call itself without
    // end. Casting const away is sound because the caller's model is not const.
    return const_cast<AdSlotData*>(GetAdSlotData(std::as_const(model), jsonFileId, wantedSlotInt));
}

int GetSlotIndex(const IASModel& model, int jsonFileId, int wantedSlotInt) {
    const AdSlotData* slot = GetAdSlotData(model, jsonFileId, wantedSlotInt);
    // The distance from the first element is the index, so the third slot in the list gives 2
    // whatever its number is.
    return slot ? int(slot - model[size_t(jsonFileId)].slotInts.data()) : -1;
}

const AdData* GetAdDataByChar(const IASModel& model, int jsonFileId, int wantedSlotInt, char16_t wantedSlotChar) {
    const AdSlotData* slot = GetAdSlotData(model, jsonFileId, wantedSlotInt);
    if (!slot) return nullptr;
    for (const AdData& ad : slot->advert)
        if (ad.slotChar == wantedSlotChar) return &ad;
    return nullptr;
}

AdData* GetAdDataByChar(IASModel& model, int jsonFileId, int wantedSlotInt, char16_t wantedSlotChar) {
    return const_cast<AdData*>(GetAdDataByChar(std::as_const(model), jsonFileId, wantedSlotInt, wantedSlotChar));
}

int GetAdIndex(const IASModel& model, int jsonFileId, int wantedSlotInt, char16_t wantedSlotChar) {
    const AdSlotData* slot = GetAdSlotData(model, jsonFileId, wantedSlotInt);
    const AdData* ad = GetAdDataByChar(model, jsonFileId, wantedSlotInt, wantedSlotChar);
    // slot needs no test of its own: an advert can be found only if the same slot lookup
    // succeeded.
    return ad ? int(ad - slot->advert.data()) : -1;
}

// --- rotation ----------------------------------------------------------------

int GetUniqueUsableAdCount(const IASModel& model, int jsonFileId, int wantedSlotInt) {
    const AdSlotData* slot = GetAdSlotData(model, jsonFileId, wantedSlotInt);
    if (!slot) return 0;
    // A set, so that several adverts for one package count once: three usable adverts of which two
    // share a package give 2.
    std::set<std::string> packages;
    for (const AdData& ad : slot->advert)
        if (IsUsable(ad)) packages.insert(ad.packageName);
    return int(packages.size());
}

// Finds the letter that an offset shows, counted from the advert after the slot's last position.
// It changes nothing; AdvanceSlot stores a new position. The result is 0 for a missing or empty
// slot and for some offsets beyond the usable adverts. Other such offsets still return a letter,
// so the caller must check the advert before showing it.
char16_t GetSlotChar(const IASModel& model, int jsonFileId, int wantedSlotInt, int offset, const IASModel* customData,
                     int* position) {
    const AdSlotData* slot = GetAdSlotData(source(model, customData), jsonFileId, wantedSlotInt);
    if (!slot) return 0;
    const int64_t n = int64_t(slot->advert.size());
    if (n == 0) return 0;
    const int64_t last = positionOf(*slot);
    const int64_t k = offset;

    int64_t skips = 0;
    // Custom data and negative offsets skip the walk, leaving plain arithmetic: the last position
    // plus the offset plus 1, wrapped to the slot's size.
    if (!customData && k >= 0) {
        // Each visit accepts or skips; once every distinct package is taken the
        // rest are skips, so the walk ends within (distinct packages + 2n) visits.
        std::vector<const std::string*> accepted;
        int64_t p = last;
        while (int64_t(accepted.size()) < k + 1 && skips < 2 * n) {
            p = (p + 1) % n;
            const AdData* ad = GetAdDataByChar(model, jsonFileId, wantedSlotInt, char16_t(kFirstLetter + p));
            // Skips missing letters, this app, inactive adverts and packages already taken.
            // Installed apps are passed over only until more than n skips are counted, so they
            // serve as a fallback. With two adverts, both installed, and last at 0, three visits
            // are skipped, and the fourth accepts position 0.
            bool skip = !ad || ad->isSelf || !ad->isActive ||
                        std::any_of(accepted.begin(), accepted.end(),
                                    [&](const std::string* pkg) { return *pkg == ad->packageName; }) ||
                        (ad->isInstalled && skips <= n);
            if (skip)
                ++skips;
            else
                accepted.push_back(&ad->packageName);
        }
    }
    // The walk made k + 1 accepted visits plus the skips, so this is the position it stopped on.
    // With four adverts, last 0, offset 0 and b installed, b is skipped and r is (0 + 1 + 0 + 1) %
    // 4 = 2, the third letter.
    const int64_t r = positiveModulo(k + skips + last + 1, n);
    if (position) *position = int(r);
    // Gives up on offsets that the distinct packages cannot fill. With four adverts, only the
    // first usable, last 0 and offset 3, the walk stops after 8 skips; r is 12 % 4 = 0, and since
    // 1 < 3 and 0 < 2 the answer is 0.
    if (GetUniqueUsableAdCount(model, jsonFileId, wantedSlotInt) < k && r < k - 1) return 0;
    return char16_t(kFirstLetter + r);
}

// Moves the slot on to the advert that offset 0 names and stores its position, so the next walk
// starts just after it. When no letter is found the old position stays.
char16_t AdvanceSlot(IASModel& model, int jsonFileId, int wantedSlotInt) {
    const char16_t c = GetSlotChar(model, jsonFileId, wantedSlotInt, 0);
    if (c == 0) return 0;
    if (AdSlotData* slot = GetAdSlotData(model, jsonFileId, wantedSlotInt)) slot->lastSlotId = int(c - kFirstLetter);
    return c;
}

void ClampSlotPositions(IASModel& model) {
    for (AdJsonFileData& feed : model)
        for (AdSlotData& slot : feed.slotInts) slot.lastSlotId = positionOf(slot);
}

// --- texts -----------------------------------------------------------------

std::string ConvertToSecureProtocol(std::string_view url) {
    constexpr std::string_view kPlain = "http://";
    if (url.size() >= kPlain.size() &&
        std::equal(kPlain.begin(), kPlain.end(), url.begin(),
                   [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b); }))
        return "https://" + std::string(url.substr(kPlain.size()));
    return std::string(url);
}

// Accepts a dot followed by one to eight ASCII letters or digits. .png passes, while .p/g and a
// lone dot give an empty text, which leaves the file name without an extension.
std::string SafeExtension(std::string_view extension) {
    if (extension.size() < 2 || extension.size() > 9 || extension.front() != '.') return {};
    for (char c : extension.substr(1))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
    return std::string(extension);
}

std::string AdFileName(int slotInt, char16_t letter, std::string_view extension) {
    std::string name = std::to_string(slotInt);
    if (letter >= u'a' && letter <= u'z') name += char(letter);
    return name + SafeExtension(extension);
}

// Looks at the last dot only, so a.b.png gives .png; a name without a dot gives an empty text.
std::string ExtensionOf(std::string_view fileName) {
    size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos ? std::string() : SafeExtension(fileName.substr(dot));
}

std::string CacheFileName(const AdData& ad) { return "IAS_" + ad.fileName; }

// Copying the nested lists gives the result its own records, so changing it leaves the source
// alone. Unlike toStoredForm it keeps texture ids and download flags.
IASModel DeepCopyAsJsonFileData(const IASModel& model) {
    IASModel copy = model;
    for (AdJsonFileData& feed : copy)
        for (AdSlotData& slot : feed.slotInts)
            for (AdData& ad : slot.advert) {
                ad.imgUrl = ConvertToSecureProtocol(ad.imgUrl);
                ad.adUrl = ConvertToSecureProtocol(ad.adUrl);
            }
    return copy;
}

// --- stored form -------------------------------------------------------------

std::vector<uint8_t> SerialiseIASModel(const IASModel& model, std::string* error) {
    StoredModel stored{model};
    return engine::serialise(stored, kSchemaId, kSchemaVersion, error);
}

std::string EncodeIASData(const IASModel& model, std::string* error) {
    // Works on a copy because toStoredForm clears texture ids and ready flags, which the running
    // model still needs.
    IASModel copy = model;
    toStoredForm(copy);
    std::string why;
    if (!fitsStoredForm(copy, why)) {
        if (error) *error = why;
        return {};
    }
    std::vector<uint8_t> bytes = SerialiseIASModel(copy, &why);
    if (bytes.empty()) {
        if (error) *error = why.empty() ? "no bytes written" : why;
        return {};
    }
    return engine::Base64::encode(bytes);
}

std::optional<IASModel> DecodeIASBytes(std::span<const uint8_t> bytes, std::string* error) {
    StoredModel stored;
    std::string why;
    if (!engine::deserialise(bytes, kSchemaId, kSchemaVersion, stored, &why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    // The checks come before toStoredForm, which builds file names from the slot number and
    // letter. The length test has to wait until after it, when the links have their final size.
    // Positions are clamped last, on a model that has passed.
    if (!checkModel(stored.feeds, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    toStoredForm(stored.feeds);
    if (!fitsStoredForm(stored.feeds, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    ClampSlotPositions(stored.feeds);
    return std::move(stored.feeds);
}

// On failure, fault tells a text that is not Base64 from bytes that do not make a valid model, and
// error holds the reason. Both pointers may be null. fault is reset first, so a value from an
// earlier call does not remain.
std::optional<IASModel> DecodeIASData(std::string_view text, std::string* error, DecodeFault* fault) {
    auto set = [&](DecodeFault f) {
        if (fault) *fault = f;
    };
    set(DecodeFault::None);
    std::string why;
    auto bytes = engine::Base64::decode(text, &why);
    if (!bytes) {
        if (error) *error = why;
        set(DecodeFault::Base64);
        return std::nullopt;
    }
    auto model = DecodeIASBytes(*bytes, error);
    if (!model) set(DecodeFault::Model);
    return model;
}

}  // namespace ias
