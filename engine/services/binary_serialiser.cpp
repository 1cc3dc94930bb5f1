/*
 * Binds the generic list templates to strings and 32-bit integers: each element passes through the
 * writer's or reader's own typed call, and a failed read leaves `out` as it was.
 */
#include "engine/services/binary_serialiser.h"

namespace engine {

void writeStringList(BinaryWriter& w, const std::vector<std::string>& items) {
    writeList(w, items, [](BinaryWriter& bw, const std::string& s) { bw.writeString(s); });
}

// maxCount bounds the announced count before any element is read.
bool readStringList(BinaryReader& r, std::vector<std::string>& out, uint32_t maxCount) {
    return readList(r, out, [](BinaryReader& br, std::string& s) { return br.readString(s); }, maxCount);
}

void writeInt32List(BinaryWriter& w, const std::vector<int32_t>& items) {
    writeList(w, items, [](BinaryWriter& bw, int32_t v) { bw.writeInt32(v); });
}

bool readInt32List(BinaryReader& r, std::vector<int32_t>& out, uint32_t maxCount) {
    return readList(r, out, [](BinaryReader& br, int32_t& v) { return br.readInt32(v); }, maxCount);
}

}  // namespace engine
