#pragma once
// Decodes downloaded or cached image bytes (PNG, JPEG, ...) to 8-bit RGBA,
// first row at the top. Images larger than kMaxDimension on a side or
// kMaxPixels in all are refused before any pixel memory is taken.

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

    static std::optional<RgbaImage> decodeRgba(std::span<const uint8_t> bytes, std::string* error = nullptr);
};

}  // namespace engine
