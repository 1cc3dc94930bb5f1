/*
 * Places a road section in the scene and samples its centre curve, then drives the rebuild that
 * turns the curve into a mesh. Positions are stored in object space, and the world accessors
 * convert through the object's transform on the way in and out. A rebuild validates the settings,
 * samples the curve into the spine lists, then runs the side, strip and mesh steps in that order
 * before it calls on the linked neighbours. DISABLE_UPDATES turns the rebuild steps here into
 * no-ops, while the setters keep storing values.
 */
#include "tools/level_geometry/lib/road/mc_road.h"

#include <cmath>
#include <limits>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

using namespace engine;

namespace VaroZuva {

namespace {

std::string vectorText(Vector3 v) {
    return "(" + toString(v.x, "F2") + ", " + toString(v.y, "F2") + ", " + toString(v.z, "F2") + ")";
}

}  // namespace

// --- properties ------------------------------------------------------------------

Vector3 MCRoad::startPos() const { return standalone_mode ? Vector3() : _startPos; }

// In standalone mode the start is pinned to the object's own origin, so the value is dropped and
// only logged. Otherwise the value is stored and the object is put at the world origin without
// rotation, which makes local coordinates equal world ones as long as the scale is one.
void MCRoad::setStartPos(Vector3 value) {
    if (standalone_mode) {
        _startPos = Vector3();
        Log::log("Setting startPos has no effect in standalone mode. Please use worldStartPos");
        return;
    }
    _startPos = value;
    Transform* t = transform();
    if (!t) return;
    // Compares lengths, so the expected value is that of (1, 1, 1), about 1.732. A mismatch is
    // only logged; the start is already stored and the object is still moved.
    if (!mathf::approximately(t->lossyScale().magnitude(), Vector3::one.magnitude()))
        Log::error("MCRoad: Don't scale me! Please ensure all parents are 1,1,1");
    t->setEulerAngles(Vector3());
    t->setPosition(Vector3());
}

Vector3 MCRoad::worldStartPos() const {
    const Transform* t = transform();
    if (standalone_mode) return t ? t->position() : Vector3();
    return t ? t->transformPoint(startPos()) : startPos();
}

// A standalone section moves as a whole, since its start is the object's position. A chained one
// converts the point to local space and leaves the rest to setStartPos.
void MCRoad::setWorldStartPos(Vector3 value) {
    if (standalone_mode) {
        _startPos = Vector3();
        Log::log("pos being set " + vectorText(value));
        if (Transform* t = transform()) t->setPosition(value);
        return;
    }
    const Transform* t = transform();
    setStartPos(t ? t->inverseTransformPoint(value) : value);
}

// This accessor and the handle ones below return world positions from local fields, and their
// setters convert back. Without a transform the value passes through unchanged.
Vector3 MCRoad::worldEndPos() const {
    const Transform* t = transform();
    return t ? t->transformPoint(endPos) : endPos;
}

void MCRoad::setWorldEndPos(Vector3 value) {
    const Transform* t = transform();
    endPos = t ? t->inverseTransformPoint(value) : value;
}

Vector3 MCRoad::worldHandle1PosInverse() const {
    const Transform* t = transform();
    return t ? t->transformPoint(handle1Pos) : handle1Pos;
}

void MCRoad::setWorldHandle1PosInverse(Vector3 value) {
    const Transform* t = transform();
    handle1Pos = t ? t->inverseTransformPoint(value) : value;
}

Vector3 MCRoad::worldHandle2PosInverse() const {
    const Transform* t = transform();
    return t ? t->transformPoint(handle2Pos) : handle2Pos;
}

void MCRoad::setWorldHandle2PosInverse(Vector3 value) {
    const Transform* t = transform();
    handle2Pos = t ? t->inverseTransformPoint(value) : value;
}

Quaternion MCRoad::startRotation() const { return Quaternion::euler(slopeStart, turnStart, bankStart); }
Quaternion MCRoad::endRotation() const { return Quaternion::euler(slopeEnd, turnEnd, _bankEnd); }

// Keeps the quaternion as given and also splits it into angles folded by fixAngle, so 350 degrees
// is stored as -10. startRotation rebuilds its result from these angles, not from the kept
// quaternion.
void MCRoad::setStartRotation(Quaternion value) {
    realStart_ = value;
    const Vector3 e = value.eulerAngles();
    slopeStart = fixAngle(e.x);
    turnStart = fixAngle(e.y);
    bankStart = fixAngle(e.z);
}

void MCRoad::setEndRotation(Quaternion value) {
    realEnd_ = value;
    const Vector3 e = value.eulerAngles();
    slopeEnd = fixAngle(e.x);
    turnEnd = fixAngle(e.y);
    setBankEnd(fixAngle(e.z));
}

void MCRoad::setBankEnd(float value) {
    Log::log("such bank");
    _bankEnd = value;
}

Vector3 MCRoad::penulatimatePosWorld() const {
    const Transform* t = transform();
    return t ? t->transformPoint(_penultimatePos) : _penultimatePos;
}

// Multiplies the end rotation by the object's own world rotation; nothing is inverted. The scratch
// transform it uses stays alive until destroyTempTransform runs.
Quaternion MCRoad::startRotationInverse() {
    Transform* scratch = tempTransform();
    scratch->setRotation(endRotation());
    const Quaternion own = transform() ? transform()->rotation() : Quaternion::identity();
    return scratch->rotation() * own;
}

Transform* MCRoad::tempTransform() {
    if (!_tempTransform) {
        GameObject* go = GameObject::create("tempTransform");
        _tempTransform = go->transform();
    }
    return _tempTransform.get();
}

// Fetches through tempTransform, so a missing scratch object is created and then destroyed at
// once. Clearing the handle makes the next request build a new one.
void MCRoad::destroyTempTransform() {
    Transform* t = tempTransform();
    Object::destroyImmediate(t->gameObject());
    _tempTransform.reset();
}

// --- helpers -------------------------------------------------------------------------

float MCRoad::fixAngle(float inAngle) {
    // Past a few turns, or at infinity, stepping by 360 stops changing the
    // float and the fold would never end (an angle typed into the inspector
    // can be anything); fmod brings it into range exactly first.
    if (!std::isfinite(inAngle)) return std::numeric_limits<float>::quiet_NaN();
    // For example 7300 becomes 100 here, while 540 is left to the loops, which bring it to 180.
    float a = std::fabs(inAngle) > 3600.0f ? std::fmod(inAngle, 360.0f) : inAngle;
    while (a > 360.0f) a -= 360.0f;
    while (a < 0.0f) a += 360.0f;
    // Maps the upper half of the turn to negative angles: 270 becomes -90 and 360 becomes 0, while
    // exactly 180 stays, so -180 also comes out as 180.
    if (a > 180.0f) a -= 360.0f;
    return a;
}

// Gives the negated third column of the rotation matrix, so the identity yields (0, 0, -1); Up and
// Right give the second and first columns with their sign kept. All three expect a unit
// quaternion, as nothing is normalised.
Vector3 MCRoad::Forward(Quaternion q) {
    return {-2.0f * (q.x * q.z + q.w * q.y), -2.0f * (q.y * q.z - q.w * q.x), 2.0f * (q.x * q.x + q.y * q.y) - 1.0f};
}

Vector3 MCRoad::Up(Quaternion q) {
    return {2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x)};
}

Vector3 MCRoad::Right(Quaternion q) {
    return {1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y)};
}

bool MCRoad::checkSettings() const {
    // Each of these would divide by zero or build a mesh with nothing in it.
    if (lengthSegs < 1) {
        Log::warning("MCRoad: lengthSegs must be at least 1; rebuild skipped");
        return false;
    }
    const int counts[] = {numSegs_CenterLeft,   numSegs_CenterRight, numSegs_LaneLeft,   numSegs_LaneRight,
                          numSegs_SidewalkLeft, numSegs_SidewalkRight, numSegs_GroundLeft, numSegs_GroundRight};
    int total = 0;
    for (int c : counts) {
        // Negatives are refused one by one before the sum is judged, otherwise -1 and 2 would pass
        // as a total of 1.
        if (c < 0) {
            Log::warning("MCRoad: line counts must not be negative; rebuild skipped");
            return false;
        }
        total += c;
    }
    if (total == 0) {
        Log::warning("MCRoad: every line count is zero; rebuild skipped");
        return false;
    }
    if (hasTunnel && numTunnelSegments < 1) {
        Log::warning("MCRoad: a tunnel needs at least one segment; rebuild skipped");
        return false;
    }
    return true;
}

// --- rebuild -----------------------------------------------------------------------------

void MCRoad::updateAll(bool updateConnectedRoads) {
    if (DISABLE_UPDATES) return;
    if (!checkSettings()) return;
    // Done before the curve is sampled, because updateBezier takes the first spine directions from
    // the transform.
    if (!standalone_mode && transform()) transform()->setLocalEulerAngles(Vector3());
    updateBezier();
    updateSides();
    generateStrips();
    updateMesh(false);
    if (updateConnectedRoads) {
        if (nextRoad) {
            nextRoad->updateStart();
            if (nextRoad) nextRoad->updateEnd();
        }
        if (lastRoad) lastRoad->updateEnd();
    }
    destroyTempTransform();
}

void MCRoad::updateBezier() {
    if (DISABLE_UPDATES) return;
    if (!checkSettings()) return;
    // A pending end position is applied once, before the curve is built from endPos, and the flag
    // is then cleared.
    if (repositionEnd_) {
        endPos = repositionEndPosition_;
        repositionEnd_ = false;
    }
    const Vector3 s = startPos();
    // The handles are stored as positions but passed as offsets from their own ends. With the
    // default values in standalone mode these are (0, 0, 6) and (0, 0, -6).
    currentBezier = MCRoadBez(s, handle1Pos - s, handle2Pos - endPos, endPos);
    spineSegs.clear();
    spineUps.clear();
    spineRights.clear();
    spineForwards.clear();
    const Transform* t = transform();
    // Both ends are included, so 8 segments give 9 samples, at fractions 0, 0.125 and so on up to
    // 1.
    for (int i = 0; i <= lengthSegs; ++i) {
        const Vector3 p = currentBezier.pointAtTime(static_cast<float>(i) / static_cast<float>(lengthSegs));
        // The sample before the last is kept because exitVector measures the leaving direction
        // from it to endPos. With a single segment it is the start sample.
        if (i == lengthSegs - 1) _penultimatePos = p;
        spineSegs.push_back(p);
        if (i == 0) {
            spineUps.push_back(t ? t->up() : Vector3::up);
            spineForwards.push_back(t ? t->forward() : Vector3::forward);
            spineRights.push_back(t ? t->right() : Vector3::right);
        } else {
            const Vector3 d = p - spineSegs[static_cast<size_t>(i - 1)];
            // Samples that practically coincide give a zero direction instead of a division by
            // zero.
            const Vector3 f = d.magnitude() > 1e-5f ? d / d.magnitude() : Vector3();
            const Vector3 previous = spineForwards.back();
            spineForwards.push_back(f);
            spineRights.push_back(Vector3::cross(f, previous));
        }
    }
}

// Only raises a flag, and only once a mesh exists; no unwrapping happens here.
void MCRoad::updateLightmap() {
    if (DISABLE_UPDATES) return;
    if (lastMesh) awaitingLightmap = true;
}

void MCRoad::reset() {
    if (DISABLE_UPDATES || initialSet_) return;
    if (!checkSettings()) return;
    // Set only after the settings pass, so a refused reset can be tried again, while a completed
    // one is not repeated.
    initialSet_ = true;
    // Spaces the handles at about one and two thirds of the span: with the start at zero and the
    // end at (0, 0, 20) they land at z 6.6 and 13.2. The curve and sides are then refreshed, but
    // no strips or mesh are built.
    handle1Pos = (endPos - startPos()) * 0.33f;
    handle2Pos = (endPos - startPos()) * 0.66f;
    updateBezier();
    updateSides();
}

}  // namespace VaroZuva
