/*
 * Holds the CPU side of textures: decoding images into pixels, editing them, and standing in a
 * placeholder when an image can't be loaded. Both file and memory loading go through one decoding
 * step that changes the texture only after it has succeeded. Changes reach the GPU through the
 * version number, which whole-image operations raise themselves and single-pixel edits leave to
 * the caller. Render textures keep no pixels here and ask the active backend for them.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>

#include "engine/core/log.h"
#include "engine/render/render_backend.h"
#include "engine/scene/resource_id.h"
#include "engine/core/image_decoder.h"

namespace engine {

// A size of at least 1 x 1 keeps the pixel array from being empty and gives getPixel's clamping a
// valid range. The id is released in the destructor, and copying is disabled, so no two textures
// release the same one.
Texture::Texture(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), id_(newResourceId()) {}
Texture::~Texture() { releaseResourceId(id_); }

// The size comes from the members, which the base has already clamped, not from the raw arguments.
Texture2D::Texture2D(int width, int height)
    : Texture(width, height), pixels_(static_cast<size_t>(width_) * height_, Color32(255, 255, 255, 255)) {}

Texture2D::Texture2D(int width, int height, std::vector<Color32> pixels) : Texture(width, height) {
    // Pixels of the right size are taken as they are, without first filling a
    // white image they would replace (a 1024 x 512 image is 2 MB).
    if (pixels.size() == static_cast<size_t>(width_) * height_)
        pixels_ = std::move(pixels);
    else
        pixels_.assign(static_cast<size_t>(width_) * height_, Color32(255, 255, 255, 255));
}

// Reports failure through `error` without logging, so that load() can name the path and
// loadImage() the texture.
bool Texture2D::decodeInto(const uint8_t* data, size_t size, std::string& error) {
    if (!data || size == 0) {
        error = "no image data";
        return false;
    }
    auto decoded = ImageDecoder::decodeRgba(std::span<const uint8_t>(data, size), &error);
    if (!decoded) return false;
    const int w = decoded->width, h = decoded->height;
    std::vector<Color32> pixels(static_cast<size_t>(w) * h);
    // Image files run top-down; textures keep row 0 at the bottom.
    for (int y = 0; y < h; ++y) {
        // Rows are read in reverse at 4 bytes a pixel: in an image 4 rows high, y = 0 takes source
        // row 3.
        const uint8_t* src = decoded->pixels.data() + static_cast<size_t>(h - 1 - y) * w * 4;
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] = Color32(src[x * 4], src[x * 4 + 1], src[x * 4 + 2], src[x * 4 + 3]);
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(pixels);
    // A placeholder that later receives a real image stops counting as one.
    placeholder_ = false;
    ++version_;
    return true;
}

bool Texture2D::loadImage(const uint8_t* data, size_t size) {
    std::string error;
    if (decodeInto(data, size, error)) return true;
    Log::warning("Texture could not be decoded: " + name + " (" + error + ")");
    return false;
}

// Each failure gets its own placeholder, so naming it or loading into it later does not affect
// another.
static std::shared_ptr<Texture2D> makePlaceholder(const std::string& name) {
    auto t = Texture2D::magentaPlaceholder();
    t->name = name;
    return t;
}

// For "wall.png" a loaded texture is named "wall", while the placeholder keeps the full
// "wall.png".
std::shared_ptr<Texture2D> Texture2D::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::warning("Texture not found: " + path.string());
        return makePlaceholder(path.filename().string());
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // yields no bytes, which decodeInto() rejects.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto t = std::make_shared<Texture2D>(1, 1);
    t->name = path.stem().string();
    std::string error;
    if (!t->decodeInto(bytes.data(), bytes.size(), error)) {
        Log::warning("Texture could not be decoded: " + path.string() + " (" + error + ")");
        return makePlaceholder(path.filename().string());
    }
    return t;
}

std::shared_ptr<Texture2D> Texture2D::loadFromMemory(const uint8_t* data, size_t size, const std::string& name) {
    auto t = std::make_shared<Texture2D>(1, 1);
    t->name = name;
    // loadImage() has already logged the reason, so nothing is logged here.
    if (!t->loadImage(data, size)) return makePlaceholder(name);
    return t;
}

std::shared_ptr<Texture2D> Texture2D::magentaPlaceholder() {
    auto t = std::make_shared<Texture2D>(8, 8);
    std::fill(t->pixels_.begin(), t->pixels_.end(), Color32(255, 0, 255, 255));
    t->placeholder_ = true;
    t->name = "placeholder";
    return t;
}

// One instance, created on first use and shared by every caller, so an edit to it would show
// everywhere it is used.
std::shared_ptr<Texture2D> Texture2D::whiteTexture() {
    static std::shared_ptr<Texture2D> white = [] {
        auto t = std::make_shared<Texture2D>(4, 4);
        t->name = "white";
        return t;
    }();
    return white;
}

// Coordinates outside the image read the nearest edge pixel: x = -1 gives column 0. Writes outside
// it are ignored instead.
Color Texture2D::getPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

// Leaves the version alone, so many pixels can be set and then uploaded once with apply().
void Texture2D::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = Color32(c);
}

void Texture2D::setPixels(std::vector<Color32> pixels) {
    if (pixels.size() != static_cast<size_t>(width_) * height_) {
        Log::error("Texture2D.setPixels: the array size does not match the texture (" + name + ")");
        return;
    }
    pixels_ = std::move(pixels);
    ++version_;
}

// The old image is not scaled or kept; the texture is opaque white afterwards.
void Texture2D::resize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    pixels_.assign(static_cast<size_t>(width_) * height_, Color32(255, 255, 255, 255));
    ++version_;
}

RenderTexture::RenderTexture(int width, int height, int depthBits) : Texture(width, height), depthBits_(depthBits) {}

void RenderTexture::setSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    ++version_;
}

bool RenderTexture::readPixels(std::vector<Color32>& out) const {
    RenderBackend* backend = RenderBackend::active();
    // Emptied before the backend is asked, so without an active backend the caller gets false and
    // no stale pixels.
    out.clear();
    return backend && backend->readRenderTexture(*this, out);
}

}  // namespace engine
