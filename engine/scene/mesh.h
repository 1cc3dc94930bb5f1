#pragma once
// A triangle mesh as plain data: vertex streams, index lists (one per
// submesh) and bounds. Physics builds mesh colliders from it and the level
// geometry tools write it, so it carries no graphics-API state and sits in
// the scene module, below both physics and the renderer; the renderer
// notices edits through `version()` and uploads again.
//
// Triangles are wound clockwise when seen from the front, in the left-handed
// frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

class Mesh {
public:
    Mesh();
    explicit Mesh(std::string name);
    Mesh(const Mesh& other);             // a copy is a new mesh (new id) with the same data
    Mesh& operator=(const Mesh& other);
    ~Mesh();

    std::string name;

    // Setting vertices keeps the other streams only when their sizes still match.
    const std::vector<Vector3>& vertices() const { return vertices_; }
    void setVertices(std::vector<Vector3> vertices);
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    const std::vector<Vector3>& normals() const { return normals_; }
    void setNormals(std::vector<Vector3> normals);
    const std::vector<Vector2>& uv() const { return uv_; }
    void setUv(std::vector<Vector2> uv);
    const std::vector<Vector2>& uv2() const { return uv2_; }
    void setUv2(std::vector<Vector2> uv2);
    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors);

    // Submeshes: each is a list of vertex indices, three per triangle.
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void setSubMeshCount(int count);
    // All submeshes' triangles concatenated.
    std::vector<int> triangles() const;
    // Replaces every submesh by one.
    void setTriangles(std::vector<int> triangles);
    const std::vector<int>& triangles(int subMesh) const;
    // Out-of-range indices or a count that is not a multiple of three are refused
    // with a log line (returns false) rather than left for the renderer to trip on.
    bool setTriangles(std::vector<int> triangles, int subMesh);

    // Smooth normals per vertex position; with a smoothing angle, faces meeting at
    // a sharper angle than it get their own (split) vertices so edges stay hard.
    void recalculateNormals();
    void recalculateNormals(float smoothingAngleDegrees);
    void recalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    void setBounds(const Bounds& bounds) {
        bounds_ = bounds;
        touch();
    }

    // A hint that the mesh changes often (trails, skid marks): the renderer streams it.
    void markDynamic() {
        dynamic_ = true;
        noteStaticEdit();
    }
    bool isDynamic() const { return dynamic_; }

    void clear();

    // Identity and edit counter for the renderer's caches.
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }
    void touch() {
        ++version_;
        if (!dynamic_) noteStaticEdit();
    }

    // Moves on every edit of a mesh not marked dynamic (and when a mesh filter
    // swaps meshes, or a mesh turns dynamic). Culling keeps renderers that do
    // not move in place and re-checks their bounds only when this moved, so
    // meshes edited every frame must be marked dynamic.
    static uint64_t staticEditStamp() { return editStamp(); }
    static void noteStaticEdit() { ++editStamp(); }

private:
    static uint64_t& editStamp() {
        static uint64_t stamp = 0;
        return stamp;
    }

    void checkStreams();

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Vector2> uv2_;
    std::vector<Color> colors_;
    std::vector<std::vector<int>> subMeshes_;
    Bounds bounds_;
    bool dynamic_ = false;
    uint64_t id_;
    uint64_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
