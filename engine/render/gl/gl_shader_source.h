/*
 * Holds the GLSL text for two programs, one for scene geometry and one for the 2D overlay. The
 * strings carry no #version line, so the code that compiles them must put one first, then the
 * defines, then the source. Each vertex shader's outputs match its fragment shader's inputs by
 * name and type, and the attribute locations are fixed here, so vertex layouts must follow them.
 */
#pragma once
// GLSL for the built-in shaders: one source, specialised with #defines per
// shader (LIT, FOG, TEXTURED, ALPHA_TEST, BLUR_BACKGROUND).

namespace engine::gl {

// The fragment shader compares the normal with a world-space light, so uNormalMatrix must give
// world-space normals. Fog uses the straight-line distance to the eye rather than depth, so it
// does not shift as the camera turns. A u of 0.5 with tiling 2 and offset 0.25 becomes 1.25.
inline constexpr const char* kVertexSource = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;

uniform mat4 uModel;
uniform mat4 uView;        // already converted to the right-handed eye space GL expects
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uMainTexST;   // tiling xy, offset zw

out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vEyeDistance;

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec4 eye = uView * world;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uMainTexST.xy + uMainTexST.zw;
    vColor = aColor;
    vEyeDistance = length(eye.xyz);
    gl_Position = uProjection * eye;
}
)";

// The order matters: the alpha test sees tint and texture alpha, and fog comes last so that
// lighting does not darken it. A blur radius of 8 gives steps of 2 pixels, from -8 to 8. With
// density 0.01 at distance 100, d is 1 and about 37% of the surface colour remains; density 0
// leaves it unchanged. uLightDirection must be unit length, as only the normal is normalised here.
inline constexpr const char* kFragmentSource = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vEyeDistance;

uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uLightDirection;  // world space, pointing from the light into the scene
uniform vec3 uLightColor;      // colour x intensity; black without a light
uniform vec3 uAmbient;
uniform vec4 uFogColor;
uniform float uFogDensity;     // 0 turns fog off
uniform float uAlphaCutoff;
#ifdef BLUR_BACKGROUND
uniform sampler2D uGrabTex;  // the target as it was just before this draw
uniform vec2 uGrabTexel;     // 1 / target size in pixels
uniform float uBlurRadius;   // pixels each way
#endif

out vec4 fragColor;

void main() {
    vec4 color = uColor * vColor;
#ifdef BLUR_BACKGROUND
    // A box of 9 x 9 bilinear taps spread evenly over the radius: a box blur
    // of the background with a cost that does not grow with the radius.
    vec3 sum = vec3(0.0);
    float step = uBlurRadius / 4.0;
    for (int j = -4; j <= 4; ++j)
        for (int i = -4; i <= 4; ++i)
            sum += texture(uGrabTex, (gl_FragCoord.xy + vec2(float(i), float(j)) * step) * uGrabTexel).rgb;
    color.rgb *= sum / 81.0;
#endif
#ifdef TEXTURED
    color *= texture(uMainTex, vUv);
#endif
#ifdef ALPHA_TEST
    if (color.a < uAlphaCutoff) discard;
#endif
#ifdef LIT
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    color.rgb *= uAmbient + uLightColor * diffuse;
#endif
#ifdef FOG
    // Exponential squared fog, as the game's scenes are tuned for.
    float d = uFogDensity * vEyeDistance;
    float visibility = clamp(exp(-d * d), 0.0, 1.0);
    color.rgb = mix(uFogColor.rgb, color.rgb, visibility);
#endif
    fragColor = color;
}
)";

// The 2D overlay: positions are already in clip space.
inline constexpr const char* kOverlayVertexSource = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    // Overlay coordinates are pixels from the top-left corner, y down.
    vec2 ndc = vec2(aPosition.x / uScreenSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreenSize.y * 2.0);
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

// The texture is always sampled, so a plain coloured shape needs a white one bound.
inline constexpr const char* kOverlayFragmentSource = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace engine::gl
