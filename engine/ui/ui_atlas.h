#pragma once
// UIAtlas: named sprites in one texture. Sprite rectangles are in texture
// pixels measured from the top-left corner (as image editors show them);
// borders are the nine-slice margins in pixels.
//
// Atlases are built from images made in code (content generates its sprite
// art): build() packs them into one texture with a gutter of repeated edge
// pixels round each sprite, so bilinear sampling never bleeds a neighbour in.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector4.h"
#include "engine/math/rect.h"
#include "engine/render/texture.h"

namespace engine {

struct UISpriteData {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // texture pixels, top-left origin
    int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
    bool hasBorder() const { return borderLeft | borderRight | borderTop | borderBottom; }
};

// One sprite image for build(): pixels row 0 at the bottom, width x height.
struct UISpriteImage {
    std::string name;
    int width = 0, height = 0;
    std::vector<Color32> pixels;
    int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;

    // A filled image; handy for flat-colour sprites.
    static UISpriteImage solid(std::string name, int width, int height, Color32 color);
};

class UIAtlas {
public:
    UIAtlas() = default;
    UIAtlas(Texture2DPtr texture, std::string name = "");

    const std::string& name() const { return name_; }
    const Texture2DPtr& texture() const { return texture_; }
    void setTexture(Texture2DPtr texture) { texture_ = std::move(texture); }

    // Null when missing.
    const UISpriteData* getSprite(const std::string& name) const;
    // Adds or replaces by name.
    void addSprite(UISpriteData sprite);
    const std::vector<UISpriteData>& sprites() const { return sprites_; }
    std::vector<std::string> spriteNames() const;

    // Texture coordinates of a pixel rectangle (top-left origin): u0, v0, u1, v1 with v up.
    Vector4 uvOf(float x, float y, float width, float height) const;

    // Packs the images into a new atlas; images with no pixels or a size that
    // does not match their pixel count are logged and left out.
    static std::shared_ptr<UIAtlas> build(std::vector<UISpriteImage> images, std::string name);

private:
    std::string name_;
    Texture2DPtr texture_;
    std::vector<UISpriteData> sprites_;
    std::unordered_map<std::string, size_t> index_;
};

using UIAtlasPtr = std::shared_ptr<UIAtlas>;

}  // namespace engine
