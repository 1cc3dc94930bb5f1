#pragma once
// Our versioned binary format for stored models.
//
//   header : magic "CDBS", format version (u16), schema id (string body:
//            u32 length + bytes), schema version (u32)
//   value  : a one-byte tag, then the payload of that tag
//     Bool   u8 0 or 1          Int32  4 bytes     Int64  8 bytes
//     Float  4 bytes, finite    Double 8 bytes, finite
//     Char16 2 bytes            String/Bytes  u32 length + bytes
//     List   u32 count, then count values
//     Record u32 byte length of the body, then the body's values
//
// Everything is little-endian. A record carries its byte length so a reader
// can skip fields that a newer writer appended at the end of a record.

#include <cstdint>

namespace engine {

enum class BinaryTag : uint8_t {
    Bool = 1,
    Int32 = 2,
    Int64 = 3,
    Float = 4,
    Double = 5,
    Char16 = 6,
    String = 7,
    Bytes = 8,
    List = 9,
    Record = 10,
};

const char* binaryTagName(BinaryTag tag);

struct BinaryFormat {
    static constexpr uint8_t kMagic[4] = {'C', 'D', 'B', 'S'};
    static constexpr uint16_t kVersion = 1;
    // Records and lists nest at most this deep; no stored model comes near it.
    static constexpr int kMaxDepth = 64;
    static constexpr uint32_t kMaxSchemaIdLength = 64;
};

}  // namespace engine
