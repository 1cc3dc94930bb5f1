/*
 * Builds advert slots in memory, wraps them in a one-feed model and writes that model, encoded, to
 * the preferences under the key "IASAdvertData".
 */
#include "tests/support/ias_fixtures.h"

#include "engine/core/preferences.h"

namespace citydrive_test {

AdSlotData adSlot(int slot, int count, int lastSlotId, const std::string& imageHost) {
    AdSlotData s(slot);
    s.lastSlotId = lastSlotId;
    for (int i = 0; i < count; ++i) {
        AdData ad(char16_t(u'a' + i));
        // Slot 1 with i = 2 gives "1c", which the file name, the package and both addresses share.
        // Letters last for 26 adverts; a 27th would get '{'.
        const std::string id = std::to_string(slot) + char('a' + i);
        ad.fileName = id + ".png";
        ad.isActive = true;
        ad.packageName = "com.sorrelgames.game" + id;
        ad.adUrl = "https://play.google.com/store/apps/details?id=" + ad.packageName;
        ad.imgUrl = "https://" + imageHost + "/uploads/adverts/" + id + ".png";
        ad.newUpdateTime = 100;
        s.advert.push_back(ad);
    }
    return s;
}

IASModel adModel(std::vector<AdSlotData> slots) {
    AdJsonFileData feed;
    feed.slotInts = std::move(slots);
    return {feed};
}

void storeAdModel(const IASModel& model) { engine::PlayerPrefs::setString("IASAdvertData", ias::EncodeIASData(model)); }

}  // namespace citydrive_test
