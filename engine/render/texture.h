#pragma once
// Textures: Texture2D holds RGBA pixels in memory (row 0 at the bottom, as GL
// and the game expect) and uploads them when drawn; RenderTexture is a GPU
// target a camera draws into.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"

namespace engine {

enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture {
public:
    Texture(int width, int height);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture();

    std::string name;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

    int width() const { return width_; }
    int height() const { return height_; }
    virtual bool isRenderTexture() const { return false; }

    uint64_t id() const { return id_; }
    // Bumped by pixel edits (apply) and size changes; the backend re-uploads.
    uint64_t version() const { return version_; }

protected:
    int width_;
    int height_;
    uint64_t id_;
    uint64_t version_ = 1;
};

class Texture2D : public Texture {
public:
    // Opaque white; sizes below 1 become 1.
    Texture2D(int width, int height);
    Texture2D(int width, int height, std::vector<Color32> pixels);

    // Decodes a PNG or JPEG file. A missing or unreadable file logs one line
    // ("Texture not found: <path>" or "Texture could not be decoded: <path> (<reason>)")
    // and gives a magenta placeholder, so the fault shows on screen without stopping play.
    static std::shared_ptr<Texture2D> load(const std::filesystem::path& path);
    // Same, from an encoded image in memory (downloaded images); `name` goes in the log.
    static std::shared_ptr<Texture2D> loadFromMemory(const uint8_t* data, size_t size, const std::string& name);
    // Replaces this texture's size and pixels from an encoded image; false (and
    // unchanged, with one log line naming the texture and the reason) when it
    // does not decode, is empty or is over the decoder's size cap.
    bool loadImage(const uint8_t* data, size_t size);

    static std::shared_ptr<Texture2D> magentaPlaceholder();
    static std::shared_ptr<Texture2D> whiteTexture();
    bool isPlaceholder() const { return placeholder_; }

    Color getPixel(int x, int y) const;  // clamped to the edges
    void setPixel(int x, int y, Color c);
    const std::vector<Color32>& pixels() const { return pixels_; }
    void setPixels(std::vector<Color32> pixels);  // ignored unless width x height long
    void resize(int width, int height);
    // Marks the edits for upload.
    void apply() { ++version_; }

private:
    bool decodeInto(const uint8_t* data, size_t size, std::string& error);

    std::vector<Color32> pixels_;
    bool placeholder_ = false;
};

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24);
    bool isRenderTexture() const override { return true; }
    int depthBits() const { return depthBits_; }
    // Changes size; the backend re-creates the target.
    void setSize(int width, int height);

    // The pixels of the last frame drawn into it, filled by the backend when it
    // draws (offscreen and windowed); empty for the headless one.
    bool readPixels(std::vector<Color32>& out) const;

private:
    int depthBits_;
};

using TexturePtr = std::shared_ptr<Texture>;
using Texture2DPtr = std::shared_ptr<Texture2D>;
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace engine
