#pragma once
// UIFont: a TrueType font rasterised with stb_truetype into glyph atlases.
// Labels and the immediate GUI measure and draw with it.
//
// A face is the glyph set at one raster size. Requested sizes snap up to the
// next of a few raster sizes (12 ... 64 px) and draw scaled down from it, so a
// screen full of labels at assorted sizes shares a handful of atlas textures
// (and so a handful of draw batches). Larger sizes scale the 64 px face up.
// Covered: printable ASCII, Latin-1 and a few typographic marks; any other
// character draws as '?'.
//
// The default font is DejaVu Sans from Debian's fonts-dejavu-core. Without a
// readable font file the font still measures text (every glyph a blank half-em)
// and draws nothing, so a missing font costs the text, never the game.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

struct UIGlyph {
    // Quad relative to the pen on the baseline, in raster pixels, y down.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Texture coordinates, v up (row 0 of the texture is the bottom).
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
    bool visible = false;  // has pixels (space has none)
};

class UIFontFace {
public:
    int rasterSize() const { return rasterSize_; }
    // Scaled metrics at the raster size, pixels.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }  // negative, below the baseline
    const Texture2DPtr& texture() const { return texture_; }
    const UIGlyph& glyph(char32_t codepoint) const;

private:
    friend class UIFont;
    int rasterSize_ = 0;
    float ascent_ = 0, descent_ = 0;
    Texture2DPtr texture_;
    std::array<UIGlyph, 256> latin_{};
    std::unordered_map<char32_t, UIGlyph> extra_;
    UIGlyph missing_;
};

class UIFont {
public:
    // DejaVu Sans; never null.
    static std::shared_ptr<UIFont> defaultFont();
    // A font file; a missing or unreadable file logs "Font not found: <path>"
    // or "Font could not be read: <path>" and gives the default font.
    static std::shared_ptr<UIFont> load(const std::filesystem::path& path);
    // Drops the cached default font and its atlases (tests, scene reloads).
    static void resetStatics();

    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    const std::string& name() const { return name_; }
    // False for the blank stand-in used when no font file could be read.
    bool valid() const { return valid_; }

    // The face a requested size draws from, built on first use.
    const UIFontFace& faceFor(float fontSize);
    static int rasterSizeFor(float fontSize);

    UIFont(const UIFont&) = delete;
    UIFont& operator=(const UIFont&) = delete;
    ~UIFont();

private:
    UIFont() = default;
    bool init(std::vector<uint8_t> data, std::string name);
    void buildFace(UIFontFace& face, int size);

    struct Info;
    std::unique_ptr<Info> info_;
    std::vector<uint8_t> data_;
    std::string name_;
    bool valid_ = false;
    std::unordered_map<int, std::unique_ptr<UIFontFace>> faces_;
};

using UIFontPtr = std::shared_ptr<UIFont>;

}  // namespace engine
