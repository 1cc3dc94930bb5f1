/*
 * Turns encoded image bytes into an RgbaImage through stb_image. The header is checked against the
 * size limits first, and only then are the pixels decoded and copied into a vector the result
 * owns. Every failure passes through one helper that fills the optional error text.
 */
#include "engine/services/image_decoder.h"

#include <climits>

// The one place stb_image's code is compiled; STB_IMAGE_STATIC keeps its
// symbols inside this file so no other copy in the program can clash with it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 8192
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace engine {

std::optional<RgbaImage> ImageDecoder::decodeRgba(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<RgbaImage> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no image data");
    // stb_image takes the length as an int, so a larger size would be cut by the casts below.
    if (bytes.size() > size_t(INT_MAX)) return fail("image data too large");
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels))
        return fail(std::string("not an image: ") + stbi_failure_reason());
    // Both limits are needed: 8192x8192 passes the side check but has 67108864 pixels, four times
    // kMaxPixels, while 4096x4096 is exactly at the limit and passes.
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension || int64_t(w) * h > kMaxPixels)
        return fail("image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too large");
    // The last argument forces four bytes per pixel whatever the file holds; channels receives the
    // file's own count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!data) return fail(std::string("image decode failed: ") + stbi_failure_reason());
    RgbaImage image;
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return image;
}

}  // namespace engine
