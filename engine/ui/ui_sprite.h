#pragma once
// UISprite: a sprite of an atlas by name, drawn
//   Simple  stretched over the rectangle (cropped by the draw region)
//   Sliced  nine-slice: corners at their pixel size, edges and centre stretched
//   Filled  only `fillAmount` of it: from the left (Horizontal), from the
//           bottom (Vertical) or clockwise from twelve o'clock (Radial360);
//           `invertFill` starts from the other side.
// A sprite name the atlas lacks draws nothing and is logged once per name.

#include <memory>
#include <string>

#include "engine/ui/ui_atlas.h"
#include "engine/ui/ui_widget.h"

namespace engine {

enum class UISpriteType { Simple, Sliced, Filled };
enum class UIFillDirection { Horizontal, Vertical, Radial360 };

class UISprite : public ComponentOf<UISprite, UIWidget> {
public:
    const UIAtlasPtr& atlas() const { return atlas_; }
    void setAtlas(UIAtlasPtr atlas);
    const std::string& spriteName() const { return spriteName_; }
    void setSpriteName(std::string name);
    // Null when there is no atlas or no such sprite.
    const UISpriteData* sprite() const;

    UISpriteType type() const { return type_; }
    void setType(UISpriteType t);
    UIFillDirection fillDirection() const { return fillDirection_; }
    void setFillDirection(UIFillDirection d);
    // 0..1 (clamped).
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);
    bool invertFill() const { return invertFill_; }
    void setInvertFill(bool on);

    // Sets the rectangle to the sprite's pixel size.
    void makePixelPerfect();

    const Texture* mainTexture() const override;
    bool drawsSomething() const override { return true; }

protected:
    void fillGeometry(UIGeometry& out) override;

private:
    UIAtlasPtr atlas_;
    std::string spriteName_;
    UISpriteType type_ = UISpriteType::Simple;
    UIFillDirection fillDirection_ = UIFillDirection::Horizontal;
    float fillAmount_ = 1.0f;
    bool invertFill_ = false;
    std::string reportedMissing_;
};

// Geometry helpers shared by sprites and textures (local rect x0, y0, x1, y1;
// uv u0, v0, u1, v1).
void uiFillSimple(UIGeometry& out, Vector4 rect, Vector4 uv, Vector4 drawRegion, Color color);
void uiFillRadial(UIGeometry& out, Vector4 rect, Vector4 uv, float amount, bool invert, Color color);

}  // namespace engine
