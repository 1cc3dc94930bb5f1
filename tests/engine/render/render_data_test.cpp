// Render data as the game and the tools use it: meshes, materials, shaders,
// textures, the overlay batch, and the effect renderers' state.

#include "tests/engine/render/render_fixture.h"

#include "engine/render/gui_batch.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/resource_id.h"
#include "engine/render/shader.h"
#include "engine/render/skid_marks.h"
#include "engine/render/strip_builder.h"
#include "engine/render/texture.h"
#include "engine/scene/time.h"
#include "tests/engine/core/png_craft.h"

using namespace engine;
using render_test::RenderTest;

namespace {

// Eight shared corners, two triangles per face, clockwise seen from outside.
MeshPtr sharedCornerCube() {
    auto mesh = std::make_shared<Mesh>("shared cube");
    std::vector<Vector3> v;
    // The bits of i pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is binary 101,
    // which gives (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    mesh->setVertices(v);
    std::vector<int> tris;
    // The corners must run round the face, since it is split along the diagonal from a to c, but
    // either direction will do: if the cross product points inwards, both triangles are flipped.
    // For the back face 0, 2, 3, 1 it is (0, 0, -1), already outwards.
    auto face = [&](int a, int b, int c, int d, Vector3 outward) {
        Vector3 n = Vector3::cross(v[b] - v[a], v[c] - v[a]);
        if (Vector3::dot(n, outward) > 0) tris.insert(tris.end(), {a, b, c, a, c, d});
        else tris.insert(tris.end(), {a, c, b, a, d, c});
    };
    face(0, 2, 3, 1, Vector3::back);
    face(4, 5, 7, 6, Vector3::forward);
    face(0, 4, 6, 2, Vector3::left);
    face(1, 3, 7, 5, Vector3::right);
    face(2, 6, 7, 3, Vector3::up);
    face(0, 1, 5, 4, Vector3::down);
    mesh->setTriangles(tris);
    return mesh;
}

TEST(MeshData, SmoothingAngleSplitsHardEdgesAndKeepsSoftOnes) {
    MeshPtr soft = sharedCornerCube();
    soft->recalculateNormals(180.0f);
    EXPECT_EQ(soft->vertexCount(), 8);
    for (int i = 0; i < 8; ++i)  // every corner averages its three faces: the diagonal
        EXPECT_NEAR(Vector3::dot(soft->normals()[i], soft->vertices()[i].normalized()), 1.0f, 1e-4f);

    MeshPtr hard = sharedCornerCube();
    hard->recalculateNormals(60.0f);  // the cube's 90 degree edges are sharper than 60
    // Six faces with four corners each: every shared corner is split in three, while the two
    // triangles of a face go on sharing theirs.
    EXPECT_EQ(hard->vertexCount(), 24);
    auto tris = hard->triangles();
    for (size_t t = 0; t < tris.size(); t += 3) {
        Vector3 a = hard->vertices()[tris[t]], b = hard->vertices()[tris[t + 1]], c = hard->vertices()[tris[t + 2]];
        Vector3 face = Vector3::cross(b - a, c - a).normalized();
        // After the split each vertex belongs to one face only, so its normal must equal that
        // face's own.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(Vector3::dot(hard->normals()[tris[t + k]], face), 1.0f, 1e-4f);
    }

    // Without an angle, normals average per vertex index, keeping the vertex count.
    MeshPtr plain = sharedCornerCube();
    plain->recalculateNormals();
    EXPECT_EQ(plain->vertexCount(), 8);
    EXPECT_NEAR(plain->normals()[7].magnitude(), 1.0f, 1e-5f);
}

TEST(MeshData, FrontNormalsOfPrimitivesPointOutwards) {
    for (MeshPtr mesh : {Primitives::cube(), Primitives::plane(4, 2), Primitives::quad(), Primitives::sphere()}) {
        auto tris = mesh->triangles();
        // Without this check an empty mesh would skip the loop and pass.
        ASSERT_FALSE(tris.empty()) << mesh->name;
        for (size_t t = 0; t < tris.size(); t += 3) {
            Vector3 a = mesh->vertices()[tris[t]], b = mesh->vertices()[tris[t + 1]], c = mesh->vertices()[tris[t + 2]];
            Vector3 face = Vector3::cross(b - a, c - a);
            // The comparison is strict, so a triangle with no area, whose cross product is zero,
            // fails as well.
            EXPECT_GT(Vector3::dot(face, mesh->normals()[tris[t]]), 0.0f) << mesh->name << " triangle " << t / 3;
        }
    }
}

TEST(MeshData, BoundsAndBadIndicesAndStreamsOfTheWrongSize) {
    LogCapture log;
    // The refusals below are expected, so the console is muted meanwhile. The switch is global and
    // has to be turned back on at the end.
    Log::setConsoleOutput(false);
    Mesh mesh("strip");
    mesh.setVertices({{0, 0, 0}, {2, 1, 0}, {0, 3, -4}});
    // The vertices span 0 to 2 in x, 0 to 3 in y and -4 to 0 in z, which gives this centre and the
    // size below.
    EXPECT_EQ(mesh.bounds().center, Vector3(1, 1.5f, -2));
    EXPECT_EQ(mesh.bounds().size(), Vector3(2, 3, 4));
    EXPECT_TRUE(mesh.setTriangles({0, 1, 2}, 0));
    EXPECT_FALSE(mesh.setTriangles({0, 1, 3}, 0));  // index past the vertices
    EXPECT_FALSE(mesh.setTriangles({0, 1}, 0));     // not whole triangles
    EXPECT_FALSE(mesh.setTriangles({0, 1, 2}, 4));  // no such submesh
    // The three refused calls left the earlier list in place.
    EXPECT_EQ(mesh.triangles(0), (std::vector<int>{0, 1, 2}));
    mesh.setNormals({{0, 1, 0}});
    // One normal for three vertices is refused whole, so the stream stays empty instead of being
    // partly filled.
    EXPECT_TRUE(mesh.normals().empty());
    // One line for each of the three refused triangle lists and one for the refused normals.
    EXPECT_EQ(log.count("Mesh"), 4u);

    mesh.setSubMeshCount(2);
    EXPECT_TRUE(mesh.setTriangles({2, 1, 0}, 1));
    // Without an argument the lists of all submeshes are joined: three indices from each of the
    // two.
    EXPECT_EQ(mesh.triangles().size(), 6u);
    uint64_t before = mesh.version();
    mesh.setVertices({{0, 0, 0}, {1, 0, 0}});  // shrinking drops the submeshes that point past the end
    EXPECT_GT(mesh.version(), before);
    // Both submeshes used index 2, which no longer exists with two vertices, so both are emptied.
    EXPECT_TRUE(mesh.triangles().empty());

    Mesh copy(mesh);
    // A copy takes over the vertices but gets an id of its own, so the two can still be told apart
    // by id.
    EXPECT_NE(copy.id(), mesh.id());
    EXPECT_EQ(copy.vertexCount(), 2);
    Log::setConsoleOutput(true);
}

TEST(MaterialData, UnknownShaderLogsOnceAndDrawsWithTheDefault) {
    LogCapture log;
    Log::setConsoleOutput(false);
    Material a("Custom/CarPaint");
    Material b("Custom/CarPaint");
    EXPECT_EQ(a.shader(), Shader::defaultShader());
    EXPECT_EQ(b.shader()->name, "Standard");
    // The name asked for survives the fallback, so it is still possible to tell which shader was
    // wanted.
    EXPECT_EQ(a.requestedShaderName(), "Custom/CarPaint");
    EXPECT_EQ(log.count("Shader not found: Custom/CarPaint; using Standard"), 1u);
    Log::setConsoleOutput(true);

    for (const std::string& name : Shader::builtInNames()) EXPECT_NE(Shader::find(name), nullptr) << name;
    // Two names for one shader: the comparison is of pointers, so both must lead to the same
    // object.
    EXPECT_EQ(Shader::find("Diffuse"), Shader::find("Standard"));
    EXPECT_EQ(Material("Additive").renderQueue(), kRenderQueueTransparent);
    EXPECT_EQ(Material("Unlit/Color").renderQueue(), kRenderQueueGeometry);
}

TEST(MaterialData, NamedPropertiesWithDefaults) {
    Material m("Standard");
    EXPECT_EQ(m.color(), Color::white);
    EXPECT_EQ(m.mainTextureScale(), Vector2(1, 1));
    // A property counts as present only once it has been set, or if the shader starts out with it.
    EXPECT_FALSE(m.hasProperty("_Glossiness"));
    m.setFloat("_Glossiness", 0.7f);
    m.setInt("_Mode", 3);
    m.setColor("_EmissionColor", Color::red);
    m.setMainTextureOffset({0.5f, 0.25f});
    auto tex = std::make_shared<Texture2D>(2, 2);
    m.setTexture("_BumpMap", tex);
    EXPECT_FLOAT_EQ(m.getFloat("_Glossiness"), 0.7f);
    EXPECT_EQ(m.getInt("_Mode"), 3);
    EXPECT_EQ(m.getColor("_EmissionColor"), Color::red);
    EXPECT_EQ(m.getTexture("_BumpMap"), tex);
    // Scale and offset share one vector, scale in x and y, offset in z and w. The scale was never
    // touched and is still 1, 1.
    EXPECT_EQ(m.getVector("_MainTex_ST"), Vector4(1, 1, 0.5f, 0.25f));
    EXPECT_EQ(m.getTexture("_Missing"), nullptr);
}

TEST_F(RenderTest, PerObjectMaterialIsACopyAndSharedOnesStayShared) {
    auto shared = std::make_shared<Material>("Standard");
    GameObject* a = Primitives::create(PrimitiveType::Cube, "a");
    GameObject* b = Primitives::create(PrimitiveType::Cube, "b");
    auto* ra = a->getComponent<MeshRenderer>();
    auto* rb = b->getComponent<MeshRenderer>();
    ra->setSharedMaterial(shared);
    rb->setSharedMaterial(shared);
    // material() gives this renderer a private copy before the colour is set, so the shared
    // material stays white and the other cube keeps pointing at it.
    ra->material()->setColor(Color::red);
    EXPECT_EQ(shared->color(), Color::white);
    EXPECT_EQ(rb->sharedMaterial(), shared);
    EXPECT_EQ(ra->material(), ra->sharedMaterial());  // the copy is now this object's material
    EXPECT_NE(ra->sharedMaterial(), shared);
    // sharedMaterial() makes no copy: the edit lands on the shared object itself and would show on
    // every renderer using it.
    rb->sharedMaterial()->setColor(Color::blue);
    EXPECT_EQ(shared->color(), Color::blue);
}

TEST(TextureData, MissingOrCorruptImagesGiveAMagentaPlaceholderAndOneLogLine) {
    LogCapture log;
    Log::setConsoleOutput(false);
    auto missing = Texture2D::load("/no/such/dir/car.png");
    EXPECT_TRUE(missing->isPlaceholder());
    // The pixel is converted to Color32 so that whole bytes are compared rather than floats.
    EXPECT_EQ(Color32(missing->getPixel(0, 0)), Color32(255, 0, 255, 255));
    EXPECT_EQ(log.count("Texture not found: /no/such/dir/car.png"), 1u);

    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto corrupt = Texture2D::loadFromMemory(junk, sizeof junk, "banner");
    EXPECT_TRUE(corrupt->isPlaceholder());
    EXPECT_EQ(log.count("Texture could not be decoded: banner"), 1u);
    // Null data of length zero takes the same path as junk and also ends in a placeholder.
    EXPECT_EQ(Texture2D::loadFromMemory(nullptr, 0, "empty")->isPlaceholder(), true);
    Log::setConsoleOutput(true);
}

// Textures decode through the same decoder as downloads: an empty image, one
// declaring a size over the cap and a format the game does not use are refused
// with the reason, and a texture that was already loaded keeps its pixels.
TEST(TextureData, EmptyOversizedOrForeignImagesAreRefusedAndLeaveTheTextureAsItWas) {
    png_craft::Png png = png_craft::rgba(1, 1, {10, 20, 30, 255});
    // Works on a copy with another declared size, leaving png itself a valid 1 x 1 image for the
    // successful load at the end.
    auto sized = [&](uint32_t w, uint32_t h) {
        png_craft::Png p = png;
        p.width = w;
        p.height = h;
        return p.bytes();
    };
    struct Case {
        const char* what;
        // The PNM cases are built from C string literals, which end at the first zero byte, so a
        // case added that way must not contain one.
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"0 x 0 PNG", sized(0, 0), "IHDR"},
        {"12000 x 12000 PNG", sized(12000, 12000), "12000x12000 pixels is too large"},
        {"0 x 0 PNM", "P6 0 0\n255\n", "not a PNG or JPEG"},
        {"16-bit PNM", "P6 1 1 65535\n\x01\x02\x03\x04\x05\x06", "not a PNG or JPEG"},
    };
    Log::setConsoleOutput(false);
    for (const Case& c : cases) {
        // A fresh capture for each case, so that the exact line total below counts only this
        // case's two refusals.
        LogCapture log;
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        auto fromMemory = Texture2D::loadFromMemory(data, c.bytes.size(), "banner");
        EXPECT_TRUE(fromMemory->isPlaceholder()) << c.what;

        Texture2D loaded(2, 2, {Color32(1, 2, 3, 255), Color32(4, 5, 6, 255), Color32(7, 8, 9, 255),
                                Color32(10, 11, 12, 255)});
        loaded.name = "loaded";
        const uint64_t version = loaded.version();
        EXPECT_FALSE(loaded.loadImage(data, c.bytes.size())) << c.what;
        EXPECT_EQ(loaded.width(), 2) << c.what;
        EXPECT_EQ(loaded.height(), 2) << c.what;
        // The version must hold still as well, since it is the sign that the pixels have changed.
        EXPECT_EQ(loaded.version(), version) << c.what;
        EXPECT_EQ(Color32(loaded.getPixel(1, 1)), Color32(10, 11, 12, 255)) << c.what;

        // This has to be fatal, because the message further down reads the first line and needs
        // one to exist.
        ASSERT_EQ(log.lines().size(), 2u) << c.what;
        EXPECT_EQ(log.count("Texture could not be decoded: banner ("), 1u) << c.what;
        EXPECT_EQ(log.count("Texture could not be decoded: loaded ("), 1u) << c.what;
        // Counted twice because both ways in, loading a new texture and reloading an existing one,
        // must give the reason.
        EXPECT_EQ(log.count(c.reason), 2u) << c.what << ": " << log.lines()[0];
    }
    Log::setConsoleOutput(true);
    auto good = png.bytes();
    // Starts at 4 x 4 on purpose: a successful load replaces the size as well as the pixels.
    Texture2D t(4, 4);
    ASSERT_TRUE(t.loadImage(reinterpret_cast<const uint8_t*>(good.data()), good.size()));
    EXPECT_EQ(t.width(), 1);
    EXPECT_EQ(Color32(t.getPixel(0, 0)), Color32(10, 20, 30, 255));
}

TEST_F(RenderTest, ImagesLoadWithRowZeroAtTheBottom) {
    // A 1 x 2 image: red on top, blue below, written through the screenshot writer.
    std::vector<Color32> pixels = {Color32(0, 0, 255, 255), Color32(255, 0, 0, 255)};  // bottom row first
    auto path = tempFile("two_rows.png");
    // The writer takes the bottom row first, while a PNG stores its top row first, so rows are
    // reversed on the way out and again on the way in.
    ASSERT_TRUE(writePng(path, pixels, 1, 2));
    auto tex = Texture2D::load(path);
    ASSERT_FALSE(tex->isPlaceholder());
    EXPECT_EQ(tex->width(), 1);
    EXPECT_EQ(tex->height(), 2);
    EXPECT_EQ(Color32(tex->getPixel(0, 0)), Color32(0, 0, 255, 255));
    EXPECT_EQ(Color32(tex->getPixel(0, 1)), Color32(255, 0, 0, 255));
    // Two pixels are given where 2 x 2 needs four.
    EXPECT_FALSE(writePng(tempFile("bad.png"), pixels, 2, 2));  // size mismatch refused
}

TEST(TextureData, PixelEditsAreBoundedAndBumpTheVersion) {
    Texture2D t(4, 2);
    uint64_t v = t.version();
    t.setPixel(3, 1, Color::green);
    // Reads clamp but writes must not: clamped, this red would land on (3, 1) and overwrite the
    // green checked below.
    t.setPixel(9, 9, Color::red);  // ignored
    t.apply();
    EXPECT_GT(t.version(), v);
    EXPECT_EQ(Color32(t.getPixel(3, 1)), Color32(0, 255, 0, 255));
    EXPECT_EQ(Color32(t.getPixel(99, 99)), Color32(0, 255, 0, 255));  // reads clamp to the edge
    LogCapture log;
    Log::setConsoleOutput(false);
    // Three pixels for a 4 x 2 texture that needs eight.
    t.setPixels(std::vector<Color32>(3));
    EXPECT_TRUE(log.contains("Texture2D.setPixels"));
    Log::setConsoleOutput(true);
}

TEST(GuiBatchData, QuadsBatchByTextureAndScissorInSubmissionOrder) {
    GuiBatch batch;
    batch.begin(640, 360);
    Texture2D atlas(8, 8);
    batch.drawQuad(Rect(0, 0, 10, 10), &atlas, Color::white);
    batch.drawQuad(Rect(10, 0, 10, 10), &atlas, Color::white);
    batch.drawQuad(Rect(20, 0, 10, 10), nullptr, Color::red);
    batch.setScissor(Rect(0, 0, 100, 100));
    batch.drawQuad(Rect(30, 0, 10, 10), nullptr, Color::red);
    batch.clearScissor();
    batch.drawQuad(Rect(40, 0, 10, 10), nullptr, Color::red);
    // Five quads give four commands: the two atlas quads merge, then the change of texture, the
    // scissor and its removal each start a new one. The second and fourth have the same state but
    // stay apart, because joining them would draw one out of order.
    ASSERT_EQ(batch.commands().size(), 4u);
    // Two quads of two triangles each, three indices to a triangle.
    EXPECT_EQ(batch.commands()[0].indexCount, 12u);
    EXPECT_TRUE(batch.commands()[2].scissor.has_value());
    EXPECT_FALSE(batch.commands()[3].scissor.has_value());
    EXPECT_EQ(batch.quadCount(), 5u);
    // The top-left corner takes the top of the texture.
    EXPECT_EQ(batch.vertices()[0].position, Vector2(0, 0));
    // Screen y grows downwards from the top while texture v grows upwards from row zero at the
    // bottom, so y = 0 pairs with v = 1.
    EXPECT_EQ(batch.vertices()[0].uv, Vector2(0, 1));

    const GuiVertex v[3] = {};
    const uint32_t bad[3] = {0, 1, 7};
    batch.drawTriangles(v, 3, bad, 3, nullptr);  // an index past the vertices is refused
    EXPECT_EQ(batch.quadCount(), 5u);
}

TEST_F(RenderTest, SkidMarkIndicesWrapRoundTheRingAndStripsJoin) {
    GameObject* go = GameObject::create("skids");
    auto* skids = go->addComponent<SkidMarks>(8);
    EXPECT_EQ(skids->maxMarks(), 8);
    int last = -1;
    std::vector<int> indices;
    for (int i = 0; i < 11; ++i) {
        // Passing in the previous index joins the new mark to the last one; the initial -1 means
        // there is nothing to join.
        last = skids->addSkidMark(Vector3(0, 0, static_cast<float>(i)), Vector3::up, 0.8f, 0.3f, last);
        indices.push_back(last);
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2}));
    // Eleven marks went into eight slots, so the first three are gone. The oldest survivor sits in
    // slot 3, and its predecessor's slot 2 now holds the newest mark.
    EXPECT_EQ(skids->markCount(), 8);
    // The eight living marks form one strip of seven segments: the segment
    // into the oldest mark's overwritten predecessor is not drawn.
    const Mesh& mesh = skids->mesh();
    // Seven segments of two triangles, six indices each.
    EXPECT_EQ(mesh.triangles().size(), 7u * 6u);
    for (const Vector3& n : mesh.normals()) EXPECT_EQ(n, Vector3::up);
    auto tris = mesh.triangles();
    Vector3 a = mesh.vertices()[tris[0]], b = mesh.vertices()[tris[1]], c = mesh.vertices()[tris[2]];
    EXPECT_GT(Vector3::dot(Vector3::cross(b - a, c - a), Vector3::up), 0.0f);  // faces up
    EXPECT_NEAR(mesh.vertices()[0].y, skids->groundOffset, 1e-6f);

    EXPECT_EQ(skids->addSkidMark(Vector3(0, 0, 10.05f), Vector3::up, 1, 0.3f, last), last);  // too close: same mark
    // The -1 can be passed straight back as the previous index, so a wheel that grips and then
    // slips again starts a new strip.
    EXPECT_EQ(skids->addSkidMark(Vector3(5, 0, 5), Vector3::up, 0.0f, 0.3f, last), -1);   // no slip: no mark
    // The two calls above used up no slot, so the next free one after 2 is 3.
    EXPECT_EQ(skids->addSkidMark(Vector3(5, 0, 5), Vector3::up, 2.0f, 0.3f, 99), 3);      // bad index: new strip
    int newStrip = skids->addSkidMark(Vector3(9, 0, 9), Vector3::up, 0.5f, 0.3f, -1);
    EXPECT_EQ(newStrip, 4);
    skids->clear();
    EXPECT_EQ(skids->markCount(), 0);
    EXPECT_EQ(skids->mesh().vertexCount(), 0);
}

TEST_F(RenderTest, ParticlesEmitAtTheirRateAndStopEmittingOnRequest) {
    GameObject* go = GameObject::create("smoke");
    auto* ps = go->addComponent<ParticleSystem>();
    ps->emissionRate = 20;
    ps->startLifetime = 10;
    ps->setSeed(7);
    EXPECT_TRUE(ps->isPlaying());  // plays on awake
    for (int i = 0; i < 50; ++i) Engine::runFrame(0.02f);
    // Fifty frames of 0.02 s make one second at 20 a second, and with a 10 s lifetime none has
    // died. Each frame is due only 0.4 of a particle, so the count may be one off.
    EXPECT_NEAR(ps->particleCount(), 20, 1);

    ps->enableEmission = false;
    for (int i = 0; i < 50; ++i) Engine::runFrame(0.02f);
    // A second later the count is the same: the switch stops new particles but leaves living ones
    // alone.
    EXPECT_NEAR(ps->particleCount(), 20, 1);
    // An explicit emit works even while continuous emission is off.
    ps->emit(5);
    EXPECT_NEAR(ps->particleCount(), 25, 1);

    ps->maxParticles = 26;
    ps->emit(100);
    // The cap cuts a burst short: about 25 were alive, so only a particle or so of the 100 fits.
    EXPECT_EQ(ps->particleCount(), 26);

    ps->startLifetime = 0.5f;
    ps->clear();
    ps->enableEmission = true;
    ps->stop();
    EXPECT_FALSE(ps->isPlaying());
    ps->emit(3);
    // 0.6 s in all, longer than the 0.5 s lifetime. Emission is enabled again by now, so a count
    // of zero also shows that stop() outranks that flag.
    for (int i = 0; i < 30; ++i) Engine::runFrame(0.02f);
    EXPECT_EQ(ps->particleCount(), 0);  // stopped: the last ones died and none came
    EXPECT_FALSE(ps->isAlive());
}

TEST_F(RenderTest, TrailsKeepPointsForTheirTimeAndLinesBuildCameraFacingStrips) {
    GameObject* car = GameObject::create("car");
    auto* trail = car->addComponent<TrailRenderer>();
    trail->time = 0.5f;
    for (int i = 0; i < 10; ++i) {
        // The car moves before every frame, so the trail has a new place to record each time.
        car->transform()->setPosition(Vector3(0, 0, i * 1.0f));
        Engine::runFrame(0.1f);
    }
    // A point lives 0.5 s and a frame lasts 0.1 s, so about five are alive; the range of 4 to 6
    // allows for one expiring right on the boundary.
    EXPECT_GE(trail->positionCount(), 4);
    EXPECT_LE(trail->positionCount(), 6);
    trail->emitting = false;
    // One second without emission is twice the trail's time, enough for the last point to expire.
    for (int i = 0; i < 10; ++i) Engine::runFrame(0.1f);
    EXPECT_EQ(trail->positionCount(), 0);

    auto* line = GameObject::create("route")->addComponent<LineRenderer>();
    line->setPositionCount(3);
    line->setPosition(0, {0, 0, 0});
    line->setPosition(1, {0, 0, 10});
    line->setPosition(2, {10, 0, 10});
    line->setPosition(7, {1, 1, 1});  // out of range: ignored
    line->setWidth(2, 2);
    // Filled in by hand because collect() is called directly, without a camera. The eye is 20
    // units up looking straight down, so the strip has to lie flat to face it.
    RenderView view;
    view.position = Vector3(5, 20, 5);
    view.forward = Vector3::down;
    view.right = Vector3::right;
    view.up = Vector3::forward;
    std::vector<DrawItem> items;
    line->collect(view, items);
    ASSERT_EQ(items.size(), 1u);
    const Mesh& strip = *items[0].mesh;
    // Two vertices for each of the three points, and two segments of six indices between them.
    EXPECT_EQ(strip.vertexCount(), 6);
    EXPECT_EQ(strip.triangles().size(), 12u);
    auto tris = strip.triangles();
    for (size_t t = 0; t < tris.size(); t += 3) {
        Vector3 a = strip.vertices()[tris[t]], b = strip.vertices()[tris[t + 1]], c = strip.vertices()[tris[t + 2]];
        EXPECT_GT(Vector3::dot(Vector3::cross(b - a, c - a), view.position - a), 0.0f) << "faces the camera";
    }
    // The first two vertices are the two edges at the first point, so the width is the full
    // distance across, not the distance from the middle.
    EXPECT_NEAR(Vector3::distance(strip.vertices()[0], strip.vertices()[1]), 2.0f, 1e-4f);
}

TEST(QualityData, LevelsAreNamedAndClamped) {
    QualitySettings::resetStatics();
    EXPECT_EQ(QualitySettings::names().size(), 6u);
    QualitySettings::setQualityLevel(2);
    EXPECT_EQ(QualitySettings::names()[QualitySettings::getQualityLevel()], "Simple");
    QualitySettings::setQualityLevel(99);
    // Six default names allow levels 0 to 5, so 99 becomes 5 and, below, -3 becomes 0.
    EXPECT_EQ(QualitySettings::getQualityLevel(), 5);
    QualitySettings::setQualityLevel(-3);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 0);
    QualitySettings::resetStatics();
}

}  // namespace

TEST(ResourceIds, AHeadlessFrameForgetsReleasedIdsSoTheyDoNotPileUp) {
    HeadlessRenderBackend backend;
    // Clears away ids that earlier tests may have released, before this test adds its own.
    backend.beginFrame();
    // The mesh is the loop body, so it is built and destroyed on every pass and releases its id
    // each time, a hundred in all.
    for (int i = 0; i < 100; ++i) Mesh scratch;
    backend.beginFrame();
    // The second beginFrame has already dropped the hundred ids, so none is left to take.
    EXPECT_TRUE(takeReleasedResourceIds().empty());
}
