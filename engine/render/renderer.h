#pragma once
// The base of everything a camera draws. A renderer has shared materials (one
// per submesh); `material()` gives this object its own copy on first use, as
// games expect when they tint one car without tinting every car.
//
// Culling finds enabled renderers through the render index (render_index.h):
// those whose bounds follow only their transform and mesh (`canStayStatic`)
// sit in tiles over the ground once they stop moving and cost nothing while
// they stay put; the others are checked every frame.

#include <cstdint>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/render/material.h"
#include "engine/render/render_backend.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

class Camera;
class RenderIndex;
struct RenderTile;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

// What a renderer needs to know about the camera it is drawn for.
struct RenderView {
    const Camera* camera = nullptr;
    Matrix4x4 view;          // world to view
    Vector3 position;        // camera position
    Vector3 forward, right, up;
};

class Renderer : public Component, private TransformChangeListener {
public:
    Renderer() = default;
    Renderer(const Renderer& other);
    ~Renderer() override;

    MaterialPtr sharedMaterial() const { return sharedMaterials_.empty() ? nullptr : sharedMaterials_[0]; }
    void setSharedMaterial(MaterialPtr material);
    const std::vector<MaterialPtr>& sharedMaterials() const { return sharedMaterials_; }
    void setSharedMaterials(std::vector<MaterialPtr> materials);
    // This object's own copies; the first call copies the shared ones.
    MaterialPtr material();
    void setMaterial(MaterialPtr material) { setSharedMaterial(std::move(material)); }
    const std::vector<MaterialPtr>& materials();

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

    // World-space bounds of what it draws.
    virtual Bounds bounds() const = 0;
    // True when its bounds change only when its transform's stamp or its
    // mesh changes (Mesh::staticEditStamp): the render index may then keep it
    // in place while it does not move.
    virtual bool canStayStatic() const { return false; }
    // The mesh it draws, whole, with its transform and materials, when that
    // mesh may be merged into a static batch of its tile; null otherwise.
    virtual const Mesh* staticBatchMesh() const { return nullptr; }
    // Changes whenever what it draws changes apart from its transform and
    // materials (a different mesh, an edited one).
    virtual uint64_t contentStamp() const { return 0; }
    // True when a camera drew it in the last frame.
    bool isVisible() const { return visibleFrame_ != 0 && visibleFrame_ == renderFrame(); }

    // Appends this renderer's draws for one camera. The render system has
    // already checked layer, enabled state and the view frustum.
    virtual void collect(const RenderView& view, std::vector<DrawItem>& out) = 0;
    // How many draws collect() would add, without building them (backends
    // that keep no draw lists still count what they would have drawn).
    virtual int drawCount(const RenderView& view);

    void onEnable() override;
    void onDisable() override;

    // The render system's: marks it drawn in the render phase under way.
    void setVisible(bool v) { visibleFrame_ = v ? renderFrame() : 0; }
    // The bounds the render index placed it with (current for a tiled one).
    const Bounds& indexedBounds() const { return placedBounds_; }
    // Counts render phases; isVisible() refers to the latest.
    static uint64_t renderFrame() { return renderFrame_; }
    static void beginRenderFrame() { ++renderFrame_; }
    // Moves whenever a renderer's materials change (what draw counts depend on).
    static uint64_t materialStamp() { return materialStamp_; }

protected:
    // Adds one draw per submesh with the matching material (the last material
    // repeats when there are fewer materials than submeshes).
    void addMeshDraws(const Mesh& mesh, const Matrix4x4& model, const RenderView& view, std::vector<DrawItem>& out) const;
    // How many draws addMeshDraws would add.
    int meshDrawCount(const Mesh& mesh) const;

private:
    friend class RenderIndex;
    friend struct RenderTile;
    friend class StaticBatches;
    void transformChanged(Transform& changed) override;

    std::vector<MaterialPtr> sharedMaterials_;
    bool instanced_ = false;
    uint64_t visibleFrame_ = 0;

    // The render index's bookkeeping.
    RenderTile* tile_ = nullptr;  // null: on the moving list (or not indexed)
    int slot_ = -1;               // in the tile's members or the moving list
    bool indexed_ = false;
    bool queuedMove_ = false;     // moved while in a tile; leaves it at the next update
    int quietFrames_ = 0;
    Bounds placedBounds_;         // the bounds it was placed or last checked with
    uint64_t placedContent_ = 0;  // contentStamp() then
    uint64_t batchedVersion_ = 0; // its tile's version when its draws went into the tile's batches
    Transform* listened_ = nullptr;

    static uint64_t renderFrame_;
    static uint64_t materialStamp_;
};

}  // namespace engine
