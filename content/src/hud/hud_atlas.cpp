/*
 * Paints the HUD's pictures in code and packs them into one atlas. buildAtlas collects the minimap
 * markers, buttons, boost ring and numbers, fixed parts and car icons; atlas() runs it on the
 * first call and keeps the result, while vignette() makes a separate texture the same way. Sprites
 * are found by name, so the functions that list names must spell them as the painting functions
 * do. Most pictures are drawn in layers, a larger dark shape first and a smaller coloured one over
 * it, which leaves a dark outline. In canvas coordinates y grows upwards.
 */
#include "content/src/hud/hud_atlas.h"

#include <cmath>
#include <functional>

#include "content/src/hud/sprite_art.h"
#include "content/src/vehicles/vehicle_catalogue.h"
#include "hud/minimap_manager.h"

namespace hud_atlas {

namespace {

using engine::Color;
using sprite_art::Canvas;
using sprite_art::Shape;
using sprite_art::Vector2;
namespace art = sprite_art;

constexpr float kPi = 3.14159265f;

const Color kWhite(1, 1, 1, 1);
const Color kInk(0.06f, 0.07f, 0.1f, 1);
const Color kShade(0.05f, 0.06f, 0.09f, 0.55f);
const Color kGold(1.0f, 0.82f, 0.2f, 1);
const Color kRed(0.92f, 0.2f, 0.18f, 1);
const Color kGreen(0.25f, 0.85f, 0.35f, 1);
const Color kCyan(0.25f, 0.85f, 1.0f, 1);

// --- marker sprites (48 px) -----------------------------------------------------------

Canvas markerCanvas() { return Canvas(48, 48); }

// The ink disc is 2.5 px wider in radius than the fill, which leaves the dark rim.
void dot(Canvas& c, Color fill) {
    c.fill(art::circle(c.centre(), 11), kInk).fill(art::circle(c.centre(), 8.5f), fill);
}

// A hollow star has a smaller star cut from its fill. The ink beneath was painted whole, so the
// middle shows dark and not transparent.
void starIcon(Canvas& c, Color fill, bool hollow = false) {
    const Shape outer = art::star(c.centre(), 5, 21, 9);
    const Shape inner = art::star(c.centre(), 5, 17.5f, 7);
    c.fill(outer, kInk);
    if (hollow)
        c.fill(art::subtract(inner, art::star(c.centre(), 5, 12, 5)), fill);
    else
        c.fill(inner, fill);
}

void house(Canvas& c, Color fill, bool door) {
    // The walls reach up to y 27 and the roof starts at 26, so the overlap leaves no seam between
    // them.
    const Shape body = art::unite(art::box({24, 17}, {13, 10}),
                                  art::polygon({{7, 26}, {24, 42}, {41, 26}}));
    c.fill(body, kInk).fill(art::unite(art::box({24, 17}, {10.5f, 8}), art::polygon({{11, 26}, {24, 38.5f}, {37, 26}})), fill);
    // The door starts at y 7, below the coloured wall's edge at 9, so it runs into the dark
    // outline at the bottom.
    if (door) c.fill(art::box({24, 13}, {4, 6}), kInk);
}

void carDot(Canvas& c, Color fill) {
    c.fill(art::circle(c.centre(), 13), kInk).fill(art::circle(c.centre(), 10.5f), fill);
    // Pointing the way the car faces (up, turned by the marker's angle).
    c.fill(art::polygon({{24, 33}, {17.5f, 18}, {24, 22}, {30.5f, 18}}), kWhite);
}

// Ties each marker to its painter. The rows may stand in any order, because buildAtlas finds the
// name through the enum value.
const struct MarkerArt {
    MinimapManager::MarkerSprites sprite;
    std::function<void(Canvas&)> paint;
} kMarkerArt[] = {
    {MinimapManager::MarkerSprites::Default, [](Canvas& c) { dot(c, kWhite); }},
    {MinimapManager::MarkerSprites::DefaultOffScreen,
     [](Canvas& c) {
         c.fill(art::polygon({{24, 40}, {8, 12}, {40, 12}}), kInk).fill(art::polygon({{24, 35}, {12.5f, 14.5f}, {35.5f, 14.5f}}), kWhite);
     }},
    {MinimapManager::MarkerSprites::Waypoint,
     [](Canvas& c) {
         c.stroke(art::circle(c.centre(), 14), 6, kInk).stroke(art::circle(c.centre(), 14), 3.5f, kCyan);
         c.fill(art::circle(c.centre(), 5), kCyan);
     }},
    {MinimapManager::MarkerSprites::Collectable,
     [](Canvas& c) {
         c.fill(art::box(c.centre(), {14, 14}, 3), kInk).fill(art::box(c.centre(), {11.5f, 11.5f}, 2), Color(0.8f, 0.55f, 0.25f, 1));
         c.fill(art::box(c.centre(), {2, 11.5f}), Color(0.55f, 0.35f, 0.15f, 1));
     }},
    {MinimapManager::MarkerSprites::LandingZone,
     [](Canvas& c) {
         c.fill(art::circle(c.centre(), 17), kInk).fill(art::circle(c.centre(), 14.5f), Color(0.3f, 0.5f, 0.95f, 1));
         const Shape h = art::unite(art::unite(art::box({18, 24}, {2.2f, 9}), art::box({30, 24}, {2.2f, 9})), art::box({24, 24}, {6, 2}));
         c.fill(h, kWhite);
     }},
    {MinimapManager::MarkerSprites::ng_tex_4star_fourstar, [](Canvas& c) { starIcon(c, kGold); }},
    {MinimapManager::MarkerSprites::ng_tex_4star_nostar, [](Canvas& c) { starIcon(c, Color(0.55f, 0.55f, 0.6f, 1), true); }},
    {MinimapManager::MarkerSprites::ng_tex_4star_onestar, [](Canvas& c) { starIcon(c, Color(0.8f, 0.5f, 0.25f, 1)); }},
    {MinimapManager::MarkerSprites::ng_tex_4star_threestar, [](Canvas& c) { starIcon(c, Color(1.0f, 0.9f, 0.45f, 1)); }},
    {MinimapManager::MarkerSprites::ng_tex_4star_twostar, [](Canvas& c) { starIcon(c, Color(0.8f, 0.82f, 0.88f, 1)); }},
    {MinimapManager::MarkerSprites::ng_tex_4star_twostar_other, [](Canvas& c) { starIcon(c, Color(0.3f, 0.8f, 0.75f, 1)); }},
    {MinimapManager::MarkerSprites::ng_tex_onestar_getstar, [](Canvas& c) { starIcon(c, kGold, true); }},
    {MinimapManager::MarkerSprites::ng_tex_onestar_gotstar, [](Canvas& c) { starIcon(c, Color(1.0f, 0.95f, 0.3f, 1)); }},
    {MinimapManager::MarkerSprites::ng_tex_star_reserved, [](Canvas& c) { starIcon(c, Color(0.4f, 0.4f, 0.45f, 1)); }},
    {MinimapManager::MarkerSprites::ng_tex_icon_garage, [](Canvas& c) { house(c, Color(0.95f, 0.6f, 0.2f, 1), true); }},
    {MinimapManager::MarkerSprites::ng_tex_icon_home, [](Canvas& c) { house(c, Color(0.35f, 0.75f, 1.0f, 1), false); }},
    {MinimapManager::MarkerSprites::icon_garage_flag_PSD,
     [](Canvas& c) {
         c.fill(art::segment({14, 6}, {14, 42}, 2.5f), kInk);
         c.fill(art::polygon({{15, 42}, {38, 34}, {15, 26}}), kInk).fill(art::polygon({{16.5f, 39.5f}, {33, 34}, {16.5f, 28.5f}}), kRed);
     }},
    {MinimapManager::MarkerSprites::ng_tex_car_team, [](Canvas& c) { carDot(c, kGreen); }},
    {MinimapManager::MarkerSprites::ng_tex_car_other, [](Canvas& c) { carDot(c, kRed); }},
    {MinimapManager::MarkerSprites::ng_tex_car_contraband, [](Canvas& c) { carDot(c, kGold); }},
};

// --- buttons (128 px): a shaded disc, a white ring and a white picture ------------------------

Shape arrowHead(float angleDegrees) {
    // An arrow pointing at the angle (0 = right), centred on the button.
    const float a = angleDegrees * kPi / 180.0f;
    // Turns a point of a right-pointing arrow by the angle and moves it to the button's centre. At
    // 90 degrees the tip (34, 0) lands on (64, 98), the top, which is how the gas arrow points up.
    auto at = [a](float x, float y) {
        return Vector2(64 + x * std::cos(a) - y * std::sin(a), 64 + x * std::sin(a) + y * std::cos(a));
    };
    return art::polygon({at(34, 0), at(-6, 30), at(-6, 12), at(-30, 12), at(-30, -12), at(-6, -12), at(-6, -30)});
}

Shape letter(char which) {
    const Shape spine = art::box({48, 64}, {7, 30});
    // A rounded box with a hole shifted 6 px to the left. For P the box spans x 41 to 83 and the
    // hole 43 to 69; the spine covers x 41 to 55, so it closes the thin left side and the bowl is
    // thicker on the right. The half sizes must stay above 8 and 10, or no hole is left.
    auto lobe = [](Vector2 c, Vector2 half) {
        return art::subtract(art::box(c, half, half.y), art::box({c.x - 6, c.y}, {half.x - 8, half.y - 10}, 3));
    };
    switch (which) {
        case 'P': return art::unite(spine, lobe({62, 79}, {21, 15}));
        case 'B': return art::unite(spine, art::unite(lobe({60, 79}, {19, 15}), lobe({63, 49}, {22, 15})));
        // A shape returns a distance that is negative inside, so a huge value everywhere means
        // nothing is drawn for other letters.
        default: return [](float, float) { return 1e9f; };
    }
}

Shape flame() {
    // Three tongues over a round base.
    return art::unite(art::polygon({{64, 108}, {78, 74}, {90, 92}, {90, 56}, {64, 30}, {38, 56}, {38, 92}, {50, 74}}),
                      art::circle({64, 52}, 24));
}

Shape pauseBars() { return art::unite(art::box({50, 64}, {8, 26}, 3), art::box({78, 64}, {8, 26}, 3)); }

Shape resetArrow() {
    // Most of a ring, with a head on its open end.
    const Shape ring = art::subtract(art::circle({64, 64}, 32), art::circle({64, 64}, 20));
    // A wedge from straight up round to about 30 degrees above the right. The arrow head sits on
    // the ring's upper end, at x 58 to 82, and points right into the gap.
    const Shape gap = art::polygon({{64, 64}, {64, 128}, {110, 128}, {110, 90}});
    return art::unite(art::subtract(ring, gap), art::polygon({{58, 110}, {58, 76}, {82, 93}}));
}

Shape cameraShape() {
    return art::subtract(art::unite(art::box({64, 58}, {34, 22}, 6), art::box({64, 84}, {12, 6}, 2)), art::circle({64, 58}, 12));
}

Shape plus() { return art::unite(art::box({64, 64}, {26, 7}, 3), art::box({64, 64}, {7, 26}, 3)); }
Shape minus() { return art::box({64, 64}, {26, 7}, 3); }

// The rows copy the colour constants while the file's static objects are being set up, so those
// constants must stay defined above this table. The glyph is a function, so its shape is only made
// when the button is painted.
const struct ButtonArt {
    const char* picture;
    Color ring;
    std::function<Shape()> glyph;
} kButtonArt[] = {
    {"left", kWhite, [] { return arrowHead(180); }},
    {"right", kWhite, [] { return arrowHead(0); }},
    {"gas", kGreen, [] { return arrowHead(90); }},
    {"brake", kRed, [] { return letter('B'); }},
    {"handbrake", kGold, [] { return letter('P'); }},
    {"nos", kCyan, flame},
    {"pause", kWhite, pauseBars},
    {"reset", kWhite, resetArrow},
    {"camera", kWhite, cameraShape},
    {"garage", kWhite, [] {
         return art::unite(art::box({64, 52}, {30, 22}), art::polygon({{26, 74}, {64, 100}, {102, 74}}));
     }},
    {"zoom_in", kWhite, plus},
    {"zoom_out", kWhite, minus},
};

engine::UISpriteImage buttonImage(const ButtonArt& b) {
    Canvas c(128, 128);
    c.fill(art::circle(c.centre(), 61), kShade);
    c.stroke(art::circle(c.centre(), 57), 6, b.ring);
    Color glyph = kWhite;
    // A coloured ring passes its colour on to the glyph, so the brake is a red B in a red ring; a
    // white ring keeps the glyph white.
    if (b.ring.r != 1 || b.ring.g != 1 || b.ring.b != 1) glyph = b.ring;
    c.fill(b.glyph(), glyph);
    return c.image(button(b.picture));
}

// --- the boost button's ring and number (96 px) ---------------------------------------------

engine::UISpriteImage nosRing(int lit) {
    Canvas c(96, 96);
    const Vector2 m = c.centre();
    c.stroke(art::circle(m, 40), 12, Color(0.1f, 0.12f, 0.18f, 0.8f));
    for (int third = 0; third < 3; ++third) {
        // Each third an arc from twelve o'clock clockwise, with a small gap.
        const float from = 90.0f - third * 120.0f - 4.0f, to = 90.0f - (third + 1) * 120.0f + 4.0f;
        const Shape arc = [m, from, to](float x, float y) {
            // atan2 gives -180 to 180, so the angle is brought into the full turn that ends at
            // `from`, where one comparison with `to` decides. The point at nine o'clock, 180,
            // becomes -180: outside the first third, which stops at -26, but inside the last,
            // which reaches -266.
            float a = std::atan2(y - m.y, x - m.x) * 180.0f / kPi;
            while (a > from) a -= 360.0f;
            while (a < from - 360.0f) a += 360.0f;
            // Negative within 5 px of radius 40, so the band runs from 35 to 45.
            const float ring = std::fabs(std::hypot(x - m.x, y - m.y) - 40.0f) - 5.0f;
            // Outside the arc this adds 30 to the distance. The band's lowest value is -5, so the
            // sum is at least 25 and the point counts as outside.
            const float angular = a >= to ? 0.0f : 3.0f;
            return ring + angular * 10.0f;
        };
        c.fill(arc, third < lit ? kCyan : Color(0.35f, 0.4f, 0.5f, 1));
    }
    return c.image("nos_ring_" + std::to_string(lit));
}

engine::UISpriteImage nosNumber(int n) {
    Canvas c(48, 64);
    // The same digit is drawn twice, with the thicker strokes first in ink, so the white number
    // stays readable on a bright background.
    c.fill(art::digit(n, c.centre(), 44, 9), kInk).fill(art::digit(n, c.centre(), 44, 5.5f), kWhite);
    return c.image("nos_num_" + std::to_string(n));
}

// --- gauge, dial, minimap parts ------------------------------------------------------------------

std::vector<engine::UISpriteImage> fixedImages() {
    std::vector<engine::UISpriteImage> out;
    {
        Canvas c(64, 32);
        // The inner box is 3 px smaller on every side, which leaves the frame's dark border.
        c.fill(art::box(c.centre(), {31, 15}, 10), kInk).fill(art::box(c.centre(), {28, 12}, 8), Color(0.15f, 0.17f, 0.22f, 0.9f));
        out.push_back(c.image(kGaugeFrame, 14));
    }
    {
        Canvas c(64, 24);
        c.fill(art::box(c.centre(), {31, 11}, 0), kWhite);
        out.push_back(c.image(kGaugeFill));
    }
    {
        Canvas c(128, 128);
        const Vector2 m = c.centre();
        c.fill(art::circle(m, 62), kShade).stroke(art::circle(m, 60), 3, Color(1, 1, 1, 0.5f));
        for (int i = 0; i <= 12; ++i) {
            // Ticks over the dial's working range, a little under a full turn.
            const float a = (90.0f - 360.0f * (0.18f + (0.9f - 0.18f) * i / 12.0f)) * kPi / 180.0f;
            c.fill(art::segment({m.x + 46 * std::cos(a), m.y + 46 * std::sin(a)}, {m.x + 54 * std::cos(a), m.y + 54 * std::sin(a)}, 1.5f),
                   Color(1, 1, 1, 0.8f));
        }
        out.push_back(c.image(kDialBack));
    }
    {
        Canvas c(128, 128);
        c.stroke(art::circle(c.centre(), 38), 10, Color(1.0f, 0.7f, 0.15f, 1));
        out.push_back(c.image(kDialArc));
    }
    {
        // The rim: 240 units across with the map's edge (100 units) just inside it.
        Canvas c(240, 240);
        c.stroke(art::circle(c.centre(), 104), 9, kInk).stroke(art::circle(c.centre(), 104), 5, Color(0.85f, 0.9f, 1.0f, 1));
        out.push_back(c.image(kRim));
    }
    {
        Canvas c(240, 240);
        c.fill(art::circle(c.centre(), 112), Color(0, 0, 0, 0.35f));
        out.push_back(c.image(kMapShadow));
    }
    {
        // Drawn pointing to the upper right: the arrow is turned by 45 degrees
        // and mirrored by its widget, which brings it to point up the map.
        Canvas c(48, 48);
        // Turns a point of an upward arrow 45 degrees clockwise about the centre (24, 24): the tip
        // (0, 20) lands near (38.1, 38.1).
        auto at = [](float x, float y) {
            const float s = 0.70710678f;
            return Vector2(24 + (x + y) * s, 24 + (y - x) * s);
        };
        const std::vector<Vector2> outer = {at(0, 20), at(-14, -14), at(0, -7), at(14, -14)};
        const std::vector<Vector2> inner = {at(0, 15.5f), at(-10, -10), at(0, -4.5f), at(10, -10)};
        c.fill(art::polygon(outer), kInk).fill(art::polygon(inner), Color(1.0f, 0.85f, 0.15f, 1));
        out.push_back(c.image(kArrow));
    }
    {
        Canvas c(48, 40);
        // The tip is at y 4, the bottom of the canvas, so the marker points down.
        c.fill(art::polygon({{24, 4}, {4, 34}, {24, 26}, {44, 34}}), kInk)
            .fill(art::polygon({{24, 9}, {9, 31}, {24, 24}, {39, 31}}), kRed);
        out.push_back(c.image(kOpponentMarker));
    }
    {
        Canvas c(48, 48);
        c.fill(art::box(c.centre(), {23, 23}, 12), Color(0.1f, 0.12f, 0.18f, 0.92f))
            .stroke(art::box(c.centre(), {21, 21}, 10), 2.5f, Color(1, 1, 1, 0.6f));
        out.push_back(c.image(kPanel, 16));
    }
    {
        Canvas c(64, 64);
        // The tip is at x 8, so the arrow points left as painted.
        c.fill(art::polygon({{8, 32}, {36, 56}, {36, 42}, {58, 42}, {58, 22}, {36, 22}, {36, 8}}), kInk)
            .fill(art::polygon({{13, 32}, {33, 50}, {33, 39}, {55, 39}, {55, 25}, {33, 25}, {33, 14}}), kGold);
        out.push_back(c.image(kHintArrow));
    }
    return out;
}

engine::UISpriteImage carIcon(int id, Color paint) {
    // A car from above, nose up.
    Canvas c(64, 96);
    c.fill(art::box({32, 48}, {22, 42}, 10), kInk);
    c.fill(art::box({32, 48}, {19, 39}, 8), paint);
    // The nose is up, so the windscreen is the taller pane at y 60 and the rear window the smaller
    // one at y 30.
    c.fill(art::box({32, 60}, {15, 9}, 4), Color(0.15f, 0.2f, 0.3f, 1));
    c.fill(art::box({32, 30}, {15, 7}, 3), Color(0.15f, 0.2f, 0.3f, 1));
    return c.image("car_icon_" + std::to_string(id));
}

std::shared_ptr<engine::UIAtlas> buildAtlas() {
    std::vector<engine::UISpriteImage> images;
    // Indexed by the enum value, so this list has to keep the order of the MarkerSprites enum.
    const auto& names = MinimapManager::markerSpriteEnumNames();
    for (const MarkerArt& m : kMarkerArt) {
        Canvas c = markerCanvas();
        m.paint(c);
        images.push_back(c.image(names[static_cast<size_t>(m.sprite)]));
    }
    for (const ButtonArt& b : kButtonArt) images.push_back(buttonImage(b));
    // Both loops cover 0 to 3, the same range that nosRings and nosNumbers list; a further boost
    // level needs all four changed.
    for (int i = 0; i <= 3; ++i) images.push_back(nosRing(i));
    for (int i = 0; i <= 3; ++i) images.push_back(nosNumber(i));
    for (auto& image : fixedImages()) images.push_back(std::move(image));
    const std::vector<Color> paints = vehicle_catalogue::vehiclePaints();
    // The icon's number is the paint's position in vehiclePaints, so reordering the paints changes
    // which colour a number stands for.
    for (size_t i = 0; i < paints.size(); ++i) images.push_back(carIcon(static_cast<int>(i), paints[i]));
    return engine::UIAtlas::build(std::move(images), kName);
}

}  // namespace

// Painting waits for the first call, so no work is done at start-up unless something asks for the
// atlas. The static keeps the atlas alive, and later calls return the same one.
const engine::UIAtlasPtr& atlas() {
    static const engine::UIAtlasPtr built = buildAtlas();
    return built;
}

const std::shared_ptr<engine::Texture2D>& vignette() {
    static const std::shared_ptr<engine::Texture2D> texture = [] {
        constexpr int n = 128;
        std::vector<engine::Color32> pixels(static_cast<size_t>(n) * n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Maps pixel centres to -1..1; the half pixel keeps both sides equal, with the
                // first column at -0.992 and the last at 0.992.
                const float u = (x + 0.5f) / n * 2.0f - 1.0f, v = (y + 0.5f) / n * 2.0f - 1.0f;
                // Clear over the middle of the screen, rising to opaque at the corners.
                const float r = std::sqrt(u * u + v * v) / 1.2f;
                // Fully clear up to r = 0.45. The middle of an edge has r of about 0.83 and t of
                // about 0.7, for an alpha near 0.78; a corner has r of about 1.17, which the clamp
                // holds at 1.
                const float t = std::clamp((r - 0.45f) / 0.55f, 0.0f, 1.0f);
                // The smooth step is flat at 0 and at 1, so no ring shows where the darkening
                // starts or ends.
                const float a = t * t * (3.0f - 2.0f * t);
                pixels[static_cast<size_t>(y) * n + x] = engine::Color32(Color(1, 1, 1, a));
            }
        auto t = std::make_shared<engine::Texture2D>(n, n, std::move(pixels));
        t->wrapMode = engine::TextureWrapMode::Clamp;
        return t;
    }();
    return texture;
}

// buttonImage names its sprites through this function too, so the prefix is set in one place:
// "gas" becomes "btn_gas".
std::string button(const std::string& picture) { return "btn_" + picture; }

// The position in the list equals the number of lit thirds, so the list can be indexed by boost
// level. The prefix is repeated in nosRing and must match it.
std::vector<std::string> nosRings() {
    std::vector<std::string> out;
    for (int i = 0; i <= 3; ++i) out.push_back("nos_ring_" + std::to_string(i));
    return out;
}

// Position n holds the sprite of the digit n, under the name nosNumber gives it.
std::vector<std::string> nosNumbers() {
    std::vector<std::string> out;
    for (int i = 0; i <= 3; ++i) out.push_back("nos_num_" + std::to_string(i));
    return out;
}

// One name per paint, in the order of vehiclePaints, which buildAtlas also follows, so a paint's
// index finds its icon.
std::vector<std::string> carIcons() {
    std::vector<std::string> out;
    for (size_t i = 0; i < vehicle_catalogue::vehiclePaints().size(); ++i) out.push_back("car_icon_" + std::to_string(i));
    return out;
}

}  // namespace hud_atlas
