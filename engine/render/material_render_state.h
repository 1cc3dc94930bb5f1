#pragma once
// MaterialRenderState: the blend, cull and depth state a material asks for in
// its integer properties, for shaders that take their fixed-function state
// from the material rather than from their own recipe (Shader::stateFromMaterial,
// e.g. "FX/GrabPassFlare"). The numbers are the ones content writes into the
// properties:
//
//   "_SrcBlend", "_DstBlend"  0 zero, 1 one, 2 destination colour, 3 source
//                             colour, 4 one minus destination colour, 5 source
//                             alpha, 6 one minus source colour, 7 destination
//                             alpha, 8 one minus destination alpha, 9 source
//                             alpha saturated, 10 one minus source alpha
//   "_Cull"                   0 off, 1 front faces, 2 back faces
//   "_ZWrite"                 0 off, anything else on
//   "_ZTest"                  0 disabled, 1 never, 2 less, 3 equal, 4 less or
//                             equal, 5 greater, 6 not equal, 7 greater or
//                             equal, 8 always
//
// A property the material does not have, or a number outside its range, keeps
// the plain opaque default (one, zero, back faces culled, depth written, less
// or equal).

namespace engine {

class Material;

enum class BlendFactor {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    OneMinusDstColor = 4,
    SrcAlpha = 5,
    OneMinusSrcColor = 6,
    DstAlpha = 7,
    OneMinusDstAlpha = 8,
    SrcAlphaSaturate = 9,
    OneMinusSrcAlpha = 10,
};

enum class CompareFunction {
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

enum class CullFace { Off = 0, Front = 1, Back = 2 };

struct MaterialRenderState {
    BlendFactor srcBlend = BlendFactor::One;
    BlendFactor dstBlend = BlendFactor::Zero;
    CullFace cull = CullFace::Back;
    bool zWrite = true;
    CompareFunction zTest = CompareFunction::LessEqual;

    // One, zero: the source replaces what is there, so no blending is needed.
    bool blends() const { return !(srcBlend == BlendFactor::One && dstBlend == BlendFactor::Zero); }

    static MaterialRenderState of(const Material& material);
};

}  // namespace engine
