/*
 * Keeps skid marks in a fixed ring of slots and turns them into one mesh of quads when it is
 * needed. Adding a mark writes its slot and sets a dirty flag; the vertices are made the next time
 * the mesh is asked for, which drawing does too. A mark refers to its predecessor by slot and by
 * serial number, so a link into a slot that has since been reused is noticed and not drawn.
 */
#include "engine/render/skid_marks.h"

#include <algorithm>

namespace engine {

// At least two slots, because with one a new mark would overwrite the predecessor it has to join.
SkidMarks::SkidMarks(int maxMarks)
    : marks_(static_cast<size_t>(std::max(maxMarks, 2))), mesh_(std::make_shared<Mesh>("skidmarks")) {
    mesh_->markDynamic();
    auto material = std::make_shared<Material>("Unlit/Transparent");
    material->setColor(Color(0.08f, 0.08f, 0.08f, 1.0f));
    setSharedMaterial(material);
}

// A copy takes the settings and the ring size but starts with empty slots and a mesh of its own,
// so the two never rebuild into the same mesh.
SkidMarks::SkidMarks(const SkidMarks& o)
    : ComponentOf<SkidMarks, Renderer>(o), groundOffset(o.groundOffset), minDistance(o.minDistance),
      marks_(o.marks_.size()), mesh_(std::make_shared<Mesh>("skidmarks")) {
    mesh_->markDynamic();
}

void SkidMarks::clear() {
    std::fill(marks_.begin(), marks_.end(), Mark{});
    count_ = 0;
    dirty_ = true;
}

int SkidMarks::addSkidMark(Vector3 position, Vector3 normal, float intensity, float width, int lastIndex) {
    // Written as a negated test so that NaN is turned away as well.
    if (!(intensity > 0.0f)) return -1;
    intensity = std::min(intensity, 1.0f);
    if (lastIndex >= maxMarks()) lastIndex = -1;
    // An index into a cleared or unused slot (serial -1) starts a new strip instead of joining
    // blank data.
    const Mark* last = lastIndex >= 0 && marks_[static_cast<size_t>(lastIndex)].serial >= 0
                           ? &marks_[static_cast<size_t>(lastIndex)] : nullptr;
    Vector3 n = normal.normalized();
    if (n.sqrMagnitude() == 0.0f) n = Vector3::up;
    Vector3 p = position + n * groundOffset;
    // Handing back the old index keeps the distance measured from the stored mark: with 0.1, steps
    // of 0.04 add a mark on the third, at 0.12.
    if (last && Vector3::distance(last->position, p) < minDistance) return lastIndex;

    int index = static_cast<int>(count_ % maxMarks());
    Mark m;
    m.position = p;
    m.normal = n;
    m.intensity = intensity;
    m.serial = count_;
    if (last) {
        m.lastIndex = lastIndex;
        m.lastSerial = last->serial;
        // Sideways along the ground, half the width to each edge: a width of 0.3 puts the edges
        // 0.15 either side of the centre.
        Vector3 across = Vector3::cross(p - last->position, n).normalized() * (width * 0.5f);
        m.left = p + across;
        m.right = p - across;
        // The first mark of a strip had no direction yet: give it this one.
        Mark& prev = marks_[static_cast<size_t>(lastIndex)];
        if (prev.lastIndex < 0) {
            prev.left = prev.position + across;
            prev.right = prev.position - across;
        }
    } else {
        m.left = m.right = p;
    }
    marks_[static_cast<size_t>(index)] = m;
    ++count_;
    dirty_ = true;
    return index;
}

void SkidMarks::rebuild() {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Color> colors;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    for (const Mark& m : marks_) {
        // A strip's first mark gives no quad; it is only the near edge of the next mark's.
        if (m.serial < 0 || m.lastIndex < 0) continue;
        const Mark& prev = marks_[static_cast<size_t>(m.lastIndex)];
        if (prev.serial != m.lastSerial) continue;  // the strip's start has been overwritten
        int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {prev.left, prev.right, m.left, m.right});
        normals.insert(normals.end(), {prev.normal, prev.normal, m.normal, m.normal});
        Color pc(1, 1, 1, prev.intensity), mc(1, 1, 1, m.intensity);
        colors.insert(colors.end(), {pc, pc, mc, mc});
        uv.insert(uv.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        // Face up along the ground normal.
        Vector3 face = Vector3::cross(prev.right - prev.left, m.left - prev.left);
        if (Vector3::dot(face, m.normal) >= 0.0f)
            tris.insert(tris.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
        else
            tris.insert(tris.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
    }
    mesh_->clear();
    mesh_->setVertices(std::move(vertices));
    mesh_->setNormals(std::move(normals));
    mesh_->setColors(std::move(colors));
    mesh_->setUv(std::move(uv));
    mesh_->setTriangles(std::move(tris));
    dirty_ = false;
}

const Mesh& SkidMarks::mesh() {
    if (dirty_) rebuild();
    return *mesh_;
}

Bounds SkidMarks::bounds() const {
    // Marks cover the whole level; culling them as one box saves nothing.
    return Bounds(Vector3::zero, Vector3(1e6f, 1e6f, 1e6f));
}

void SkidMarks::collect(const RenderView& view, std::vector<DrawItem>& out) {
    const Mesh& m = mesh();
    if (m.vertexCount() == 0) return;
    // The vertices are already in world space, hence the identity matrix.
    addMeshDraws(m, Matrix4x4::identity(), view, out);
}

}  // namespace engine
