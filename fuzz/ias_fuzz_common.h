#pragma once
// What the two cross-promotion fuzz targets check of every model they reach:
// positions inside their slots, safe cache names, the queries of every slot
// at offsets 0-4 answering a letter of the slot or nothing, one rotation move
// per slot, and the stored form encoding back unchanged.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/services/data_files.h"
#include "engine/services/regex.h"
#include "services/ias_model.h"

namespace fuzzcheck {

inline void fail(const char* why, const std::string& detail = {}) {
    std::fprintf(stderr, "ias fuzz: %s %s\n", why, detail.c_str());
    std::abort();
}

inline void checkInvariants(const IASModel& model) {
    static const engine::Regex kCacheName(R"(IAS_[0-9]+[a-z](\.[A-Za-z0-9]{1,8})?)");
    for (const AdJsonFileData& feed : model)
        for (const AdSlotData& slot : feed.slotInts) {
            const int count = int(slot.advert.size());
            if (slot.lastSlotId < 0 || (count > 0 ? slot.lastSlotId >= count : slot.lastSlotId != 0))
                fail("position outside its slot", std::to_string(slot.lastSlotId));
            for (const AdData& ad : slot.advert) {
                const std::string name = ias::CacheFileName(ad);
                if (!engine::DataFiles::isValidName(name)) fail("refused cache name", name);
                if (!kCacheName.matches(name)) fail("cache name off its pattern", name);
            }
        }
}

inline void exercise(IASModel& model) {
    checkInvariants(model);
    for (size_t f = 0; f < model.size(); ++f) {
        for (const AdSlotData& slot : model[f].slotInts) {
            for (int offset = 0; offset <= 4; ++offset) {
                const char16_t c = ias::GetSlotChar(model, int(f), slot.slotInt, offset);
                if (c != 0 && (c < u'a' || c >= char16_t(u'a' + slot.advert.size())))
                    fail("a letter outside the slot");
                (void)ias::GetUniqueUsableAdCount(model, int(f), slot.slotInt);
            }
        }
        for (size_t s = 0; s < model[f].slotInts.size(); ++s)
            ias::AdvanceSlot(model, int(f), model[f].slotInts[s].slotInt);
    }
    checkInvariants(model);

    std::string error;
    const std::string text = ias::EncodeIASData(model, &error);
    if (text.empty()) fail("a model did not encode", error);
    auto back = ias::DecodeIASData(text, &error);
    if (!back) fail("an encoded model did not decode", error);
    checkInvariants(*back);
    if (ias::EncodeIASData(*back) != text) fail("the stored form changed on a second round");
}

inline void quietLog() { engine::Log::setConsoleOutput(false); }

}  // namespace fuzzcheck
