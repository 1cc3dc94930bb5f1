/*
 * Draws a texture over the finished camera picture with a material that is built on the first draw
 * and reused afterwards. Enabling the component drops the material, so the next onPostRender
 * builds it again from the current sourceTexture. A texture changed while the material exists is
 * not picked up until then.
 */
#include "vehicles/copy_to_screen_rt.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/render/material_render_state.h"
#include "engine/render/screen_quad.h"
#include "engine/render/shader.h"
#include "engine/scene/game_object.h"

namespace {
constexpr const char* kOverlayShader = "FX/GrabPassFlare";
}  // namespace

void CopyToScreenRT::onEnable() { mat.reset(); }

void CopyToScreenRT::onPostRender() {
    if (!mat) {
        // Checked again on each draw while there is no material, so the overlay starts once both
        // are present. The warning is given once per component, even after it is enabled again.
        const bool haveShader = engine::Shader::find(kOverlayShader) != nullptr;
        if (!haveShader || !sourceTexture) {
            if (!reportedMissing_)
                engine::Log::warning(std::string("CopyToScreenRT on ") + gameObject()->name() + ": no " +
                                     (haveShader ? "source texture" : std::string("shader ") + kOverlayShader) +
                                     "; the overlay is not drawn");
            reportedMissing_ = true;
            return;
        }
        // Made here and held by this component alone: it is never part of the scene's data.
        mat = std::make_shared<engine::Material>(kOverlayShader);
        mat->name = "CopyToScreenRT overlay";
        // The result is source x (1 - destination): a white source over 0.3 gives 0.7, and a
        // source of 0.5 gives 0.35.
        mat->setInt("_SrcBlend", static_cast<int>(engine::BlendFactor::OneMinusDstColor));
        mat->setInt("_DstBlend", static_cast<int>(engine::BlendFactor::Zero));
        mat->setInt("_Cull", static_cast<int>(engine::CullFace::Off));
        mat->setInt("_ZWrite", 0);
        // With no depth test or depth write, scene geometry cannot hide the quad and the depth
        // buffer stays as it was.
        mat->setInt("_ZTest", static_cast<int>(engine::CompareFunction::Always));
        mat->setTexture("_MainTex", sourceTexture);
    }
    engine::ScreenQuad::draw(mat);
}
