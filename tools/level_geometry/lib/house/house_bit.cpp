/*
 * Generates a building from four footprint corners as a stack of rings and caps. updateAll leads
 * to updateMesh, which has buildQuads fill the arrays and then hands the drawn and collision
 * meshes to the object. buildQuads sizes the arrays from quadCount and calls addRing and addCap
 * from the bottom up. These share write cursors and the height and width where the last ring
 * ended, so their order decides the shape. Any change to what is emitted must be matched in
 * quadCount.
 */
#include "tools/level_geometry/lib/house/house_bit.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tools/level_geometry/lib/editor/mesh_names.h"
#include "tools/level_geometry/lib/editor/mesh_targets.h"

using namespace engine;

namespace level_geometry {

// Without a transform, local and world space count as the same and the point comes back unchanged.
Vector3 HouseBit::toWorld(Vector3 local) const {
    const Transform* t = transform();
    return t ? t->transformPoint(local) : local;
}

Vector3 HouseBit::toLocal(Vector3 world) const {
    const Transform* t = transform();
    return t ? t->inverseTransformPoint(world) : world;
}

// Both corners move by the same difference, so the edge keeps its length and direction while the
// adjoining sides stretch. The other three setters work alike, and none of them rebuilds the mesh.
void HouseBit::setFrontPos(Vector3 v) {
    const Vector3 d = v - frontPos();
    frontBottomLeft += d;
    frontBottomRight += d;
}

void HouseBit::setBackPos(Vector3 v) {
    const Vector3 d = v - backPos();
    backBottomLeft += d;
    backBottomRight += d;
}

void HouseBit::setLeftPos(Vector3 v) {
    const Vector3 d = v - leftPos();
    backBottomLeft += d;
    frontBottomLeft += d;
}

void HouseBit::setRightPos(Vector3 v) {
    const Vector3 d = v - rightPos();
    backBottomRight += d;
    frontBottomRight += d;
}

// Created on first use and destroyed by the next updateAll that runs, so the pointer must not be
// kept across a rebuild.
Transform* HouseBit::tempTransform() {
    if (!_tempTransform) _tempTransform = GameObject::create("tempTransform")->transform();
    return _tempTransform.get();
}

// Writes the skins of all parts first and rebuilds once at the end.
void HouseBit::setSkin(skin inSkin) {
    for (skin* s : {&roofCapSkin, &topBorderSkin, &middleBorderSkin, &bottomBorderSkin, &bottomCapSkin,
                    &middleFrontSkin, &middleBackSkin, &middleLeftSkin, &middleRightSkin, &bottomFrontSkin,
                    &bottomBackSkin, &bottomLeftSkin, &bottomRightSkin})
        *s = inSkin;
    updateAll(true);
}

// A 2 x 2 square around the origin, with the front towards +z. The mesh is not rebuilt here.
void HouseBit::setDefaultValues() {
    backBottomLeft = Vector3(-1, 0, -1);
    backBottomRight = Vector3(1, 0, -1);
    frontBottomLeft = Vector3(-1, 0, 1);
    frontBottomRight = Vector3(1, 0, 1);
}

// Rounds to half units by doubling first: 1.3 becomes 2.6, then 3, then 1.5.
float HouseBit::roundValue(float v) {
    // Halves go to the even neighbour (0.25 -> 0, 0.75 -> 1).
    return std::nearbyint(v * 2.0f) / 2.0f;
}

Vector3 HouseBit::roundVector(Vector3 v) { return {roundValue(v.x), roundValue(v.y), roundValue(v.z)}; }

void HouseBit::roundEdges() {
    backBottomLeft = roundVector(backBottomLeft);
    backBottomRight = roundVector(backBottomRight);
    frontBottomLeft = roundVector(frontBottomLeft);
    frontBottomRight = roundVector(frontBottomRight);
}

void HouseBit::updateLightmap() {
    if (DISABLE_UPDATES || !lastMesh) return;
    // MeshUnwrapper listens for this message and writes the second coordinate set into the same
    // mesh object, so nothing has to be handed back.
    if (GameObject* go = gameObject()) go->sendMessage("UnwrapMesh", lastMesh, SendMessageOptions::RequireReceiver);
}

void HouseBit::updateAll(bool) {
    // While updates are disabled nothing is touched, the temporary transform included.
    if (DISABLE_UPDATES) return;
    if (lockHandlesVertically) {
        // Flattens the footprint to the object's own zero height before the mesh is built from it.
        backBottomLeft.y = backBottomRight.y = frontBottomLeft.y = frontBottomRight.y = 0;
    }
    updateMesh(false);
    if (_tempTransform) {
        Object::destroyImmediate(_tempTransform->gameObject());
        _tempTransform.reset();
    }
}

namespace {

// Back, left-corner, front and right-corner faces as (corner A, corner B).
struct FaceCorners {
    // Pointers to members rather than positions, so one table serves every building and addRing
    // can tell which corner a face end is by comparing them.
    Vector3 HouseBit::*A;
    Vector3 HouseBit::*B;
};
// The order is relied on elsewhere: faceCell indexes its skin and type arrays by it, and the ridge
// code in addRing picks corners by face number. Each face starts at the corner where the one
// before it, going backwards through the table, ends.
constexpr FaceCorners kFaces[4] = {{&HouseBit::backBottomLeft, &HouseBit::backBottomRight},
                                   {&HouseBit::frontBottomLeft, &HouseBit::backBottomLeft},
                                   {&HouseBit::frontBottomRight, &HouseBit::frontBottomLeft},
                                   {&HouseBit::backBottomRight, &HouseBit::frontBottomRight}};

}  // namespace

void HouseBit::faceCell(HouseUVs::subType kind, int f, skin& s, type& t, bool& withOffsets) const {
    using ST = HouseUVs::subType;
    // The four edge offsets apply to walls and the bottom border; the other parts are mapped with
    // zero offsets.
    withOffsets = kind == ST::border_bottom || kind == ST::generic_bottom || kind == ST::generic_middle;
    switch (kind) {
        case ST::border_bottom: s = bottomBorderSkin; t = bottomBorderType; return;
        case ST::border_middle: s = middleBorderSkin; t = middleBorderType; return;
        case ST::border_top: s = topBorderSkin; t = topBorderType; return;
        case ST::generic_roof: s = roofCapSkin; t = roofCapType; return;
        case ST::generic_bottom: {
            // Listed in kFaces order, so f = 1, the face between the two left corners, takes the
            // Right entry and f = 3 the Left one.
            const skin skins[4] = {bottomBackSkin, bottomRightSkin, bottomFrontSkin, bottomLeftSkin};
            const type types[4] = {bottomBackType, bottomRightType, bottomFrontType, bottomLeftType};
            s = skins[f];
            t = types[f];
            return;
        }
        case ST::generic_middle: {
            const skin skins[4] = {middleBackSkin, middleRightSkin, middleFrontSkin, middleLeftSkin};
            const type types[4] = {middleBackType, middleRightType, middleFrontType, middleLeftType};
            s = skins[f];
            t = types[f];
            return;
        }
    }
}

int HouseBit::tilesAcross(HouseUVs::subType kind, int f, bool tiled) const {
    using ST = HouseUVs::subType;
    // Borders, roofs and untiled builds always use a single quad per face.
    if (!tiled || (kind != ST::generic_bottom && kind != ST::generic_middle)) return 1;
    skin s;
    type t;
    bool withOffsets;
    faceCell(kind, f, s, t, withOffsets);
    const float cell = HouseUVs::realWidth(t);
    if (cell <= 0) return 1;
    // Measured on the footprint, so every floor of a face gets the same
    // count and the windows stand in columns whatever the slope.
    const Vector3 d = this->*kFaces[f].B - this->*kFaces[f].A;
    const float width = std::sqrt(d.x * d.x + d.z * d.z);
    // A face of absurd width must not ask for an absurd mesh.
    return std::clamp(static_cast<int>(std::lround(width / cell)), 1, 256);
}

// Must agree with what buildQuads emits, since the arrays are sized from it. Three untiled floors
// with middle borders, a top border and a flat roof give 4 + 8 + 24 + 12 + 1 = 49 quads.
int HouseBit::quadCount(bool tiled) const {
    using ST = HouseUVs::subType;
    const int floors = numSegments <= 0 ? 1 : numSegments;
    int firstWall = 0, upperWall = 0;
    for (int f = 0; f < 4; ++f) {
        firstWall += tilesAcross(ST::generic_bottom, f, tiled);
        upperWall += tilesAcross(ST::generic_middle, f, tiled);
    }
    // Each border is three rings of four faces, hence 12, and middle borders lie between floors,
    // hence one fewer than the floors.
    int q = firstWall + upperWall * (floors - 1) + (hasMiddleBorders ? 12 * (floors - 1) : 0);
    if (hasBottomBorder) q += 12;
    if (hasTopBorder) q += 12;
    if (hasBottom) q += 1;
    if (hasRoof) {
        switch (roofStyle) {
            case HouseUVs::roofStyle::flat: q += 1; break;
            // A band of walls under the top cap.
            case HouseUVs::roofStyle::block: q += 5; break;
            default: q += 4; break;
        }
    }
    return q;
}

// Pushes a point away from the vertical axis by widthOffset, then scales it by height for the
// slope. With offset 1, (3, 0, 4) has radius 5 and factor 1.2, giving (3.6, 0, 4.8). The offset is
// thus measured along the line to each corner, not square to the faces.
Vector3 HouseBit::oMag(Vector3 p, float widthOffset) const {
    float x = p.x, z = p.z;
    const float r = std::sqrt(x * x + z * z);
    if (r > 0.00001f) {
        const float k = (r + widthOffset) / r;
        x *= k;
        z *= k;
    } else {
        // On the axis there is no direction to push in, and dividing by r would fail, so the point
        // stays there.
        x = 0;
        z = 0;
    }
    const float scale = 1.0f + slopeFactor * p.y;
    return {x * scale, p.y, z * scale};
}

void HouseBit::quadUV(Arrays& a, skin s, type t, bool withOffsets) {
    // setUV returns the advanced cursor, so this has to run once per quad, in the order the
    // vertices are written.
    currentUV = HouseUVs::setUV(currentUV, a.uvs, static_cast<int>(s), t, withOffsets ? bottomOffset : 0,
                                withOffsets ? topOffset : 0, withOffsets ? leftOffset : 0,
                                withOffsets ? rightOffset : 0);
}

void HouseBit::addCap(float height, bool facingUp, skin s, type t, Arrays& a) {
    // A cap that does not fit is dropped whole, with no cursor moved.
    if (static_cast<size_t>(currentVert) + 4 > a.vertices.size()) return;
    const Vector3 up(0, height, 0);
    const int b = currentVert;
    a.vertices[static_cast<size_t>(b)] = oMag(backBottomLeft + up, 0);
    a.vertices[static_cast<size_t>(b) + 1] = oMag(frontBottomLeft + up, 0);
    a.vertices[static_cast<size_t>(b) + 2] = oMag(frontBottomRight + up, 0);
    a.vertices[static_cast<size_t>(b) + 3] = oMag(backBottomRight + up, 0);
    currentTri = HouseUVs::setTri(b, currentTri, a.triangles, facingUp, HouseUVs::direction::back);
    quadUV(a, s, t, false);
    currentVert += 4;
    ++currentFace;
}

// Joins the edge where the last ring ended to a new one at height y1 and width w1, then makes that
// the starting edge of the next ring. Equal heights with different widths give a flat ledge; equal
// widths give an upright band.
void HouseBit::addRing(float y1, float w1, bool attach, Arrays& a, HouseUVs::subType kind) {
    using ST = HouseUVs::subType;
    int tiles[4], quads = 0;
    // Fills the tile counts and adds them up in one pass, so the room check covers the whole ring
    // before anything is written.
    for (int f = 0; f < 4; ++f) quads += tiles[f] = tilesAcross(kind, f, tiling_);
    if (static_cast<size_t>(currentVert) + 4 * static_cast<size_t>(quads) > a.vertices.size()) return;
    // Each face: A at the old height and width, A at the new, B at the new, B at the old.
    Vector3 v[16];
    for (int f = 0; f < 4; ++f) {
        const Vector3 A = this->*kFaces[f].A, B = this->*kFaces[f].B;
        v[f * 4] = oMag(A + Vector3(0, lastHeight, 0), lastWidthOffset);
        v[f * 4 + 1] = oMag(A + Vector3(0, y1, 0), w1);
        v[f * 4 + 2] = oMag(B + Vector3(0, y1, 0), w1);
        v[f * 4 + 3] = oMag(B + Vector3(0, lastHeight, 0), lastWidthOffset);
    }
    // Pitched roofs pull the upper corners together after placing. The block style matches none of
    // the branches and keeps its upright band.
    if (kind == ST::generic_roof) {
        auto isBack = [&](int f, bool b) {
            const auto c = b ? kFaces[f].B : kFaces[f].A;
            return c == &HouseBit::backBottomLeft || c == &HouseBit::backBottomRight;
        };
        auto isLeft = [&](int f, bool b) {
            const auto c = b ? kFaces[f].B : kFaces[f].A;
            return c == &HouseBit::backBottomLeft || c == &HouseBit::frontBottomLeft;
        };
        auto flatMid = [&](Vector3 p, Vector3 q) { return Vector3((p.x + q.x) * 0.5f, y1, (p.z + q.z) * 0.5f); };
        if (roofStyle == HouseUVs::roofStyle::point) {
            // All upper corners meet on the axis, which turns each face into a triangle.
            for (int f = 0; f < 4; ++f) v[f * 4 + 1] = v[f * 4 + 2] = Vector3(0, y1, 0);
        } else if (roofStyle == HouseUVs::roofStyle::horz) {
            // Indices 1 and 2 are the upper corners of the back face, 9 and 10 those of the front.
            // The midpoints are taken before the loop overwrites these corners. The ridge runs
            // from back to front, so the back and front faces become gables.
            const Vector3 backMid = flatMid(v[1], v[2]);
            const Vector3 frontMid = flatMid(v[9], v[10]);
            for (int f = 0; f < 4; ++f) {
                v[f * 4 + 1] = isBack(f, false) ? backMid : frontMid;
                v[f * 4 + 2] = isBack(f, true) ? backMid : frontMid;
            }
        } else if (roofStyle == HouseUVs::roofStyle::vert) {
            // Upper back-left is face 0's A, upper front-left face 1's A; upper
            // back-right face 0's B, upper front-right face 3's B.
            const Vector3 leftMid = flatMid(v[1], v[5]);
            const Vector3 rightMid = flatMid(v[2], v[14]);
            for (int f = 0; f < 4; ++f) {
                // Here the ridge runs from left to right, and the faces between the two left and
                // the two right corners become the gables.
                v[f * 4 + 1] = isLeft(f, false) ? leftMid : rightMid;
                v[f * 4 + 2] = isLeft(f, true) ? leftMid : rightMid;
            }
        }
    }
    for (int f = 0; f < 4; ++f) {
        skin s;
        type t;
        bool withOffsets;
        faceCell(kind, f, s, t, withOffsets);
        const Vector3* c = &v[f * 4];
        for (int j = 0; j < tiles[f]; ++j) {
            // Walls have no width offset, so placing is linear along the face
            // and the tiles can be cut from the placed corners.
            const float k0 = static_cast<float>(j) / static_cast<float>(tiles[f]);
            // The end of one tile and the start of the next come from the same division, so
            // neighbouring tiles meet without a crack. Three tiles are cut at 0, 1/3, 2/3 and 1.
            const float k1 = static_cast<float>(j + 1) / static_cast<float>(tiles[f]);
            Vector3* out = &a.vertices[static_cast<size_t>(currentVert)];
            out[0] = Vector3::lerp(c[0], c[3], k0);
            out[1] = Vector3::lerp(c[1], c[2], k0);
            out[2] = Vector3::lerp(c[1], c[2], k1);
            out[3] = Vector3::lerp(c[0], c[3], k1);
            if (attach) {
                currentTri = HouseUVs::setTri(currentVert, currentTri, a.triangles, true, HouseUVs::direction::back);
                quadUV(a, s, t, withOffsets);
                ++currentFace;
            }
            currentVert += 4;
        }
    }
    lastHeight = y1;
    lastWidthOffset = w1;
}

void HouseBit::buildQuads(Arrays& a, bool tiled) {
    using ST = HouseUVs::subType;
    // Set before any ring is added, so that addRing cuts faces into the same number of tiles as
    // quadCount allows for.
    tiling_ = tiled;
    const int Q = quadCount(tiled);
    // Quads share no vertices: each has four of its own and six indices, which keeps edges hard
    // and lets every quad have its own picture.
    a.vertices.assign(static_cast<size_t>(4 * Q), Vector3());
    a.uvs.assign(static_cast<size_t>(4 * Q), Vector2());
    a.triangles.assign(static_cast<size_t>(6 * Q), 0);
    currentFace = currentVert = currentTri = currentUV = 0;
    lastHeight = 0;
    lastWidthOffset = 0;

    // Faces down, and sits at the foot of the bottom border when there is one, otherwise at zero.
    if (hasBottom) addCap(hasBottomBorder ? -bottomBorderHeight : 0.0f, false, bottomCapSkin, bottomCapType, a);
    if (hasBottomBorder) {
        // The border hangs below zero: a ledge outwards at its foot, a band up to zero, and a
        // ledge back in, so the walls start at height 0 and width 0.
        lastHeight = -bottomBorderHeight;
        lastWidthOffset = 0;
        addRing(-bottomBorderHeight, bottomBorderWidth, true, a, ST::border_bottom);
        addRing(0, bottomBorderWidth, true, a, ST::border_bottom);
        addRing(0, 0, true, a, ST::border_bottom);
    }
    for (int i = 0; i < numSegments; ++i) {
        // The ground floor has a height of its own; the floors above share one.
        const float H = i == 0 ? bottomFloorHeight : floorHeight;
        const ST wallKind = i == 0 ? ST::generic_bottom : ST::generic_middle;
        const bool last = i == numSegments - 1;
        const bool border = last ? hasTopBorder : hasMiddleBorders;
        const float bh = last ? topBorderHeight : middleBorderHeight;
        const float bw = last ? topBorderWidth : middleBorderWidth;
        // With a single floor the top border takes the middle border's skin and type, though its
        // height and width are still those of the top border.
        const ST borderKind = (last && i != 0) ? ST::border_top : ST::border_middle;
        addRing(lastHeight + H, 0, true, a, wallKind);
        if (border) {
            // addRing moves lastHeight, so the third call is already at the border's upper edge. A
            // wall ending at 3 with a border 0.2 high gives rings at 3, 3.2 and 3.2, and the next
            // floor starts at 3.2: borders add to the total height.
            addRing(lastHeight, bw, true, a, borderKind);
            addRing(lastHeight + bh, bw, true, a, borderKind);
            addRing(lastHeight, 0, true, a, borderKind);
        }
    }
    if (hasRoof) {
        // Must come before the cap, because a block roof is closed at the height this ring
        // reaches.
        if (roofStyle != HouseUVs::roofStyle::flat) addRing(lastHeight + roofHeight, 0, true, a, ST::generic_roof);
        if (roofStyle == HouseUVs::roofStyle::flat || roofStyle == HouseUVs::roofStyle::block)
            addCap(lastHeight, true, roofCapSkin, roofCapType, a);
    }
    tiling_ = false;
}

void HouseBit::updateMesh(bool) {
    // quadCount treats zero floors as one, but the loop in buildQuads would emit none, so the
    // field itself is corrected first.
    if (numSegments <= 0) numSegments = 1;

    auto mesh = std::make_shared<Mesh>();
    // Every build makes a new mesh object, and the name carries over so that a rebuilt building
    // keeps the one from its first build.
    if (lastMesh) {
        mesh->name = lastMesh->name;
        lastMesh.reset();
    } else {
        mesh->name = timedMeshName("house_", secondsSinceNameEpoch());
    }

    Arrays a;
    buildQuads(a, tileFacades);
    // The figures describe the drawn mesh. They come from the count and not from the cursors,
    // which the untiled pass below runs through again.
    const int Q = quadCount(tileFacades);
    lastNumFaces = Q;
    lastNumTris = 2 * Q;
    lastNumVerts = 4 * Q;
    mesh->setVertices(std::move(a.vertices));
    mesh->setTriangles(std::move(a.triangles));
    mesh->setUv(std::move(a.uvs));
    mesh->recalculateNormals();
    mesh->recalculateBounds();

    // Tiles only cut the walls for their pictures: the collider gets the same
    // shape without the cuts, so the physics carry no more triangles than an
    // untiled building.
    MeshPtr collision = mesh;
    if (tileFacades) {
        Arrays plain;
        // Second pass over the same settings, one quad per wall face. The collision mesh is given
        // no texture coordinates or normals.
        buildQuads(plain, false);
        collision = std::make_shared<Mesh>(mesh->name + "_collider");
        collision->setVertices(std::move(plain.vertices));
        collision->setTriangles(std::move(plain.triangles));
        collision->recalculateBounds();
    }

    if (GameObject* go = gameObject()) level_geometry::setGeneratedMesh(*go, mesh, collision);
    // Stored before the lightmap step, because updateLightmap sends lastMesh and does nothing
    // while it is empty.
    lastMesh = mesh;
    if (doLightmap) updateLightmap();
}

}  // namespace level_geometry
