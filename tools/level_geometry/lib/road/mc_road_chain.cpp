// Chained sections: a section takes its start from the previous section's end
// or its end from the next section's start (or joins its previous section
// keeping its own start profile), and a chain is numbered and named from its
// first section.

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tools/level_geometry/lib/road/mc_road.h"

using namespace engine;

namespace VaroZuva {

namespace {

// The cross-section sizes two sections share at their joint (start field, end field).
#define MCROAD_SHARED_FIELDS(X)                                  \
    X(segmentWidthStart, segmentWidthEnd)                        \
    X(borderHeightStart, borderHeightEnd)                        \
    X(borderWidthStart, borderWidthEnd)                          \
    X(sidewalkOffsetStart, sidewalkOffsetEnd)                    \
    X(groundHeightStart, groundHeightEnd)                        \
    X(groundWidthStart, groundWidthEnd)                          \
    X(groundOffsetStart, groundOffsetEnd)                        \
    X(triggerBottomStart, triggerBottomEnd)                      \
    X(triggerTopStart, triggerTopEnd)                            \
    X(triggerOffsetStart, triggerOffsetEnd)                      \
    X(triggerWidthStart, triggerWidthEnd)                        \
    X(tunnelWidthStart, tunnelWidthEnd)                          \
    X(tunnelHeightStart, tunnelHeightEnd)                        \
    X(tunnelThicknessStart, tunnelThicknessEnd)                  \
    X(tunnelOffsetStartX, tunnelOffsetEndX)                      \
    X(tunnelOffsetStartY, tunnelOffsetEndY)                      \
    X(barrierHeightBottomStart, barrierHeightBottomEnd)          \
    X(barrierHeightTopStart, barrierheightTopEnd)                \
    X(barrierOffsetStart, barrieroffsetEnd)                      \
    X(barrierWidthBottomStart, barrierWidthBottomEnd)            \
    X(barrierWidthTopStart, barrierWidthTopEnd)                  \
    X(postOffsetStart, postOffsetEnd)                            \
    X(postHeightBottomStart, postHeightBottomEnd)                \
    X(postHeightTopStart, postHeightTopEnd)

}  // namespace

// Pulls this section's start onto the previous section's end: position, rotation, the shared
// profile sizes and the side collider visibility. Without a previous section, or with updates
// disabled, nothing changes.
void MCRoad::updateStart() {
    if (DISABLE_UPDATES || !lastRoad) return;
    MCRoad& L = *lastRoad;
    // The end position is recorded before setWorldStartPos runs, so the stored value is the one
    // from before the start moved.
    repositionEnd_ = true;
    repositionEndPosition_ = endPos;
    setWorldStartPos(L.worldEndPos());
    // A section without a transform counts as unrotated.
    const Quaternion own = transform() ? transform()->rotation() : Quaternion::identity();
    const Quaternion theirs = L.transform() ? L.transform()->rotation() : Quaternion::identity();
    setStartRotation(L.endRotation() * Quaternion::inverse(own) * theirs);
// The field list is expanded with this macro, one assignment per pair; the first becomes
// segmentWidthStart = L.segmentWidthEnd. A size added to the list is thereby copied both ways and
// compared at the joint as well.
#define MCROAD_COPY_END_TO_START(startField, endField) startField = L.endField;
    MCROAD_SHARED_FIELDS(MCROAD_COPY_END_TO_START)
#undef MCROAD_COPY_END_TO_START
    renderSideCollider = L.renderSideCollider;
    updateAll(false);
}

// The mirror of updateStart: this section's end takes the next section's start, here including the
// bank. The next section itself is not changed.
void MCRoad::updateEnd() {
    if (DISABLE_UPDATES || !nextRoad) return;
    MCRoad& N = *nextRoad;
    setWorldEndPos(N.worldStartPos());
    setEndRotation(N.startRotation());
    setBankEnd(N.bankStart);
// The same pairs read the other way: the first becomes segmentWidthEnd = N.segmentWidthStart.
#define MCROAD_COPY_START_TO_END(startField, endField) endField = N.startField;
    MCROAD_SHARED_FIELDS(MCROAD_COPY_START_TO_END)
#undef MCROAD_COPY_START_TO_END
    renderSideCollider = N.renderSideCollider;
    updateAll(false);
}

// Compares the shared sizes and the collider visibility exactly, with no tolerance, and stops at
// the first difference. Position, rotation and bank are not looked at. Without a previous section
// there is nothing to differ from, so the answer is true.
bool MCRoad::startMatchesPreviousEnd() const {
    if (!lastRoad) return true;
    const MCRoad& L = *lastRoad;
#define MCROAD_SAME_AT_JOINT(startField, endField) \
    if (startField != L.endField) return false;
    MCROAD_SHARED_FIELDS(MCROAD_SAME_AT_JOINT)
#undef MCROAD_SAME_AT_JOINT
    return renderSideCollider == L.renderSideCollider;
}

// Example: the previous section ends 4 wide and this one starts 6 wide. updateEnd first makes the
// previous end 6, and updateStart then copies that 6 back, so this start keeps its width. In the
// reverse order the 4 would overwrite it. This relies on the previous section's nextRoad pointing
// here, because updateEnd reads its profile from there.
void MCRoad::joinToPrevious() {
    if (DISABLE_UPDATES || !lastRoad) return;
    // The previous section runs the change of profile over its own length,
    // which is the one transition a section can make; taking the start then
    // only moves the joint.
    if (!startMatchesPreviousEnd() && !lastRoad->DISABLE_UPDATES) lastRoad->updateEnd();
    updateStart();
}

// Walks back along lastRoad, setting myID to -1 on the way, and returns the section where it
// stops. The -1 doubles as a visited mark: in a closed ring the walk comes back to a section
// already marked and ends there instead of circling. A null input returns null.
MCRoad* MCRoad::findLowest(MCRoad* inRoad) {
    MCRoad* current = inRoad;
    while (current && current->myID != -1) {
        current->myID = -1;
        if (MCRoad* previous = current->lastRoad.get())
            current = previous;
        else
            break;
    }
    return current;
}

void MCRoad::updateIDs() {
    MCRoad* first = findLowest(this);
    if (!first) return;
    Log::log("First road in chain = " + (first->gameObject() ? first->gameObject()->name() : std::string()) +
             " (VaroZuva.MCRoad)");
    // A first section with no predecessor keeps this 0, since getIDFromPrevious changes a number
    // just where there is a previous section.
    first->myID = 0;
    first->getIDFromPrevious();
}

// Walks forward giving each section its predecessor's number plus one, and renames those that have
// a predecessor. In a ring the first section's predecessor still holds -1 from findLowest, so the
// first again gets -1 + 1 = 0.
void MCRoad::getIDFromPrevious() {
    MCRoad* current = this;
    while (current) {
        if (MCRoad* previous = current->lastRoad.get()) {
            current->myID = previous->myID + 1;
            if (GameObject* go = current->gameObject()) go->setName(current->prefix + "RoadSection_" + std::to_string(current->myID));
        }
        MCRoad* next = current->nextRoad.get();
        // A next section that already has a number ends the walk; this is also what stops a ring
        // when it returns to its first section.
        if (!next || next->myID != -1) break;
        current = next;
    }
}

}  // namespace VaroZuva
