#pragma once
// UITexture: a whole texture (or its uvRect) stretched over the rectangle,
// cropped by the draw region. Without a texture it draws its colour.

#include "engine/math/rect.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_widget.h"

namespace engine {

class UITexture : public ComponentOf<UITexture, UIWidget> {
public:
    const TexturePtr& texture() const { return texture_; }
    void setTexture(TexturePtr texture);
    // Normalised part of the texture shown, (0, 0) bottom-left.
    Rect uvRect() const { return uvRect_; }
    void setUvRect(Rect r);

    // Sets the rectangle to the texture's pixel size.
    void makePixelPerfect();

    const Texture* mainTexture() const override { return texture_.get(); }
    bool drawsSomething() const override { return true; }

protected:
    void fillGeometry(UIGeometry& out) override;

private:
    TexturePtr texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine
