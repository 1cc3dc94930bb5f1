// libFuzzer target for the stored cross-promotion model: arbitrary bytes as
// the stored Base64 text and as the serialised bytes behind it. A model that
// is accepted gets every query at offsets 0-4 and one rotation move per slot,
// keeps its positions inside their slots and safe cache names, and encodes
// back unchanged. Built by scripts/fuzz.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/services/base64.h"
#include "fuzz/ias_fuzz_common.h"

namespace {

void writeSeed(const char* dir, const char* name, const std::string& bytes) {
    std::string path = std::string(dir) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void tryModel(std::optional<IASModel> model, const std::string& error) {
    if (!model) {
        if (error.empty()) fuzzcheck::fail("a refusal without its reason");
        return;
    }
    fuzzcheck::exercise(*model);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzcheck::quietLog();
    const char* dir = std::getenv("CITYDRIVE_FUZZ_SEED_DIR");
    if (!dir) return 0;
    IASModel model(1);
    for (int slot = 1; slot <= 3; ++slot) {
        AdSlotData s(slot);
        s.lastSlotId = slot - 1;
        for (int i = 0; i < slot + 1; ++i) {
            AdData ad(char16_t(u'a' + i));
            ad.fileName = std::to_string(slot) + char('a' + i) + (i % 2 ? ".png" : "");
            ad.isActive = i != 1;
            ad.isTextureFileCached = true;
            ad.newUpdateTime = 1700000000 + i;
            ad.packageName = "com.sorrelgames.game" + std::to_string(i);
            ad.adUrl = "http://play.google.com/store/apps/details?id=" + ad.packageName;
            ad.imgUrl = "https://ias.test/uploads/adverts/x.png";
            s.advert.push_back(ad);
        }
        model[0].slotInts.push_back(s);
    }
    const std::vector<uint8_t> bytes = ias::SerialiseIASModel(model);
    writeSeed(dir, "model.bin", std::string(bytes.begin(), bytes.end()));
    writeSeed(dir, "model.b64", ias::EncodeIASData(model));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    tryModel(ias::DecodeIASData(text, &error), error);
    error.clear();
    tryModel(ias::DecodeIASBytes(std::span<const uint8_t>(data, size), &error), error);
    return 0;
}
