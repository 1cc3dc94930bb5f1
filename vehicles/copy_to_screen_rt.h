#pragma once
// CopyToScreenRT: on a camera; after the camera has drawn, lays a texture
// over its whole view through "FX/GrabPassFlare" with one-minus-destination
// blending, so a white texture turns the picture into its negative.
//
// Without the shader or a texture it would draw a bare quad that inverts the
// screen whatever was asked: it logs once and draws nothing instead.

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

class CopyToScreenRT : public engine::ComponentOf<CopyToScreenRT> {
public:
    engine::TexturePtr sourceTexture;
    // Made on first use after each enable.
    engine::MaterialPtr mat;

    void onEnable() override;
    void onPostRender() override;

private:
    bool reportedMissing_ = false;
};
