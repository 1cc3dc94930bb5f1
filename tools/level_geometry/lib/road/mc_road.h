#pragma once
// A road section built in the editor: a cubic curve from a start point through
// two handles to an end point, swept with a cross-section (centre strip,
// lanes, raised sidewalks, ground verges), with optional barriers and posts, a
// tunnel tube, middle supports, light objects and a separate strip of trigger
// colliders. Sections chain through lastRoad / nextRoad and share their joints.
//
// Positions are in the section object's local space; angles in degrees. Pairs
// of fields named ...Start / ...End give a value at the start and at the end;
// at a curve sample the value is interpolated by the sample's fraction.
//
// Nothing here runs in play: the game sees only the mesh, its collider, the
// trigger object and the lights a rebuild left behind.
//
// Inputs a rebuild cannot work from (fewer than one length segment, no line
// at all across the section, a tunnel without ring lines, negative line
// counts) are refused with a log line, and the previous mesh, lists and
// objects stay as they were.

#include <string>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/scene/mesh.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/layer_mask.h"
#include "tools/level_geometry/lib/road/mc_road_bez.h"
#include "tools/level_geometry/lib/road/road_uvs.h"

namespace VaroZuva {

class MCRoad : public engine::ComponentOf<MCRoad> {
public:
    using Line = std::vector<engine::Vector3>;
    using LineList = std::vector<Line>;
    using roadTypes = RoadUVs::roadTypes;

    static constexpr float TYPE_CENTER = 0;
    static constexpr float TYPE_LANE = 1;
    static constexpr float TYPE_SIDEWALK = 2;
    static constexpr float TYPE_GROUND = 3;

    // --- switches and identity ---------------------------------------------
    bool DISABLE_UPDATES = false;
    bool standalone_mode = true;
    bool loop_smoothing = true;
    std::string prefix = "rd_";
    bool doLightmap = true;
    bool awaitingLightmap = false;
    int myID = 0;
    engine::Handle<MCRoad> lastRoad;
    engine::Handle<MCRoad> nextRoad;

    // Kept for the editor; no rebuild step reads them.
    bool force_end_angle = true;
    bool showWireframe = true;
    roadTypes skin_other = roadTypes::PLAIN;
    bool rotateOtherSkin = false;
    engine::Vector3 testHandle = engine::Vector3(1, 1, 1);

    // --- ends and curve --------------------------------------------------------
    engine::Vector3 _startPos;
    engine::Vector3 handle1Pos = engine::Vector3(0, 0, 6);
    engine::Vector3 handle2Pos = engine::Vector3(0, 0, 14);
    engine::Vector3 endPos = engine::Vector3(0, 0, 20);
    float slopeStart = 0, turnStart = 0, bankStart = 0;
    float slopeEnd = 0, turnEnd = 0, _bankEnd = 0;
    int lengthSegs = 8;
    MCRoadBez currentBezier;

    // --- cross-section counts (lines on each side) -----------------------------
    int numSegs_CenterLeft = 1, numSegs_CenterRight = 1;
    int numSegs_LaneLeft = 1, numSegs_LaneRight = 1;
    int numSegs_SidewalkLeft = 3, numSegs_SidewalkRight = 3;
    int numSegs_GroundLeft = 1, numSegs_GroundRight = 1;

    // --- cross-section sizes -----------------------------------------------------
    float carriageWidthStart = 0.2f, carriageWidthEnd = 0.2f;
    float segmentWidthStart = 1.4f, segmentWidthEnd = 1.4f;
    float borderWidthStart = 0.4f, borderWidthEnd = 0.4f;
    float borderHeightStart = 0.2f, borderHeightEnd = 0.2f;
    float sidewalkOffsetStart = 0, sidewalkOffsetEnd = 0;
    bool leftSidewalkRaised = true, rightSidewalkRaised = true;
    float groundWidthStart = 0.2f, groundWidthEnd = 0.2f;
    float groundHeightStart = 0, groundHeightEnd = 0;
    float groundOffsetStart = 0, groundOffsetEnd = 0;
    bool groundRelativeStart = true, groundRelativeEnd = true;

    // --- barriers and posts --------------------------------------------------------
    bool barrierLeft = false, barrierRight = false;
    float barrierHeightBottomStart = 0.3f, barrierHeightBottomEnd = 0.3f;
    float barrierHeightTopStart = 0.3f, barrierheightTopEnd = 0.3f;
    float barrierOffsetStart = 0, barrieroffsetEnd = 0;
    float barrierWidthBottomStart = 0.05f, barrierWidthBottomEnd = 0.05f;
    float barrierWidthTopStart = 0.05f, barrierWidthTopEnd = 0.05f;
    bool leftBarrierPosts = false, rightBarrierPosts = false;
    float postOffsetStart = 0.1f, postOffsetEnd = 0.1f;
    float postWidth = 0.1f;
    float postHeightBottomStart = 0, postHeightBottomEnd = 0;
    float postHeightTopStart = -0.05f, postHeightTopEnd = -0.05f;

    // --- trigger strips ---------------------------------------------------------------
    bool useSideColliderLeft = false, useSideColliderRight = false;
    float triggerWidthStart = 1, triggerWidthEnd = 1;
    float triggerBottomStart = 0, triggerBottomEnd = 0;
    float triggerTopStart = 28, triggerTopEnd = 28;
    float triggerOffsetStart = 2, triggerOffsetEnd = 2;
    bool sideColliederTrigger = true;
    engine::Vector3 sideColliderScale = engine::Vector3(1, 1, 1);
    // The trigger object goes on the layer picked here (the lowest bit set).
    engine::LayerMask sideColliderLayer = 0;
    std::string sideColliderTag = "Untagged";
    bool renderSideCollider = false;
    engine::Handle<engine::GameObject> triggerObject;

    // --- tunnel ----------------------------------------------------------------------
    bool hasTunnel = false;
    bool tunnelHasFlatTop = true;
    int numTunnelSegments = 4;
    float tunnelWidthStart = 1.44f, tunnelWidthEnd = 1.44f;
    float tunnelHeightStart = 1, tunnelHeightEnd = 1;
    float tunnelThicknessStart = 0.4f, tunnelThicknessEnd = 0.4f;
    float tunnelOffsetStartX = 0, tunnelOffsetEndX = 0;
    float tunnelOffsetStartY = 0.8f, tunnelOffsetEndY = 0.8f;

    // --- middle supports and lights ----------------------------------------------------
    bool hasMiddleSupports = false;
    bool middleSupportsVertical = false;
    int middleSupportSpacing = 2;
    int middleSupportOffset = 1;
    float middleSupportHeight = 1;
    float middleSupportWidth = 0.2f;
    bool hasLightsLeft = false, hasLightsRight = false;
    bool lightsVertical = true;
    int lightsSpacing = 2;
    int lightsOffset = 1;
    float lightsWidthStart = 0.4f, lightsWidhtEnd = 0.4f;
    engine::Handle<engine::GameObject> prototypeLight;
    std::vector<engine::Handle<engine::GameObject>> myLights;
    int lastNumLights = -1, currentNumLights = -1;
    int currentLight = 0;

    // --- closing parts ------------------------------------------------------------------
    bool addBottom = false, addCaps = false, addEndCaps = false;

    // --- skins ----------------------------------------------------------------------------
    roadTypes skin_Center = roadTypes::CENTER;
    float skinWidth_Center = 0.88f;
    bool skinRotate_Center = false;
    roadTypes skin_Lane = roadTypes::LANE_NOLINES;
    float skinWidth_Lane = 1;
    bool skinRotate_Lane = false;
    bool skinDouble_Lane = true;
    roadTypes skin_Step = roadTypes::PLAIN;
    float skinWidth_Step = 0.2f;
    bool skinRotate_Step = true;
    roadTypes skin_Sidewalk = roadTypes::LANE_NOLINES;
    float skinWidth_Sidewalk = 1;
    bool skinRotate_Sidewalk = false;
    roadTypes skin_Ground = roadTypes::GROUND;
    float skinWidth_Ground = 1;
    bool skinRotate_Ground = false;
    roadTypes skin_bottomCaps = roadTypes::WARNING;
    bool rotateCapsSkin = false;
    roadTypes skin_cubes = roadTypes::WARNING;
    bool rotateCubesSkin = false;
    roadTypes skin_barrier = roadTypes::CENTER;
    bool rotateBarrierSkin = false;
    roadTypes skin_tunnel = roadTypes::WARNING;
    bool rotateTunnelSkin = false;
    roadTypes skin_trigger = roadTypes::LANE_LINED;
    bool rotateTriggerSkin = false;

    // --- rebuild results --------------------------------------------------------------------
    Line spineSegs, spineForwards, spineRights, spineUps;
    LineList leftCarriageSegs, rightCarriageSegs, leftSegs, rightSegs, leftBorderSegs, rightBorderSegs;
    LineList leftGroundSegs, rightGroundSegs;
    LineList leftBarrierBottoms, leftBarrierTops, rightBarrierBottoms, rightBarrierTops;
    LineList leftTriggerBottoms, leftTriggerTops, rightTriggerBottoms, rightTriggerTops;
    LineList tunnelStrips, tunnelStripsOuter;
    Line leftPostBottoms;
    LineList strips;
    LineList trigStrips;
    engine::MeshPtr lastMesh;
    int lastNumFaces = 0, lastNumTris = 0, lastNumVerts = 0;

    // --- properties ------------------------------------------------------------------------------
    engine::Vector3 startPos() const;
    void setStartPos(engine::Vector3 value);
    engine::Vector3 worldStartPos() const;
    void setWorldStartPos(engine::Vector3 value);
    engine::Vector3 worldEndPos() const;
    void setWorldEndPos(engine::Vector3 value);
    engine::Vector3 worldHandle1PosInverse() const;
    void setWorldHandle1PosInverse(engine::Vector3 value);
    engine::Vector3 worldHandle2PosInverse() const;
    void setWorldHandle2PosInverse(engine::Vector3 value);
    engine::Quaternion startRotation() const;
    void setStartRotation(engine::Quaternion value);
    engine::Quaternion endRotation() const;
    void setEndRotation(engine::Quaternion value);
    float bankEnd() const { return _bankEnd; }
    // Logs "such bank" on every write.
    void setBankEnd(float value);
    bool allow_invalid_angles() const { return standalone_mode; }
    void setAllow_invalid_angles(bool value) { standalone_mode = value; }
    engine::Vector3 penultimatePos() const { return _penultimatePos; }
    engine::Vector3 penulatimatePosWorld() const;
    engine::Vector3 exitVector() const { return endPos - _penultimatePos; }
    engine::Vector3 exitVectorWorld() const { return worldEndPos() - penulatimatePosWorld(); }
    // Turns the scratch object to the end rotation and composes it with the object's.
    engine::Quaternion startRotationInverse();
    // The scratch object's transform, created at the world origin when missing.
    engine::Transform* tempTransform();

    // --- operations ---------------------------------------------------------------------------------
    void updateAll(bool updateConnectedRoads);
    void updateBezier();
    void updateSides();
    void generateStrips();
    void updateMesh(bool doUVs);
    void doSideStrip(int line, int i, bool left, Line& whichList, float inTYPE, bool isCarriage = false,
                     bool isNormal = false, bool isBorder = false, bool isGround = false);
    void updateLightmap();
    // The editor's reset of the component (runs once per component).
    void reset();

    void updateStart();
    void updateEnd();
    // Joins this section to lastRoad while keeping its own start sizes (where
    // updateStart would overwrite them with the previous end): if the sizes
    // the two share at the joint differ, the previous section first takes its
    // end from this start (updateEnd), changing over its length; then this
    // section takes its start (updateStart), which only moves the joint. A
    // frozen previous section cannot change, so this one then takes the
    // previous end as updateStart does.
    void joinToPrevious();
    // Whether every size shared at the joint already agrees with lastRoad's end.
    bool startMatchesPreviousEnd() const;
    void updateIDs();
    MCRoad* findLowest(MCRoad* inRoad);
    void getIDFromPrevious();

    // Folds into (-180, 180].
    static float fixAngle(float inAngle);
    static engine::Vector3 Forward(engine::Quaternion q);
    static engine::Vector3 Up(engine::Quaternion q);
    static engine::Vector3 Right(engine::Quaternion q);

    // True when the rebuild can work from the current settings; logs the reason otherwise.
    bool checkSettings() const;
    int numCubes() const { return numCubes_; }
    bool initialSet() const { return initialSet_; }
    bool hasTempTransform() const { return static_cast<bool>(_tempTransform); }

private:
    struct Frame {
        engine::Vector3 P, Rt, U;
    };
    Frame sampleFrame(int i) const;
    float sampleT(int i) const;
    float lerpAt(int i, float startValue, float endValue) const;
    float sideBaseOffset(int i, bool left, float code, int line) const;
    void appendBox(Line& out, engine::Vector3 C, float h, bool dropVertical, int i);
    void updateFurniture();
    void updateLights();
    void placeLight(engine::Vector3 C, engine::Vector3 P, bool left);
    void buildTriggerObject(double seconds);
    void destroyTempTransform();

    bool initialSet_ = false;
    bool repositionEnd_ = false;
    engine::Vector3 repositionEndPosition_;
    engine::Vector3 _penultimatePos = engine::Vector3(0, 0, 8);
    engine::Quaternion realStart_, realEnd_;
    int numCubes_ = 0;
    engine::Handle<engine::Transform> _tempTransform;

};

}  // namespace VaroZuva
