#pragma once
// Reads the format of binary_format.h from untrusted bytes (the stored model
// comes back through the preferences store, which anyone can edit). Every
// length, count and value is checked against the bytes that are left before it
// is used, and nothing is allocated from a size read off the input until that
// check has passed. The first failure sticks: later reads return false and
// leave their outputs untouched, and error() names the first fault.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/binary_format.h"

namespace engine {

class BinaryReader {
public:
    // Strings and byte blocks longer than this are refused even when the input holds them.
    static constexpr uint32_t kDefaultMaxLength = 16u * 1024u * 1024u;

    explicit BinaryReader(std::span<const uint8_t> bytes);

    // Checks the magic, the format version and the schema id, and accepts
    // schema versions 1..maxSchemaVersion; the version read goes to *version.
    bool readHeader(std::string_view schemaId, uint32_t maxSchemaVersion, uint32_t* version = nullptr);

    bool readBool(bool& out);
    bool readInt32(int32_t& out);
    bool readInt64(int64_t& out);
    bool readFloat(float& out);
    bool readDouble(double& out);
    bool readChar16(char16_t& out);
    bool readString(std::string& out, uint32_t maxLength = kDefaultMaxLength);
    bool readBytes(std::vector<uint8_t>& out, uint32_t maxLength = kDefaultMaxLength);

    // The count is checked against the bytes left (every value takes at least
    // two bytes) and against maxCount.
    bool beginList(uint32_t& count, uint32_t maxCount = UINT32_MAX);
    bool endList();
    bool beginRecord();
    // Skips what is left of the record (fields of a newer writer) and closes it.
    bool endRecord();
    // Skips one value of any type.
    bool skipValue();

    // True when everything was read cleanly, no list or record is open and no byte is left over.
    bool finish();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Bytes left in the innermost open record (or the input).
    size_t remaining() const;
    // Marks the input bad for a reason the model found (for example a count out of range).
    void fail(std::string why);

private:
    bool expectTag(BinaryTag tag);
    bool need(size_t bytes, const char* what);
    bool getU8(uint8_t& v);
    bool getU16(uint16_t& v);
    bool getU32(uint32_t& v);
    bool getU64(uint64_t& v);
    bool readLengthPrefixed(std::string_view what, uint32_t maxLength, size_t& length);
    bool skipValueAt(int depth);

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    std::vector<size_t> recordEnds_;
    int listDepth_ = 0;
    std::string error_;
};

}  // namespace engine
