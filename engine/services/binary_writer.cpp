/*
 * Builds one document in memory: a header from the constructor, then tagged values appended to a
 * single byte buffer. Value writes pass through beginValue, which refuses them after an error or
 * after finish() and counts them against the innermost open list or record. Open containers sit on
 * a stack of frames, so begin and end calls must nest exactly. The first error sticks, and callers
 * may write a whole model and look at the outcome once, at finish().
 */
#include "engine/services/binary_writer.h"

#include <cmath>
#include <cstring>

namespace engine {

const char* binaryTagName(BinaryTag tag) {
    switch (tag) {
        case BinaryTag::Bool: return "bool";
        case BinaryTag::Int32: return "int32";
        case BinaryTag::Int64: return "int64";
        case BinaryTag::Float: return "float";
        case BinaryTag::Double: return "double";
        case BinaryTag::Char16: return "char16";
        case BinaryTag::String: return "string";
        case BinaryTag::Bytes: return "bytes";
        case BinaryTag::List: return "list";
        case BinaryTag::Record: return "record";
    }
    // Reached when the tag holds a number outside the enum, for instance one cast from an input
    // byte.
    return "unknown";
}

BinaryWriter::BinaryWriter(std::string_view schemaId, uint32_t schemaVersion) {
    bytes_.insert(bytes_.end(), std::begin(BinaryFormat::kMagic), std::end(BinaryFormat::kMagic));
    putU16(BinaryFormat::kVersion);
    // A bad id does not stop the constructor: the header is still appended, but the recorded error
    // makes finish() return nothing.
    if (schemaId.empty() || schemaId.size() > BinaryFormat::kMaxSchemaIdLength) fail("schema id must be 1 to 64 bytes");
    putU32(uint32_t(schemaId.size()));
    bytes_.insert(bytes_.end(), schemaId.begin(), schemaId.end());
    if (schemaVersion == 0) fail("schema version must be at least 1");
    putU32(schemaVersion);
}

void BinaryWriter::fail(std::string why) {
    // Later errors are usually consequences of the first, so the first text is kept.
    if (error_.empty()) error_ = std::move(why);
}

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void BinaryWriter::putU16(uint16_t v) {
    bytes_.push_back(uint8_t(v));
    bytes_.push_back(uint8_t(v >> 8));
}

void BinaryWriter::putU32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
}

void BinaryWriter::putU64(uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
}

bool BinaryWriter::putLength(size_t size) {
    // Lengths and counts take 32 bits on the wire; a larger size would be silently cut by the cast
    // below.
    if (size > UINT32_MAX) {
        fail("value longer than 4 GiB");
        return false;
    }
    putU32(uint32_t(size));
    return true;
}

bool BinaryWriter::beginValue(BinaryTag tag) {
    if (!ok()) return false;
    if (finished_) {
        fail("write after finish");
        return false;
    }
    if (!frames_.empty()) {
        Frame& f = frames_.back();
        // Only lists have an announced count. A nested container counts as one value of its
        // parent, and what it holds is counted in its own frame.
        if (!f.isRecord && f.written >= f.expected) {
            fail("more values than the list announced");
            return false;
        }
        ++f.written;
    }
    bytes_.push_back(uint8_t(tag));
    return true;
}

void BinaryWriter::writeBool(bool value) {
    if (beginValue(BinaryTag::Bool)) bytes_.push_back(value ? 1 : 0);
}

void BinaryWriter::writeInt32(int32_t value) {
    if (beginValue(BinaryTag::Int32)) putU32(uint32_t(value));
}

void BinaryWriter::writeInt64(int64_t value) {
    if (beginValue(BinaryTag::Int64)) putU64(uint64_t(value));
}

void BinaryWriter::writeFloat(float value) {
    // Checked before beginValue, so a refused number leaves neither a tag nor a count behind.
    if (!std::isfinite(value)) return fail("float value is not finite");
    uint32_t bits;
    // Copies the bit pattern, so the exact value survives, including the sign of negative zero.
    std::memcpy(&bits, &value, sizeof bits);
    if (beginValue(BinaryTag::Float)) putU32(bits);
}

void BinaryWriter::writeDouble(double value) {
    if (!std::isfinite(value)) return fail("double value is not finite");
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (beginValue(BinaryTag::Double)) putU64(bits);
}

void BinaryWriter::writeChar16(char16_t value) {
    if (beginValue(BinaryTag::Char16)) putU16(uint16_t(value));
}

void BinaryWriter::writeString(std::string_view value) {
    if (beginValue(BinaryTag::String) && putLength(value.size())) bytes_.insert(bytes_.end(), value.begin(), value.end());
}

void BinaryWriter::writeBytes(std::span<const uint8_t> value) {
    if (beginValue(BinaryTag::Bytes) && putLength(value.size())) bytes_.insert(bytes_.end(), value.begin(), value.end());
}

void BinaryWriter::beginList(size_t count) {
    // Tested before the tag is written; at most kMaxDepth lists and records can be open together.
    if (frames_.size() >= size_t(BinaryFormat::kMaxDepth)) return fail("nesting deeper than the format allows");
    // beginValue has to run before the push, so that the list is counted in its parent and not in
    // itself.
    if (beginValue(BinaryTag::List) && putLength(count)) frames_.push_back(Frame{false, count});
}

void BinaryWriter::endList() {
    if (!ok()) return;
    if (frames_.empty() || frames_.back().isRecord) return fail("endList without a list");
    if (frames_.back().written != frames_.back().expected) return fail("fewer values than the list announced");
    frames_.pop_back();
}

void BinaryWriter::beginRecord() {
    if (frames_.size() >= size_t(BinaryFormat::kMaxDepth)) return fail("nesting deeper than the format allows");
    if (!beginValue(BinaryTag::Record)) return;
    Frame f{true, 0};
    // The body length is unknown until endRecord, so four zero bytes hold its place. An offset is
    // kept rather than a pointer because the buffer may move as it grows.
    f.lengthAt = bytes_.size();
    putU32(0);
    frames_.push_back(f);
}

void BinaryWriter::endRecord() {
    if (!ok()) return;
    if (frames_.empty() || !frames_.back().isRecord) return fail("endRecord without a record");
    size_t at = frames_.back().lengthAt;
    // The four length bytes are not part of the body. With lengthAt 10 and one int32 inside (tag
    // plus four bytes), the buffer ends at 19 and the length is 19 - 10 - 4 = 5.
    size_t length = bytes_.size() - at - 4;
    if (length > UINT32_MAX) return fail("record longer than 4 GiB");
    for (int i = 0; i < 4; ++i) bytes_[at + size_t(i)] = uint8_t(uint32_t(length) >> (8 * i));
    frames_.pop_back();
}

std::vector<uint8_t> BinaryWriter::finish() {
    if (ok() && !frames_.empty()) fail(frames_.back().isRecord ? "record left open" : "list left open");
    if (!ok()) return {};
    // Later writes now fail, while calling finish() again without one returns the same bytes.
    finished_ = true;
    return bytes_;
}

}  // namespace engine
