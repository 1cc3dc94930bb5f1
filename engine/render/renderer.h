#pragma once
// The base of everything a camera draws. A renderer has shared materials (one
// per submesh); `material()` gives this object its own copy on first use, as
// games expect when they tint one car without tinting every car.

#include <vector>

#include "engine/math/bounds.h"
#include "engine/render/material.h"
#include "engine/render/render_backend.h"
#include "engine/scene/component.h"

namespace engine {

class Camera;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

// What a renderer needs to know about the camera it is drawn for.
struct RenderView {
    const Camera* camera = nullptr;
    Matrix4x4 view;          // world to view
    Vector3 position;        // camera position
    Vector3 forward, right, up;
};

class Renderer : public Component {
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
    // True when a camera drew it in the last frame.
    bool isVisible() const { return visible_; }

    // Appends this renderer's draws for one camera. The render system has
    // already checked layer, enabled state and the view frustum.
    virtual void collect(const RenderView& view, std::vector<DrawItem>& out) = 0;

    void onEnable() override;
    void onDisable() override;

    // Enabled renderers on active objects.
    static const std::vector<Renderer*>& all();

    void setVisible(bool v) { visible_ = v; }  // render system

protected:
    // Adds one draw per submesh with the matching material (the last material
    // repeats when there are fewer materials than submeshes).
    void addMeshDraws(const Mesh& mesh, const Matrix4x4& model, const RenderView& view, std::vector<DrawItem>& out) const;

private:
    friend struct RendererIndexFix;
    std::vector<MaterialPtr> sharedMaterials_;
    bool instanced_ = false;
    bool visible_ = false;
    int registryIndex_ = -1;
};

}  // namespace engine
