/*
 * Paints the road and building atlases and a ground texture pixel by pixel. The pixel functions
 * turn each pixel centre into texture coordinates, find the cell it falls in, rescale to a 0..1
 * position inside that cell's picture and ask a cell painter for the colour. The painters hold no
 * state: brightness variation comes from a hash of the pixel position, so a rebuild repeats it
 * exactly. The make functions wrap the finished pixels in a named, repeating texture.
 */
#include "tools/level_geometry/lib/atlas/atlas_images.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/level_geometry/lib/house/house_uvs.h"
#include "tools/level_geometry/lib/road/road_uvs.h"

using namespace engine;

namespace level_geometry {

namespace {

// Mixes position and seed in unsigned arithmetic, where overflow wraps by definition; signed
// arithmetic here would be undefined. The shifts fold the high bits into the low ones, which are
// the bits noise() keeps.
uint32_t hash2(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps the low 16 bits, so the result runs from 0 to 1 with both ends possible. Each caller
// passes its own seed so that the patterns do not coincide.
float noise(int x, int y, uint32_t seed) { return static_cast<float>(hash2(x, y, seed) & 0xffff) / 65535.0f; }

// Scales brightness without touching opacity: alpha is set to 1 whatever k is. A k above 1
// brightens.
Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1.0f}; }

// fu, fv: position inside the cell, 0..1; px, py: pixel for noise.
Color roadCell(int cell, float fu, float fv, int px, int py) {
    // Grain runs from 0.9 to 1.1, a tenth either side of the base colour.
    const float grain = 0.9f + 0.2f * noise(px, py, 7);
    const Color asphalt = shade(Color(0.22f, 0.22f, 0.24f), grain);
    const Color white(0.92f, 0.92f, 0.9f);
    switch (static_cast<RoadUVs::roadTypes>(cell)) {
        // The fraction of fu * 3 restarts at each third of the cell and a dash fills its first 55
        // percent: fu = 0.5 gives 0.5 and is painted, fu = 0.6 gives 0.8 and is a gap.
        case RoadUVs::roadTypes::LANE_LINED: {
            // Dashes along the lane's inner edge (v low), three per cell.
            const bool dash = fv < 0.06f && std::fmod(fu * 3.0f, 1.0f) < 0.55f;
            return dash ? white : asphalt;
        }
        case RoadUVs::roadTypes::LANE_NOLINES:
            return asphalt;
        case RoadUVs::roadTypes::CENTER: {
            // Each half of the centre strip: yellow with the gap at v high, so
            // the two halves make a double line.
            const bool yellow = fv > 0.25f && fv < 0.8f;
            return yellow ? shade(Color(0.95f, 0.78f, 0.1f), grain) : asphalt;
        }
        case RoadUVs::roadTypes::PLAIN: {
            // Slabs, eight along u and four along v; the first twentieth of each is a darker
            // joint.
            const bool joint = std::fmod(fu * 8.0f, 1.0f) < 0.05f || std::fmod(fv * 4.0f, 1.0f) < 0.05f;
            return shade(Color(0.68f, 0.67f, 0.64f), joint ? 0.7f : grain);
        }
        // Each bar takes the middle half of its quarter, so the gap across a cell border (an
        // eighth of the cell) equals the gaps inside and the crossing tiles evenly.
        case RoadUVs::roadTypes::JUNCTION: {
            // A piece of zebra crossing, tiled across a junction's mouth: bars
            // along u (the way the traffic runs), four per cell across v.
            const bool zebra = fu > 0.17f && fu < 0.83f && std::fmod(fv * 4.0f, 1.0f) > 0.25f &&
                               std::fmod(fv * 4.0f, 1.0f) < 0.75f;
            return zebra ? white : asphalt;
        }
        // Brickwork of 16 courses with eight bricks each. Odd courses shift by half a brick: fv =
        // 0.1 gives 1.6, so row 1, whose upright joints sit midway between those of row 0.
        case RoadUVs::roadTypes::unknown: {
            const int row = static_cast<int>(fv * 16.0f);
            const float shift = (row % 2) ? 0.5f : 0.0f;
            const bool mortar = std::fmod(fv * 16.0f, 1.0f) < 0.12f || std::fmod(fu * 8.0f + shift, 1.0f) < 0.06f;
            return mortar ? Color(0.75f, 0.72f, 0.68f) : shade(Color(0.62f, 0.27f, 0.2f), grain);
        }
        case RoadUVs::roadTypes::GROUND:
            // Halving the pixel position gives each 2 x 2 block one noise value, so the grass
            // looks coarser than the other grain.
            return shade(Color(0.3f, 0.5f, 0.2f), 0.8f + 0.35f * noise(px / 2, py / 2, 11));
        case RoadUVs::roadTypes::WOOD: {
            const bool gap = std::fmod(fv * 6.0f, 1.0f) < 0.05f;
            return gap ? Color(0.2f, 0.13f, 0.08f) : shade(Color(0.55f, 0.38f, 0.22f), grain);
        }
        case RoadUVs::roadTypes::WARNING: {
            // Colour depends on fu + fv, which makes the stripes diagonal. One whole cell adds
            // four full periods, so the stripes meet when the cell repeats.
            const bool black = std::fmod((fu + fv) * 4.0f, 1.0f) < 0.5f;
            return black ? Color(0.1f, 0.1f, 0.1f) : Color(0.95f, 0.75f, 0.05f);
        }
    }
    // Reached when the index matches none of the cases above.
    return asphalt;
}

// The colours of one building skin, shared by all its parts so that walls, borders and roof match.
struct Facade {
    Color wall, trim, glass, roof;
};

Facade facadeFor(int column, int half) {
    static const Color walls[] = {{0.78f, 0.74f, 0.66f}, {0.6f, 0.35f, 0.28f}, {0.85f, 0.85f, 0.82f},
                                  {0.5f, 0.55f, 0.6f},   {0.76f, 0.62f, 0.42f}, {0.42f, 0.45f, 0.42f},
                                  {0.9f, 0.8f, 0.68f},   {0.35f, 0.4f, 0.5f},   {0.7f, 0.5f, 0.45f},
                                  {0.55f, 0.6f, 0.55f},  {0.82f, 0.7f, 0.6f},   {0.45f, 0.38f, 0.35f},
                                  {0.65f, 0.68f, 0.72f}, {0.88f, 0.86f, 0.75f}, {0.5f, 0.3f, 0.25f},
                                  {0.6f, 0.62f, 0.58f}};
    // The upper half continues where the lower stops: column 2 gives 2 in half 0 and 10 in half 1.
    // The glass then follows k % 3, so 10 takes the second tint.
    const int k = (column + half * 8) % 16;
    const Color wall = walls[k];
    const Color glass = (k % 3 == 0) ? Color(0.3f, 0.45f, 0.6f) : (k % 3 == 1 ? Color(0.2f, 0.28f, 0.35f)
                                                                               : Color(0.45f, 0.55f, 0.6f));
    return {wall, shade(wall, 0.6f), glass, Color(0.3f, 0.3f, 0.32f)};
}

// part: 0 side, 1 front, 2 window, 3 border, 4 roof; fu, fv inside the cell.
Color houseCell(int part, const Facade& f, float fu, float fv, int px, int py) {
    const float grain = 0.93f + 0.12f * noise(px, py, 3);
    // Splits the width into equal bays with one window in each; bottom and top are heights in the
    // cell, while cu restarts in every bay.
    auto windows = [&](int columns, float bottom, float top) {
        const float cu = std::fmod(fu * static_cast<float>(columns), 1.0f);
        const bool inside = cu > 0.2f && cu < 0.8f && fv > bottom && fv < top;
        if (!inside) return shade(f.wall, grain);
        const bool frame = cu < 0.25f || cu > 0.75f || fv < bottom + 0.05f || fv > top - 0.05f;
        if (frame) return shade(f.trim, 1.1f);
        // Glass brightens upwards, from a factor of 0.8 at the sill towards 1.3 at the top;
        // halfway up it is 1.05.
        return shade(f.glass, 0.8f + 0.5f * (fv - bottom) / (top - bottom));
    };
    switch (part) {
        case 0: return windows(3, 0.3f, 0.8f);
        case 1: {
            // Ground floor: a door in the middle, shop windows either side.
            if (fu > 0.42f && fu < 0.58f && fv < 0.7f) return fu < 0.44f || fu > 0.56f ? f.trim : Color(0.25f, 0.15f, 0.1f);
            if (fv > 0.15f && fv < 0.75f && ((fu > 0.06f && fu < 0.38f) || (fu > 0.62f && fu < 0.94f)))
                return shade(f.glass, 1.1f);
            return shade(f.wall, grain * 0.9f);
        }
        case 2: return windows(4, 0.25f, 0.85f);
        // The top 15 percent is lighter, which reads as a lit upper edge.
        case 3: return shade(f.trim, grain * (fv > 0.85f ? 1.2f : 1.0f));
        default: return shade(f.roof, 0.8f + 0.4f * noise(px, py, 5));
    }
}

}  // namespace

std::vector<Color32> roadAtlasPixels(int size) {
    // At least one pixel per cell in each direction, which also rules out dividing by zero below.
    size = std::max(size, 3);
    std::vector<Color32> px(static_cast<size_t>(size) * static_cast<size_t>(size));
    const float cell = RoadUVs::kCellSize, inset = RoadUVs::kCellInset, inner = cell - 2.0f * inset;
    // The cell's picture fills the part quads map; the gutter around it
    // repeats the picture's edge.
    auto inCell = [&](float t, int k) { return std::clamp((t - static_cast<float>(k) * cell - inset) / inner, 0.0f, 1.0f); };
    for (int y = 0; y < size; ++y) {
        // Half a pixel is added to sample at the pixel's centre, so v never reaches 0 or 1.
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            // The upper limit of 2 keeps rounding near the far edge from giving a fourth row or
            // column.
            const int col = std::min(static_cast<int>(u / cell), 2), row = std::min(static_cast<int>(v / cell), 2);
            const float fu = inCell(u, col), fv = inCell(v, row);
            // Cells count from the bottom left, row by row: row 1, column 2 is cell 5.
            px[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                Color32(roadCell(row * 3 + col, fu, fv, x, y));
        }
    }
    return px;
}

std::vector<Color32> houseAtlasPixels(int size) {
    // The border and roof strips are each a sixteenth of the atlas high, so 16 rows is the least
    // that gives each of them a pixel row in both halves.
    size = std::max(size, 16);
    const float inset = HouseUVs::kCellInset;
    std::vector<Color32> px(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
        const int half = v >= 0.5f ? 1 : 0;
        const float hv = v - 0.5f * static_cast<float>(half);
        int part;
        float lo, hi;
        // Three wall rows of 0.125 come first: hv = 0.3 gives part 2, from 0.25 to 0.375. The
        // border and roof share the last 0.125 equally.
        if (hv < 0.375f) {
            part = static_cast<int>(hv / 0.125f);
            lo = static_cast<float>(part) * 0.125f;
            hi = lo + 0.125f;
        } else if (hv < 0.4375f) {
            part = 3; lo = 0.375f; hi = 0.4375f;
        } else {
            part = 4; lo = 0.4375f; hi = 0.5f;
        }
        // The inset is the same for full rows and half-height strips, so it must stay below
        // 0.03125 or the divisor is no longer positive.
        const float fv = std::clamp((hv - lo - inset) / (hi - lo - 2.0f * inset), 0.0f, 1.0f);
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const int column = std::min(static_cast<int>(u * 8.0f), 7);
            const float fu =
                std::clamp((u - static_cast<float>(column) * 0.125f - inset) / (0.125f - 2.0f * inset), 0.0f, 1.0f);
            px[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                Color32(houseCell(part, facadeFor(column, half), fu, fv, x, y));
        }
    }
    return px;
}

Texture2DPtr makeRoadAtlas(int size) {
    auto t = std::make_shared<Texture2D>(size, size, roadAtlasPixels(size));
    t->name = "road_atlas";
    t->wrapMode = TextureWrapMode::Repeat;
    return t;
}

Texture2DPtr makeHouseAtlas(int size) {
    auto t = std::make_shared<Texture2D>(size, size, houseAtlasPixels(size));
    t->name = "house_atlas";
    t->wrapMode = TextureWrapMode::Repeat;
    // Facades repeat their windows every few metres; without mip levels a
    // distant street front shimmers in moire. The gutters hold the first
    // levels apart; further off the cells blend, a few pixels at most.
    t->filterMode = FilterMode::Trilinear;
    return t;
}

Texture2DPtr makeGroundTexture(int size) {
    std::vector<Color32> px(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Brightness runs from 0.8 to 1.2: fine grain per pixel plus a weaker value per 8 x 8
            // block. With a size divisible by 8 no block is cut at the edge where the texture
            // repeats.
            const float k = 0.8f + 0.3f * noise(x, y, 21) + 0.1f * noise(x / 8, y / 8, 22);
            px[static_cast<size_t>(y * size + x)] = Color32(shade(Color(0.32f, 0.48f, 0.22f), k));
        }
    auto t = std::make_shared<Texture2D>(size, size, std::move(px));
    t->name = "ground";
    t->wrapMode = TextureWrapMode::Repeat;
    return t;
}

}  // namespace level_geometry
