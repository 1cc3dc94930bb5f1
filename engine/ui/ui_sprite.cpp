/*
 * Builds the quads and triangles for atlas sprites and plain textures. Setters store a property
 * and call markChanged; fillGeometry later reads those properties and appends to the geometry it
 * is given. Simple sprites, straight fills and textures all end in uiFillSimple, radial fills use
 * a triangle fan, and sliced sprites emit up to nine quads of their own. Rectangles and uvs are
 * both passed as two corners, so one fraction can index either.
 */
#include "engine/ui/ui_sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/ui_texture.h"

namespace engine {

void uiFillSimple(UIGeometry& out, Vector4 r, Vector4 uv, Vector4 d, Color c) {
    // The same fractions cut the rectangle and the uvs, so the image is cropped, not squeezed:
    // over x 0 to 200 and u 0.5 to 0.75, a right edge of 0.5 gives x 100 and u 0.625.
    float x0 = mathf::lerpUnclamped(r.x, r.z, d.x), x1 = mathf::lerpUnclamped(r.x, r.z, d.z);
    float y0 = mathf::lerpUnclamped(r.y, r.w, d.y), y1 = mathf::lerpUnclamped(r.y, r.w, d.w);
    float u0 = mathf::lerpUnclamped(uv.x, uv.z, d.x), u1 = mathf::lerpUnclamped(uv.x, uv.z, d.z);
    float v0 = mathf::lerpUnclamped(uv.y, uv.w, d.y), v1 = mathf::lerpUnclamped(uv.y, uv.w, d.w);
    if (x1 <= x0 || y1 <= y0) return;
    out.addQuad(x0, y0, x1, y1, u0, v0, u1, v1, c);
}

// Appends a fan around the centre: the top middle, each square corner the sweep has passed, then
// the end point. An amount of 0.25 ends at the right middle, passing one corner, so it yields four
// vertices and two triangles.
void uiFillRadial(UIGeometry& out, Vector4 r, Vector4 uv, float amount, bool invert, Color c) {
    if (amount <= 0.0f) return;
    if (amount >= 1.0f) {
        out.addQuad(r.x, r.y, r.z, r.w, uv.x, uv.y, uv.z, uv.w, c);
        return;
    }
    // Points of the unit square's edge in the direction of an angle measured
    // clockwise from straight up (mirrored when inverted).
    auto vertexAt = [&](float fx, float fy) {
        return UIVertex{{mathf::lerpUnclamped(r.x, r.z, fx), mathf::lerpUnclamped(r.y, r.w, fy)},
                        {mathf::lerpUnclamped(uv.x, uv.z, fx), mathf::lerpUnclamped(uv.y, uv.w, fy)},
                        c};
    };
    auto edgePoint = [&](float angle) {
        float sx = std::sin(angle), cy = std::cos(angle);
        if (invert) sx = -sx;
        // Stretches the direction until its larger component is 1, which lands on the square's
        // edge; at 45 degrees that is the corner itself. The larger component is at least about
        // 0.707, so the division is sound.
        float t = 1.0f / std::max(std::fabs(sx), std::fabs(cy));
        return vertexAt(0.5f + 0.5f * sx * t, 0.5f + 0.5f * cy * t);
    };
    const float end = amount * 2.0f * mathf::PI;
    // The geometry may already hold vertices, so the indices below have to start from its present
    // size.
    auto base = static_cast<uint32_t>(out.vertices.size());
    out.vertices.push_back(vertexAt(0.5f, 0.5f));
    out.vertices.push_back(edgePoint(0.0f));
    for (int corner = 0; corner < 4; ++corner) {
        // Corners lie at 45, 135, 225 and 315 degrees. Without them the fan would cut straight
        // across the corners; one at or past the end is left out.
        float a = (0.25f + 0.5f * corner) * mathf::PI;
        if (a >= end) break;
        out.vertices.push_back(edgePoint(a));
    }
    out.vertices.push_back(edgePoint(end));
    auto count = static_cast<uint32_t>(out.vertices.size()) - base;
    for (uint32_t i = 1; i + 1 < count; ++i) {
        // Keep the screen winding of the quads: clockwise on screen.
        if (invert) {
            out.indices.push_back(base);
            out.indices.push_back(base + i + 1);
            out.indices.push_back(base + i);
        } else {
            out.indices.push_back(base);
            out.indices.push_back(base + i);
            out.indices.push_back(base + i + 1);
        }
    }
}

void UISprite::setAtlas(UIAtlasPtr atlas) {
    atlas_ = std::move(atlas);
    // A name missing from the old atlas may be reported afresh for the new one.
    reportedMissing_.clear();
    markChanged();
}

void UISprite::setSpriteName(std::string name) {
    if (name == spriteName_) return;
    spriteName_ = std::move(name);
    markChanged();
}

// Looked up on each call and not cached, so a changed name or atlas takes effect at once.
const UISpriteData* UISprite::sprite() const { return atlas_ ? atlas_->getSprite(spriteName_) : nullptr; }

void UISprite::setType(UISpriteType t) {
    if (t == type_) return;
    type_ = t;
    markChanged();
}

void UISprite::setFillDirection(UIFillDirection d) {
    if (d == fillDirection_) return;
    fillDirection_ = d;
    markChanged();
}

void UISprite::setFillAmount(float f) {
    // Clamped before the comparison, so setting 1.2 on a full sprite counts as no change.
    f = mathf::clamp01(f);
    if (f == fillAmount_) return;
    fillAmount_ = f;
    markChanged();
}

void UISprite::setInvertFill(bool on) {
    if (on == invertFill_) return;
    invertFill_ = on;
    markChanged();
}

void UISprite::makePixelPerfect() {
    if (const UISpriteData* s = sprite()) setDimensions(static_cast<float>(s->width), static_cast<float>(s->height));
}

const Texture* UISprite::mainTexture() const { return atlas_ ? atlas_->texture().get() : nullptr; }

void UISprite::fillGeometry(UIGeometry& out) {
    const UISpriteData* s = sprite();
    if (!s) {
        // Remembers the last name reported, so rebuilding the same missing sprite does not repeat
        // the warning.
        if (atlas_ && !spriteName_.empty() && reportedMissing_ != spriteName_) {
            Log::warning("Sprite \"" + spriteName_ + "\" not found in atlas " + atlas_->name());
            reportedMissing_ = spriteName_;
        }
        return;
    }
    Vector4 rect = localRect();
    // A sprite was found, so atlas_ cannot be null from here on.
    Vector4 uv = atlas_->uvOf(static_cast<float>(s->x), static_cast<float>(s->y), static_cast<float>(s->width),
                              static_cast<float>(s->height));
    switch (type_) {
        case UISpriteType::Simple:
            uiFillSimple(out, rect, uv, drawRegion_, color_);
            break;
        case UISpriteType::Filled: {
            Vector4 region = drawRegion_;
            // A radial fill covers the whole rectangle; the draw region plays no part in it.
            if (fillDirection_ == UIFillDirection::Radial360) {
                uiFillRadial(out, rect, uv, fillAmount_, invertFill_, color_);
                break;
            }
            if (fillDirection_ == UIFillDirection::Horizontal) {
                // The fill is a share of the draw region, not of the full rectangle: a region from
                // 0.2 to 0.8 at fill 0.5 keeps 0.5 to 0.8 when inverted and 0.2 to 0.5 otherwise.
                if (invertFill_) region.x = region.z - (region.z - region.x) * fillAmount_;
                else region.z = region.x + (region.z - region.x) * fillAmount_;
            } else {
                if (invertFill_) region.y = region.w - (region.w - region.y) * fillAmount_;
                else region.w = region.y + (region.w - region.y) * fillAmount_;
            }
            uiFillSimple(out, rect, uv, region, color_);
            break;
        }
        case UISpriteType::Sliced: {
            Vector4 d = drawRegion_;
            // Here the draw region resizes the target rectangle while the uvs stay whole, so the
            // nine-slice is laid out again in the smaller area and keeps its borders instead of
            // being cropped.
            Vector4 r{mathf::lerpUnclamped(rect.x, rect.z, d.x), mathf::lerpUnclamped(rect.y, rect.w, d.y),
                      mathf::lerpUnclamped(rect.x, rect.z, d.z), mathf::lerpUnclamped(rect.y, rect.w, d.w)};
            float w = r.z - r.x, h = r.w - r.y;
            if (w <= 0.0f || h <= 0.0f) break;
            float bl = static_cast<float>(s->borderLeft), br = static_cast<float>(s->borderRight);
            float bb = static_cast<float>(s->borderBottom), bt = static_cast<float>(s->borderTop);
            // Borders wider than the widget shrink together so the corners still meet.
            float kx = bl + br > w ? w / (bl + br) : 1.0f;
            // Two borders of 20 in a height of 30 give a factor of 0.75, so each takes 15 and the
            // middle row vanishes.
            float ky = bb + bt > h ? h / (bb + bt) : 1.0f;
            float tw = static_cast<float>(atlas_->texture()->width()), th = static_cast<float>(atlas_->texture()->height());
            float xs[4] = {r.x, r.x + bl * kx, r.z - br * kx, r.z};
            float ys[4] = {r.y, r.y + bb * ky, r.w - bt * ky, r.w};
            // The uvs keep the full border width even when the drawn border has shrunk, so a
            // corner is scaled down, not cut.
            float us[4] = {uv.x, uv.x + bl / tw, uv.z - br / tw, uv.z};
            float vs[4] = {uv.y, uv.y + bb / th, uv.w - bt / th, uv.w};
            for (int iy = 0; iy < 3; ++iy)
                for (int ix = 0; ix < 3; ++ix) {
                    // A zero border or a vanished middle leaves cells without area, which are
                    // skipped.
                    if (xs[ix + 1] <= xs[ix] || ys[iy + 1] <= ys[iy]) continue;
                    out.addQuad(xs[ix], ys[iy], xs[ix + 1], ys[iy + 1], us[ix], vs[iy], us[ix + 1], vs[iy + 1], color_);
                }
            break;
        }
    }
}

void UITexture::setTexture(TexturePtr texture) {
    texture_ = std::move(texture);
    markChanged();
}

void UITexture::setUvRect(Rect r) {
    if (r == uvRect_) return;
    uvRect_ = r;
    markChanged();
}

void UITexture::makePixelPerfect() {
    if (texture_)
        setDimensions(static_cast<float>(texture_->width()) * uvRect_.width,
                      static_cast<float>(texture_->height()) * uvRect_.height);
}

void UITexture::fillGeometry(UIGeometry& out) {
    // Turns the uv rect's origin and size into two corners: x 0.25 with width 0.5 runs from 0.25
    // to 0.75.
    uiFillSimple(out, localRect(), {uvRect_.x, uvRect_.y, uvRect_.xMax(), uvRect_.yMax()}, drawRegion_, color_);
}

}  // namespace engine
