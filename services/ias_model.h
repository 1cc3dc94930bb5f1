#pragma once
// The cross-promotion model: feeds of numbered slots, each holding lettered
// adverts ("1a", "1b", "2a" ...), with each slot's rotation position; the
// lookups and the rotation walk over it; its stored form ("CDBS" schema
// "IASAdvertData" v1, Base64 in the preferences store).
//
// Plain values and free functions only, no engine loop: the manager
// (services/ias_manager.h) owns the model in use and calls these, and the
// fuzz targets drive them alone. Every lookup goes by slot number and letter
// and checks its bounds, so a model that breaks the feed's ordering rules
// (slots out of order, letters missing) gives "no advert", never a read past
// the end.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class BinaryReader;
class BinaryWriter;
}  // namespace engine

// One advert of a slot.
struct AdData {
    AdData() = default;
    explicit AdData(char16_t letter) : slotChar(letter) {}

    char16_t slotChar = 0;       // 'a' + position in the slot
    std::string fileName;        // slot number + letter + image extension ("1a.png")
    bool isTextureFileCached = false;
    bool isTextureReady = false;  // loaded into the manager's textures during this run
    bool isInstalled = false;
    bool isSelf = false;
    bool isActive = false;
    bool isDownloading = false;
    int64_t lastUpdated = 0;     // feed stamp of the image version last fetched
    int64_t newUpdateTime = 0;   // feed stamp of the advert's entry
    std::string imgUrl;
    std::string adUrl;
    std::string packageName;
    int adTextureId = -1;        // index into the manager's textures, -1 for none

    void write(engine::BinaryWriter& w) const;
    bool read(engine::BinaryReader& r);
    bool operator==(const AdData&) const = default;
};

// One advert place in the menus.
struct AdSlotData {
    AdSlotData() = default;
    explicit AdSlotData(int number) : slotInt(number) {}

    int slotInt = 0;
    std::vector<AdData> advert;
    int lastSlotId = 0;  // position the rotation last moved to

    void write(engine::BinaryWriter& w) const;
    bool read(engine::BinaryReader& r);
    bool operator==(const AdSlotData&) const = default;
};

// The model of one feed.
struct AdJsonFileData {
    std::vector<AdSlotData> slotInts;

    void write(engine::BinaryWriter& w) const;
    bool read(engine::BinaryReader& r);
    bool operator==(const AdJsonFileData&) const = default;
};

// Every feed, in the order of the manager's feed addresses.
using IASModel = std::vector<AdJsonFileData>;

// Per slot, the highest rotation offset whose image is preloaded.
struct AdOffsets {
    int slotid = 0;
    int maxPreloadedAdOffset = 0;
};

namespace ias {

inline constexpr char16_t kFirstLetter = u'a';  // slotIdDecimalOffset: 97
inline constexpr int kMaxLetters = 26;
// Longest text a feed may carry in one field.
inline constexpr size_t kMaxTextLength = 2048;
// Longest text of a stored model's field (a feed's text made secure grows by one).
inline constexpr size_t kMaxStoredTextLength = 4096;
inline constexpr const char* kSchemaId = "IASAdvertData";
inline constexpr uint32_t kSchemaVersion = 1;

// --- lookups (customData, when given, is searched instead of `model`) -------

bool DoesSlotFileIdExist(const IASModel& model, int jsonFileId);
const AdSlotData* GetAdSlotData(const IASModel& model, int jsonFileId, int wantedSlotInt);
AdSlotData* GetAdSlotData(IASModel& model, int jsonFileId, int wantedSlotInt);
int GetSlotIndex(const IASModel& model, int jsonFileId, int wantedSlotInt);
const AdData* GetAdDataByChar(const IASModel& model, int jsonFileId, int wantedSlotInt, char16_t wantedSlotChar);
AdData* GetAdDataByChar(IASModel& model, int jsonFileId, int wantedSlotInt, char16_t wantedSlotChar);
int GetAdIndex(const IASModel& model, int jsonFileId, int wantedSlotInt, char16_t wantedSlotChar);

// An advert the rotation may show: active and not this very app.
inline bool IsUsable(const AdData& ad) { return ad.isActive && !ad.isSelf; }

// --- rotation ------------------------------------------------------------

// The letter of the advert `offset` usable adverts beyond the next one after
// the slot's rotation position; 0 for none. With `customData` the slot is
// taken from it and no walk is made. The walk's result position goes to
// *position (for the extra log) when a slot was found.
char16_t GetSlotChar(const IASModel& model, int jsonFileId, int wantedSlotInt, int offset,
                     const IASModel* customData = nullptr, int* position = nullptr);
// Distinct package names among the slot's usable adverts.
int GetUniqueUsableAdCount(const IASModel& model, int jsonFileId, int wantedSlotInt);
// Moves the slot's rotation on to its next usable advert (IncSlotChar without
// the image routine). Returns the letter moved to, 0 when the slot is missing
// or empty (the position then stays).
char16_t AdvanceSlot(IASModel& model, int jsonFileId, int wantedSlotInt);
// Sets each slot's position to a random whole number in 0 .. count - 2
// (0 below two adverts). `pick(lo, hi)` answers a number in lo .. hi inclusive.
template <class Pick>
void RandomizeAdSlots(AdJsonFileData& feed, Pick&& pick) {
    for (int number = 1;; ++number) {
        AdSlotData* slot = nullptr;
        for (AdSlotData& s : feed.slotInts)
            if (s.slotInt == number) {
                slot = &s;
                break;
            }
        if (!slot) break;
        const int count = int(slot->advert.size());
        slot->lastSlotId = count >= 2 ? pick(0, count - 2) : 0;
    }
}
// A stored or copied position outside its slot reads as 0.
void ClampSlotPositions(IASModel& model);

// --- texts -----------------------------------------------------------------

// A leading "http://" (any case) becomes "https://"; anything else is kept.
std::string ConvertToSecureProtocol(std::string_view url);
// "." + 1 to 8 ASCII letters or digits, else "" (a feed's extension is used in
// a file name, so nothing else survives).
std::string SafeExtension(std::string_view extension);
// The advert's file name: slot number + letter + safe extension ("1a.png").
std::string AdFileName(int slotInt, char16_t letter, std::string_view extension);
// The extension part of a file name made by AdFileName ("" when none).
std::string ExtensionOf(std::string_view fileName);
// The data-folder name of the advert's cached image: "IAS_" + fileName.
std::string CacheFileName(const AdData& ad);

// A copy in which every link is made secure.
IASModel DeepCopyAsJsonFileData(const IASModel& model);

// --- stored form -------------------------------------------------------------

enum class DecodeFault { None, Base64, Model };

// The stored text: a secure copy with the run-time image state cleared
// (texture ids -1, not ready, not downloading, lastUpdated 0), serialised and
// Base64-encoded. Empty with *error set when serialising fails.
std::string EncodeIASData(const IASModel& model, std::string* error = nullptr);
// The stored text back to a model, checked: a bad header or length, a letter
// outside a-z, duplicate slots or letters, a slot number of 0 or less, or a
// text over kMaxStoredTextLength are refused. The run-time state is cleared, file
// names are derived again from slot, letter and extension, and positions
// outside their slot read 0. On failure *fault says which stage refused it.
std::optional<IASModel> DecodeIASData(std::string_view text, std::string* error = nullptr,
                                      DecodeFault* fault = nullptr);
// The same from the serialised bytes (no Base64).
std::optional<IASModel> DecodeIASBytes(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::vector<uint8_t> SerialiseIASModel(const IASModel& model, std::string* error = nullptr);

}  // namespace ias
