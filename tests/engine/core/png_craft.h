#pragma once
// Builds PNG files byte by byte, so a test can get every checksum and length
// exactly right, or exactly wrong. The pixel data goes in stored (level 0)
// deflate blocks: no compressor is needed, and the zlib checksum sits at a
// known place.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace png_craft {

inline uint32_t crc32(const std::string& bytes, uint32_t crc = 0) {
    crc = ~crc;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline uint32_t adler32(const std::string& bytes) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

inline void put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xff);
}

inline std::string chunk(const std::string& type, const std::string& data) {
    std::string out;
    put32(out, uint32_t(data.size()));
    out += type + data;
    put32(out, crc32(type + data));
    return out;
}

// A zlib stream of stored blocks; `adlerDelta` spoils the checksum on purpose.
inline std::string zlibStored(const std::string& raw, uint32_t adlerDelta = 0) {
    std::string out = "\x78\x01";
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(raw.size() - pos, 65535);
        const bool last = pos + n == raw.size();
        out += char(last ? 1 : 0);
        out += char(n & 0xff);
        out += char(n >> 8);
        out += char(~n & 0xff);
        out += char((~n >> 8) & 0xff);
        out.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    put32(out, adler32(raw) + adlerDelta);
    return out;
}

struct Png {
    uint32_t width = 1, height = 1;
    uint8_t bitDepth = 8, colorType = 6;  // 6: RGBA
    // Scanlines as stored: each row starts with its filter byte (0 = none).
    std::string raw;
    std::vector<std::string> beforeImage;  // whole chunks between IHDR and IDAT (PLTE, tRNS, tEXt...)
    uint32_t adlerDelta = 0;

    std::string ihdr() const {
        std::string d;
        put32(d, width);
        put32(d, height);
        d += char(bitDepth);
        d += char(colorType);
        d += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
        return chunk("IHDR", d);
    }
    std::string bytes() const {
        std::string out = "\x89PNG\r\n\x1a\n";
        out += ihdr();
        for (const auto& c : beforeImage) out += c;
        out += chunk("IDAT", zlibStored(raw, adlerDelta));
        out += chunk("IEND", "");
        return out;
    }
};

// RGBA rows, top first, each width * 4 bytes.
inline Png rgba(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
    Png p;
    p.width = width;
    p.height = height;
    for (uint32_t y = 0; y < height; ++y) {
        p.raw += '\0';
        p.raw.append(reinterpret_cast<const char*>(pixels.data()) + size_t(y) * width * 4, size_t(width) * 4);
    }
    return p;
}

// Offset of the first chunk of `type` (its length field), or npos.
inline size_t findChunk(const std::string& png, const std::string& type) {
    size_t pos = 8;
    while (pos + 8 <= png.size()) {
        const uint32_t len = (uint32_t(uint8_t(png[pos])) << 24) | (uint32_t(uint8_t(png[pos + 1])) << 16) |
                             (uint32_t(uint8_t(png[pos + 2])) << 8) | uint32_t(uint8_t(png[pos + 3]));
        if (png.compare(pos + 4, 4, type) == 0) return pos;
        pos += 12 + size_t(len);
    }
    return std::string::npos;
}

}  // namespace png_craft
