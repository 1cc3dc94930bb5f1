/*
 * Builds fixed-function state by starting from the struct's defaults and overriding the fields
 * whose properties are present and accepted.
 */
#include "engine/render/material_render_state.h"

#include "engine/render/material.h"

namespace engine {

namespace {

// The material's integer, when it has one inside [lo, hi].
template <class E>
void read(const Material& m, const char* property, int lo, int hi, E& out) {
    if (!m.hasProperty(property)) return;
    const int v = m.getInt(property);
    // The range check keeps the cast within the enum's values: a "_ZTest" of 9 leaves LessEqual in
    // place.
    if (v >= lo && v <= hi) out = static_cast<E>(v);
}

}  // namespace

MaterialRenderState MaterialRenderState::of(const Material& material) {
    MaterialRenderState s;
    read(material, "_SrcBlend", 0, 10, s.srcBlend);
    read(material, "_DstBlend", 0, 10, s.dstBlend);
    read(material, "_Cull", 0, 2, s.cull);
    read(material, "_ZTest", 0, 8, s.zTest);
    if (material.hasProperty("_ZWrite")) s.zWrite = material.getInt("_ZWrite") != 0;
    return s;
}

}  // namespace engine
