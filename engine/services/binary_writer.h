#pragma once
// Writes one model in the format of binary_format.h. Misuse (a list that gets
// more or fewer values than announced, a record left open, a non-finite float)
// marks the writer failed; finish() then gives no bytes and error() says why.
//
//   BinaryWriter w("feed-model", 1);
//   w.beginRecord(); w.writeString(name); w.writeInt32(count); w.endRecord();
//   std::vector<uint8_t> bytes = w.finish();

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/binary_format.h"

namespace engine {

class BinaryWriter {
public:
    BinaryWriter(std::string_view schemaId, uint32_t schemaVersion);

    void writeBool(bool value);
    void writeInt32(int32_t value);
    void writeInt64(int64_t value);
    void writeFloat(float value);
    void writeDouble(double value);
    void writeChar16(char16_t value);
    void writeString(std::string_view value);
    void writeBytes(std::span<const uint8_t> value);

    // A list of exactly `count` values, closed by endList().
    void beginList(size_t count);
    void endList();
    void beginRecord();
    void endRecord();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The bytes, or an empty vector when the writer failed or a list or record is still open.
    std::vector<uint8_t> finish();

private:
    struct Frame {
        bool isRecord;
        size_t expected;       // lists: announced count
        size_t written = 0;    // values written directly inside
        size_t lengthAt = 0;   // records: where the body length goes
    };
    void fail(std::string why);
    bool beginValue(BinaryTag tag);
    void putU16(uint16_t v);
    void putU32(uint32_t v);
    void putU64(uint64_t v);
    bool putLength(size_t size);

    std::vector<uint8_t> bytes_;
    std::vector<Frame> frames_;
    std::string error_;
    bool finished_ = false;
};

}  // namespace engine
