// Culling through the render index: renderers that settled into tiles are
// seen again the very next frame after anything that changes where they are
// (a moved or re-parented ancestor, a scale, a mesh edit), and a backend that
// takes no draw lists still gets the same visibility and counts.

#include <functional>

#include "tests/engine/render/render_fixture.h"

#include "engine/render/render_index.h"

using namespace engine;
using render_test::RenderTest;

namespace {

// Tests call start themselves instead of using SetUp, because the table test restarts the engine
// for each case and needs both kinds of backend.
class CullingTest : public RenderTest {
protected:
    void start(bool recordPasses) {
        Screen::setSize(800, 600);
        // With recordPasses off the backend keeps its counts but no draw lists, so lastPasses
        // stays empty. As in the headless fixture, the render system owns the backend and this
        // pointer only watches it.
        backend = new HeadlessRenderBackend(800, 600, recordPasses);
        Engine::addSystem(std::make_unique<RenderSystem>(std::unique_ptr<RenderBackend>(backend)));
        camera = addCamera("cam", Vector3::zero, Vector3::forward);
        // Layer 9 is hidden from this camera, which gives the table a layer to move an object to.
        camera->cullingMask = ~(1 << 9);
    }
    // A cube under an empty parent, both placed in world space.
    static GameObject* cubeUnder(GameObject* parent, Vector3 position) {
        GameObject* cube = addPrimitive(PrimitiveType::Cube, position, Color::white);
        // Without a second argument setParent keeps the world position, so the cube stays where it
        // was placed and its local offset is the difference to the parent.
        cube->transform()->setParent(parent->transform());
        return cube;
    }
    static GameObject* empty(const char* name, Vector3 position) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPosition(position);
        return go;
    }
    static void settle() {
        // Runs the frames a renderer must stay still to count as settled, and five to spare.
        for (int i = 0; i < RenderIndex::kSettleFrames + 5; ++i) Engine::runFrame(1.0f / 60.0f);
    }
    HeadlessRenderBackend* backend = nullptr;
    Camera* camera = nullptr;
};

// Out of view to the side at z = 10 (the view is about 7.7 m wide each way there).
const Vector3 kAside(40, 0, 10);
// Its negation is used as well: (0, 0, -10) lies behind the camera.
const Vector3 kAhead(0, 0, 10);

// The builders fill in as many members as they need, and the rest stay null.
struct Scene {
    GameObject* cube = nullptr;  // the renderer watched
    GameObject* a = nullptr;     // helpers the change works on
    GameObject* b = nullptr;
};

// Visibility and draws are listed separately because they can differ: a renderer without materials
// is still visible but draws nothing.
struct Case {
    const char* what;
    std::function<Scene()> build;
    std::function<void(Scene&)> change;
    bool visibleBefore, visibleAfter;
    int drawsAfter;
};

TEST_F(CullingTest, SettledRenderersAreSeenTheNextFrameAfterWhatMovesThemInBothKindsOfBackend) {
    const Case cases[] = {
        {"parent moved into view",
         [] {
             // Cube and parent share one place, so the local offset is zero and moving the parent
             // to (0, 0, 10) puts the cube in the middle of the view.
             Scene s{nullptr, empty("parent", kAside)};
             s.cube = cubeUnder(s.a, kAside);
             return s;
         },
         [](Scene& s) { s.a->transform()->setPosition(kAhead); }, false, true, 1},
        {"grandparent moved out of view",
         [] {
             // The object moved is two levels above the renderer, so the change has to reach past
             // the direct children.
             Scene s{nullptr, empty("grandparent", kAhead), empty("parent", kAhead)};
             s.b->transform()->setParent(s.a->transform());
             s.cube = cubeUnder(s.b, kAhead);
             return s;
         },
         [](Scene& s) { s.a->transform()->setPosition(-kAhead); }, true, false, 0},
        {"re-parented under an object in view",
         [] {
             // The change passes false to setParent, which keeps the local offset of zero, so the
             // cube jumps to its new parent. Keeping the world position would leave it at x = 40,
             // out of view.
             Scene s{nullptr, empty("away", kAside), empty("here", kAhead)};
             s.cube = cubeUnder(s.a, kAside);
             return s;
         },
         [](Scene& s) { s.cube->transform()->setParent(s.b->transform(), false); }, false, true, 1},
        {"body scaled until it reaches into view",
         [] {
             // Scaling by 100 about x = 40 turns the half width of 0.5 into 50, so the cube spans
             // -10 to 90 and crosses the view although its centre stays put. Bounds must be
             // refreshed, not just positions.
             Scene s{nullptr, empty("body", kAside)};
             s.cube = cubeUnder(s.a, kAside);
             return s;
         },
         [](Scene& s) { s.a->transform()->setLocalScale({100, 1, 1}); }, false, true, 1},
        {"mesh edited to reach into view",
         [] {
             Scene s{addPrimitive(PrimitiveType::Cube, kAside, Color::white)};
             s.cube->getComponent<MeshFilter>()->mesh();  // its own copy, to edit
             return s;
         },
         [](Scene& s) {
             // Changes the shape alone while the transform stays still, so the index has to learn
             // of it from the mesh.
             MeshPtr mesh = s.cube->getComponent<MeshFilter>()->mesh();
             std::vector<Vector3> v = mesh->vertices();
             // Vertices are in local space: -40 here and +40 from the transform put the cube at x
             // = 0.
             for (Vector3& p : v) p.x -= 40.0f;
             // The loop worked on a copy, so nothing changes until the vertices are handed back.
             mesh->setVertices(v);
         },
         false, true, 1},
        {"moved to a layer the camera leaves out",
         [] { return Scene{addPrimitive(PrimitiveType::Cube, kAhead, Color::white)}; },
         [](Scene& s) { s.cube->setLayer(9); }, true, false, 0},
        {"materials taken away",
         [] { return Scene{addPrimitive(PrimitiveType::Cube, kAhead, Color::white)}; },
         [](Scene& s) { s.cube->getComponent<MeshRenderer>()->setSharedMaterials({}); }, true, true, 0},
        {"enabled in view",
         [] {
             // Settles while disabled, so enabling it must bring it into the culling at once and
             // not after another settling period.
             Scene s{addPrimitive(PrimitiveType::Cube, kAhead, Color::white)};
             s.cube->getComponent<MeshRenderer>()->setEnabled(false);
             return s;
         },
         [](Scene& s) { s.cube->getComponent<MeshRenderer>()->setEnabled(true); }, false, true, 1},
    };
    for (bool record : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (record ? " (recording passes)" : " (counts only)"));
            // Clears away the objects and systems of the previous case. It has to come before
            // start, which adds a new render system and camera.
            Engine::resetForTests();
            render_test::resetRenderStatics();
            start(record);
            // Still scenery behind the camera, sharing the watched renderer's tiles.
            for (int i = 0; i < 20; ++i) addPrimitive(PrimitiveType::Cube, Vector3(-30.0f + 3.0f * i, 0, -5), Color::white);
            Scene s = c.build();
            // The change must hit a renderer already resting in a tile. One still being checked
            // each frame would pass without testing anything.
            settle();
            MeshRenderer* watched = s.cube->getComponent<MeshRenderer>();
            EXPECT_EQ(watched->isVisible(), c.visibleBefore);
            c.change(s);
            // Exactly one frame, as a change that shows up a frame late counts as a failure.
            Engine::runFrame(1.0f / 60.0f);
            EXPECT_EQ(watched->isVisible(), c.visibleAfter);
            // Subtracts the draws the watched cube should make. What is left would be the
            // scenery's, and that must be zero.
            int scenery = backend->stats().drawCalls - c.drawsAfter;
            EXPECT_EQ(scenery, 0) << "the still scenery is behind the camera";
            if (record) {
                ASSERT_EQ(backend->lastPasses().size(), 1u);
                EXPECT_EQ(static_cast<int>(backend->lastPasses()[0].items.size()), c.drawsAfter);
            } else {
                EXPECT_TRUE(backend->lastPasses().empty());
            }
        }
    }
}

TEST_F(CullingTest, StillRenderersSettleIntoTilesAndMovingOnesStayCheckedEveryFrame) {
    // Counts are enough here, since the test reads the index and visibility but no draw lists.
    start(false);
    std::vector<GameObject*> still;
    for (int i = 0; i < 50; ++i)
        still.push_back(addPrimitive(PrimitiveType::Cube, Vector3(i * 50.0f, 0, i * 7.0f), Color::white));
    GameObject* mover = addPrimitive(PrimitiveType::Cube, kAhead, Color::white);
    // Taken before any frame has run, so enabling a renderer is enough to place it in a tile.
    const size_t tiledAtStart = RenderIndex::tiledCount();
    EXPECT_EQ(tiledAtStart, 51u);  // placed where they were enabled

    for (int i = 0; i < 3 * RenderIndex::kSettleFrames; ++i) {
        // The sine keeps x within 1 of the centre at z = 10, well inside the view, so the mover
        // has to be visible in every frame.
        mover->transform()->setPosition(Vector3(std::sin(i * 0.3f), 0, 10));  // a little every frame
        Engine::runFrame(1.0f / 60.0f);
        ASSERT_TRUE(mover->getComponent<MeshRenderer>()->isVisible()) << i;
    }
    // The 50 still cubes keep their tiles while the mover has left its own for the moving list: 50
    // + 1 = 51.
    EXPECT_EQ(RenderIndex::tiledCount(), 50u);
    EXPECT_EQ(RenderIndex::moving().size(), 1u);

    // Stopped: back into a tile; destroyed ones leave the index.
    settle();
    EXPECT_EQ(RenderIndex::tiledCount(), 51u);
    // destroy is not immediate, so a frame is run before counting: 51 - 10 = 41.
    for (int i = 0; i < 10; ++i) Object::destroy(still[static_cast<size_t>(i)]);
    Engine::runFrame(1.0f / 60.0f);
    EXPECT_EQ(RenderIndex::tiledCount(), 41u);
    EXPECT_TRUE(mover->getComponent<MeshRenderer>()->isVisible());
}

}  // namespace
