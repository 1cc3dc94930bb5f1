#pragma once
// CachedImageLoad: an advert image read from its cache file in the data
// folder and decoded on a worker thread, so that a large image never stalls
// a frame. The main thread polls done() once per frame and then only wraps
// the finished pixels in a texture. The destructor waits for the worker.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/texture.h"
#include "engine/core/image_decoder.h"

class CachedImageLoad {
public:
    explicit CachedImageLoad(std::string fileName);
    ~CachedImageLoad();
    CachedImageLoad(const CachedImageLoad&) = delete;
    CachedImageLoad& operator=(const CachedImageLoad&) = delete;

    bool done() const { return finished_.load(std::memory_order_acquire); }
    // Once done: the file could not be read, or it is not an image.
    bool readFailed() const { return readFailed_; }
    bool decodeFailed() const { return decodeFailed_; }
    const std::string& error() const { return error_; }
    // Once done and decoded: the image as a texture (clamped, named); null otherwise.
    engine::Texture2DPtr takeTexture(const std::string& name);

private:
    std::atomic<bool> finished_{false};
    bool readFailed_ = false;
    bool decodeFailed_ = false;
    std::string error_;
    int width_ = 0;
    int height_ = 0;
    std::vector<engine::Color32> pixels_;
    std::thread worker_;
};

// Decoded images arrive with their first row at the top; textures keep row 0 at the bottom.
std::vector<engine::Color32> bottomUpPixels(const engine::RgbaImage& image);
// A texture of a decoded image, for adverts: clamped at its edges.
engine::Texture2DPtr advertTexture(int width, int height, std::vector<engine::Color32> pixels, const std::string& name);
