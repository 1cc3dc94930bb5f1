#pragma once
// Decodes PNG and JPEG bytes (downloaded, cached or bundled) to 8-bit RGBA,
// first row at the top. This is the only image decoder in the program: the
// texture loader and the HTTP client both come through here.
//
// Only the two formats the game ships and downloads are read, each by the
// library made for it (libpng, libjpeg-turbo), so a hostile file meets code
// that is fuzzed and patched upstream. Anything else is refused, as is:
//  - a size of 0 or one over kMaxDimension on a side or kMaxPixels in all,
//    found from the header before any pixel memory is taken ("too large");
//  - a PNG with a bad chunk CRC or zlib checksum, or cut short anywhere
//    before its end chunk;
//  - a JPEG that ends before its last scan, or that its library refuses.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, rows top to bottom
};

class ImageDecoder {
public:
    static constexpr int kMaxDimension = 8192;
    static constexpr int64_t kMaxPixels = 16 * 1024 * 1024;

    // On failure `error` holds one short reason (no file name: the caller has it).
    static std::optional<RgbaImage> decodeRgba(std::span<const uint8_t> bytes, std::string* error = nullptr);
};

}  // namespace engine
