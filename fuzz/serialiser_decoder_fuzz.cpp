// libFuzzer target for the stored-model decoder: arbitrary bytes must decode
// cleanly or fail cleanly, never crash, read out of bounds or allocate a size
// taken from the input (the script runs it with a malloc limit for that).
// Built by scripts/fuzz; not part of the normal build.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/services/base64.h"
#include "engine/services/binary_serialiser.h"

using namespace engine;

namespace {

constexpr const char* kSchema = "fuzz-model";

struct Entry {
    char16_t letter = 0;
    std::string name;
    bool flag = false;
    int64_t stamp = 0;
    int32_t index = -1;
    float weight = 0;
    double ratio = 0;
    std::vector<uint8_t> blob;

    void write(BinaryWriter& w) const {
        writeRecord(w, [&] {
            w.writeChar16(letter);
            w.writeString(name);
            w.writeBool(flag);
            w.writeInt64(stamp);
            w.writeInt32(index);
            w.writeFloat(weight);
            w.writeDouble(ratio);
            w.writeBytes(blob);
        });
    }
    bool read(BinaryReader& r) {
        return readRecord(r, [&] {
            return r.readChar16(letter) && r.readString(name, 1024) && r.readBool(flag) && r.readInt64(stamp) &&
                   r.readInt32(index) && r.readFloat(weight) && r.readDouble(ratio) && r.readBytes(blob, 4096);
        });
    }
};

struct Group {
    int32_t number = 0;
    std::vector<Entry> entries;
    std::vector<std::string> tags;
    std::vector<int32_t> numbers;

    void write(BinaryWriter& w) const {
        writeRecord(w, [&] {
            w.writeInt32(number);
            writeList(w, entries);
            writeStringList(w, tags);
            writeInt32List(w, numbers);
        });
    }
    bool read(BinaryReader& r) {
        return readRecord(r, [&] {
            return r.readInt32(number) && readList(r, entries, 64) && readStringList(r, tags) && readInt32List(r, numbers);
        });
    }
};

struct Model {
    std::vector<std::vector<Group>> feeds;

    void write(BinaryWriter& w) const {
        writeRecord(w, [&] {
            writeList(w, feeds, [](BinaryWriter& bw, const std::vector<Group>& g) { writeList(bw, g); });
        });
    }
    bool read(BinaryReader& r) {
        return readRecord(r, [&] {
            return readList(r, feeds, [](BinaryReader& br, std::vector<Group>& g) { return readList(br, g); });
        });
    }
};

std::vector<uint8_t> headerBytes() {
    BinaryWriter w(kSchema, 2);
    return w.finish();
}

void walk(const uint8_t* data, size_t size) {
    BinaryReader r(std::span<const uint8_t>(data, size));
    if (!r.readHeader(kSchema, 3)) return;
    for (int i = 0; i < 1000 && r.ok() && r.remaining() > 0; ++i) r.skipValue();
    r.finish();
}

void writeSeed(const char* dir, const char* name, const std::vector<uint8_t>& bytes) {
    std::string path = std::string(dir) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // With CITYDRIVE_FUZZ_SEED_DIR set, writes a valid model (raw and as Base64) as seeds.
    const char* dir = std::getenv("CITYDRIVE_FUZZ_SEED_DIR");
    if (!dir) return 0;
    Model m;
    for (int f = 0; f < 2; ++f) {
        std::vector<Group> groups;
        for (int g = 0; g < 2; ++g) {
            Group group;
            group.number = g + 1;
            group.tags = {"a", "bc"};
            group.numbers = {1, -2, 3};
            for (int e = 0; e < 3; ++e) {
                Entry entry;
                entry.letter = char16_t(u'a' + e);
                entry.name = std::to_string(g + 1) + char('a' + e) + ".png";
                entry.flag = e % 2;
                entry.stamp = 1700000000000 + e;
                entry.weight = 0.5f * float(e);
                entry.ratio = 0.25 * e;
                entry.blob = {1, 2, 3};
                group.entries.push_back(entry);
            }
            groups.push_back(group);
        }
        m.feeds.push_back(groups);
    }
    auto bytes = serialise(m, kSchema, 2);
    writeSeed(dir, "model.bin", bytes);
    std::string text = Base64::encode(bytes);
    writeSeed(dir, "model.b64", std::vector<uint8_t>(text.begin(), text.end()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> input(data, size);
    Model model;
    std::string error;
    bool decoded = deserialise(input, kSchema, 3, model, &error);
    if (!decoded && error.empty()) std::abort();  // a failure must say why
    walk(data, size);

    // The same bytes behind a valid header, so the body is explored without the fuzzer finding the header first.
    std::vector<uint8_t> framed = headerBytes();
    framed.insert(framed.end(), data, data + size);
    deserialise(framed, kSchema, 3, model);
    walk(framed.data(), framed.size());

    // The stored form: Base64 text of the bytes.
    if (auto raw = Base64::decode(std::string_view(reinterpret_cast<const char*>(data), size))) {
        deserialise(*raw, kSchema, 3, model);
        // Anything that decodes must encode back to the same bytes.
        auto again = Base64::decode(Base64::encode(*raw));
        if (!again || *again != *raw) std::abort();
    }
    if (decoded) {
        // A model that decodes must write back and decode to the same bytes.
        auto bytes = serialise(model, kSchema, 2);
        Model back;
        if (bytes.empty() || !deserialise(bytes, kSchema, 3, back) || serialise(back, kSchema, 2) != bytes) std::abort();
    }
    return 0;
}
