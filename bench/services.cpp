// What the services cost on the main thread: decoding the stored
// cross-promotion model at start-up, reading a feed, and the feed's patterns.

#include <benchmark/benchmark.h>

#include "engine/services/base64.h"
#include "engine/services/binary_serialiser.h"
#include "engine/services/json_reader.h"
#include "engine/services/regex.h"

using namespace engine;

namespace {

struct Advert {
    char16_t letter = u'a';
    std::string fileName, imageUrl, link, package;
    bool cached = false, installed = false, self = false, active = true;
    int64_t updated = 0;

    void write(BinaryWriter& w) const {
        writeRecord(w, [&] {
            w.writeChar16(letter);
            w.writeString(fileName);
            w.writeBool(cached);
            w.writeBool(installed);
            w.writeBool(self);
            w.writeBool(active);
            w.writeInt64(updated);
            w.writeString(imageUrl);
            w.writeString(link);
            w.writeString(package);
        });
    }
    bool read(BinaryReader& r) {
        return readRecord(r, [&] {
            return r.readChar16(letter) && r.readString(fileName) && r.readBool(cached) && r.readBool(installed) &&
                   r.readBool(self) && r.readBool(active) && r.readInt64(updated) && r.readString(imageUrl) &&
                   r.readString(link) && r.readString(package);
        });
    }
};

struct Slot {
    int32_t number = 0, position = 0;
    std::vector<Advert> adverts;
    void write(BinaryWriter& w) const {
        writeRecord(w, [&] {
            w.writeInt32(number);
            writeList(w, adverts);
            w.writeInt32(position);
        });
    }
    bool read(BinaryReader& r) {
        return readRecord(r, [&] { return r.readInt32(number) && readList(r, adverts) && r.readInt32(position); });
    }
};

struct Model {
    std::vector<Slot> slots;
    void write(BinaryWriter& w) const { writeRecord(w, [&] { writeList(w, slots); }); }
    bool read(BinaryReader& r) { return readRecord(r, [&] { return readList(r, slots); }); }
};

// A large feed: 10 slots of 12 adverts.
std::string storedModel() {
    Model m;
    for (int s = 1; s <= 10; ++s) {
        Slot slot;
        slot.number = s;
        for (int a = 0; a < 12; ++a) {
            Advert ad;
            ad.letter = char16_t(u'a' + a);
            ad.fileName = std::to_string(s) + char('a' + a) + ".png";
            ad.imageUrl = "https://cdn.example.com/uploads/adverts/" + ad.fileName;
            ad.link = "https://play.google.com/store/apps/details?id=com.example.game" + std::to_string(a);
            ad.package = "com.example.game" + std::to_string(a);
            ad.updated = 1700000000000 + a;
            slot.adverts.push_back(ad);
        }
        m.slots.push_back(slot);
    }
    return Base64::encode(serialise(m, "bench-model", 1));
}

void StoredModelDecode(benchmark::State& state) {
    std::string text = storedModel();
    for (auto _ : state) {
        auto bytes = Base64::decode(text);
        Model m;
        benchmark::DoNotOptimize(deserialise(*bytes, "bench-model", 1, m));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(StoredModelDecode);

void FeedJsonRead(benchmark::State& state) {
    std::string feed = R"({"slots":[)";
    for (int i = 0; i < 120; ++i) {
        if (i) feed += ",";
        feed += R"({"slotid":")" + std::to_string(i / 12 + 1) + char('a' + i % 12) +
                R"(","active":true,"updatetime":1700000000000,"imgurl":"https://cdn.example.com/uploads/adverts/x.png",)"
                R"("adurl":"https://play.google.com/store/apps/details?id=com.example.game"})";
    }
    feed += "]}";
    for (auto _ : state) {
        auto doc = JsonDocument::parse(feed);
        size_t n = 0;
        for (auto& slot : doc->root()["slots"].elements()) n += slot["slotid"].getString().size();
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(feed.size()));
}
BENCHMARK(FeedJsonRead);

void FeedPatterns(benchmark::State& state) {
    Regex package(R"((?<=id=)((?!(&|\?)).)*)");
    Regex extension(R"(/uploads/adverts/.*?\K\.[A-z]*[^(\?|\"|\)])");
    const std::string link = "https://play.google.com/store/apps/details?id=com.example.game&hl=en";
    const std::string image = "https://cdn.example.com/uploads/adverts/banner_large.png?v=3";
    for (auto _ : state) {
        benchmark::DoNotOptimize(package.search(link));
        benchmark::DoNotOptimize(extension.search(image));
    }
}
BENCHMARK(FeedPatterns);

}  // namespace
