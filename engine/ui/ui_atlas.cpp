/*
 * Keeps named sprite rectangles over one texture and can pack loose images into such a texture.
 * build() drops unusable images, places the rest on shelves, copies their pixels with a repeated
 * edge and registers each through addSprite. Sprite rectangles count y down from the top while
 * texture rows and v count up from the bottom, so both build() and uvOf() flip y. The sprite
 * vector holds the data and the index maps a name to its position there.
 */
#include "engine/ui/ui_atlas.h"

#include <algorithm>
#include <numeric>

#include "engine/core/log.h"

namespace engine {

UISpriteImage UISpriteImage::solid(std::string name, int width, int height, Color32 color) {
    UISpriteImage img;
    img.name = std::move(name);
    img.width = width;
    img.height = height;
    // Negative sizes are raised to 0 before the multiplication; converted to size_t they would ask
    // for a huge buffer.
    img.pixels.assign(static_cast<size_t>(std::max(0, width)) * std::max(0, height), color);
    return img;
}

UIAtlas::UIAtlas(Texture2DPtr texture, std::string name) : name_(std::move(name)), texture_(std::move(texture)) {}

const UISpriteData* UIAtlas::getSprite(const std::string& name) const {
    auto it = index_.find(name);
    // Points into the sprite vector, so do not keep it across addSprite(), which may reallocate.
    return it == index_.end() ? nullptr : &sprites_[it->second];
}

void UIAtlas::addSprite(UISpriteData sprite) {
    auto it = index_.find(sprite.name);
    if (it != index_.end()) {
        // Replaced in place, so positions held in the index stay valid.
        sprites_[it->second] = std::move(sprite);
        return;
    }
    // The name is copied as the key and the position taken before the sprite is moved into the
    // vector.
    index_[sprite.name] = sprites_.size();
    sprites_.push_back(std::move(sprite));
}

std::vector<std::string> UIAtlas::spriteNames() const {
    std::vector<std::string> names;
    for (const auto& s : sprites_) names.push_back(s.name);
    return names;
}

Vector4 UIAtlas::uvOf(float x, float y, float width, float height) const {
    if (!texture_) return {0, 0, 1, 1};
    float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    // v0 is the lower edge. In a 64 x 64 texture, a 10 x 10 rectangle at (1, 1) gives u 1/64 to
    // 11/64 and v 53/64 to 63/64.
    return {x / tw, 1.0f - (y + height) / th, (x + width) / tw, 1.0f - y / th};
}

std::shared_ptr<UIAtlas> UIAtlas::build(std::vector<UISpriteImage> images, std::string name) {
    auto atlas = std::make_shared<UIAtlas>();
    atlas->name_ = name;
    // Done before any packing, since the arrays below are sized and indexed by the images that
    // remain.
    std::erase_if(images, [&](const UISpriteImage& img) {
        bool bad = img.width <= 0 || img.height <= 0 ||
                   img.pixels.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height);
        if (bad) Log::error("Atlas " + name + ": sprite image \"" + img.name + "\" has no usable pixels");
        return bad;
    });

    // Shelf packing, tallest first; each sprite takes a 1 px gutter each side.
    constexpr int kGutter = 1;
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorting indices leaves the images in their given order. With the tallest first, the first
    // sprite on a shelf sets its height and later ones fit under it.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return images[a].height > images[b].height; });
    long area = 0;
    int widest = 1;
    for (const auto& img : images) {
        area += static_cast<long>(img.width + 2 * kGutter) * (img.height + 2 * kGutter);
        widest = std::max(widest, img.width + 2 * kGutter);
    }
    // The smallest power of two, from 64 up, whose square holds the total area and whose width
    // holds the widest cell. A sprite 100 wide needs 102 with gutters, so at least 128.
    int texWidth = 64;
    while (static_cast<long>(texWidth) * texWidth < area || texWidth < widest) texWidth *= 2;

    struct Place { int x, y; };
    std::vector<Place> places(images.size());
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        int w = images[i].width + 2 * kGutter, h = images[i].height + 2 * kGutter;
        if (x + w > texWidth) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        places[i] = {x, y};
        x += w;
        shelf = std::max(shelf, h);
    }
    // Shelves waste some space, so the height comes from the real packing and the texture need not
    // be square. With no images it is 64 x 1 and transparent.
    int texHeight = 1;
    while (texHeight < y + shelf) texHeight *= 2;

    // Packing runs top-down; the texture's row 0 is the bottom.
    std::vector<Color32> pixels(static_cast<size_t>(texWidth) * texHeight, Color32(0, 0, 0, 0));
    for (size_t i = 0; i < images.size(); ++i) {
        const UISpriteImage& img = images[i];
        int ox = places[i].x + kGutter, oy = places[i].y + kGutter;  // top-left of the sprite, y down
        // Runs one pixel beyond the image on each side; the clamps below repeat the nearest edge
        // pixel there, corners included.
        for (int py = -kGutter; py < img.height + kGutter; ++py) {
            // Image rows run bottom-up: top row of the sprite is img row height-1.
            int srcRow = std::clamp(img.height - 1 - py, 0, img.height - 1);
            // For a sprite on the top shelf oy is 1, so py = -1 lands in row texHeight - 1, the
            // topmost.
            int dstRow = texHeight - 1 - (oy + py);
            for (int px = -kGutter; px < img.width + kGutter; ++px) {
                int srcCol = std::clamp(px, 0, img.width - 1);
                pixels[static_cast<size_t>(dstRow) * texWidth + (ox + px)] =
                    img.pixels[static_cast<size_t>(srcRow) * img.width + srcCol];
            }
        }
        UISpriteData d;
        d.name = img.name;
        // The stored rectangle leaves out the gutter, so its texture coordinates cover only the
        // sprite itself.
        d.x = ox;
        d.y = oy;
        d.width = img.width;
        d.height = img.height;
        d.borderLeft = img.borderLeft;
        d.borderRight = img.borderRight;
        d.borderTop = img.borderTop;
        d.borderBottom = img.borderBottom;
        atlas->addSprite(std::move(d));
    }
    atlas->texture_ = std::make_shared<Texture2D>(texWidth, texHeight, std::move(pixels));
    atlas->texture_->name = name;
    atlas->texture_->wrapMode = TextureWrapMode::Clamp;
    return atlas;
}

}  // namespace engine
