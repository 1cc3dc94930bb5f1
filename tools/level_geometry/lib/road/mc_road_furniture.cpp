// Posts along the barriers, supports under the centre line and the light
// objects beside the road.

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tools/level_geometry/lib/road/mc_road.h"

using namespace engine;

namespace VaroZuva {

// Appends the four corners of a square of half-width h around C, in order round its edge. Two
// calls, lower square then upper, make the eight points that updateMesh reads as one box, so the
// corner order must match the faces built there.
void MCRoad::appendBox(Line& out, Vector3 C, float h, bool dropVertical, int) {
    // The scratch object's axes, not the road's heading: boxes stay aligned
    // with the section's local x and z.
    Transform* scratch = tempTransform();
    const Vector3 A = scratch->right();
    const Vector3 B = scratch->forward();
    Vector3 corners[4] = {C - A * h - B * h, C - A * h + B * h, C + A * h + B * h, C + A * h - B * h};
    for (Vector3& c : corners) {
        // The height is set from C rather than lowered per corner, so the base is level even if
        // the scratch axes are tilted.
        if (dropVertical) c.y = C.y - middleSupportHeight;
        out.push_back(c);
    }
}

// Fills leftPostBottoms with the boxes of both sides and of the supports, eight points each, and
// counts them in numCubes_ for the mesh size. The list must be empty on entry, as updateSides
// leaves it, because the count restarts at zero.
void MCRoad::updateFurniture() {
    numCubes_ = 0;
    const int n = lengthSegs + 1;
    for (int i = 0; i < n; ++i) {
        if (leftBarrierPosts) {
            // Code 14 gives the lower square and 16 the upper one, in that order.
            doSideStrip(0, i, true, leftPostBottoms, 14);
            doSideStrip(0, i, true, leftPostBottoms, 16);
            ++numCubes_;
        }
        if (rightBarrierPosts) {
            doSideStrip(0, i, false, leftPostBottoms, 14);
            doSideStrip(0, i, false, leftPostBottoms, 16);
            ++numCubes_;
        }
        if (hasMiddleSupports) {
            // Raised to at least 1 before the modulo below, which would otherwise divide by zero.
            // With spacing 3 and offset 1, supports stand at samples 1, 4 and 7.
            if (middleSupportSpacing < 1) middleSupportSpacing = 1;
            if (middleSupportOffset > middleSupportSpacing) middleSupportOffset = middleSupportSpacing;
            if (i % middleSupportSpacing == middleSupportOffset) {
                doSideStrip(0, i, false, leftPostBottoms, 18);
                doSideStrip(0, i, false, leftPostBottoms, 20);
                ++numCubes_;
            }
        }
    }
}

// Counts the lights wanted, recreates the objects if that count changed or one is gone, then
// places them. Otherwise the existing objects are just moved, so changing prototypeLight alone
// does not replace them.
void MCRoad::updateLights() {
    currentLight = 0;
    bool missing = false;
    for (const auto& light : myLights)
        if (!light) missing = true;

    const int n = lengthSegs + 1;
    // Shared by the counting and the placing loop, so both pick the same samples. With 10
    // segments, spacing 5 and offset 0 these are 0, 5 and 10: six lights if both sides are on.
    auto lightAt = [&](int i) {
        if (lightsSpacing < 1) lightsSpacing = 1;
        if (lightsOffset > lightsSpacing) lightsOffset = lightsSpacing;
        return i % lightsSpacing == lightsOffset;
    };
    currentNumLights = 0;
    for (int i = 0; i < n; ++i) {
        if (!(hasLightsLeft || hasLightsRight)) continue;
        if (lightAt(i)) currentNumLights += (hasLightsLeft ? 1 : 0) + (hasLightsRight ? 1 : 0);
    }

    if (currentNumLights != lastNumLights || missing) {
        for (const auto& light : myLights)
            if (light) Object::destroyImmediate(light.get());
        myLights = {};
        for (int k = 0; k < currentNumLights; ++k) {
            GameObject* go = nullptr;
            if (GameObject* proto = prototypeLight.get()) {
                go = Object::instantiate(proto);
                go->setName("roadLight_" + proto->name());
            } else {
                go = GameObject::create("roadLight_blank");
            }
            // A copy of an inactive prototype has to be switched on.
            if (!go->activeSelf()) go->setActive(true);
            go->transform()->setParent(transform());
            myLights.emplace_back(go);
        }
    }

    // Code 24 moves a light and appends no point, so this list stays empty.
    Line unused;
    for (int i = 0; i < n; ++i) {
        if (!(hasLightsLeft || hasLightsRight) || !lightAt(i)) continue;
        if (hasLightsLeft) {
            // doSideStrip reaches placeLight, which takes the object at currentLight; the index
            // must therefore advance after each placement, left before right.
            doSideStrip(0, i, true, unused, 24);
            ++currentLight;
        }
        if (hasLightsRight) {
            doSideStrip(0, i, false, unused, 24);
            ++currentLight;
        }
    }
    lastNumLights = currentNumLights;
}

void MCRoad::placeLight(Vector3 C, Vector3 P, bool left) {
    // An index without a light object is ignored.
    if (currentLight < 0 || currentLight >= static_cast<int>(myLights.size())) return;
    GameObject* light = myLights[static_cast<size_t>(currentLight)].get();
    if (!light) return;
    Transform* t = light->transform();
    t->setLocalPosition(C);
    Transform* scratch = tempTransform();
    // Vertical lights face along the scratch right axis, reversed on the right side, and then lose
    // their local x rotation. The others are aimed from C at the centre line point P.
    if (lightsVertical) {
        const Vector3 A = scratch->right();
        t->setForward(left ? A : -A);
        const Vector3 e = t->localEulerAngles();
        t->setLocalEulerAngles(Vector3(0, e.y, e.z));
    } else {
        t->setRotation(Quaternion::lookRotation(P - C, scratch->up()));
    }
}

}  // namespace VaroZuva
