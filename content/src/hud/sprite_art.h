#pragma once
// Sprite art drawn in code: shapes given as signed distances (negative
// inside, in pixels) and painted with one pixel of antialiasing, composited
// over what is already there. Coordinates are pixels from the bottom-left,
// y up, as the atlas's images store them.

#include <functional>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/ui_atlas.h"

namespace sprite_art {

using Shape = std::function<float(float x, float y)>;
using engine::Vector2;

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    Vector2 centre() const { return {width_ * 0.5f, height_ * 0.5f}; }

    // Paints the shape's inside in the colour, edges antialiased.
    Canvas& fill(const Shape& shape, engine::Color color);
    // Paints a band of `width` pixels along the shape's outline.
    Canvas& stroke(const Shape& shape, float width, engine::Color color);

    engine::UISpriteImage image(std::string name, int border = 0) const;

private:
    int width_, height_;
    std::vector<engine::Color> pixels_;
};

// --- shapes ------------------------------------------------------------------------
Shape circle(Vector2 centre, float radius);
Shape box(Vector2 centre, Vector2 halfSize, float cornerRadius = 0.0f);
// A closed polygon, corners in either winding.
Shape polygon(std::vector<Vector2> corners);
// A capsule along a segment.
Shape segment(Vector2 a, Vector2 b, float halfWidth);
// A star of `points` tips between two radii, the first tip straight up.
Shape star(Vector2 centre, int points, float outer, float inner);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);

// A digit 0..9 as seven segments in a box of the given size, centred.
Shape digit(int value, Vector2 centre, float height, float thickness);

}  // namespace sprite_art
