/*
 * Reads a stored model front to back through one cursor, pos_. Every read goes through need() or
 * readLengthPrefixed(), which compare the size wanted with what is left in the innermost open
 * record, or in the whole input when none is open. The first failure is kept as the error, and the
 * getters and readers report it by returning false. Callers read the header, then the values in
 * the order they were written, pairing each begin with its end, and call finish() last.
 */
#include "engine/services/binary_reader.h"

#include <cmath>
#include <cstring>

namespace engine {

BinaryReader::BinaryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

// Only the first message is kept, since later failures tend to follow from it. The position is the
// cursor at that moment, so checks that should point at the start of an item run before pos_
// moves.
void BinaryReader::fail(std::string why) {
    if (error_.empty()) error_ = std::move(why) + " (at byte " + std::to_string(pos_) + ")";
}

// The limit is the end of the innermost open record, so a field cannot read into what follows its
// record. The comparison keeps the unsigned subtraction from wrapping.
size_t BinaryReader::remaining() const {
    size_t end = recordEnds_.empty() ? bytes_.size() : recordEnds_.back();
    return end > pos_ ? end - pos_ : 0;
}

// Must succeed before bytes_ is indexed. It compares count with the bytes left instead of adding
// to pos_, so a huge count cannot overflow.
bool BinaryReader::need(size_t count, const char* what) {
    if (!ok()) return false;
    if (count > remaining()) {
        fail(std::string("input ends inside ") + what);
        return false;
    }
    return true;
}

bool BinaryReader::getU8(uint8_t& v) {
    if (!need(1, "a value")) return false;
    v = bytes_[pos_++];
    return true;
}

// Low byte first: 0x34 0x12 reads as 0x1234.
bool BinaryReader::getU16(uint16_t& v) {
    if (!need(2, "a value")) return false;
    v = uint16_t(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
}

bool BinaryReader::getU32(uint32_t& v) {
    if (!need(4, "a value")) return false;
    v = 0;
    // The cast comes before the shift because a plain byte promotes to signed int, which a shift
    // by 24 could overflow.
    for (int i = 0; i < 4; ++i) v |= uint32_t(bytes_[pos_ + size_t(i)]) << (8 * i);
    pos_ += 4;
    return true;
}

bool BinaryReader::getU64(uint64_t& v) {
    if (!need(8, "a value")) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(bytes_[pos_ + size_t(i)]) << (8 * i);
    pos_ += 8;
    return true;
}

// Checks magic, format version, schema id and schema version in stored order. Schema versions
// start at 1, and anything up to maxSchemaVersion is accepted, so the caller must handle the older
// ones by the number returned. `version` may be null and is written only on success.
bool BinaryReader::readHeader(std::string_view schemaId, uint32_t maxSchemaVersion, uint32_t* version) {
    if (!need(4, "the header")) return false;
    if (std::memcmp(bytes_.data() + pos_, BinaryFormat::kMagic, 4) != 0) {
        fail("not a stored model (bad magic)");
        return false;
    }
    pos_ += 4;
    uint16_t format = 0;
    if (!getU16(format)) return false;
    if (format != BinaryFormat::kVersion) {
        fail("unknown format version " + std::to_string(format));
        return false;
    }
    size_t idLength = 0;
    if (!readLengthPrefixed("the schema id", BinaryFormat::kMaxSchemaIdLength, idLength)) return false;
    std::string_view id(reinterpret_cast<const char*>(bytes_.data() + pos_), idLength);
    if (id != schemaId) {
        fail("stored model is of another kind");
        return false;
    }
    pos_ += idLength;
    uint32_t v = 0;
    if (!getU32(v)) return false;
    if (v == 0 || v > maxSchemaVersion) {
        fail("unsupported model version " + std::to_string(v));
        return false;
    }
    if (version) *version = v;
    return true;
}

// Looks at the tag before stepping over it, so a mismatch leaves the cursor, and the reported
// position, on the tag itself.
bool BinaryReader::expectTag(BinaryTag tag) {
    if (!need(1, "a value")) return false;
    uint8_t got = bytes_[pos_];
    if (got != uint8_t(tag)) {
        fail(std::string("expected ") + binaryTagName(tag) + ", found tag " + std::to_string(got));
        return false;
    }
    ++pos_;
    return true;
}

// On success the cursor stands on the first byte of the body, and the caller must advance it by
// `length`. As length never exceeds remaining(), pos_ + length stays inside the current record or
// input.
bool BinaryReader::readLengthPrefixed(std::string_view what, uint32_t maxLength, size_t& length) {
    uint32_t n = 0;
    if (!getU32(n)) return false;
    // The check that matters: a length is believed only when the bytes are there.
    if (n > remaining()) {
        fail(std::string(what) + " claims " + std::to_string(n) + " bytes but " + std::to_string(remaining()) +
             " are left");
        return false;
    }
    if (n > maxLength) {
        fail(std::string(what) + " longer than " + std::to_string(maxLength) + " bytes");
        return false;
    }
    length = n;
    return true;
}

bool BinaryReader::readBool(bool& out) {
    uint8_t v = 0;
    if (!expectTag(BinaryTag::Bool) || !getU8(v)) return false;
    if (v > 1) {
        fail("bool value " + std::to_string(v));
        return false;
    }
    out = v == 1;
    return true;
}

bool BinaryReader::readInt32(int32_t& out) {
    uint32_t v = 0;
    if (!expectTag(BinaryTag::Int32) || !getU32(v)) return false;
    // The conversion keeps the bit pattern: 0xFFFFFFFF becomes -1.
    out = int32_t(v);
    return true;
}

bool BinaryReader::readInt64(int64_t& out) {
    uint64_t v = 0;
    if (!expectTag(BinaryTag::Int64) || !getU64(v)) return false;
    out = int64_t(v);
    return true;
}

bool BinaryReader::readFloat(float& out) {
    uint32_t bits = 0;
    if (!expectTag(BinaryTag::Float) || !getU32(bits)) return false;
    float v;
    // Copying the bits is the well-defined way to reinterpret them as a float. `out` is assigned
    // only after the finite check, so a refused value leaves it alone.
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) {
        fail("float value is not finite");
        return false;
    }
    out = v;
    return true;
}

bool BinaryReader::readDouble(double& out) {
    uint64_t bits = 0;
    if (!expectTag(BinaryTag::Double) || !getU64(bits)) return false;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) {
        fail("double value is not finite");
        return false;
    }
    out = v;
    return true;
}

bool BinaryReader::readChar16(char16_t& out) {
    uint16_t v = 0;
    if (!expectTag(BinaryTag::Char16) || !getU16(v)) return false;
    out = char16_t(v);
    return true;
}

bool BinaryReader::readString(std::string& out, uint32_t maxLength) {
    size_t n = 0;
    if (!expectTag(BinaryTag::String) || !readLengthPrefixed("string", maxLength, n)) return false;
    out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return true;
}

bool BinaryReader::readBytes(std::vector<uint8_t>& out, uint32_t maxLength) {
    size_t n = 0;
    if (!expectTag(BinaryTag::Bytes) || !readLengthPrefixed("byte block", maxLength, n)) return false;
    out.assign(bytes_.begin() + std::ptrdiff_t(pos_), bytes_.begin() + std::ptrdiff_t(pos_ + n));
    pos_ += n;
    return true;
}

// Opens a list; the caller then reads `count` values and calls endList(). With 10 bytes left, a
// count of 6 is refused, because 6 values need at least 12 bytes. This keeps a caller that
// reserves space by count within the size of the input.
bool BinaryReader::beginList(uint32_t& count, uint32_t maxCount) {
    if (!expectTag(BinaryTag::List)) return false;
    uint32_t n = 0;
    if (!getU32(n)) return false;
    // The smallest value (a bool) takes two bytes, so a true count is at most half the bytes left.
    if (n > remaining() / 2) {
        fail("list claims " + std::to_string(n) + " values but " + std::to_string(remaining()) + " bytes are left");
        return false;
    }
    if (n > maxCount) {
        fail("list of " + std::to_string(n) + " values, more than " + std::to_string(maxCount));
        return false;
    }
    // Open records and open lists share one limit: with 64 of them open, another is refused.
    if (int(recordEnds_.size()) + listDepth_ >= BinaryFormat::kMaxDepth) {
        fail("nesting deeper than the format allows");
        return false;
    }
    ++listDepth_;
    count = n;
    return true;
}

bool BinaryReader::endList() {
    if (!ok()) return false;
    if (listDepth_ == 0) {
        fail("endList without a list");
        return false;
    }
    --listDepth_;
    return true;
}

// The new end never lies past the enclosing one, because the length was checked against
// remaining(), so the stacked ends stay properly nested.
bool BinaryReader::beginRecord() {
    size_t n = 0;
    if (!expectTag(BinaryTag::Record) || !readLengthPrefixed("record", UINT32_MAX, n)) return false;
    if (int(recordEnds_.size()) + listDepth_ >= BinaryFormat::kMaxDepth) {
        fail("nesting deeper than the format allows");
        return false;
    }
    recordEnds_.push_back(pos_ + n);
    return true;
}

bool BinaryReader::endRecord() {
    if (!ok()) return false;
    if (recordEnds_.empty()) {
        fail("endRecord without a record");
        return false;
    }
    // Jumps to the recorded end wherever reading stopped: if the body has 12 bytes and the caller
    // read 8, the last 4 are passed over.
    pos_ = recordEnds_.back();
    recordEnds_.pop_back();
    return true;
}

bool BinaryReader::skipValue() { return skipValueAt(int(recordEnds_.size()) + listDepth_); }

// Steps over one value of whatever type its tag names. Bool, float and double go through their
// readers, so a skipped value must still be valid. The depth limit also bounds the recursion
// through nested lists.
bool BinaryReader::skipValueAt(int depth) {
    if (!need(1, "a value")) return false;
    if (depth >= BinaryFormat::kMaxDepth) {
        fail("nesting deeper than the format allows");
        return false;
    }
    auto tag = BinaryTag(bytes_[pos_]);
    switch (tag) {
        case BinaryTag::Bool: {
            bool b;
            return readBool(b);
        }
        case BinaryTag::Int32:
            ++pos_;
            // The comma expression advances the cursor and yields true, but only once need() has
            // succeeded.
            return need(4, "a value") && (pos_ += 4, true);
        case BinaryTag::Int64:
            ++pos_;
            return need(8, "a value") && (pos_ += 8, true);
        case BinaryTag::Float: {
            float f;
            return readFloat(f);
        }
        case BinaryTag::Double: {
            double d;
            return readDouble(d);
        }
        case BinaryTag::Char16:
            ++pos_;
            return need(2, "a value") && (pos_ += 2, true);
        case BinaryTag::String:
        case BinaryTag::Bytes: {
            ++pos_;
            size_t n = 0;
            if (!readLengthPrefixed("string", UINT32_MAX, n)) return false;
            pos_ += n;
            return true;
        }
        case BinaryTag::List: {
            uint32_t count = 0;
            if (!beginList(count)) return false;
            // List items carry no total length, so each must be skipped in turn to find the end.
            for (uint32_t i = 0; i < count; ++i)
                if (!skipValueAt(depth + 1)) return false;
            return endList();
        }
        case BinaryTag::Record: {
            // The stored length leads straight to the end, so the fields inside are not examined.
            if (!beginRecord()) return false;
            return endRecord();
        }
    }
    // The size of an unknown value cannot be known, so there is no way to step over it.
    fail("unknown tag " + std::to_string(unsigned(tag)));
    return false;
}

// Call after the last value: it succeeds only when every list and record is closed and the whole
// input is consumed, so trailing bytes count as an error.
bool BinaryReader::finish() {
    if (!ok()) return false;
    if (!recordEnds_.empty() || listDepth_ != 0) {
        fail("a list or record was left open");
        return false;
    }
    if (pos_ != bytes_.size()) {
        fail(std::to_string(bytes_.size() - pos_) + " bytes left over after the model");
        return false;
    }
    return true;
}

}  // namespace engine
