#pragma once
// Small cross-promotion models for tests: slots of lettered adverts with
// distinct packages, active, images under "/uploads/adverts/".

#include <string>
#include <vector>

#include "services/ias_model.h"

namespace citydrive_test {

// `count` adverts "a", "b", ... of slot `slot`; advert "1c" advertises
// "com.sorrelgames.game1c" at https://<imageHost>/uploads/adverts/1c.png.
AdSlotData adSlot(int slot, int count, int lastSlotId = 0, const std::string& imageHost = "ias.test");
IASModel adModel(std::vector<AdSlotData> slots);
// Stores the model as the game stores it ("IASAdvertData").
void storeAdModel(const IASModel& model);

}  // namespace citydrive_test
