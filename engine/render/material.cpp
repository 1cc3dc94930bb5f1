/*
 * Stores a material's shader and its named values, with one map per value type. setShader resolves
 * a name or falls back to the default shader, and the getters supply a default for an absent name,
 * so callers need not check first. Main texture scale and offset are two halves of a single vector
 * property. The id identifies the material object, not its contents.
 */
#include "engine/render/material.h"

#include <mutex>
#include <set>

#include "engine/core/log.h"
#include "engine/scene/resource_id.h"
#include "engine/render/shader.h"

namespace engine {

Material::Material(std::string_view shaderName) : id_(newResourceId()) { setShader(shaderName); }

// Takes the values but a fresh id; textures are copied as pointers, not duplicated.
Material::Material(const Material& o)
    : name(o.name), shader_(o.shader_), requestedShader_(o.requestedShader_), colors_(o.colors_),
      floats_(o.floats_), ints_(o.ints_), textures_(o.textures_), vectors_(o.vectors_),
      renderQueue_(o.renderQueue_), id_(newResourceId()) {}

// id_ is left alone: the target takes new contents but keeps its identity.
Material& Material::operator=(const Material& o) {
    if (this == &o) return *this;
    name = o.name;
    shader_ = o.shader_;
    requestedShader_ = o.requestedShader_;
    colors_ = o.colors_;
    floats_ = o.floats_;
    ints_ = o.ints_;
    textures_ = o.textures_;
    vectors_ = o.vectors_;
    renderQueue_ = o.renderQueue_;
    return *this;
}

void Material::setShader(std::string_view shaderName) {
    // Kept as asked even when the fallback is used, so the name can differ from the shader drawn.
    requestedShader_ = std::string(shaderName);
    shader_ = Shader::find(shaderName);
    if (shader_) return;
    shader_ = Shader::defaultShader();
    // Scenes create many materials with the same name; one line per name is enough to find it.
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    // insert reports true only when the name was not in the set yet; the lock covers this because
    // the set is shared by all materials.
    if (reported.insert(std::string(shaderName)).second)
        Log::warning("Shader not found: " + std::string(shaderName) + "; using Standard");
}

Vector2 Material::mainTextureScale() const {
    Vector4 st = getVector("_MainTex_ST");
    return {st.x, st.y};
}
void Material::setMainTextureScale(Vector2 s) {
    // Read first so the offset in z and w is kept: on a fresh material, scale (2, 2) stores (2, 2,
    // 0, 0).
    Vector4 st = getVector("_MainTex_ST");
    setVector("_MainTex_ST", Vector4(s.x, s.y, st.z, st.w));
}
Vector2 Material::mainTextureOffset() const {
    Vector4 st = getVector("_MainTex_ST");
    return {st.z, st.w};
}
void Material::setMainTextureOffset(Vector2 o) {
    Vector4 st = getVector("_MainTex_ST");
    setVector("_MainTex_ST", Vector4(st.x, st.y, o.x, o.y));
}

void Material::setColor(const std::string& p, Color c) { colors_[p] = c; }
void Material::setFloat(const std::string& p, float v) { floats_[p] = v; }
void Material::setInt(const std::string& p, int v) { ints_[p] = v; }
void Material::setTexture(const std::string& p, TexturePtr t) { textures_[p] = std::move(t); }
void Material::setVector(const std::string& p, Vector4 v) { vectors_[p] = v; }

Color Material::getColor(const std::string& p) const {
    auto it = colors_.find(p);
    return it == colors_.end() ? Color(1, 1, 1, 1) : it->second;
}
float Material::getFloat(const std::string& p) const {
    auto it = floats_.find(p);
    if (it != floats_.end()) return it->second;
    return p == "_Cutoff" ? 0.5f : 0.0f;
}
int Material::getInt(const std::string& p) const {
    auto it = ints_.find(p);
    return it == ints_.end() ? 0 : it->second;
}
TexturePtr Material::getTexture(const std::string& p) const {
    auto it = textures_.find(p);
    return it == textures_.end() ? nullptr : it->second;
}
Vector4 Material::getVector(const std::string& p) const {
    auto it = vectors_.find(p);
    if (it != vectors_.end()) return it->second;
    return p == "_MainTex_ST" ? Vector4(1, 1, 0, 0) : Vector4();
}
// Sees stored values only, so "_Cutoff" can read as 0.5 while this is false. The maps are
// separate: a name set only with setFloat is found here but reads 0 from getInt.
bool Material::hasProperty(const std::string& p) const {
    return colors_.count(p) || floats_.count(p) || ints_.count(p) || textures_.count(p) || vectors_.count(p);
}

// Any negative stored queue, not just -1, defers to the shader, which must not be null then.
int Material::renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue; }

}  // namespace engine
