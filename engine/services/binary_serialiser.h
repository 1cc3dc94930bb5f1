#pragma once
// Helpers over BinaryWriter / BinaryReader for models: lists, nested records
// and whole documents. A model type provides
//   void write(BinaryWriter&) const;   bool read(BinaryReader&);
// and is stored with serialise() and read back with deserialise().

#include <algorithm>
#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/binary_reader.h"
#include "engine/services/binary_writer.h"

namespace engine {

template <class T>
concept BinarySerialisable = requires(const T& c, T& m, BinaryWriter& w, BinaryReader& r) {
    { c.write(w) };
    { m.read(r) } -> std::convertible_to<bool>;
};

// One record: writeBody writes the fields.
template <class F>
void writeRecord(BinaryWriter& w, F&& writeBody) {
    w.beginRecord();
    writeBody();
    w.endRecord();
}

// One record: readBody reads the fields and returns false on a bad value.
template <class F>
bool readRecord(BinaryReader& r, F&& readBody) {
    if (!r.beginRecord()) return false;
    if (!readBody()) {
        r.fail("bad record");
        return false;
    }
    return r.endRecord();
}

template <class T, class F>
    requires std::invocable<F&, BinaryWriter&, const T&>
void writeList(BinaryWriter& w, const std::vector<T>& items, F&& writeItem) {
    w.beginList(items.size());
    for (const T& item : items) writeItem(w, item);
    w.endList();
}

// Replaces `out` only when the whole list reads cleanly.
template <class T, class F>
    requires std::invocable<F&, BinaryReader&, T&>
bool readList(BinaryReader& r, std::vector<T>& out, F&& readItem, uint32_t maxCount = UINT32_MAX) {
    uint32_t count = 0;
    if (!r.beginList(count, maxCount)) return false;
    std::vector<T> items;
    // The count is already checked against the bytes left; reserving no more
    // than a modest number keeps memory in step with elements actually read
    // when an element is much larger in memory than on the wire.
    items.reserve(std::min<uint32_t>(count, 1024));
    for (uint32_t i = 0; i < count; ++i) {
        T item{};
        if (!readItem(r, item)) {
            r.fail("bad list element " + std::to_string(i));
            return false;
        }
        items.push_back(std::move(item));
    }
    if (!r.endList()) return false;
    out = std::move(items);
    return true;
}

template <BinarySerialisable T>
void writeList(BinaryWriter& w, const std::vector<T>& items) {
    writeList(w, items, [](BinaryWriter& bw, const T& item) { item.write(bw); });
}

template <BinarySerialisable T>
bool readList(BinaryReader& r, std::vector<T>& out, uint32_t maxCount = UINT32_MAX) {
    return readList(r, out, [](BinaryReader& br, T& item) { return item.read(br); }, maxCount);
}

void writeStringList(BinaryWriter& w, const std::vector<std::string>& items);
bool readStringList(BinaryReader& r, std::vector<std::string>& out, uint32_t maxCount = UINT32_MAX);
void writeInt32List(BinaryWriter& w, const std::vector<int32_t>& items);
bool readInt32List(BinaryReader& r, std::vector<int32_t>& out, uint32_t maxCount = UINT32_MAX);

// A whole document: header plus one model.
template <BinarySerialisable T>
std::vector<uint8_t> serialise(const T& model, std::string_view schemaId, uint32_t schemaVersion,
                               std::string* error = nullptr) {
    BinaryWriter w(schemaId, schemaVersion);
    model.write(w);
    auto bytes = w.finish();
    if (!w.ok() && error) *error = w.error();
    return bytes;
}

// Leaves `model` untouched unless the whole input decodes cleanly.
template <BinarySerialisable T>
bool deserialise(std::span<const uint8_t> bytes, std::string_view schemaId, uint32_t maxSchemaVersion, T& model,
                 std::string* error = nullptr, uint32_t* version = nullptr) {
    BinaryReader r(bytes);
    T decoded{};
    bool good = r.readHeader(schemaId, maxSchemaVersion, version) && decoded.read(r);
    if (good) good = r.finish();
    else r.fail("bad model");
    if (!good) {
        if (error) *error = r.error();
        return false;
    }
    model = std::move(decoded);
    return true;
}

}  // namespace engine
