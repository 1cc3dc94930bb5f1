#include "tools/level_geometry/lib/house/house_bit.h"

#include <cmath>

#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tools/level_geometry/lib/editor/mesh_names.h"
#include "tools/level_geometry/lib/editor/mesh_targets.h"

using namespace engine;

namespace level_geometry {

Vector3 HouseBit::toWorld(Vector3 local) const {
    const Transform* t = transform();
    return t ? t->transformPoint(local) : local;
}

Vector3 HouseBit::toLocal(Vector3 world) const {
    const Transform* t = transform();
    return t ? t->inverseTransformPoint(world) : world;
}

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

Transform* HouseBit::tempTransform() {
    if (!_tempTransform) _tempTransform = GameObject::create("tempTransform")->transform();
    return _tempTransform.get();
}

void HouseBit::setSkin(skin inSkin) {
    for (skin* s : {&roofCapSkin, &topBorderSkin, &middleBorderSkin, &bottomBorderSkin, &bottomCapSkin,
                    &middleFrontSkin, &middleBackSkin, &middleLeftSkin, &middleRightSkin, &bottomFrontSkin,
                    &bottomBackSkin, &bottomLeftSkin, &bottomRightSkin})
        *s = inSkin;
    updateAll(true);
}

void HouseBit::setDefaultValues() {
    backBottomLeft = Vector3(-1, 0, -1);
    backBottomRight = Vector3(1, 0, -1);
    frontBottomLeft = Vector3(-1, 0, 1);
    frontBottomRight = Vector3(1, 0, 1);
}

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
    if (GameObject* go = gameObject()) go->sendMessage("UnwrapMesh", lastMesh, SendMessageOptions::RequireReceiver);
}

void HouseBit::updateAll(bool) {
    if (DISABLE_UPDATES) return;
    if (lockHandlesVertically) {
        backBottomLeft.y = backBottomRight.y = frontBottomLeft.y = frontBottomRight.y = 0;
    }
    updateMesh(false);
    if (_tempTransform) {
        Object::destroyImmediate(_tempTransform->gameObject());
        _tempTransform.reset();
    }
}

int HouseBit::quadCount() const {
    const int floors = numSegments <= 0 ? 1 : numSegments;
    int q = hasMiddleBorders ? 16 * floors - 12 : 4 * floors;
    if (hasBottomBorder) q += 12;
    if (hasTopBorder) q += 12;
    if (hasBottom) q += 1;
    if (hasRoof) {
        switch (roofStyle) {
            case HouseUVs::roofStyle::flat: q += 1; break;
            case HouseUVs::roofStyle::block: q += 8; break;
            default: q += 4; break;
        }
    }
    return q;
}

Vector3 HouseBit::oMag(Vector3 p, float widthOffset) const {
    float x = p.x, z = p.z;
    const float r = std::sqrt(x * x + z * z);
    if (r > 0.00001f) {
        const float k = (r + widthOffset) / r;
        x *= k;
        z *= k;
    } else {
        x = 0;
        z = 0;
    }
    const float scale = 1.0f + slopeFactor * p.y;
    return {x * scale, p.y, z * scale};
}

void HouseBit::quadUV(Arrays& a, skin s, type t, bool withOffsets) {
    currentUV = HouseUVs::setUV(currentUV, a.uvs, static_cast<int>(s), t, withOffsets ? bottomOffset : 0,
                                withOffsets ? topOffset : 0, withOffsets ? leftOffset : 0,
                                withOffsets ? rightOffset : 0);
}

void HouseBit::addCap(float height, bool facingUp, skin s, type t, Arrays& a) {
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

void HouseBit::addRing(float y1, float w1, bool attach, Arrays& a, HouseUVs::subType kind) {
    using ST = HouseUVs::subType;
    if (static_cast<size_t>(currentVert) + 16 > a.vertices.size()) return;
    // Back, left-corner, front and right-corner faces as (corner A, corner B).
    const Vector3* faces[4][2] = {{&backBottomLeft, &backBottomRight},
                                  {&frontBottomLeft, &backBottomLeft},
                                  {&frontBottomRight, &frontBottomLeft},
                                  {&backBottomRight, &frontBottomRight}};
    const int base = currentVert;
    for (int f = 0; f < 4; ++f) {
        const Vector3 A = *faces[f][0], B = *faces[f][1];
        Vector3* v = &a.vertices[static_cast<size_t>(base + f * 4)];
        v[0] = oMag(A + Vector3(0, lastHeight, 0), lastWidthOffset);
        v[1] = oMag(A + Vector3(0, y1, 0), w1);
        v[2] = oMag(B + Vector3(0, y1, 0), w1);
        v[3] = oMag(B + Vector3(0, lastHeight, 0), lastWidthOffset);
    }
    if (kind == ST::generic_roof) {
        Vector3* v = &a.vertices[static_cast<size_t>(base)];
        // The upper corners of each face: (face, vertex, which corner it sits at).
        auto isBack = [&](const Vector3* c) { return c == &backBottomLeft || c == &backBottomRight; };
        auto isLeft = [&](const Vector3* c) { return c == &backBottomLeft || c == &frontBottomLeft; };
        auto flatMid = [&](Vector3 p, Vector3 q) { return Vector3((p.x + q.x) * 0.5f, y1, (p.z + q.z) * 0.5f); };
        if (roofStyle == HouseUVs::roofStyle::point) {
            for (int f = 0; f < 4; ++f) v[f * 4 + 1] = v[f * 4 + 2] = Vector3(0, y1, 0);
        } else if (roofStyle == HouseUVs::roofStyle::horz) {
            const Vector3 backMid = flatMid(v[1], v[2]);
            const Vector3 frontMid = flatMid(v[9], v[10]);
            for (int f = 0; f < 4; ++f) {
                v[f * 4 + 1] = isBack(faces[f][0]) ? backMid : frontMid;
                v[f * 4 + 2] = isBack(faces[f][1]) ? backMid : frontMid;
            }
        } else if (roofStyle == HouseUVs::roofStyle::vert) {
            // Upper back-left is face 0's A, upper front-left face 1's A; upper
            // back-right face 0's B, upper front-right face 3's B.
            const Vector3 leftMid = flatMid(v[1], v[5]);
            const Vector3 rightMid = flatMid(v[2], v[14]);
            for (int f = 0; f < 4; ++f) {
                v[f * 4 + 1] = isLeft(faces[f][0]) ? leftMid : rightMid;
                v[f * 4 + 2] = isLeft(faces[f][1]) ? leftMid : rightMid;
            }
        }
    }
    currentVert += 16;
    if (attach) {
        for (int f = 0; f < 4; ++f)
            currentTri = HouseUVs::setTri(base + f * 4, currentTri, a.triangles, true, HouseUVs::direction::back);
        currentFace += 4;
        switch (kind) {
            case ST::border_bottom:
                for (int f = 0; f < 4; ++f) quadUV(a, bottomBorderSkin, bottomBorderType, true);
                break;
            case ST::border_middle:
                for (int f = 0; f < 4; ++f) quadUV(a, middleBorderSkin, middleBorderType, false);
                break;
            case ST::border_top:
                for (int f = 0; f < 4; ++f) quadUV(a, topBorderSkin, topBorderType, false);
                break;
            case ST::generic_bottom:
                quadUV(a, bottomBackSkin, bottomBackType, true);
                quadUV(a, bottomRightSkin, bottomRightType, true);
                quadUV(a, bottomFrontSkin, bottomFrontType, true);
                quadUV(a, bottomLeftSkin, bottomLeftType, true);
                break;
            case ST::generic_middle:
                quadUV(a, middleBackSkin, middleBackType, true);
                quadUV(a, middleRightSkin, middleRightType, true);
                quadUV(a, middleFrontSkin, middleFrontType, true);
                quadUV(a, middleLeftSkin, middleLeftType, true);
                break;
            case ST::generic_roof:
                for (int f = 0; f < 4; ++f) quadUV(a, roofCapSkin, roofCapType, false);
                break;
        }
    }
    lastHeight = y1;
    lastWidthOffset = w1;
}

void HouseBit::updateMesh(bool) {
    using ST = HouseUVs::subType;
    if (numSegments <= 0) numSegments = 1;

    auto mesh = std::make_shared<Mesh>();
    if (lastMesh) {
        mesh->name = lastMesh->name;
        lastMesh.reset();
    } else {
        mesh->name = timedMeshName("house_", secondsSinceNameEpoch());
    }

    const int Q = quadCount();
    Arrays a;
    a.vertices.assign(static_cast<size_t>(4 * Q), Vector3());
    a.uvs.assign(static_cast<size_t>(4 * Q), Vector2());
    a.triangles.assign(static_cast<size_t>(6 * Q), 0);
    lastNumFaces = Q;
    lastNumTris = 2 * Q;
    lastNumVerts = 4 * Q;
    currentFace = currentVert = currentTri = currentUV = 0;
    lastHeight = 0;
    lastWidthOffset = 0;

    if (hasBottom) addCap(hasBottomBorder ? -bottomBorderHeight : 0.0f, false, bottomCapSkin, bottomCapType, a);
    if (hasBottomBorder) {
        lastHeight = -bottomBorderHeight;
        lastWidthOffset = 0;
        addRing(-bottomBorderHeight, bottomBorderWidth, true, a, ST::border_bottom);
        addRing(0, bottomBorderWidth, true, a, ST::border_bottom);
        addRing(0, 0, true, a, ST::border_bottom);
    }
    for (int i = 0; i < numSegments; ++i) {
        const float H = i == 0 ? bottomFloorHeight : floorHeight;
        const ST wallKind = i == 0 ? ST::generic_bottom : ST::generic_middle;
        const bool last = i == numSegments - 1;
        const bool border = last ? hasTopBorder : hasMiddleBorders;
        const float bh = last ? topBorderHeight : middleBorderHeight;
        const float bw = last ? topBorderWidth : middleBorderWidth;
        const ST borderKind = (last && i != 0) ? ST::border_top : ST::border_middle;
        addRing(lastHeight + H, 0, true, a, wallKind);
        if (border) {
            addRing(lastHeight, bw, true, a, borderKind);
            addRing(lastHeight + bh, bw, true, a, borderKind);
            addRing(lastHeight, 0, true, a, borderKind);
        }
    }
    if (hasRoof) {
        if (roofStyle != HouseUVs::roofStyle::flat) addRing(lastHeight + roofHeight, 0, true, a, ST::generic_roof);
        if (roofStyle == HouseUVs::roofStyle::flat || roofStyle == HouseUVs::roofStyle::block)
            addCap(lastHeight, true, roofCapSkin, roofCapType, a);
    }

    mesh->setVertices(std::move(a.vertices));
    mesh->setTriangles(std::move(a.triangles));
    mesh->setUv(std::move(a.uvs));
    mesh->recalculateNormals();
    mesh->recalculateBounds();

    if (GameObject* go = gameObject()) level_geometry::setGeneratedMesh(*go, mesh);
    lastMesh = mesh;
    if (doLightmap) updateLightmap();
}

}  // namespace level_geometry
