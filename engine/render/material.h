#pragma once
// A material: a built-in shader chosen by name plus named properties. The
// shaders read "_Color" (tint, default white), "_MainTex" (default white) with
// "_MainTex_ST" tiling/offset, and "_Cutoff" (alpha test, default 0.5); any
// other property is kept for the game to read back.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/render/texture.h"

namespace engine {

class Shader;

class Material {
public:
    // An unknown shader name logs "Shader not found: <name>; using Standard" (once
    // per name) and the material draws with the default shader.
    explicit Material(std::string_view shaderName = "Standard");
    Material(const Material& other);  // a copy is an independent material
    Material& operator=(const Material& other);

    std::string name;

    const Shader* shader() const { return shader_; }
    void setShader(std::string_view shaderName);
    const std::string& requestedShaderName() const { return requestedShader_; }

    Color color() const { return getColor("_Color"); }
    void setColor(Color c) { setColor("_Color", c); }
    TexturePtr mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(TexturePtr t) { setTexture("_MainTex", std::move(t)); }
    Vector2 mainTextureScale() const;
    void setMainTextureScale(Vector2 s);
    Vector2 mainTextureOffset() const;
    void setMainTextureOffset(Vector2 o);

    void setColor(const std::string& property, Color c);
    void setFloat(const std::string& property, float v);
    void setInt(const std::string& property, int v);
    void setTexture(const std::string& property, TexturePtr t);
    void setVector(const std::string& property, Vector4 v);
    // Missing properties read as white, 0, 0, null and zero (and "_MainTex_ST" as (1, 1, 0, 0)).
    Color getColor(const std::string& property) const;
    float getFloat(const std::string& property) const;
    int getInt(const std::string& property) const;
    TexturePtr getTexture(const std::string& property) const;
    Vector4 getVector(const std::string& property) const;
    bool hasProperty(const std::string& property) const;

    // -1 uses the shader's queue.
    int renderQueue() const;
    void setRenderQueue(int queue) { renderQueue_ = queue; }

    uint64_t id() const { return id_; }

private:
    const Shader* shader_ = nullptr;
    std::string requestedShader_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, TexturePtr, std::less<>> textures_;
    std::map<std::string, Vector4, std::less<>> vectors_;
    int renderQueue_ = -1;
    uint64_t id_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
