/*
 * Paints sprite images pixel by pixel from distance functions. A Shape holds copies of its
 * parameters, so shapes can be combined and can outlive the call that made them. Canvas samples a
 * shape at each pixel, turns the distance into coverage and blends the colour in, so later fills
 * lie over earlier ones. image() then converts the pixels to Color32 and leaves the canvas as it
 * was.
 */
#include "content/src/hud/sprite_art.h"

#include <algorithm>
#include <cmath>

namespace sprite_art {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, engine::Color(0, 0, 0, 0)) {}

namespace {
void blend(engine::Color& dst, engine::Color src, float coverage) {
    const float a = src.a * coverage;
    // Leaving early also keeps outA above 0 for the division below. Over a clear pixel the source
    // colour comes out unchanged; white at half coverage over opaque black gives 0.5 grey at alpha
    // 1.
    if (a <= 0.0f) return;
    const float outA = a + dst.a * (1.0f - a);
    auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1.0f - a)) / outA; };
    dst = engine::Color(mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), outA);
}
}  // namespace

Canvas& Canvas::fill(const Shape& shape, engine::Color color) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Sampled at the pixel's centre: a distance of -0.5 or less gives full coverage, 0
            // gives half, and 0.5 or more none.
            const float d = shape(x + 0.5f, y + 0.5f);
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (coverage > 0.0f) blend(pixels_[static_cast<size_t>(y) * width_ + x], color, coverage);
        }
    return *this;
}

Canvas& Canvas::stroke(const Shape& shape, float width, engine::Color color) {
    const float half = width * 0.5f;
    // The absolute distance treats both sides of the outline alike: with width 4 the band runs
    // from 2 inside to 2 outside.
    return fill([shape, half](float x, float y) { return std::fabs(shape(x, y)) - half; }, color);
}

engine::UISpriteImage Canvas::image(std::string name, int border) const {
    engine::UISpriteImage out;
    out.name = std::move(name);
    out.width = width_;
    out.height = height_;
    out.pixels.reserve(pixels_.size());
    for (const engine::Color& c : pixels_) out.pixels.push_back(engine::Color32(c));
    out.borderLeft = out.borderRight = out.borderTop = out.borderBottom = border;
    return out;
}

Shape circle(Vector2 c, float r) {
    return [c, r](float x, float y) { return std::hypot(x - c.x, y - c.y) - r; };
}

Shape box(Vector2 c, Vector2 h, float radius) {
    return [c, h, radius](float x, float y) {
        // Measured from a box shrunk by the radius, which is taken off again at the end to round
        // the corners. With half size 10 and radius 2, a point 12 right of centre gives 4 - 2 = 2
        // outside.
        const float qx = std::fabs(x - c.x) - (h.x - radius);
        const float qy = std::fabs(y - c.y) - (h.y - radius);
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Shape polygon(std::vector<Vector2> v) {
    return [v](float x, float y) {
        const Vector2 p(x, y);
        // Needs at least one corner. Squared distances are compared, leaving a single square root
        // for the end.
        float d = (p - v[0]).sqrMagnitude();
        bool inside = false;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const Vector2 e = v[j] - v[i];
            const Vector2 w = p - v[i];
            const float t = std::clamp(Vector2::dot(w, e) / std::max(e.sqrMagnitude(), 1e-6f), 0.0f, 1.0f);
            d = std::min(d, (w - e * t).sqrMagnitude());
            // An edge counts when one end is at or below y and the other above, so a corner
            // exactly at y is not counted twice. Each such edge to the right of the point flips
            // `inside`, whatever the winding.
            const bool a = v[i].y <= y, b = v[j].y > y;
            if (a == b) {
                const float cross = e.x * w.y - e.y * w.x;
                if ((cross > 0.0f) == a) inside = !inside;
            }
        }
        return (inside ? -1.0f : 1.0f) * std::sqrt(d);
    };
}

Shape segment(Vector2 a, Vector2 b, float halfWidth) {
    return [a, b, halfWidth](float x, float y) {
        const Vector2 pa = Vector2(x, y) - a, ba = b - a;
        // The clamp gives the round ends; the floor on the divisor turns equal end points into a
        // circle round a.
        const float h = std::clamp(Vector2::dot(pa, ba) / std::max(ba.sqrMagnitude(), 1e-6f), 0.0f, 1.0f);
        return (pa - ba * h).magnitude() - halfWidth;
    };
}

Shape star(Vector2 c, int points, float outer, float inner) {
    std::vector<Vector2> corners;
    for (int i = 0; i < points * 2; ++i) {
        const float a = 3.14159265f * 0.5f + 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
        const float r = (i % 2) ? inner : outer;
        corners.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    return polygon(std::move(corners));
}

Shape unite(Shape a, Shape b) {
    return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Shape subtract(Shape a, Shape b) {
    return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Shape intersect(Shape a, Shape b) {
    return [a, b](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Shape digit(int value, Vector2 c, float height, float t) {
    // Segments a (top), b (top right), c (bottom right), d (bottom), e (bottom left), f (top left), g (middle).
    static const char* kLit[] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    // Half the thickness is left for the round ends: height 100 and t 10 give hh 45, plus 5 of
    // cap, so the digit is 100 high.
    const float hw = height * 0.28f, hh = height * 0.5f - t * 0.5f;
    const Vector2 tl(c.x - hw, c.y + hh), tr(c.x + hw, c.y + hh), ml(c.x - hw, c.y), mr(c.x + hw, c.y);
    const Vector2 bl(c.x - hw, c.y - hh), br(c.x + hw, c.y - hh);
    // Far outside everywhere, so the first unite leaves just that segment.
    Shape shape = [](float, float) { return 1e9f; };
    const std::string lit = kLit[std::clamp(value, 0, 9)];
    auto add = [&](char s, Vector2 a, Vector2 b) {
        if (lit.find(s) != std::string::npos) shape = unite(shape, segment(a, b, t * 0.5f));
    };
    add('a', tl, tr);
    add('b', tr, mr);
    add('c', mr, br);
    add('d', bl, br);
    add('e', ml, bl);
    add('f', tl, ml);
    add('g', ml, mr);
    return shape;
}

}  // namespace sprite_art
