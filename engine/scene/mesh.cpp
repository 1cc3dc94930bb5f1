/*
 * Stores a mesh's vertex streams and per-submesh index lists, and rebuilds its normals and bounds.
 * Vertices have to be set first, since the other streams must match their count and triangle
 * indices are checked against it. A stream is thus either empty or has one entry per vertex, which
 * the vertex splitting in recalculateNormals depends on. Setters call touch() once they have
 * accepted their data.
 */
#include "engine/scene/mesh.h"

#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/scene/resource_id.h"

namespace engine {

// Starts with one empty submesh, so submesh 0 can be filled without calling setSubMeshCount.
Mesh::Mesh() : subMeshes_(1), id_(newResourceId()) {}
Mesh::Mesh(std::string n) : name(std::move(n)), subMeshes_(1), id_(newResourceId()) {}

Mesh::Mesh(const Mesh& o)
    : name(o.name), vertices_(o.vertices_), normals_(o.normals_), uv_(o.uv_), uv2_(o.uv2_), colors_(o.colors_),
      subMeshes_(o.subMeshes_), bounds_(o.bounds_), dynamic_(o.dynamic_), id_(newResourceId()) {}

// id_ is not copied: each mesh releases its own id in its destructor, and a shared one would be
// released twice. touch() marks the new contents instead.
Mesh& Mesh::operator=(const Mesh& o) {
    if (this == &o) return *this;
    name = o.name;
    vertices_ = o.vertices_;
    normals_ = o.normals_;
    uv_ = o.uv_;
    uv2_ = o.uv2_;
    colors_ = o.colors_;
    subMeshes_ = o.subMeshes_;
    bounds_ = o.bounds_;
    dynamic_ = o.dynamic_;
    touch();
    return *this;
}

Mesh::~Mesh() { releaseResourceId(id_); }

// Drops a stream that no longer fits instead of padding it: going from 4 to 6 vertices clears 4
// normals. With an equal count the old normals stay, so moved vertices need recalculateNormals.
void Mesh::checkStreams() {
    size_t n = vertices_.size();
    if (!normals_.empty() && normals_.size() != n) normals_.clear();
    if (!uv_.empty() && uv_.size() != n) uv_.clear();
    if (!uv2_.empty() && uv2_.size() != n) uv2_.clear();
    if (!colors_.empty() && colors_.size() != n) colors_.clear();
}

void Mesh::setVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    checkStreams();
    // Indices past the new end would read outside the vertex buffer.
    for (auto& sub : subMeshes_) {
        // One bad index empties the whole submesh. Shrinking from 6 vertices to 4 clears a list
        // that uses index 4 or 5 and keeps one that stays within 0..3.
        for (int i : sub) {
            if (i >= static_cast<int>(vertices_.size())) {
                sub.clear();
                break;
            }
        }
    }
    recalculateBounds();
    touch();
}

static bool sizeMatches(size_t size, size_t vertices, const char* stream, const std::string& name) {
    // An empty array is accepted at any vertex count; that is how a stream is removed.
    if (size == 0 || size == vertices) return true;
    Log::error(std::string("Mesh.") + stream + " is out of bounds: the supplied array needs to be the same size "
               "as the vertex array (mesh \"" + name + "\")");
    return false;
}

void Mesh::setNormals(std::vector<Vector3> normals) {
    if (!sizeMatches(normals.size(), vertices_.size(), "normals", name)) return;
    normals_ = std::move(normals);
    touch();
}
void Mesh::setUv(std::vector<Vector2> uv) {
    if (!sizeMatches(uv.size(), vertices_.size(), "uv", name)) return;
    uv_ = std::move(uv);
    touch();
}
void Mesh::setUv2(std::vector<Vector2> uv2) {
    if (!sizeMatches(uv2.size(), vertices_.size(), "uv2", name)) return;
    uv2_ = std::move(uv2);
    touch();
}
void Mesh::setColors(std::vector<Color> colors) {
    if (!sizeMatches(colors.size(), vertices_.size(), "colors", name)) return;
    colors_ = std::move(colors);
    touch();
}

void Mesh::setSubMeshCount(int count) {
    // Growing adds empty submeshes, and shrinking drops the last ones with their triangles. Counts
    // below 1 become 1.
    subMeshes_.resize(static_cast<size_t>(std::max(count, 1)));
    touch();
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (const auto& sub : subMeshes_) all.insert(all.end(), sub.begin(), sub.end());
    return all;
}

void Mesh::setTriangles(std::vector<int> triangles) {
    subMeshes_.assign(1, {});
    setTriangles(std::move(triangles), 0);
}

const std::vector<int>& Mesh::triangles(int subMesh) const {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<int> empty;
    if (subMesh < 0 || subMesh >= subMeshCount()) return empty;
    return subMeshes_[static_cast<size_t>(subMesh)];
}

// Every check comes before the assignment, so a refused list leaves the submesh as it was. With 4
// vertices, an index of 4 or a list of 7 indices is refused.
bool Mesh::setTriangles(std::vector<int> triangles, int subMesh) {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        Log::error("Mesh \"" + name + "\": submesh index out of range");
        return false;
    }
    if (triangles.size() % 3 != 0) {
        Log::error("Mesh \"" + name + "\": the number of triangle indices must be a multiple of 3");
        return false;
    }
    for (int i : triangles) {
        if (i < 0 || i >= vertexCount()) {
            Log::error("Mesh \"" + name + "\": triangle index out of range of the vertices");
            return false;
        }
    }
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(triangles);
    touch();
    return true;
}

static Vector3 faceNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
    // Clockwise front faces in a left-handed frame: this cross product points out of the front.
    return Vector3::cross(b - a, c - a);
}

// Each corner adds its face's normal weighted by the corner's angle, so the
// result does not depend on how a face happens to be split into triangles.
static float cornerAngle(const Vector3& at, const Vector3& p, const Vector3& q) {
    Vector3 u = (p - at).normalized(), v = (q - at).normalized();
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    return std::acos(mathf::clamp(Vector3::dot(u, v), -1.0f, 1.0f));
}

// A square's corner weighs 90 degrees in total whether the diagonal leaves it to one triangle or
// splits it into 45 + 45.
static void cornerWeights(const Vector3& a, const Vector3& b, const Vector3& c, float w[3]) {
    w[0] = cornerAngle(a, b, c);
    w[1] = cornerAngle(b, c, a);
    w[2] = cornerAngle(c, a, b);
}

// Smooths only across shared indices: two vertices at the same position keep separate normals,
// unlike in the overload that takes an angle.
void Mesh::recalculateNormals() {
    std::vector<Vector3> normals(vertices_.size());
    for (const auto& sub : subMeshes_) {
        // Written as t + 2 < size because size - 2 would wrap round for an empty list.
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const Vector3 &a = vertices_[sub[t]], &b = vertices_[sub[t + 1]], &c = vertices_[sub[t + 2]];
            Vector3 n = faceNormal(a, b, c).normalized();
            float w[3];
            cornerWeights(a, b, c, w);
            for (int k = 0; k < 3; ++k) normals[sub[t + k]] += n * w[k];
        }
    }
    for (auto& n : normals) n = n.normalized();
    normals_ = std::move(normals);
    touch();
}

void Mesh::recalculateNormals(float smoothingAngleDegrees) {
    // Corners at one position share a normal only with the faces whose normal is
    // within the smoothing angle of their own; where corners that share a vertex
    // end up with different normals, the vertex is split.
    struct Key {
        int64_t x, y, z;
        bool operator<(const Key& o) const { return std::tie(x, y, z) < std::tie(o.x, o.y, o.z); }
    };
    auto keyOf = [](const Vector3& p) {
        constexpr float q = 1e4f;  // positions closer than 0.1 mm count as one
        // Rounding to whole grid steps gives keys a map can order consistently, which a distance
        // test would not. For example, 0.00012 and 0.00014 both become 1.
        return Key{std::llround(p.x * q), std::llround(p.y * q), std::llround(p.z * q)};
    };
    struct FaceRef {
        Vector3 normal;      // weighted by the corner's angle
        Vector3 unitNormal;
    };
    std::vector<std::vector<FaceRef>> facesAt;
    std::map<Key, int> positionIndex;
    std::vector<int> vertexPosition(vertices_.size());
    for (size_t v = 0; v < vertices_.size(); ++v) {
        // emplace keeps an existing entry, so the new index is used only for a position not met
        // before.
        auto [it, inserted] = positionIndex.emplace(keyOf(vertices_[v]), static_cast<int>(facesAt.size()));
        if (inserted) facesAt.emplace_back();
        vertexPosition[v] = it->second;
    }
    for (const auto& sub : subMeshes_) {
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const Vector3 &a = vertices_[sub[t]], &b = vertices_[sub[t + 1]], &c = vertices_[sub[t + 2]];
            Vector3 n = faceNormal(a, b, c).normalized();
            float w[3];
            cornerWeights(a, b, c, w);
            // The weighted normal is what gets summed; the unit normal is kept for the angle test.
            for (int k = 0; k < 3; ++k) facesAt[vertexPosition[sub[t + k]]].push_back({n * w[k], n});
        }
    }
    // Angles are compared by cosine, which falls as the angle grows: a 60 degree limit gives 0.5,
    // and faces with a dot product of at least 0.5 blend. The small slack in the test keeps faces
    // exactly at the limit from being lost to rounding.
    float cosLimit = std::cos(mathf::clamp(smoothingAngleDegrees, 0.0f, 180.0f) * mathf::Deg2Rad);

    size_t originalCount = vertices_.size();
    std::vector<Vector3> normals(originalCount);
    std::vector<bool> assigned(originalCount, false);
    // Per original vertex, the split copies made so far: (normal, index).
    std::vector<std::vector<std::pair<Vector3, int>>> copies(originalCount);
    // Extends each stream in use together with the vertices, and the local normals too, so all of
    // them keep one entry per vertex.
    auto duplicate = [&](int v) {
        int index = static_cast<int>(vertices_.size());
        vertices_.push_back(vertices_[v]);
        if (!uv_.empty()) uv_.push_back(uv_[v]);
        if (!uv2_.empty()) uv2_.push_back(uv2_[v]);
        if (!colors_.empty()) colors_.push_back(colors_[v]);
        normals.push_back({});
        return index;
    };
    for (auto& sub : subMeshes_) {
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            Vector3 own = faceNormal(vertices_[sub[t]], vertices_[sub[t + 1]], vertices_[sub[t + 2]]).normalized();
            for (int k = 0; k < 3; ++k) {
                // Still an original index, since each corner is visited once and rewritten only
                // after this read. The tables sized by originalCount therefore need no entries for
                // added vertices.
                int v = sub[t + k];
                Vector3 sum;
                for (const FaceRef& f : facesAt[vertexPosition[v]])
                    if (Vector3::dot(f.unitNormal, own) >= cosLimit - 1e-6f) sum += f.normal;
                // Opposite faces can cancel to zero under a wide limit; the corner then takes its
                // own face's normal.
                Vector3 n = sum.sqrMagnitude() > 0.0f ? sum.normalized() : own;
                // The first corner to reach a vertex keeps it in place. Later corners reuse a copy
                // whose normal is within about 0.8 degrees, and only otherwise add a vertex.
                if (!assigned[v]) {
                    assigned[v] = true;
                    normals[v] = n;
                    copies[v].push_back({n, v});
                    continue;
                }
                int use = -1;
                for (const auto& [cn, ci] : copies[v])
                    if (Vector3::dot(cn, n) > 0.9999f) { use = ci; break; }
                // A cube with 8 shared vertices and a 30 degree limit ends with 24: each corner
                // needs three normals, one kept in place and two on added copies.
                if (use < 0) {
                    use = duplicate(v);
                    normals[use] = n;
                    copies[v].push_back({n, use});
                }
                sub[t + k] = use;
            }
        }
    }
    // The bounds need no update, because added vertices repeat existing positions.
    normals_ = std::move(normals);
    touch();
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Seeded from a real vertex; starting at zero would pull the origin into the box. An x range
    // of -1 to 3 gives centre 1 and size 4.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const auto& v : vertices_) {
        lo = Vector3::min(lo, v);
        hi = Vector3::max(hi, v);
    }
    bounds_ = Bounds((lo + hi) * 0.5f, hi - lo);
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    uv2_.clear();
    colors_.clear();
    // Empties the index lists but keeps the number of submeshes.
    for (auto& sub : subMeshes_) sub.clear();
    bounds_ = Bounds();
    touch();
}

}  // namespace engine
