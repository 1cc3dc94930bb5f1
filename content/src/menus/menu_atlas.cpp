/*
 * Paints the menu sprites from formulas and packs them into one atlas, with a symbol set that lets
 * labels show the two stars inline. images() describes each sprite as a coverage test plus a paint
 * function, and draw() turns the pair into pixels. build() stores the atlas and the symbols in two
 * function statics; atlas() and symbols() read those and call build() first if theirs is still
 * empty.
 */
#include "content/src/menus/menu_atlas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/math/color.h"

namespace menu_atlas {

namespace {

using engine::Color32;
using engine::UISpriteImage;

constexpr float kPi = 3.14159265358979f;

// A shape by its coverage test over a unit square (x, y in 0..1, y up),
// supersampled 4 x 4 per pixel so its edges are smooth at any size.
using Coverage = std::function<bool(float x, float y)>;
using Paint = std::function<Color32(float x, float y)>;

// Coverage becomes alpha: each pixel tests 16 points, and the share that falls inside scales the
// paint's own alpha. With 8 hits an opaque colour ends at 255 * 8 / 16 = 127. The colour itself is
// taken once, at the pixel's centre, so only the shape's edge is smoothed, not the steps inside a
// paint.
UISpriteImage draw(const std::string& name, int size, const Coverage& inside, const Paint& paint) {
    UISpriteImage image;
    image.name = name;
    image.width = image.height = size;
    image.pixels.resize(static_cast<size_t>(size * size));
    constexpr int kSamples = 4;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (px + (sx + 0.5f) / kSamples) / size;
                    const float y = (py + (sy + 0.5f) / kSamples) / size;
                    if (inside(x, y)) ++hits;
                }
            const float cx = (px + 0.5f) / size, cy = (py + 0.5f) / size;
            Color32 c = paint(cx, cy);
            c.a = static_cast<uint8_t>(c.a * hits / (kSamples * kSamples));
            image.pixels[static_cast<size_t>(py * size + px)] = c;
        }
    return image;
}

// A five-pointed star round the centre: the point is inside when its radius
// is under the star's edge at that angle.
bool insideStar(float x, float y, float outer, float inner) {
    const float dx = x - 0.5f, dy = y - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    // Angle from straight up, folded into one of the ten half-points.
    float a = std::atan2(dx, dy);
    const float sector = kPi / 5.0f;
    // The absolute value mirrors left onto right, and the remainder brings the angle within 72
    // degrees, the width of one point. Past the middle, at 36, it is mirrored back: 60 degrees
    // becomes 12, and 100 becomes 28. One edge test then serves the whole star.
    a = std::fmod(std::fabs(a), 2.0f * sector);
    if (a > sector) a = 2.0f * sector - a;
    // The edge runs straight from the point (angle 0, outer) to the notch (sector, inner).
    const float px = 0.0f, py = outer;
    const float qx = inner * std::sin(sector), qy = inner * std::cos(sector);
    // The sample's place in the folded wedge, with the star's point straight up.
    const float sx = r * std::sin(a), sy = r * std::cos(a);
    // Inside when on the centre's side of the edge line.
    const float cross = (qx - px) * (sy - py) - (qy - py) * (sx - px);
    return cross <= 0.0f;
}

Paint flat(Color32 c) {
    return [c](float, float) { return c; };
}

std::vector<UISpriteImage> images() {
    std::vector<UISpriteImage> out;
    out.push_back(draw(
        kStarOn, 64, [](float x, float y) { return insideStar(x, y, 0.48f, 0.2f); },
        [](float, float y) {
            // Brighter at the top: a little shine.
            const auto g = static_cast<uint8_t>(190 + 50 * y);
            return Color32(255, g, 30, 255);
        }));
    // An outline: the same outer star as the earned one, less a smaller star, so the two cover the
    // same area when drawn in the same place.
    out.push_back(draw(
        kStarOff, 64,
        [](float x, float y) { return insideStar(x, y, 0.48f, 0.2f) && !insideStar(x, y, 0.36f, 0.13f); },
        flat(Color32(120, 120, 130, 255))));
    out.push_back(draw(
        kPadlock, 64,
        [](float x, float y) {
            // The shackle is a half ring centred on the body's top edge. The legs use the ring's
            // own span, 0.17 to 0.27 either side of centre, and dip into the body so no seam
            // shows. The keyhole is cut from the body alone.
            const bool body = x > 0.18f && x < 0.82f && y > 0.08f && y < 0.55f;
            const float dx = x - 0.5f, dy = y - 0.55f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const bool shackle = dy >= 0.0f && r > 0.17f && r < 0.27f;
            const bool legs = y > 0.45f && y < 0.56f && ((x > 0.23f && x < 0.33f) || (x > 0.67f && x < 0.77f));
            const float kx = x - 0.5f, ky = y - 0.33f;
            const bool keyhole = kx * kx + ky * ky < 0.006f || (std::fabs(kx) < 0.03f && y > 0.16f && y < 0.33f);
            return (body && !keyhole) || shackle || legs;
        },
        flat(Color32(235, 235, 240, 255))));
    // The tip is at x 0.22, and the half height grows by 0.75 per unit to 0.42 at the flat back.
    // The right arrow mirrors this.
    out.push_back(draw(
        kArrowLeft, 64, [](float x, float y) { return x > 0.22f && x < 0.78f && std::fabs(y - 0.5f) < (x - 0.22f) * 0.75f; },
        flat(Color32(255, 255, 255, 255))));
    out.push_back(draw(
        kArrowRight, 64, [](float x, float y) { return x > 0.22f && x < 0.78f && std::fabs(y - 0.5f) < (0.78f - x) * 0.75f; },
        flat(Color32(255, 255, 255, 255))));
    out.push_back(draw(
        kGear, 64,
        [](float x, float y) {
            const float dx = x - 0.5f, dy = y - 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // cos(8 * angle) peaks eight times in a turn, giving eight teeth; the angles between
            // them fall back to the smaller radius.
            const float edge = std::cos(8.0f * std::atan2(dy, dx)) > 0.2f ? 0.48f : 0.37f;
            return r < edge && r > 0.15f;
        },
        flat(Color32(255, 255, 255, 255))));
    out.push_back(draw(
        kCoin, 64,
        [](float x, float y) {
            const float dx = x - 0.5f, dy = y - 0.5f;
            return dx * dx + dy * dy < 0.23f;
        },
        [](float x, float y) {
            const float dx = x - 0.5f, dy = y - 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // A darker rim round a bright face.
            return r > 0.38f ? Color32(200, 140, 20, 255) : Color32(255, 205, 50, 255);
        }));
    // A rounded box: corners of radius 12 of 48 px, sliced 16 px in.
    UISpriteImage box = draw(
        kBox, 48,
        [](float x, float y) {
            const float r = 12.0f / 48.0f;
            // The clamp finds the nearest point of the inner square left after taking the corner
            // radius off each side. Samples within that square are at distance 0, while those near
            // a corner are measured from the corner's centre, which rounds it.
            const float cx = std::clamp(x, r, 1.0f - r), cy = std::clamp(y, r, 1.0f - r);
            const float dx = x - cx, dy = y - cy;
            return dx * dx + dy * dy <= r * r;
        },
        flat(Color32(255, 255, 255, 255)));
    // The border is wider than the 12 pixel corner, so the curves lie wholly in the corner slices
    // and 16 plain pixels remain in the middle to stretch.
    box.borderLeft = box.borderRight = box.borderTop = box.borderBottom = 16;
    out.push_back(std::move(box));
    return out;
}

engine::UIAtlasPtr& current() {
    static engine::UIAtlasPtr atlas;
    return atlas;
}

engine::UILabelSymbolsPtr& currentSymbols() {
    static engine::UILabelSymbolsPtr symbols;
    return symbols;
}

}  // namespace

// Replaces both statics together. The atlas must come first, because the symbol set takes its
// pointer from current(); rebuilding one alone would leave labels drawing from a different atlas
// than the sprites.
void build() {
    current() = engine::UIAtlas::build(images(), "menus");
    auto set = std::make_shared<engine::UILabelSymbols>();
    set->atlas = current();
    set->symbols = {{":star:", kStarOn}, {":nostar:", kStarOff}};
    currentSymbols() = std::move(set);
}

// The returned reference is to the static itself, so after a later build() it reads the new atlas;
// copy the pointer to hold on to a particular one.
const engine::UIAtlasPtr& atlas() {
    if (!current()) build();
    return current();
}

const engine::UILabelSymbolsPtr& symbols() {
    if (!currentSymbols()) build();
    return currentSymbols();
}

}  // namespace menu_atlas
