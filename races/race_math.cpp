/*
 * Pure arithmetic for waypoint progress, steering, race order and opponent speed, with no state
 * kept between calls. Waypoint ids keep counting across laps, and wrapWaypoint and lapOf split
 * them into an index and a lap. bandFactor builds on placeFactor, and easeScale can move a scale
 * towards a target gradually.
 */
#include "races/race_math.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace race_math {

// C++ remainders keep the dividend's sign, so -1 % 6 is -1 and needs L added to become 5.
int wrapWaypoint(int p, int L) {
    if (L == 0) return p;
    int r = p % L;
    if (r < 0) r += L;
    return r;
}

int lapOf(int id, int L) { return L == 0 ? 0 : id / L; }

// Heading 0 looks along +z; a point directly towards +x gives 90 degrees, or 0.25 turns. Height is
// ignored.
float relativeTurns(engine::Vector3 from, float headingDegrees, engine::Vector3 point) {
    const float a = std::atan2(point.x - from.x, point.z - from.z) * engine::mathf::Rad2Deg - headingDegrees;
    return engine::mathf::wrapAngle(a) / 360.0f;
}

float steeringInput(float wantedTurns, bool bike) {
    const float gain = bike ? 28.0f : 10.0f;
    const float s = engine::mathf::clamp(gain * wantedTurns, -1.0f, 1.0f);
    // Squaring softens small corrections but loses the sign, hence the factor in front. A bike
    // wanting 0.02 turns gets 0.56 squared, about 0.31.
    return (wantedTurns >= 0.0f ? 1.0f : -1.0f) * s * s;
}

float outsideLineShift(float farTurns) { return engine::mathf::clamp(-28.0f * farTurns, -2.0f, 2.0f); }

// A place is the number of racers ahead. Equal distances favour the higher slot, so ties never
// share a place.
void positionsFromDistances(const std::array<float, kMaxCompetitors>& distances,
                            std::array<int, kMaxCompetitors>& positions) {
    for (int i = 0; i < kMaxCompetitors; ++i) {
        int p = 0;
        for (int j = 0; j < kMaxCompetitors; ++j) {
            if (distances[j] > distances[i]) ++p;
            else if (j > i && distances[j] == distances[i]) ++p;
        }
        positions[i] = p;
    }
}

float shareToNext(float d1Squared, float d2Squared) {
    // Written negated so that NaN is rejected along with zero.
    if (!(d2Squared > 0.0f)) return 0.0f;
    return 1.0f - engine::mathf::min(d1Squared / d2Squared, 1.0f);
}

float raceShare(int currentID, int L, int laps) {
    const int whole = L * laps;
    if (whole == 0) return 0.0f;
    return static_cast<float>(currentID) / static_cast<float>(whole);
}

OffsetRange offsetRange(int raceType, int currentID, float p) {
    // Rows: temperament 1, 2. Columns: the first waypoints, then by the player's share.
    static constexpr OffsetRange kTable[2][5] = {
        {{-4, 1}, {-5, 1}, {-4, 4}, {-1, 6}, {-6, 1}},
        {{-2, 3}, {-3, 2}, {-2, 1}, {-2, 2}, {-6, 1}},
    };
    // Any type other than 2 uses the first row.
    const int row = raceType == 2 ? 1 : 0;
    int column = 0;
    if (currentID > 6) {
        if (p > 0.78f) column = 1;
        else if (p > 0.58f) column = 2;
        else if (p > 0.07f) column = 3;
        else column = 4;
    }
    return kTable[row][column];
}

float placeFactor(int ownPosition, int playerPosition, float offset) {
    // Positive when this racer leads the player: places 1 and 3 give 2.
    const float ahead = static_cast<float>(playerPosition - ownPosition);
    if (ahead == offset) return 1.0f;
    return ahead < offset ? 3.4f : 0.64f;
}

float bandFactor(const BandInput& in) {
    // Later rules replace this factor rather than multiply it, so the first-race 2.6 overrides
    // even the crawl.
    float m = in.computerDriven ? placeFactor(in.ownPosition, in.playerPosition, in.offset) : 1.0f;
    if (in.crawl) {
        m = 0.1f;
    } else if (in.targetID <= 6) {
        // A staggered start.
        static constexpr float kStart[] = {0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
        if (in.myID >= 1 && in.myID <= 5) m = kStart[in.myID - 1];
    }
    // The first race's two leading opponents pull away at the start.
    if (in.targetID <= 9 && in.raceNumber == 0 && (in.myID == 1 || in.myID == 2)) m = 2.6f;
    return m;
}

float easeScale(float scale, float target, float u) {
    // u = 0.1 closes 40% of the gap; from 0.25 the target is returned exactly.
    const float k = engine::mathf::min(4.0f * engine::mathf::max(u, 0.0f), 1.0f);
    if (k >= 1.0f) return target;
    return scale + (target - scale) * k;
}

int putBackProgress(int targetID, int currentIndex, int restoredIndex, int L) {
    // Wrapping handles a step back over the line: index 1 to 8 with L = 10 subtracts 3.
    return targetID - wrapWaypoint(currentIndex - restoredIndex, L);
}

}  // namespace race_math
