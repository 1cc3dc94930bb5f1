/*
 * Draws camera passes, full-screen quads and GUI batches with OpenGL into an off-screen scene
 * framebuffer or a render texture; endFrame copies the scene to the window when there is one.
 * beginFrame comes first in a frame: it settles the size, frees the GL objects of released
 * resources and clears the scene. Meshes, textures and programs are built on first use and cached
 * in Impl, where a stored version tells when a mesh or texture has to be uploaded again. Camera
 * passes and quads set the complete draw state at their start, so they don't depend on what was
 * drawn before.
 */
#include "engine/render/gl/gl_backend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/gl/gl_shader_source.h"
#include "engine/render/gui_batch.h"
#include "engine/render/material.h"
#include "engine/render/material_render_state.h"
#include "engine/render/render_settings.h"
#include "engine/scene/mesh.h"
#include "engine/scene/resource_id.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine::gl {
namespace {

// The GL copy of one mesh. mesh() uploads again once version differs from the mesh's own. Ranges
// count indices, not bytes or triangles: submeshes of 36 and 12 indices become {0, 36} and {36,
// 12}.
struct MeshGpu {
    GLuint vao = 0, vbo = 0, ebo = 0;
    uint64_t version = 0;
    size_t vboBytes = 0, eboBytes = 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // per submesh: first index, count
};

// The GL copy of one texture, filled by texture() for plain textures and by renderTarget() for
// render textures. The wrap, filter and base level repeat what was last set on the GL object, so
// an unchanged plain texture costs only comparisons. A non-zero fbo also marks a render texture as
// set up for drawing; texture() and readRenderTexture() go by it.
struct TextureGpu {
    GLuint texture = 0;
    // texture() uploads pixels when this differs from the texture's version, so starting at 0 it
    // needs textures to report a version other than 0.
    uint64_t version = 0;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
    FilterMode filter = FilterMode::Bilinear;
    // Mip chain built, and the level sampling starts at (the texture limit).
    bool mipmapped = false;
    int baseLevel = 0;
    // Render targets only.
    GLuint fbo = 0, depth = 0;
    int width = 0, height = 0;
};

// A linked program with its uniform locations. GL gives -1 for a uniform the program does not use,
// and the tests on that below decide whether a value is worth computing and sending. An id of 0
// records a build that failed.
struct Program {
    GLuint id = 0;
    GLint model = -1, view = -1, projection = -1, normalMatrix = -1, mainTexST = -1, color = -1, mainTex = -1,
          lightDirection = -1, lightColor = -1, ambient = -1, fogColor = -1, fogDensity = -1, alphaCutoff = -1,
          grabTex = -1, grabTexel = -1, blurRadius = -1;
};

// The fixed-function state of one draw. Draws compare against the last one
// applied, so a run of draws in the same state sets nothing.
struct DrawState {
    // These are the backend's starting values, not GL's own: a new context has depth testing and
    // culling off and compares depth with GL_LESS. That is why applyAll() has to run once before
    // apply() may compare against a DrawState.
    bool blend = false;
    GLenum srcColor = GL_ONE, dstColor = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
    bool zWrite = true;
    bool zTest = true;
    GLenum depthFunc = GL_LEQUAL;
    bool cull = true;
    GLenum cullFace = GL_BACK;

    bool operator==(const DrawState&) const = default;
};

GLenum glFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::SrcColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    // Reached only by a value outside the enum. Without a default case above, compilers can still
    // warn about an enumerator that has no mapping.
    return GL_ONE;
}

// What a draw with this material and shader needs.
DrawState drawState(const Shader& shader, const Material& material) {
    DrawState d;
    // There are two sources of state: a shader with stateFromMaterial takes blending, depth and
    // culling from the material's settings, the others from their own fixed fields. No GL call is
    // made here; apply() or applyAll() sends the result.
    if (shader.stateFromMaterial) {
        const MaterialRenderState m = MaterialRenderState::of(material);
        d.blend = m.blends();
        // One pair of factors serves both colour and alpha here, unlike the AlphaBlend preset
        // below.
        d.srcColor = d.srcAlpha = glFactor(m.srcBlend);
        d.dstColor = d.dstAlpha = glFactor(m.dstBlend);
        d.zWrite = m.zWrite;
        switch (m.zTest) {
            // "Disabled" and "always" both let every fragment through; GL's
            // own depth test off also stops depth writes, which "always" keeps.
            case CompareFunction::Disabled: d.zTest = false; break;
            case CompareFunction::Never: d.depthFunc = GL_NEVER; break;
            case CompareFunction::Less: d.depthFunc = GL_LESS; break;
            case CompareFunction::Equal: d.depthFunc = GL_EQUAL; break;
            case CompareFunction::LessEqual: d.depthFunc = GL_LEQUAL; break;
            case CompareFunction::Greater: d.depthFunc = GL_GREATER; break;
            case CompareFunction::NotEqual: d.depthFunc = GL_NOTEQUAL; break;
            case CompareFunction::GreaterEqual: d.depthFunc = GL_GEQUAL; break;
            case CompareFunction::Always: d.depthFunc = GL_ALWAYS; break;
        }
        d.cull = m.cull != CullFace::Off;
        // With culling off this comes out as GL_BACK, which has no effect while GL_CULL_FACE is
        // disabled.
        d.cullFace = m.cull == CullFace::Front ? GL_FRONT : GL_BACK;
        return d;
    }
    if (shader.blend == BlendMode::Additive) {
        d.blend = true;
        d.srcColor = d.dstColor = d.srcAlpha = d.dstAlpha = GL_ONE;
    } else if (shader.blend == BlendMode::AlphaBlend) {
        d.blend = true;
        d.srcColor = GL_SRC_ALPHA;
        d.dstColor = GL_ONE_MINUS_SRC_ALPHA;
        // Alpha adds up by coverage and isn't multiplied by itself: source alpha 0.5 over a stored
        // 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. With GL_SRC_ALPHA here it would be 0.5 * 0.5 + 0.25 =
        // 0.5, and a render texture would turn out too transparent.
        d.srcAlpha = GL_ONE;
        d.dstAlpha = GL_ONE_MINUS_SRC_ALPHA;
    }
    d.zWrite = shader.zWrite;
    d.zTest = shader.zTest;
    d.cull = shader.cull == CullMode::Back;
    return d;
}

// Sends the complete state whatever GL holds now. Camera passes and quads call it at their start,
// because drawOverlay() changes some of the same switches directly, and at their end to go back to
// the defaults.
void applyAll(const DrawState& d) {
    if (d.blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
    glBlendFuncSeparate(d.srcColor, d.dstColor, d.srcAlpha, d.dstAlpha);
    glDepthMask(d.zWrite ? GL_TRUE : GL_FALSE);
    if (d.zTest) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    glDepthFunc(d.depthFunc);
    if (d.cull) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
    glCullFace(d.cullFace);
}

// Sends only the differences and then records them in have, so have must match what GL really
// holds. Changing one of these switches directly between two calls would make a later draw skip a
// change it needs. Going from opaque to additive, for example, sends the blend switch and the
// blend factors, but the depth mask only if zWrite differs.
void apply(const DrawState& want, DrawState& have) {
    if (want == have) return;
    if (want.blend != have.blend) {
        if (want.blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
    }
    if (want.srcColor != have.srcColor || want.dstColor != have.dstColor || want.srcAlpha != have.srcAlpha ||
        want.dstAlpha != have.dstAlpha)
        glBlendFuncSeparate(want.srcColor, want.dstColor, want.srcAlpha, want.dstAlpha);
    if (want.zWrite != have.zWrite) glDepthMask(want.zWrite ? GL_TRUE : GL_FALSE);
    if (want.zTest != have.zTest) {
        if (want.zTest) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    }
    if (want.depthFunc != have.depthFunc) glDepthFunc(want.depthFunc);
    if (want.cull != have.cull) {
        if (want.cull) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
    }
    if (want.cullFace != have.cullFace) glCullFace(want.cullFace);
    have = want;
}

// The blur radius a material asks for, in pixels: never negative, and held to
// what the fixed tap pattern can cover without gaps turning into ghosts.
float blurRadius(const Material& m) {
    const float r = m.getFloat("_blurSizeXY");
    // Written as a negated test so that NaN also ends up as 0. A radius of -3 gives 0, 12 stays 12
    // and 100 is held to 64.
    if (!(r > 0.0f)) return 0.0f;
    return std::min(r, 64.0f);
}

// The interleaved layout of a mesh's vertex buffer: twelve floats, 48 bytes a vertex. A new field
// also needs an attribute pointer and a line in the copying loop, both in mesh().
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
};

// Returns 0 on failure, with the driver's message in log and the shader object already deleted, so
// the caller has nothing to clean up for it.
GLuint compile(GLenum type, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        // The buffer starts zeroed and one byte is held back, so the text is terminated; a message
        // longer than that is cut off.
        glGetShaderInfoLog(s, sizeof buffer - 1, nullptr, buffer);
        log = buffer;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from the two sources, or returns 0 with the reason in log. A vertex shader that
// compiled is deleted again when the fragment shader fails, so no failing path leaks a GL object.
GLuint link(const std::string& vs, const std::string& fs, std::string& log) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, log);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader that is still attached is only marked for deletion and goes away with the program,
    // so both can be dropped here whether or not the link worked.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetProgramInfoLog(p, sizeof buffer - 1, nullptr, buffer);
        log = buffer;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void setUniform(GLint location, const Color& c) {
    if (location >= 0) glUniform4f(location, c.r, c.g, c.b, c.a);
}

}  // namespace

// What the backend keeps between calls, apart from the context and the statistics. Destroying an
// Impl frees no GL objects: ~GlRenderBackend() deletes them by hand while the context is current,
// so a GL name added here needs a line there too.
struct GlRenderBackend::Impl {
    int width = 0, height = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    // The size the buffers really have. It lags behind width and height from a resize until the
    // next createSceneTarget().
    int sceneWidth = 0, sceneHeight = 0;
    // Pointers and references into these maps are held while other entries are added, for instance
    // the current program during a camera pass. That works because unordered_map keeps its
    // elements in place when it grows; a container that moves them would leave the pointers
    // dangling.
    std::unordered_map<uint64_t, MeshGpu> meshes;
    std::unordered_map<uint64_t, TextureGpu> textures;
    std::unordered_map<int, Program> programs;  // shader index x 2 + fog
    // The copy of the target that background-blurring shaders sample.
    GLuint grabTexture = 0, grabFbo = 0;
    int grabWidth = 0, grabHeight = 0;
    // The unit square of full-screen quads.
    Mesh screenQuad{"screen quad"};
    // Only id is filled in; drawOverlay() looks up its two uniforms by name.
    Program overlay;
    GLuint overlayVao = 0, overlayVbo = 0, overlayEbo = 0;
    GLuint whiteTexture = 0;
    // Staging storage for mesh(), kept between uploads so that its capacity is reused.
    std::vector<Vertex> scratch;
    std::vector<uint32_t> scratchIndices;
    bool reportedProgramFailure = false;
    bool reportedGlError = false;

    // Makes the scene buffers match width and height, and does nothing when they already do, so
    // beginFrame() can call it each frame. Renderbuffers are enough because the scene is only
    // blitted or read back, not sampled as a texture.
    bool createSceneTarget() {
        if (sceneFbo && sceneWidth == width && sceneHeight == height) return true;
        if (sceneFbo) {
            glDeleteFramebuffers(1, &sceneFbo);
            glDeleteRenderbuffers(1, &sceneColor);
            glDeleteRenderbuffers(1, &sceneDepth);
        }
        glGenFramebuffers(1, &sceneFbo);
        glGenRenderbuffers(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        // Recorded before the completeness check, so a size that fails is logged once and not
        // rebuilt every frame until the size changes.
        sceneWidth = width;
        sceneHeight = height;
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!complete) Log::error("Render: the frame buffer could not be created");
        return complete;
    }

    // Finds or builds the variant of a shader with or without fog; null means it could not be
    // built and the caller skips the draw. The fog flag takes the lowest bit of the key: shader
    // index 3 uses 6 without fog and 7 with it.
    const Program* program(const Shader& shader, bool fog) {
        int key = shader.index() * 2 + (fog ? 1 : 0);
        auto it = programs.find(key);
        if (it != programs.end()) return it->second.id ? &it->second : nullptr;
        // GLSL wants #version ahead of the other directives, so the defines are added after it and
        // the shared source follows.
        std::string defines = "#version 330 core\n";
        if (shader.lit) defines += "#define LIT\n";
        if (fog) defines += "#define FOG\n";
        if (shader.textured) defines += "#define TEXTURED\n";
        if (shader.alphaTest) defines += "#define ALPHA_TEST\n";
        if (shader.blursBackground) defines += "#define BLUR_BACKGROUND\n";
        std::string log;
        Program p;
        p.id = link(defines + kVertexSource, defines + kFragmentSource, log);
        if (!p.id) {
            // One flag serves all shaders: after the first failure is logged, later ones stay
            // silent.
            if (!reportedProgramFailure) Log::error("Render: shader " + shader.name + " failed to build: " + log);
            reportedProgramFailure = true;
        } else {
            p.model = glGetUniformLocation(p.id, "uModel");
            p.view = glGetUniformLocation(p.id, "uView");
            p.projection = glGetUniformLocation(p.id, "uProjection");
            p.normalMatrix = glGetUniformLocation(p.id, "uNormalMatrix");
            p.mainTexST = glGetUniformLocation(p.id, "uMainTexST");
            p.color = glGetUniformLocation(p.id, "uColor");
            p.mainTex = glGetUniformLocation(p.id, "uMainTex");
            p.lightDirection = glGetUniformLocation(p.id, "uLightDirection");
            p.lightColor = glGetUniformLocation(p.id, "uLightColor");
            p.ambient = glGetUniformLocation(p.id, "uAmbient");
            p.fogColor = glGetUniformLocation(p.id, "uFogColor");
            p.fogDensity = glGetUniformLocation(p.id, "uFogDensity");
            p.alphaCutoff = glGetUniformLocation(p.id, "uAlphaCutoff");
            p.grabTex = glGetUniformLocation(p.id, "uGrabTex");
            p.grabTexel = glGetUniformLocation(p.id, "uGrabTexel");
            p.blurRadius = glGetUniformLocation(p.id, "uBlurRadius");
        }
        // Failures are stored as well, with id 0. Otherwise a broken shader would be compiled
        // again for each object that uses it, in each frame.
        auto& stored = programs[key] = p;
        return stored.id ? &stored : nullptr;
    }

    // Returns the mesh's GL buffers, uploading first when they are missing or out of date. An
    // upload leaves the mesh's vertex array bound while a cache hit binds nothing, so callers bind
    // the array themselves before drawing.
    MeshGpu* mesh(const Mesh& m) {
        MeshGpu& g = meshes[m.id()];
        if (g.version == m.version() && g.vao) return &g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
            // The vertex array has to be bound before the rest: it records the index buffer
            // binding and the attribute pointers, and each pointer remembers the vertex buffer
            // bound at the time of its call.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
        } else {
            // Binding the vertex array brings its index buffer back with it. The GL_ARRAY_BUFFER
            // binding is not part of that record and has to be set separately, or the upload below
            // would go into another buffer.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        }
        const auto& vs = m.vertices();
        const auto& ns = m.normals();
        const auto& uvs = m.uv();
        const auto& cs = m.colors();
        scratch.resize(vs.size());
        for (size_t i = 0; i < vs.size(); ++i) {
            Vertex& v = scratch[i];
            v.position[0] = vs[i].x; v.position[1] = vs[i].y; v.position[2] = vs[i].z;
            // Optional arrays count only when they have one entry per vertex; otherwise the whole
            // mesh gets a default: normals pointing up, uv (0, 0) and white. This also keeps a
            // half-filled array from being read past its end.
            Vector3 n = ns.size() == vs.size() ? ns[i] : Vector3(0, 1, 0);
            v.normal[0] = n.x; v.normal[1] = n.y; v.normal[2] = n.z;
            Vector2 uv = uvs.size() == vs.size() ? uvs[i] : Vector2();
            v.uv[0] = uv.x; v.uv[1] = uv.y;
            Color c = cs.size() == vs.size() ? cs[i] : Color(1, 1, 1, 1);
            v.color[0] = c.r; v.color[1] = c.g; v.color[2] = c.b; v.color[3] = c.a;
        }
        scratchIndices.clear();
        g.ranges.clear();
        for (int s = 0; s < m.subMeshCount(); ++s) {
            const auto& tris = m.triangles(s);
            // The submeshes share one vertex buffer, so their indices are copied unchanged one
            // after another and only the starting position differs. An empty submesh keeps its
            // place with a count of 0, so submesh numbers still match.
            g.ranges.push_back({static_cast<uint32_t>(scratchIndices.size()), static_cast<uint32_t>(tris.size())});
            for (int i : tris) scratchIndices.push_back(static_cast<uint32_t>(i));
        }
        GLenum usage = m.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        size_t vboBytes = scratch.size() * sizeof(Vertex);
        size_t eboBytes = scratchIndices.size() * sizeof(uint32_t);
        // glBufferData replaces the whole store, so a mesh may grow or shrink between versions
        // under the same GL names.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes), scratch.data(), usage);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(eboBytes), scratchIndices.data(), usage);
        g.vboBytes = vboBytes;
        g.eboBytes = eboBytes;
        g.version = m.version();
        return &g;
    }

    // Works on the texture bound to GL_TEXTURE_2D. The minifying filter has to be set in any case:
    // GL's default expects mipmaps, and a texture with a single level would be incomplete and not
    // sample properly.
    static void applySampler(const Texture& t) {
        GLint wrap = t.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        GLint mag = t.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        GLint min = mag;
        // Render textures are left out because renderTarget() stores only level 0 for them.
        if (!t.isRenderTexture() && t.filterMode == FilterMode::Trilinear) min = GL_LINEAR_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    }

    // Returns the framebuffer for a render texture, creating or resizing it when its version has
    // changed. The GL names are reused on a resize, but the old picture is lost, since new storage
    // starts with undefined contents. It may change the bound texture, renderbuffer and
    // framebuffer, so callers bind the framebuffer they want afterwards.
    TextureGpu& renderTarget(const RenderTexture& rt) {
        TextureGpu& g = textures[rt.id()];
        if (g.fbo && g.version == rt.version()) return g;
        if (!g.texture) glGenTextures(1, &g.texture);
        if (!g.fbo) glGenFramebuffers(1, &g.fbo);
        if (!g.depth) glGenRenderbuffers(1, &g.depth);
        glBindTexture(GL_TEXTURE_2D, g.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        applySampler(rt);
        glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, rt.width(), rt.height());
        glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.depth);
        g.version = rt.version();
        g.width = rt.width();
        g.height = rt.height();
        g.wrap = rt.wrapMode;
        g.filter = rt.filterMode;
        return g;
    }

    // The highest mip level a texture of this size has.
    static int topMipLevel(int width, int height) {
        int level = 0;
        // Counts the halvings of the longer side down to 1: 300 x 200 goes 300, 150, 75, 37, 18,
        // 9, 4, 2, 1, so the top level is 8. A 1 x 1 texture gives 0.
        for (int size = std::max(width, height); size > 1; size >>= 1) ++level;
        return level;
    }

    // `limit` drops that many mip levels (the master texture limit of the
    // cameras' draws; widgets pass 0): sampling starts at that level, so a
    // limit of 1 draws every scene texture from its half-size copy.
    GLuint texture(const Texture* t, int limit = 0) {
        // Both substitutes for a missing picture are the white texel, so callers always get a
        // texture name they can bind. As in mesh(), a cache hit binds nothing and the caller has
        // to do it.
        if (!t) return whiteTexture;
        if (t->isRenderTexture()) {
            auto it = textures.find(t->id());
            // A render texture nothing has drawn into yet samples as white.
            if (it == textures.end() || !it->second.fbo) return whiteTexture;
            return it->second.texture;
        }
        const auto& t2 = static_cast<const Texture2D&>(*t);
        TextureGpu& g = textures[t->id()];
        // Held to the last level that exists, because a base level beyond it would make the
        // texture incomplete. For 256 x 64 the top is 8, and a limit of 1 starts at 128 x 32; a 1
        // x 1 texture ignores the limit.
        const int baseLevel = std::min(limit, topMipLevel(t2.width(), t2.height()));
        if (g.texture && g.version == t->version() && g.wrap == t->wrapMode && g.filter == t->filterMode &&
            g.baseLevel == baseLevel)
            return g.texture;
        if (!g.texture) glGenTextures(1, &g.texture);
        glBindTexture(GL_TEXTURE_2D, g.texture);
        // A change of wrap mode, filter or limit also gets this far, but it only needs new
        // parameters, not the pixels again.
        if (g.version != t->version()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2.width(), t2.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t2.pixels().data());
            g.mipmapped = false;
        }
        if (!g.mipmapped && (t->filterMode == FilterMode::Trilinear || baseLevel > 0)) {
            glGenerateMipmap(GL_TEXTURE_2D);
            g.mipmapped = true;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, baseLevel);
        g.baseLevel = baseLevel;
        applySampler(*t);
        g.version = t->version();
        g.wrap = t->wrapMode;
        g.filter = t->filterMode;
        return g.texture;
    }

    // Copies what the bound target holds into the grab texture (same size as
    // the target, so a fragment finds its background at its own pixel).
    void grab(GLuint targetFbo, int targetWidth, int targetHeight) {
        if (!grabTexture) {
            glGenTextures(1, &grabTexture);
            glGenFramebuffers(1, &grabFbo);
        }
        // The size starts at 0 x 0, so the first call allocates here as well. One texture serves
        // targets of different sizes, so alternating between two sizes allocates again at each
        // switch.
        if (grabWidth != targetWidth || grabHeight != targetHeight) {
            glBindTexture(GL_TEXTURE_2D, grabTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, targetWidth, targetHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindFramebuffer(GL_FRAMEBUFFER, grabFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, grabTexture, 0);
            grabWidth = targetWidth;
            grabHeight = targetHeight;
        }
        // Reading and drawing are bound apart for the copy. The scissor test applies to blits too,
        // and both callers have it on by now, so the part that gets refreshed is the caller's
        // clipped viewport.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, grabFbo);
        glBlitFramebuffer(0, 0, targetWidth, targetHeight, 0, 0, targetWidth, targetHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        // Puts the target back for both reading and drawing, so the draw that asked for the copy
        // lands in it.
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    }

    // The list of released ids doesn't say what kind of resource an id was, so both maps are
    // searched; an id that was never uploaded is in neither and nothing happens. Needs a current
    // context.
    void release(uint64_t id) {
        if (auto it = meshes.find(id); it != meshes.end()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            meshes.erase(it);
        }
        if (auto it = textures.find(id); it != textures.end()) {
            glDeleteTextures(1, &it->second.texture);
            if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
            if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
            textures.erase(it);
        }
    }
};

// Takes over the context, settles the size and builds what later draws count on: the scene target,
// the white texel, the overlay program and its buffers. Failures don't throw; they are logged and
// leave ready_ false, which the two factory functions at the end turn into a null result.
GlRenderBackend::GlRenderBackend(std::unique_ptr<GlContext> context, int width, int height, std::string name)
    : context_(std::move(context)), impl_(std::make_unique<Impl>()), name_(std::move(name)) {
    impl_->width = std::max(width, 1);
    impl_->height = std::max(height, 1);
    context_->makeCurrent();
    if (context_->hasWindowSurface()) {
        int w = 0, h = 0;
        context_->drawableSize(w, h);
        // A drawable of 0 x 0 keeps the size from the arguments, which is at least 1 x 1, since
        // buffers without an area could not be used as a target.
        if (w > 0 && h > 0) {
            impl_->width = w;
            impl_->height = h;
        }
    }
    bool target = impl_->createSceneTarget();

    glGenTextures(1, &impl_->whiteTexture);
    glBindTexture(GL_TEXTURE_2D, impl_->whiteTexture);
    const uint32_t white = 0xffffffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    std::string log;
    const std::string version = "#version 330 core\n";
    impl_->overlay.id = link(version + kOverlayVertexSource, version + kOverlayFragmentSource, log);
    if (!impl_->overlay.id) Log::error("Render: the overlay shader failed to build: " + log);
    glGenVertexArrays(1, &impl_->overlayVao);
    glGenBuffers(1, &impl_->overlayVbo);
    glGenBuffers(1, &impl_->overlayEbo);
    glBindVertexArray(impl_->overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl_->overlayEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GuiVertex), reinterpret_cast<void*>(offsetof(GuiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GuiVertex), reinterpret_cast<void*>(offsetof(GuiVertex, uv)));
    glEnableVertexAttribArray(2);
    // Colours arrive as four bytes and GL_TRUE scales them to 0..1, so 255 reaches the shader as
    // 1.0. Without it the shader would see 255.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GuiVertex), reinterpret_cast<void*>(offsetof(GuiVertex, color)));
    glBindVertexArray(0);

    // Probe the default shader so a broken driver is reported at start, not mid-game.
    ready_ = target && impl_->overlay.id && impl_->program(*Shader::defaultShader(), true) != nullptr;
    // Clockwise triangles are the front ones here, the opposite of GL's default. Back-face culling
    // would otherwise remove the visible side of the meshes.
    glFrontFace(GL_CW);
}

GlRenderBackend::~GlRenderBackend() {
    if (!context_) return;
    // Another context may be current by now, and the deletions below act on whichever one is.
    context_->makeCurrent();
    for (auto& [id, m] : impl_->meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [id, t] : impl_->textures) {
        glDeleteTextures(1, &t.texture);
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    }
    for (auto& [key, p] : impl_->programs)
        if (p.id) glDeleteProgram(p.id);
    if (impl_->overlay.id) glDeleteProgram(impl_->overlay.id);
    glDeleteVertexArrays(1, &impl_->overlayVao);
    glDeleteBuffers(1, &impl_->overlayVbo);
    glDeleteBuffers(1, &impl_->overlayEbo);
    glDeleteTextures(1, &impl_->whiteTexture);
    if (impl_->grabTexture) glDeleteTextures(1, &impl_->grabTexture);
    if (impl_->grabFbo) glDeleteFramebuffers(1, &impl_->grabFbo);
    glDeleteFramebuffers(1, &impl_->sceneFbo);
    glDeleteRenderbuffers(1, &impl_->sceneColor);
    glDeleteRenderbuffers(1, &impl_->sceneDepth);
    // The context goes last: the names deleted above mean nothing without it.
    impl_.reset();
    context_.reset();
}

void GlRenderBackend::size(int& width, int& height) const {
    width = impl_->width;
    height = impl_->height;
}

// Has an effect only without a window. The draw methods use the new size at once while the buffers
// follow in beginFrame(), so this belongs between frames.
void GlRenderBackend::setSize(int width, int height) {
    if (context_->hasWindowSurface()) return;  // the window's drawable decides
    impl_->width = std::max(width, 1);
    impl_->height = std::max(height, 1);
}

void GlRenderBackend::setSwapInterval(int interval) { context_->setSwapInterval(interval); }

std::string GlRenderBackend::description() const { return context_->description(); }

// Resets the statistics, then prepares the scene target. The order matters: the drawable size has
// to be read before createSceneTarget() compares against it, and the context has to be current
// before anything is released.
void GlRenderBackend::beginFrame() {
    stats_ = {};
    context_->makeCurrent();
    if (context_->hasWindowSurface()) {
        int w = 0, h = 0;
        context_->drawableSize(w, h);
        // A window can report an empty drawable, for example while minimised; the last usable size
        // is kept then.
        if (w > 0 && h > 0) {
            impl_->width = w;
            impl_->height = h;
        }
    }
    // Freeing waits until here because the deletions need this context to be current, which code
    // that drops a mesh or texture can't count on.
    for (uint64_t id : takeReleasedResourceIds()) impl_->release(id);
    impl_->createSceneTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->sceneFbo);
    glViewport(0, 0, impl_->width, impl_->height);
    // glClear obeys the scissor box and the write masks, so leftovers from the last frame would
    // leave parts of the picture or the depth uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws one camera's items in the order given, without sorting, into its render texture or the
// scene. Items with no mesh, material or usable program, or with an empty or out-of-range submesh,
// are skipped without stopping the pass. Program, texture and state are sent only when they change
// from one item to the next, so items grouped by material cost less.
void GlRenderBackend::drawCamera(const CameraPass& pass) {
    Impl& im = *impl_;
    ++stats_.cameras;
    const int textureLimit = QualitySettings::masterTextureLimit();
    int targetWidth = im.width, targetHeight = im.height;
    if (pass.target) {
        TextureGpu& rt = im.renderTarget(*pass.target);
        glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo);
        targetWidth = rt.width;
        targetHeight = rt.height;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, im.sceneFbo);
    }
    // Viewports beyond the target are clipped to it.
    int x0 = std::clamp(pass.viewport.x, 0, targetWidth);
    int y0 = std::clamp(pass.viewport.y, 0, targetHeight);
    int x1 = std::clamp(pass.viewport.x + pass.viewport.width, 0, targetWidth);
    int y1 = std::clamp(pass.viewport.y + pass.viewport.height, 0, targetHeight);
    // Nothing of the viewport lies on the target. Leaving before the scissor test is enabled means
    // there is nothing to restore.
    if (x1 <= x0 || y1 <= y0) return;
    // The viewport itself stays unclipped, because clipping it would squeeze the picture. With x =
    // -100 and a width of 400 the image still spans 400 pixels and the scissor box shows the 300
    // from 0 on.
    glViewport(pass.viewport.x, pass.viewport.y, pass.viewport.width, pass.viewport.height);
    // glClear ignores the viewport but obeys the scissor box, so this is what keeps one camera's
    // clear from wiping the others in a split screen.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    // Without depth writes the clear below would leave the old depth values in place.
    glDepthMask(GL_TRUE);
    switch (pass.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0);

    // Starts at null for each pass, so the first item sends this camera's matrices, light and fog
    // even when the program was already in use by the camera before.
    const Program* current = nullptr;
    DrawState state;
    applyAll(state);
    GLuint boundTexture = 0;
    // The target was brought up to date above, so this second call only looks it up.
    const GLuint targetFbo = pass.target ? im.renderTarget(*pass.target).fbo : im.sceneFbo;

    for (const DrawItem& item : pass.items) {
        if (!item.mesh || !item.material || item.mesh->vertexCount() == 0) continue;
        const Shader& shader = *item.material->shader();
        // Fog needs the scene's switch, the shader's consent and a density above 0. Failing one of
        // them selects the cheaper variant built without fog.
        bool fog = pass.fog && shader.fog && pass.fogDensity > 0.0f;
        const Program* p = im.program(shader, fog);
        if (!p) continue;
        // Has to come before the range is looked up, since the upload is what fills the ranges.
        MeshGpu* gpu = im.mesh(*item.mesh);
        if (item.subMesh < 0 || item.subMesh >= static_cast<int>(gpu->ranges.size())) continue;
        auto [first, count] = gpu->ranges[static_cast<size_t>(item.subMesh)];
        if (count == 0) continue;

        // Uniforms belong to a program and survive a switch away from it, so the values shared by
        // the whole pass are sent on a change of program and not for each item. Comparing pointers
        // is enough because cached programs don't move.
        if (p != current) {
            glUseProgram(p->id);
            current = p;
            glUniformMatrix4fv(p->view, 1, GL_FALSE, pass.view.data());
            glUniformMatrix4fv(p->projection, 1, GL_FALSE, pass.projection.data());
            if (p->mainTex >= 0) glUniform1i(p->mainTex, 0);
            // This one location stands for the whole group of light values; GL ignores a glUniform
            // call on location -1, so the other two need no test. Without a light the colour is
            // sent as black and the ambient colour remains.
            if (p->lightDirection >= 0) {
                Vector3 d = pass.lightDirection.normalized();
                glUniform3f(p->lightDirection, d.x, d.y, d.z);
                Color lc = pass.hasLight ? pass.lightColor : Color(0, 0, 0, 0);
                glUniform3f(p->lightColor, lc.r, lc.g, lc.b);
                glUniform3f(p->ambient, pass.ambient.r, pass.ambient.g, pass.ambient.b);
            }
            if (p->fogDensity >= 0) {
                setUniform(p->fogColor, pass.fogColor);
                glUniform1f(p->fogDensity, pass.fogDensity);
            }
        }
        apply(drawState(shader, *item.material), state);
        if (shader.blursBackground) {
            // The copy is taken afresh for each blurring item, after those before it in the list,
            // so it holds whatever they have drawn. That costs a blit per item.
            im.grab(targetFbo, targetWidth, targetHeight);
            boundTexture = 0;  // the grab may have used unit 0
            // The copy goes to unit 1 so that the material's own texture can stay on unit 0. Unit
            // 0 is made active again because the texture code below binds to the active unit.
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, im.grabTexture);
            glActiveTexture(GL_TEXTURE0);
            glUniform1i(p->grabTex, 1);
            // The size of one pixel in texture coordinates, for example 1 / 1280 and 1 / 720.
            glUniform2f(p->grabTexel, 1.0f / static_cast<float>(targetWidth), 1.0f / static_cast<float>(targetHeight));
            glUniform1f(p->blurRadius, blurRadius(*item.material));
        }

        glUniformMatrix4fv(p->model, 1, GL_FALSE, item.model.data());
        if (p->normalMatrix >= 0) {
            // Normals need the inverse transpose to stay at right angles to a surface under uneven
            // scaling: a model stretched by 2 along x has to shrink the normal's x by half.
            Matrix4x4 inv = item.model.inverse().transpose();
            // GL reads matrices column by column, so the upper 3 x 3 part is listed that way.
            float n[9] = {inv(0, 0), inv(1, 0), inv(2, 0), inv(0, 1), inv(1, 1), inv(2, 1), inv(0, 2), inv(1, 2), inv(2, 2)};
            glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, n);
        }
        setUniform(p->color, item.material->color());
        if (p->mainTexST >= 0) {
            Vector4 st = item.material->getVector("_MainTex_ST");
            glUniform4f(p->mainTexST, st.x, st.y, st.z, st.w);
        }
        if (p->alphaCutoff >= 0) glUniform1f(p->alphaCutoff, item.material->getFloat("_Cutoff"));
        if (shader.textured) {
            TexturePtr tex = item.material->getTexture(shader.mainTextureProperty);
            // A null texture comes back as the white texel, so a textured shader has something to
            // sample without a special case.
            GLuint t = im.texture(tex.get(), textureLimit);
            if (t != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, t);
                boundTexture = t;
            }
        }
        glBindVertexArray(gpu->vao);
        // The last argument is an offset into the index buffer in bytes, passed as a pointer:
        // first index 36 becomes 36 * 4 = 144.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(count / 3);
    }
    glBindVertexArray(0);
    // Back to the defaults with depth writes on and the scissor test off. The blit in endFrame()
    // obeys the scissor box, so leaving it on would copy only this camera's part to the window.
    applyAll(DrawState{});
    glDisable(GL_SCISSOR_TEST);
}

// Draws one material over a viewport of the scene or of a render texture, through the same shaders
// as meshes but with matrices that ignore the camera. Fog is left off. Returns without drawing
// when the material, its shader or the program is missing, or when the viewport lies outside the
// target.
void GlRenderBackend::drawScreenQuad(const ScreenQuadDraw& quad) {
    Impl& im = *impl_;
    if (!quad.material || !quad.material->shader()) return;
    const Material& material = *quad.material;
    const Shader& shader = *material.shader();
    const Program* p = im.program(shader, false);
    if (!p) return;
    // Filled on first use; afterwards the version stays the same, so mesh() uploads it once.
    if (im.screenQuad.vertexCount() == 0) {
        im.screenQuad.setVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        im.screenQuad.setUv({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // Clockwise on screen, so a material that culls back faces still shows it.
        im.screenQuad.setTriangles({0, 3, 2, 0, 2, 1});
    }
    MeshGpu* gpu = im.mesh(im.screenQuad);

    int targetWidth = im.width, targetHeight = im.height;
    GLuint fbo = im.sceneFbo;
    if (quad.target) {
        TextureGpu& rt = im.renderTarget(*quad.target);
        fbo = rt.fbo;
        targetWidth = rt.width;
        targetHeight = rt.height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const int x0 = std::clamp(quad.viewport.x, 0, targetWidth);
    const int y0 = std::clamp(quad.viewport.y, 0, targetHeight);
    const int x1 = std::clamp(quad.viewport.x + quad.viewport.width, 0, targetWidth);
    const int y1 = std::clamp(quad.viewport.y + quad.viewport.height, 0, targetHeight);
    if (x1 <= x0 || y1 <= y0) return;
    glViewport(quad.viewport.x, quad.viewport.y, quad.viewport.width, quad.viewport.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glFrontFace(GL_CW);

    // The unit square onto the viewport: x and y from 0..1 to -1..1, depth 0.
    Matrix4x4 unitSquare = Matrix4x4::identity();
    // Scales by 2 and moves by -1: x = 0 lands at -1, 0.5 at 0 and 1 at 1, the edges of GL's clip
    // space. It goes in as the projection, with model and view left as identity.
    unitSquare(0, 0) = 2.0f;
    unitSquare(0, 3) = -1.0f;
    unitSquare(1, 1) = 2.0f;
    unitSquare(1, 3) = -1.0f;
    unitSquare(2, 2) = 0.0f;
    const Matrix4x4 identity = Matrix4x4::identity();
    glUseProgram(p->id);
    glUniformMatrix4fv(p->model, 1, GL_FALSE, identity.data());
    glUniformMatrix4fv(p->view, 1, GL_FALSE, identity.data());
    glUniformMatrix4fv(p->projection, 1, GL_FALSE, unitSquare.data());
    if (p->normalMatrix >= 0) {
        const float n[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, n);
    }
    if (p->lightDirection >= 0) {
        // Lit shaders see the quad in ambient light only.
        glUniform3f(p->lightDirection, 0, -1, 0);
        glUniform3f(p->lightColor, 0, 0, 0);
        glUniform3f(p->ambient, 1, 1, 1);
    }
    setUniform(p->color, material.color());
    if (p->mainTexST >= 0) {
        Vector4 st = material.getVector("_MainTex_ST");
        glUniform4f(p->mainTexST, st.x, st.y, st.z, st.w);
    }
    if (p->alphaCutoff >= 0) glUniform1f(p->alphaCutoff, material.getFloat("_Cutoff"));
    glActiveTexture(GL_TEXTURE0);
    if (p->mainTex >= 0) glUniform1i(p->mainTex, 0);
    // texture() may return a name without binding it, so it is bound here in any case. No limit is
    // passed, so quads sample at full size whatever the quality setting says.
    glBindTexture(GL_TEXTURE_2D, im.texture(shader.textured ? material.getTexture(shader.mainTextureProperty).get() : nullptr));
    DrawState state = drawState(shader, material);
    // Sent in full because this is a single draw with no earlier state to compare against.
    applyAll(state);
    if (shader.blursBackground) {
        im.grab(fbo, targetWidth, targetHeight);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, im.grabTexture);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(p->grabTex, 1);
        glUniform2f(p->grabTexel, 1.0f / static_cast<float>(targetWidth), 1.0f / static_cast<float>(targetHeight));
        glUniform1f(p->blurRadius, blurRadius(material));
    }
    glBindVertexArray(gpu->vao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += 2;
    glBindVertexArray(0);
    applyAll(DrawState{});
    glDisable(GL_SCISSOR_TEST);
}

// Draws the GUI over the finished scene: one upload for the whole batch, then one draw for each
// command that has indices, in order, so later widgets cover earlier ones. Runs after the cameras,
// since it would otherwise be painted over, and goes to the scene target, so screenshots include
// it.
void GlRenderBackend::drawOverlay(const GuiBatch& batch) {
    Impl& im = *impl_;
    if (batch.empty() || !im.overlay.id) return;
    glBindFramebuffer(GL_FRAMEBUFFER, im.sceneFbo);
    glViewport(0, 0, im.width, im.height);
    // Set directly, not through apply(). Depth testing and culling stay off afterwards, which is
    // fine for the next camera or quad because it starts with applyAll().
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(im.overlay.id);
    glUniform2f(glGetUniformLocation(im.overlay.id, "uScreenSize"), static_cast<float>(im.width),
                static_cast<float>(im.height));
    glUniform1i(glGetUniformLocation(im.overlay.id, "uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(im.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, im.overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices().size() * sizeof(GuiVertex)),
                 batch.vertices().data(), GL_STREAM_DRAW);
    // The index buffer needs no binding of its own, as it came with the vertex array.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indices().size() * sizeof(uint32_t)),
                 batch.indices().data(), GL_STREAM_DRAW);
    for (const auto& c : batch.commands()) {
        if (c.indexCount == 0) continue;
        if (c.scissor) {
            const Rect& r = *c.scissor;
            // Overlay rects run from the top; GL's scissor from the bottom.
            int x = static_cast<int>(std::floor(r.x));
            // On a screen 720 high, a rect with y = 10 and height 30 ends at 40 from the top, so
            // its box starts at 720 - 40 = 680 from the bottom.
            int y = static_cast<int>(std::floor(static_cast<float>(im.height) - r.yMax()));
            // Rounded up so that a fractional size doesn't lose its last pixel, and held at 0
            // because glScissor rejects negative sizes with an error.
            int w = std::max(0, static_cast<int>(std::ceil(r.width)));
            int h = std::max(0, static_cast<int>(std::ceil(r.height)));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, y, w, h);
        } else {
            // The scissor box of an earlier command would otherwise still cut this one.
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, im.texture(c.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    stats_.overlayQuads += static_cast<int>(batch.quadCount());
    // The scissor test has to be off for the blit in endFrame(), and depth writes back on for
    // later clears.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// Finishes the frame: reports a GL error, then copies the scene to the window and presents it. The
// scene target keeps its picture, so readScreen() still works after the swap.
void GlRenderBackend::endFrame() {
    Impl& im = *impl_;
    // One line for the first fault is enough to find it; a line per frame would drown the log.
    if (GLenum e = glGetError(); e != GL_NO_ERROR && !im.reportedGlError) {
        im.reportedGlError = true;
        Log::error("Render: OpenGL error " + std::to_string(e) + " during the frame");
    }
    if (context_->hasWindowSurface()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, im.sceneFbo);
        // Framebuffer 0 is the window's own. The scene has the drawable's size, so the copy is one
        // to one and needs no filtering.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, im.width, im.height, 0, 0, im.width, im.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, im.sceneFbo);
        context_->present();
    } else {
        // Without a swap nothing else pushes the queued commands to the driver. This does not wait
        // for them; finish() does.
        glFlush();
    }
}

void GlRenderBackend::finish() {
    context_->makeCurrent();
    glFinish();
}

// Copies the scene's pixels out, waiting for pending drawing. Rows run from the bottom up, as GL
// stores them. The result is false before a scene target exists, leaving the outputs untouched,
// and also when a GL error was pending, even one from an earlier call.
bool GlRenderBackend::readScreen(std::vector<Color32>& pixels, int& width, int& height) {
    Impl& im = *impl_;
    if (!im.sceneFbo) return false;
    context_->makeCurrent();
    // The size of the buffers, not the requested one, which may already have changed for the next
    // frame.
    width = im.sceneWidth;
    height = im.sceneHeight;
    // Widened before multiplying so that the product is computed in size_t. GL writes four bytes a
    // pixel, so Color32 has to be exactly red, green, blue and alpha bytes.
    pixels.resize(static_cast<size_t>(width) * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.sceneFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return glGetError() == GL_NO_ERROR;
}

// Reads back what was last drawn into a render texture; false when nothing has set it up as a
// target yet. The number of pixels follows the size at that last draw, which can differ from the
// texture's present size if it was changed since.
bool GlRenderBackend::readRenderTexture(const RenderTexture& texture, std::vector<Color32>& pixels) {
    Impl& im = *impl_;
    auto it = im.textures.find(texture.id());
    if (it == im.textures.end() || !it->second.fbo) return false;
    context_->makeCurrent();
    pixels.resize(static_cast<size_t>(it->second.width) * it->second.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, it->second.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, it->second.width, it->second.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Puts the scene back as the read source.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.sceneFbo);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine::gl

namespace engine {

// Null means no backend, with the reason in error for the caller's fallback message. If the
// backend was built but is not ready, returning destroys it along with its context, so the next
// mode starts without leftovers.
std::unique_ptr<RenderBackend> createWindowedGlBackend(std::shared_ptr<Window> window, std::string& error) {
    auto context = gl::createWindowContext(std::move(window), error);
    if (!context) return nullptr;
    int w = 0, h = 0;
    // Asked before the context is moved into the backend, after which this pointer is empty.
    context->drawableSize(w, h);
    auto backend = std::make_unique<gl::GlRenderBackend>(std::move(context), w, h, "windowed");
    if (!backend->ready()) {
        error = "the OpenGL backend could not build its shaders or frame buffer";
        return nullptr;
    }
    return backend;
}

// The counterpart without a window. The size given here is what the scene target gets, raised to
// at least 1 x 1, since there is no drawable to overrule it.
std::unique_ptr<RenderBackend> createOffscreenGlBackend(int width, int height, std::string& error) {
    auto context = gl::createSurfacelessContext(error);
    if (!context) return nullptr;
    auto backend = std::make_unique<gl::GlRenderBackend>(std::move(context), width, height, "offscreen");
    if (!backend->ready()) {
        error = "the OpenGL backend could not build its shaders or frame buffer";
        return nullptr;
    }
    return backend;
}

}  // namespace engine
