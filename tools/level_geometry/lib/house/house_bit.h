#pragma once
// The editor-time generator of the city's box buildings: four bottom corners,
// floors, border ledges, a bottom cap and a roof, built ring by ring into one
// mesh of independent quads mapped onto the building atlas. The mesh goes to
// the object's mesh filter and mesh collider; "UnwrapMesh" then asks the
// editor side to unwrap it for lightmaps.
//
// Positions are in the object's local space; heights add to a corner's own.

#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/mesh.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "tools/level_geometry/lib/house/house_uvs.h"

namespace level_geometry {

class HouseBit : public engine::ComponentOf<HouseBit> {
public:
    using skin = HouseUVs::skin;
    using type = HouseUVs::type;

    // --- shape ---------------------------------------------------------------
    engine::Vector3 backBottomLeft = engine::Vector3(-1, 0, -1);
    engine::Vector3 backBottomRight = engine::Vector3(1, 0, -1);
    engine::Vector3 frontBottomLeft = engine::Vector3(-1, 0, 1);
    engine::Vector3 frontBottomRight = engine::Vector3(1, 0, 1);
    int numSegments = 2;
    float bottomFloorHeight = 1;
    float floorHeight = 1;
    float slopeFactor = 0;
    bool lockHandlesVertically = false;
    bool hasBottom = true;
    bool hasBottomBorder = true;
    float bottomBorderHeight = 0.2f, bottomBorderWidth = 0.05f;
    bool hasMiddleBorders = true;
    float middleBorderHeight = 0.2f, middleBorderWidth = 0.05f;
    bool hasTopBorder = true;
    float topBorderHeight = 0.2f, topBorderWidth = 0.05f;
    bool hasRoof = true;
    float roofHeight = 0.4f;
    HouseUVs::roofStyle roofStyle = HouseUVs::roofStyle::flat;

    // --- atlas cells ------------------------------------------------------------
    skin roofCapSkin = skin::ONE;          type roofCapType = type::roof;
    skin topBorderSkin = skin::ONE;        type topBorderType = type::border;
    skin middleBorderSkin = skin::ONE;     type middleBorderType = type::border;
    skin bottomBorderSkin = skin::ONE;     type bottomBorderType = type::border;
    skin bottomCapSkin = skin::ONE;        type bottomCapType = type::border;
    skin middleFrontSkin = skin::ONE;      type middleFrontType = type::window;
    skin middleBackSkin = skin::ONE;       type middleBackType = type::window;
    skin middleLeftSkin = skin::ONE;       type middleLeftType = type::side;
    skin middleRightSkin = skin::ONE;      type middleRightType = type::side;
    skin bottomFrontSkin = skin::ONE;      type bottomFrontType = type::front;
    skin bottomBackSkin = skin::ONE;       type bottomBackType = type::front;
    skin bottomLeftSkin = skin::ONE;       type bottomLeftType = type::side;
    skin bottomRightSkin = skin::ONE;      type bottomRightType = type::side;
    float bottomOffset = 0, topOffset = 0, leftOffset = 0, rightOffset = 0;
    // Floor walls repeat their cell along each face at the cell's real width
    // (HouseUVs::realWidth, rounded to whole cells per face) instead of
    // stretching one cell over the face, so a wide building gets more
    // windows, not wider ones.
    bool tileFacades = false;

    // --- control and results -----------------------------------------------------
    bool useSimpleEditor = true;
    bool DISABLE_UPDATES = false;
    bool doLightmap = true;
    engine::MeshPtr lastMesh;
    int lastNumFaces = 0, lastNumTris = 0, lastNumVerts = 0;

    void updateAll(bool doRecurse);
    void updateMesh(bool doUVs);
    void setSkin(skin inSkin);
    void setSkin(int inSkin) { setSkin(static_cast<skin>(inSkin)); }
    void setDefaultValues();
    void roundEdges();
    static engine::Vector3 roundVector(engine::Vector3 v);
    static float roundValue(float v);
    void updateLightmap();

    engine::Vector3 frontPos() const { return (frontBottomLeft + frontBottomRight) * 0.5f; }
    void setFrontPos(engine::Vector3 v);
    engine::Vector3 backPos() const { return (backBottomLeft + backBottomRight) * 0.5f; }
    void setBackPos(engine::Vector3 v);
    engine::Vector3 leftPos() const { return (backBottomLeft + frontBottomLeft) * 0.5f; }
    void setLeftPos(engine::Vector3 v);
    engine::Vector3 rightPos() const { return (backBottomRight + frontBottomRight) * 0.5f; }
    void setRightPos(engine::Vector3 v);

    engine::Vector3 frontPosInverse() const { return toWorld(frontPos()); }
    void setFrontPosInverse(engine::Vector3 v) { setFrontPos(toLocal(v)); }
    engine::Vector3 backPosInverse() const { return toWorld(backPos()); }
    void setBackPosInverse(engine::Vector3 v) { setBackPos(toLocal(v)); }
    engine::Vector3 leftPosInverse() const { return toWorld(leftPos()); }
    void setLeftPosInverse(engine::Vector3 v) { setLeftPos(toLocal(v)); }
    engine::Vector3 rightPosInverse() const { return toWorld(rightPos()); }
    void setRightPosInverse(engine::Vector3 v) { setRightPos(toLocal(v)); }
    engine::Vector3 backBottomLeftInverse() const { return toWorld(backBottomLeft); }
    void setBackBottomLeftInverse(engine::Vector3 v) { backBottomLeft = toLocal(v); }
    engine::Vector3 backBottomRightInverse() const { return toWorld(backBottomRight); }
    void setBackBottomRightInverse(engine::Vector3 v) { backBottomRight = toLocal(v); }
    engine::Vector3 frontBottomLeftInverse() const { return toWorld(frontBottomLeft); }
    void setFrontBottomLeftInverse(engine::Vector3 v) { frontBottomLeft = toLocal(v); }
    engine::Vector3 frontBottomRightInverse() const { return toWorld(frontBottomRight); }
    void setFrontBottomRightInverse(engine::Vector3 v) { frontBottomRight = toLocal(v); }

    // The scratch transform, created as "tempTransform" when missing.
    engine::Transform* tempTransform();
    bool hasTempTransform() const { return static_cast<bool>(_tempTransform); }

    static float centerX(engine::Vector3 inVec1, engine::Vector3 inVec2) { return (inVec1.x + inVec2.x) * 0.5f; }
    static float centerY(engine::Vector3 inVec1, engine::Vector3 inVec2) { return (inVec1.y + inVec2.y) * 0.5f; }
    static float centerZ(engine::Vector3 inVec1, engine::Vector3 inVec2) { return (inVec1.z + inVec2.z) * 0.5f; }

    // Quads the current settings build (the sizes of the next mesh).
    int quadCount() const { return quadCount(tileFacades); }

private:
    struct Arrays {
        std::vector<engine::Vector3> vertices;
        std::vector<engine::Vector2> uvs;
        std::vector<int> triangles;
    };
    engine::Vector3 toWorld(engine::Vector3 local) const;
    engine::Vector3 toLocal(engine::Vector3 world) const;
    engine::Vector3 oMag(engine::Vector3 p, float widthOffset) const;
    void addRing(float y1, float w1, bool attach, Arrays& a, HouseUVs::subType kind);
    // The skin and type of face f (back, left-corner, front, right-corner) of a ring of this kind.
    void faceCell(HouseUVs::subType kind, int f, skin& s, type& t, bool& withOffsets) const;
    // Cells across face f of a floor wall of this kind (1 unless tiled).
    int tilesAcross(HouseUVs::subType kind, int f, bool tiled) const;
    int quadCount(bool tiled) const;
    void buildQuads(Arrays& a, bool tiled);
    void addCap(float height, bool facingUp, skin s, type t, Arrays& a);
    void quadUV(Arrays& a, skin s, type t, bool withOffsets);

    int currentFace = 0, currentVert = 0, currentTri = 0, currentUV = 0;
    bool tiling_ = false;  // the build in progress tiles its walls
    float lastHeight = 0, lastWidthOffset = 0;
    engine::Handle<engine::Transform> _tempTransform;
};

}  // namespace level_geometry
