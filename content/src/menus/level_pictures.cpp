/*
 * Draws a small map for each race and hands the maps to the race select's grid builder.
 * placeLevelPictures sorts the scene's races into slots by race number, then levelPicture paints
 * each slot: streets first, the route over them, and the start dot last, so later strokes cover
 * earlier ones. Mapping turns world positions into pixels and Canvas writes the pixels, dropping
 * those outside the picture.
 */
#include "content/src/menus/level_pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/src/city/city_layout.h"
#include "engine/math/color.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "menus/button_spacer.h"
#include "menus/clicky_unlocky.h"
#include "races/race_handler.h"
#include "races/race_waypoint.h"

namespace {

using engine::Color32;

// Pixels; the city's square fills the height, centred across the width.
constexpr int kWidth = 240, kHeight = 150;
constexpr int kMargin = 6;

const Color32 kGround(24, 28, 36, 255);
const Color32 kStreet(92, 98, 112, 255);
const Color32 kRoute(255, 206, 40, 255);
const Color32 kStart(80, 230, 110, 255);

struct Canvas {
    std::vector<Color32> pixels = std::vector<Color32>(kWidth * kHeight, kGround);

    // A filled disc: radius 0 sets one pixel, radius 1 a plus of five. The bounds test lets
    // callers pass centres near or beyond the edge without writing outside the vector.
    void dot(int x, int y, int radius, Color32 c) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int px = x + dx, py = y + dy;
                if (dx * dx + dy * dy > radius * radius || px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
                pixels[static_cast<size_t>(py * kWidth + px)] = c;
            }
    }
    void line(float x0, float y0, float x1, float y1, int radius, Color32 c) {
        // One step per pixel along the longer axis, so neighbouring dots leave no gap. The minimum
        // of 1 keeps i / steps from dividing by zero when both ends coincide.
        const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))));
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            dot(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)),
                radius, c);
        }
    }
};

// World x, z to picture pixels (row 0 at the bottom, north up).
struct Mapping {
    // The square is 150 - 2 * 6 = 138 pixels a side. Horizontally it starts at (240 - 138) / 2 =
    // 51, so kCityMin maps to x 51 and kCityMax to x 189; vertically they map to 6 and 144.
    float scale = static_cast<float>(kHeight - 2 * kMargin) / (city_layout::kCityMax - city_layout::kCityMin);
    float left = (kWidth - (kHeight - 2 * kMargin)) * 0.5f;
    float px(float x) const { return left + (x - city_layout::kCityMin) * scale; }
    float py(float z) const { return kMargin + (z - city_layout::kCityMin) * scale; }
};

}  // namespace

// A null race, or one without centre waypoints, leaves just the street grid; a single centre
// waypoint gives a start dot and no route.
engine::Texture2DPtr levelPicture(const RaceHandler* race) {
    Canvas canvas;
    const Mapping map;
    for (float g : city_layout::kGrid) {
        canvas.line(map.px(g), map.py(city_layout::kCityMin), map.px(g), map.py(city_layout::kCityMax), 0, kStreet);
        canvas.line(map.px(city_layout::kCityMin), map.py(g), map.px(city_layout::kCityMax), map.py(g), 0, kStreet);
    }
    if (race) {
        // The centre lane in driving order; the closing marker joins the loop.
        std::vector<const RaceWaypoint*> points;
        for (const RaceWaypoint* w : race->gameObject()->getComponentsInChildren<RaceWaypoint>(true))
            if (w->m_Location == RaceWaypoint::WaypointLocation::loc_center) points.push_back(w);
        // Stable, so waypoints sharing an index keep the order in which they were collected.
        std::stable_sort(points.begin(), points.end(),
                         [](const RaceWaypoint* a, const RaceWaypoint* b) { return a->m_Index < b->m_Index; });
        for (size_t i = 1; i < points.size(); ++i) {
            const engine::Vector3 a = points[i - 1]->transform()->position(), b = points[i]->transform()->position();
            canvas.line(map.px(a.x), map.py(a.z), map.px(b.x), map.py(b.z), 1, kRoute);
        }
        if (!points.empty()) {
            const engine::Vector3 s = points.front()->transform()->position();
            canvas.dot(static_cast<int>(map.px(s.x)), static_cast<int>(map.py(s.z)), 4, kStart);
        }
    }
    auto texture = std::make_shared<engine::Texture2D>(kWidth, kHeight, std::move(canvas.pixels));
    texture->name = race ? "level_" + std::to_string(race->raceNumber) : "level_none";
    return texture;
}

void placeLevelPictures() {
    ButtonSpacer* spacer = engine::Object::findObjectOfType<ButtonSpacer>(true);
    if (!spacer) return;
    // Slot n belongs to race number n. There are at least 16 slots, and a race numbered 20 grows
    // the list to 21; numbers no race uses stay null and get the plain grid.
    std::vector<const RaceHandler*> byLevel(16, nullptr);
    for (const RaceHandler* race : engine::Object::findObjectsOfType<RaceHandler>(true)) {
        if (race->raceNumber < 0) continue;
        if (race->raceNumber >= static_cast<int>(byLevel.size())) byLevel.resize(static_cast<size_t>(race->raceNumber) + 1);
        // The first race found with a number keeps the slot; later ones with the same number are
        // ignored.
        if (!byLevel[static_cast<size_t>(race->raceNumber)]) byLevel[static_cast<size_t>(race->raceNumber)] = race;
    }
    spacer->levelTextures.clear();
    for (const RaceHandler* race : byLevel) spacer->levelTextures.push_back(levelPicture(race));
    // The template is level 0; the grid builder gives it no picture of its own.
    if (ClickyUnlocky* first = spacer->initialButton.get())
        if (engine::UITexture* picture = first->switchableTexture.get()) picture->setTexture(spacer->levelTextures.front());
}
