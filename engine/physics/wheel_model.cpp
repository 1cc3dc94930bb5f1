#include "engine/physics/wheel_model.h"

#include <cmath>
#include <vector>

namespace engine {

float WheelFrictionCurve::evaluate(float slip) const {
    if (stiffness == 0.0f) return 0.0f;
    float s = std::fabs(slip);
    float value;
    if (extremumSlip > 0.0f && s <= extremumSlip) {
        // Rises steeply from zero slip and flattens into the extremum.
        float t = s / extremumSlip;
        value = extremumValue * (1.5f * t - 0.5f * t * t * t);
    } else if (asymptoteSlip > extremumSlip && s < asymptoteSlip) {
        float u = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * u * u * (3.0f - 2.0f * u);
    } else {
        value = asymptoteValue;
    }
    return value * stiffness;
}

namespace wheel_model {

namespace {

// Minimum-norm deviation from the even share subject to the rows of the
// constraint system; rows that depend on earlier ones (wheels in a line) are
// dropped, the mass sum coming first so it always holds.
void solveActive(const float* x, const float* z, size_t count, const std::vector<char>& active, float mass,
                 float comX, float comZ, float* out) {
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) n += active[i] ? 1 : 0;
    for (size_t i = 0; i < count; ++i) out[i] = 0.0f;
    if (n == 0) return;

    std::vector<double> rows[3];
    double targets[3] = {mass, 0.0, 0.0};
    for (auto& r : rows) r.assign(count, 0.0);
    for (size_t i = 0; i < count; ++i) {
        if (!active[i]) continue;
        rows[0][i] = 1.0;
        rows[1][i] = static_cast<double>(z[i]) - comZ;
        rows[2][i] = static_cast<double>(x[i]) - comX;
    }
    std::vector<std::vector<double>> basis;
    std::vector<double> basisTargets;
    for (int k = 0; k < 3; ++k) {
        std::vector<double> a = rows[k];
        double t = targets[k];
        double norm0 = 0.0;
        for (double v : a) norm0 += v * v;
        if (norm0 <= 0.0) continue;
        for (size_t b = 0; b < basis.size(); ++b) {
            double d = 0.0;
            for (size_t i = 0; i < count; ++i) d += a[i] * basis[b][i];
            for (size_t i = 0; i < count; ++i) a[i] -= d * basis[b][i];
            t -= d * basisTargets[b];
        }
        double norm = 0.0;
        for (double v : a) norm += v * v;
        if (norm <= 1e-10 * norm0) continue;
        norm = std::sqrt(norm);
        for (double& v : a) v /= norm;
        basis.push_back(std::move(a));
        basisTargets.push_back(t / norm);
    }
    // Start from the even share, remove its component in the constrained
    // space, then add the constrained solution.
    std::vector<double> m(count, 0.0);
    for (size_t i = 0; i < count; ++i) m[i] = active[i] ? static_cast<double>(mass) / n : 0.0;
    for (size_t b = 0; b < basis.size(); ++b) {
        double d = 0.0;
        for (size_t i = 0; i < count; ++i) d += m[i] * basis[b][i];
        for (size_t i = 0; i < count; ++i) m[i] += (basisTargets[b] - d) * basis[b][i];
    }
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(m[i]);
}

}  // namespace

void solveSprungMasses(const float* x, const float* z, size_t count, float mass, float comX, float comZ,
                       float* out) {
    if (count == 0) return;
    std::vector<char> active(count, 1);
    for (size_t round = 0; round < count; ++round) {
        solveActive(x, z, count, active, mass, comX, comZ, out);
        bool changed = false;
        for (size_t i = 0; i < count; ++i) {
            if (active[i] && out[i] < 0.0f) {
                active[i] = 0;
                changed = true;
            }
        }
        if (!changed) return;
    }
    // Every wheel dropped out (cannot happen with a positive mass, kept as a guard).
    for (size_t i = 0; i < count; ++i) out[i] = mass / static_cast<float>(count);
}

SpinResult stepWheel(const SpinInput& in) {
    SpinResult r;
    float inertia = in.inertia > 1e-6f ? in.inertia : 1e-6f;
    float dtOverI = in.dt / inertia;
    // Damping is integrated implicitly so a large rate cannot reverse the spin.
    float w = (in.angularVelocity + in.motorTorque * dtOverI) / (1.0f + std::fmax(in.dampingRate, 0.0f) * dtOverI);

    if (in.grounded && in.load > 0.0f) {
        float sprung = in.sprungMass > 0.0f ? in.sprungMass : in.load / 9.81f;
        float forwardMass = in.forwardMass > 0.0f ? in.forwardMass : sprung;
        float sidewaysMass = in.sidewaysMass > 0.0f ? in.sidewaysMass : sprung;
        r.forwardSlip = in.forwardSpeed - w * in.radius;
        r.sidewaysSlip = in.sidewaysSpeed;

        float ff = in.forwardFriction.evaluate(r.forwardSlip) * in.load;
        // Force that would cancel the slip in one step, body and wheel together.
        float slipPerNewton = in.dt * (1.0f / forwardMass + in.radius * in.radius / inertia);
        float ffLimit = std::fabs(r.forwardSlip) / slipPerNewton;
        ff = std::fmin(ff, ffLimit);
        r.forwardForce = r.forwardSlip > 0.0f ? -ff : (r.forwardSlip < 0.0f ? ff : 0.0f);
        w -= r.forwardForce * in.radius * dtOverI;

        float fs = in.sidewaysFriction.evaluate(r.sidewaysSlip) * in.load;
        float fsLimit = sidewaysMass * std::fabs(r.sidewaysSlip) / in.dt;
        fs = std::fmin(fs, fsLimit);
        r.sidewaysForce = r.sidewaysSlip > 0.0f ? -fs : (r.sidewaysSlip < 0.0f ? fs : 0.0f);
    }

    float brake = std::fmax(in.brakeTorque, 0.0f) * dtOverI;
    if (std::fabs(w) <= brake) w = 0.0f;
    else w -= (w > 0.0f ? brake : -brake);
    r.angularVelocity = w;
    return r;
}

}  // namespace wheel_model
}  // namespace engine
