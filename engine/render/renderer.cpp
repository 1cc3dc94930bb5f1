/*
 * Manages a renderer's materials, reports its changes to the render index and turns a mesh into
 * draw items. Material changes raise a stamp shared by all renderers, which makes the render
 * system rebuild its cached tile views, and notify the index about this one. Enabling and
 * disabling add it to the index and take it out.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/render/render_index.h"
#include "engine/scene/mesh.h"

namespace engine {

uint64_t Renderer::renderFrame_ = 0;
uint64_t Renderer::materialStamp_ = 0;

// Index bookkeeping and the instanced flag keep their defaults: the copy enters the index through
// its own onEnable(), and its first material() call makes fresh copies.
Renderer::Renderer(const Renderer& o)
    : Component(o), shadowCastingMode(o.shadowCastingMode), receiveShadows(o.receiveShadows),
      sharedMaterials_(o.sharedMaterials_) {}

Renderer::~Renderer() { RenderIndex::remove(this, false); }

void Renderer::onEnable() { RenderIndex::add(this); }

void Renderer::onDisable() {
    RenderIndex::remove(this);
    visibleFrame_ = 0;
}

void Renderer::transformChanged(Transform&) { RenderIndex::moved(this); }

int Renderer::drawCount(const RenderView& view) {
    // One buffer serves all renderers to save allocations, so a collect() override must not call
    // drawCount().
    static std::vector<DrawItem> scratch;
    scratch.clear();
    collect(view, scratch);
    return static_cast<int>(scratch.size());
}

void Renderer::setSharedMaterial(MaterialPtr material) {
    if (sharedMaterials_.empty())
        sharedMaterials_.push_back(std::move(material));
    else
        sharedMaterials_[0] = std::move(material);
    // The new material is shared again, so the next material() call copies it.
    instanced_ = false;
    ++materialStamp_;
    RenderIndex::contentChanged(this);
}

void Renderer::setSharedMaterials(std::vector<MaterialPtr> materials) {
    sharedMaterials_ = std::move(materials);
    instanced_ = false;
    ++materialStamp_;
    RenderIndex::contentChanged(this);
}

const std::vector<MaterialPtr>& Renderer::materials() {
    if (!instanced_) {
        // Copies replace the shared entries in place, so sharedMaterial() returns them too from
        // now on. Null slots become default materials.
        for (auto& m : sharedMaterials_)
            m = m ? std::make_shared<Material>(*m) : std::make_shared<Material>();
        // Guarantees the entry that material() reads at index 0.
        if (sharedMaterials_.empty()) sharedMaterials_.push_back(std::make_shared<Material>());
        instanced_ = true;
        ++materialStamp_;
        RenderIndex::contentChanged(this);
    }
    return sharedMaterials_;
}

MaterialPtr Renderer::material() { return materials()[0]; }

int Renderer::meshDrawCount(const Mesh& mesh) const {
    if (sharedMaterials_.empty()) return 0;
    int n = 0;
    // Must match addMeshDraws: two materials on four submeshes use slots 0, 1, 1, 1, and a null
    // slot draws nothing.
    for (int s = 0; s < mesh.subMeshCount(); ++s)
        if (sharedMaterials_[std::min<size_t>(static_cast<size_t>(s), sharedMaterials_.size() - 1)]) ++n;
    return n;
}

void Renderer::addMeshDraws(const Mesh& mesh, const Matrix4x4& model, const RenderView& view,
                            std::vector<DrawItem>& out) const {
    if (sharedMaterials_.empty()) return;
    Vector3 centre = model.multiplyPoint3x4(mesh.bounds().center);
    float depth = Vector3::dot(centre - view.position, view.forward);
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const MaterialPtr& m = sharedMaterials_[std::min<size_t>(static_cast<size_t>(s), sharedMaterials_.size() - 1)];
        if (!m) continue;
        DrawItem item;
        item.mesh = &mesh;
        item.subMesh = s;
        item.material = m.get();
        item.model = model;
        item.sortDepth = depth;
        item.queue = m->renderQueue();
        out.push_back(item);
    }
}

}  // namespace engine
