/*
 * Reads and decodes an image on a worker thread, then hands the result over as a texture. The
 * worker fills the result fields and sets finished_ last; takeTexture refuses until then, so the
 * plain fields need no lock.
 */
#include "services/cached_image.h"

#include <cstring>

#include "engine/services/data_files.h"

CachedImageLoad::CachedImageLoad(std::string fileName) {
    worker_ = std::thread([this, name = std::move(fileName)] {
        auto bytes = engine::DataFiles::read(name, &error_);
        if (!bytes) {
            readFailed_ = true;
        } else if (auto image = engine::ImageDecoder::decodeRgba(*bytes, &error_)) {
            width_ = image->width;
            height_ = image->height;
            pixels_ = bottomUpPixels(*image);
        } else {
            decodeFailed_ = true;
        }
        // The release store pairs with the acquire load in done(): whoever sees true also sees the
        // fields written above, which are not atomic themselves.
        finished_.store(true, std::memory_order_release);
    });
}

CachedImageLoad::~CachedImageLoad() {
    if (worker_.joinable()) worker_.join();
}

engine::Texture2DPtr CachedImageLoad::takeTexture(const std::string& name) {
    if (!done() || readFailed_ || decodeFailed_ || pixels_.empty()) return nullptr;
    // The move empties pixels_, so a second call returns null.
    return advertTexture(width_, height_, std::move(pixels_), name);
}

std::vector<engine::Color32> bottomUpPixels(const engine::RgbaImage& image) {
    std::vector<engine::Color32> pixels(size_t(image.width) * size_t(image.height));
    const size_t rowBytes = size_t(image.width) * 4;
    // With height 3, source row 0 lands in row 2 and row 2 in row 0.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&pixels[size_t(image.height - 1 - y) * size_t(image.width)], &image.pixels[size_t(y) * rowBytes],
                    rowBytes);
    return pixels;
}

engine::Texture2DPtr advertTexture(int width, int height, std::vector<engine::Color32> pixels, const std::string& name) {
    auto texture = std::make_shared<engine::Texture2D>(width, height, std::move(pixels));
    texture->name = name;
    texture->wrapMode = engine::TextureWrapMode::Clamp;
    return texture;
}
