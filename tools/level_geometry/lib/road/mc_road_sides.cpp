// The cross-section: the point of every line along the section at every curve
// sample, and the rows of surface points the mesh is built from.

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tools/level_geometry/lib/road/mc_road.h"

using namespace engine;

namespace VaroZuva {

// The share of the section passed at sample i: with 10 segments, sample 3 gives 0.3 and sample 10
// exactly 1. lengthSegs must be at least 1, which doSideStrip checks before it asks.
float MCRoad::sampleT(int i) const {
    return std::min(static_cast<float>(i) / static_cast<float>(lengthSegs), 1.0f);
}

// Weighting both ends returns the start value exactly at the first sample and the end value
// exactly at the last, so sizes copied at a joint meet without a gap. From 4 to 6, sample 3 of 10
// gives 4.6.
float MCRoad::lerpAt(int i, float startValue, float endValue) const {
    const float t = sampleT(i);
    return t * endValue + (1.0f - t) * startValue;
}

// Gives the position, right axis and up axis in which a sample's cross-section is laid out. The
// first and last sample use the section's own start and end rotation, not the direction of the
// curve points, so the joints follow the rotations handed over by the neighbours.
MCRoad::Frame MCRoad::sampleFrame(int i) const {
    const int n = lengthSegs + 1;
    Frame f;
    Quaternion q;
    if (i == 0) {
        f.P = startPos();
        q = startRotation();
        f.U = q * Vector3::up;
    } else if (i == n - 1) {
        f.P = endPos;
        q = endRotation();
        f.U = q * Vector3::up;
    } else {
        f.P = spineSegs[static_cast<size_t>(i)];
        const float t = sampleT(i);
        if (loop_smoothing) {
            q = Quaternion::lerp(startRotation(), endRotation(), t);
            f.U = q * Vector3::up;
        } else {
            // The heading points to the next sample. Reading i + 1 is within the list because the
            // last sample was handled above.
            const Vector3 d = spineSegs[static_cast<size_t>(i + 1)] - spineSegs[static_cast<size_t>(i)];
            // Two samples in the same place give a zero heading instead of a division by zero.
            const Vector3 heading = d.magnitude() > 1e-5f ? d / d.magnitude() : Vector3();
            // The bank runs evenly along the section: from 0 to 10, t = 0.3 gives 3.
            const float b = t * _bankEnd + (1.0f - t) * bankStart;
            const Vector3 worldUp = transform() ? transform()->up() : Vector3::up;
            q = Quaternion::lookRotation(heading, worldUp) *
                Quaternion::euler(heading.x * b, heading.y * b, heading.z * b);
            // Here up stays the object's own up, so banking turns the right axis but does not lean
            // the heights. With loop_smoothing both axes come from the interpolated rotation.
            f.U = worldUp;
        }
    }
    f.Rt = q * Vector3::right;
    return f;
}

// Steps 1 to 3 of the lateral offset: centre strip, lanes and sidewalk. For
// codes 6 and above this is the side base offset.
float MCRoad::sideBaseOffset(int i, bool left, float code, int line) const {
    // Offsets are measured along the right axis, so the left side is negative.
    const float s = left ? -1.0f : 1.0f;
    float X = 0;
    int k = code == 0 ? line + 1 : (left ? numSegs_CenterLeft : numSegs_CenterRight);
    X += static_cast<float>(k) * s * lerpAt(i, carriageWidthStart, carriageWidthEnd);
    if (code >= 1) {
        k = code == 1 ? line + 1 : (left ? numSegs_LaneLeft : numSegs_LaneRight);
        X += static_cast<float>(k) * s * lerpAt(i, segmentWidthStart, segmentWidthEnd);
    }
    if (code >= 2) {
        const int m = left ? numSegs_SidewalkLeft : numSegs_SidewalkRight;
        const bool kerb = left ? leftSidewalkRaised : rightSidewalkRaised;
        // Sidewalk points count up to their own line and ground points pass the whole sidewalk.
        // Codes 6 and above go one step in, whatever the number of sidewalk segments.
        k = code >= 6 ? 1 : (code == 2 ? line + 1 : m);
        const float border = lerpAt(i, borderWidthStart, borderWidthEnd);
        // On a raised sidewalk the first and last step add no width, which makes them upright
        // faces. With m = 3 the lines end up 0, 1 and 1 border widths out. With m = 2 the second
        // step does add its width, since otherwise the sidewalk would have none. Codes 6 and above
        // stop after the first step, so a raised sidewalk adds no border width for them.
        for (int j = 0; j < k; ++j)
            if (!kerb || (j != 0 && j != m - 1) || (j == 1 && m == 2)) X += s * border;
        X += s * lerpAt(i, sidewalkOffsetStart, sidewalkOffsetEnd);
    }
    return X;
}

// Works out one cross-section item at sample i. Codes up to 11 append one point, 14 to 20 append
// the four corners of a box square, and 24 appends nothing but moves the current light. Other
// codes append nothing. line counts outward from the centre, or round the ring for the tunnel.
void MCRoad::doSideStrip(int line, int i, bool left, Line& whichList, float inTYPE, bool, bool, bool, bool) {
    if (DISABLE_UPDATES) return;
    // The frame reads this sample and the next one: a sample outside the
    // curve, or a curve older than the segment count, has no frame.
    if (lengthSegs < 1 || spineSegs.size() != static_cast<size_t>(lengthSegs + 1) || i < 0 ||
        i > lengthSegs)
        return;
    // The codes are small whole numbers, which a float holds exactly, so comparing with == is
    // reliable.
    const float code = inTYPE;
    if (code >= 14) {
        // Posts, supports and lights.
        const Frame fr = sampleFrame(i);
        const float s = left ? -1.0f : 1.0f;
        const float x = sideBaseOffset(i, left, code, 0);
        const float barrierOffset = lerpAt(i, barrierOffsetStart, barrieroffsetEnd);
        const float groundHeight = lerpAt(i, groundHeightStart, groundHeightEnd);
        float X = 0, Y = 0;
        if (code == 14 || code == 16) {
            X = x + s * barrierOffset + s * lerpAt(i, postOffsetStart, postOffsetEnd);
            // The lower height counts from the road line, the upper one from the top of the
            // barrier: a barrier top of 1 and a post top of 0.2 put the upper square at 1.2.
            Y = code == 14 ? lerpAt(i, postHeightBottomStart, postHeightBottomEnd)
                           : lerpAt(i, postHeightTopStart, postHeightTopEnd) +
                                 lerpAt(i, barrierHeightTopStart, barrierheightTopEnd);
        } else if (code == 18 || code == 20) {
            X = 0;
            // A tilted support has its base lowered here along the frame's up axis. For a vertical
            // one the base starts at groundHeight, and appendBox then lowers it by
            // middleSupportHeight straight along y; doing both would lower it twice.
            Y = (code == 18 && !middleSupportsVertical) ? groundHeight - middleSupportHeight : groundHeight;
        } else if (code == 24) {
            X = x + s * barrierOffset + s * lerpAt(i, lightsWidthStart, lightsWidhtEnd);
        } else {
            return;
        }
        const Vector3 C = fr.P + fr.Rt * X + fr.U * Y;
        if (code == 24) {
            placeLight(C, fr.P, left);
            return;
        }
        // appendBox takes the distance from the centre to the edge, hence half the width.
        const float h = (code == 14 || code == 16) ? postWidth / 2.0f : middleSupportWidth / 2.0f;
        appendBox(whichList, C, h, code == 18 && middleSupportsVertical, i);
        return;
    }

    const Frame fr = sampleFrame(i);
    const float s = left ? -1.0f : 1.0f;
    const float t = sampleT(i);
    const float u = 1.0f - t;
    float X = sideBaseOffset(i, left, code, line);
    float Y = 0;

    if (code >= 3 && code <= 5) {
        // The first ground line lies one ground width beyond the sidewalk, the next one two
        // widths.
        const int k = code == 3 ? line + 1 : (left ? numSegs_GroundLeft : numSegs_GroundRight);
        X += static_cast<float>(k) * s * lerpAt(i, groundWidthStart, groundWidthEnd);
        X += s * lerpAt(i, groundOffsetStart, groundOffsetEnd);
    }

    if (code == 2) {
        const int m = left ? numSegs_SidewalkLeft : numSegs_SidewalkRight;
        const bool kerb = left ? leftSidewalkRaised : rightSidewalkRaised;
        const bool lifted = !kerb || line == 0 || line < m - 1 || (line == 1 && m == 2);
        if (lifted) {
            // With a closing face the sidewalk comes down to road level at that end. The exact
            // comparison with 0 holds for just the first or last sample; the samples between still
            // blend the full border heights.
            const float B = (addCaps && t == 0.0f) ? 0.0f : borderHeightStart;
            const float E = (addEndCaps && u == 0.0f) ? 0.0f : borderHeightEnd;
            Y = t * E + u * B;
        }
    } else if (code == 3) {
        // Just the relative share of the ground height goes along the frame's up axis; the rest is
        // added to y after the point is formed. Halfway between heights -2 and -4, with just the
        // start relative, -1 goes along up and -2 into y.
        Y = groundHeightEnd * (groundRelativeEnd ? t : 0.0f) + (groundRelativeStart ? u : 0.0f) * groundHeightStart;
    } else if (code == 6 || code == 7) {
        const float R = X;
        const float T = static_cast<float>(numTunnelSegments);
        float theta = 2.0f * mathf::PI * static_cast<float>(line) / T;
        if (tunnelHasFlatTop) theta += mathf::PI / T;
        // Thickness is a share of the inner size, not a distance: 0.1 puts the outer wall at 1.1
        // times the inner one. The tunnel offsets are not scaled.
        const float g = code == 6 ? 1.0f : lerpAt(i, tunnelThicknessStart, tunnelThicknessEnd) + 1.0f;
        X = lerpAt(i, tunnelOffsetStartX, tunnelOffsetEndX) +
            lerpAt(i, tunnelWidthStart, tunnelWidthEnd) * R * std::cos(theta) * g;
        Y = lerpAt(i, tunnelOffsetStartY, tunnelOffsetEndY) +
            lerpAt(i, tunnelHeightStart, tunnelHeightEnd) * R * std::sin(theta) * g;
    } else if (code == 8 || code == 9) {
        X += static_cast<float>(line) * s * lerpAt(i, triggerWidthStart, triggerWidthEnd);
        X += s * lerpAt(i, triggerOffsetStart, triggerOffsetEnd);
        Y = code == 8 ? lerpAt(i, triggerBottomStart, triggerBottomEnd) : lerpAt(i, triggerTopStart, triggerTopEnd);
    } else if (code == 10) {
        X += static_cast<float>(line) * s * lerpAt(i, barrierWidthBottomStart, barrierWidthBottomEnd);
        X += s * lerpAt(i, barrierOffsetStart, barrieroffsetEnd);
        Y = lerpAt(i, barrierHeightBottomStart, barrierHeightBottomEnd);
    } else if (code == 11) {
        X += static_cast<float>(line) * s * lerpAt(i, barrierWidthTopStart, barrierWidthTopEnd);
        X += s * lerpAt(i, barrierOffsetStart, barrieroffsetEnd);
        Y = lerpAt(i, barrierHeightTopStart, barrierheightTopEnd);
    } else if (code != 0 && code != 1) {
        return;
    }

    Vector3 point = fr.P + fr.Rt * X + fr.U * Y;
    if (code == 3)
        point.y += groundHeightEnd * (groundRelativeEnd ? 0.0f : t) + (groundRelativeStart ? 0.0f : u) * groundHeightStart;
    whichList.push_back(point);
}

// Rebuilds all side lines from the curve and the current settings, then the boxes, lights and
// trigger lines. The rows in strips are not touched; generateStrips assembles those from the lines
// made here.
void MCRoad::updateSides() {
    if (DISABLE_UPDATES) return;
    if (!checkSettings()) return;
    // A side list read before the curve exists would index past it.
    if (spineSegs.size() != static_cast<size_t>(lengthSegs + 1)) updateBezier();
    for (LineList* l : {&leftCarriageSegs, &rightCarriageSegs, &leftSegs, &rightSegs, &leftBorderSegs, &rightBorderSegs,
                        &leftGroundSegs, &rightGroundSegs, &leftBarrierBottoms, &leftBarrierTops, &rightBarrierBottoms,
                        &rightBarrierTops, &leftTriggerBottoms, &leftTriggerTops, &rightTriggerBottoms,
                        &rightTriggerTops, &tunnelStrips, &tunnelStripsOuter})
        l->clear();
    // Must be emptied before updateFurniture runs: it appends, and updateMesh reads the boxes from
    // the first point on.
    leftPostBottoms.clear();

    const int n = lengthSegs + 1;
    // Adds one line per index, each sampled at all n curve points. If doSideStrip returns early,
    // the line comes out short, which generateStrips detects.
    auto group = [&](LineList& list, int count, bool left, float code) {
        for (int line = 0; line < count; ++line) {
            list.emplace_back();
            list.back().reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) doSideStrip(line, i, left, list.back(), code);
        }
    };
    group(leftCarriageSegs, numSegs_CenterLeft, true, TYPE_CENTER);
    group(rightCarriageSegs, numSegs_CenterRight, false, TYPE_CENTER);
    group(leftSegs, numSegs_LaneLeft, true, TYPE_LANE);
    group(rightSegs, numSegs_LaneRight, false, TYPE_LANE);
    group(leftBorderSegs, numSegs_SidewalkLeft, true, TYPE_SIDEWALK);
    group(rightBorderSegs, numSegs_SidewalkRight, false, TYPE_SIDEWALK);
    group(leftGroundSegs, numSegs_GroundLeft, true, TYPE_GROUND);
    group(rightGroundSegs, numSegs_GroundRight, false, TYPE_GROUND);
    // Both barriers are computed whether or not they are switched on; updateMesh decides which to
    // build and expects both lines of both sides.
    group(rightBarrierBottoms, 2, false, 10);
    group(rightBarrierTops, 2, false, 11);
    group(leftBarrierBottoms, 2, true, 10);
    group(leftBarrierTops, 2, true, 11);
    if (hasTunnel) {
        for (int line = 0; line < numTunnelSegments; ++line) {
            tunnelStrips.emplace_back();
            tunnelStripsOuter.emplace_back();
            for (int i = 0; i < n; ++i) {
                // The right side is passed for the whole ring, so that the radius taken from the
                // base offset is positive; the angle covers the left half.
                doSideStrip(line, i, false, tunnelStrips.back(), 6);
                doSideStrip(line, i, false, tunnelStripsOuter.back(), 7);
            }
        }
    }
    updateFurniture();
    updateLights();
    group(rightTriggerBottoms, 2, false, 8);
    group(rightTriggerTops, 2, false, 9);
    group(leftTriggerBottoms, 2, true, 8);
    group(leftTriggerTops, 2, true, 9);
}

// Builds one row of points per curve sample, from the left edge to the right edge, for updateMesh
// to join into quads.
void MCRoad::generateStrips() {
    if (DISABLE_UPDATES) return;
    if (!checkSettings()) return;
    strips.clear();
    trigStrips = LineList();
    const int n = lengthSegs + 1;
    // Rows are read from the side lines; lines from an older setting would not match.
    const auto complete = [n](const LineList& l, int count) {
        // A list counts as complete if it has the expected number of lines and each of them has n
        // points.
        if (static_cast<int>(l.size()) != count) return false;
        for (const Line& line : l)
            if (static_cast<int>(line.size()) != n) return false;
        return true;
    };
    // Any mismatch recomputes all side lines, since the rows below index them without further
    // checks. Tunnel, barrier and trigger lines are not part of this test.
    if (!complete(leftGroundSegs, numSegs_GroundLeft) || !complete(leftBorderSegs, numSegs_SidewalkLeft) ||
        !complete(leftSegs, numSegs_LaneLeft) || !complete(leftCarriageSegs, numSegs_CenterLeft) ||
        !complete(rightCarriageSegs, numSegs_CenterRight) || !complete(rightSegs, numSegs_LaneRight) ||
        !complete(rightBorderSegs, numSegs_SidewalkRight) || !complete(rightGroundSegs, numSegs_GroundRight) ||
        static_cast<int>(spineSegs.size()) != n)
        updateSides();
    for (int r = 0; r < n; ++r) {
        Line row;
        const auto R = static_cast<size_t>(r);
        // Lines are stored from the centre outward, so the left groups are read backwards,
        // outermost first, and the right groups forwards. updateMesh's column limits depend on
        // exactly this order.
        for (int l = numSegs_GroundLeft - 1; l >= 0; --l) row.push_back(leftGroundSegs[static_cast<size_t>(l)][R]);
        for (int l = numSegs_SidewalkLeft - 1; l >= 0; --l) row.push_back(leftBorderSegs[static_cast<size_t>(l)][R]);
        for (int l = numSegs_LaneLeft - 1; l >= 0; --l) row.push_back(leftSegs[static_cast<size_t>(l)][R]);
        for (int l = numSegs_CenterLeft - 1; l >= 0; --l) row.push_back(leftCarriageSegs[static_cast<size_t>(l)][R]);
        // The centre line point is shared by the left and right half. With one line per group a
        // row has 4 + 1 + 4 = 9 points.
        row.push_back(spineSegs[R]);
        for (const Line& l : rightCarriageSegs) row.push_back(l[R]);
        for (const Line& l : rightSegs) row.push_back(l[R]);
        for (const Line& l : rightBorderSegs) row.push_back(l[R]);
        for (const Line& l : rightGroundSegs) row.push_back(l[R]);
        strips.push_back(std::move(row));
    }
}

}  // namespace VaroZuva
