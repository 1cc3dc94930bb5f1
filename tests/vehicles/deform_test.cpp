// Dentable fences and mud: the vertex and node arithmetic on plain values,
// then the two components on small fixtures fed hand-made collision reports.

#include <cmath>

#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_filter.h"
#include "tests/vehicles/component_fixture.h"
#include "vehicles/deform_math.h"
#include "vehicles/deformable.h"

namespace vehicle_test {
namespace {

const deform::RandomUnit kNoRandom = [] { return Vector3::zero; };

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(DeformMath, AVertexPushedTwiceEndsMaxDeformOutAlongItsTotalDisplacement) {
    std::vector<Vector3> verts = {{0, 0, 0}};
    const std::vector<Vector3> stored = verts;
    const deform::Dent dent{1.0f, 0.0f, 0.5f, false};
    // Two strong hits from different sides, each at the vertex (full falloff).
    deform::dent(verts, stored, {{0, 0, 0}}, {0.4f, 0, 0}, dent, kNoRandom);
    deform::dent(verts, stored, {{0.4f, 0, 0}}, {0, 0.4f, 0}, dent, kNoRandom);
    EXPECT_NEAR(verts[0].magnitude(), 0.5f, 1e-5f);
    const Vector3 total = Vector3(0.4f, 0, 0) + Vector3(0, 0.4f, 0);
    EXPECT_NEAR(Vector3::dot(verts[0].normalized(), total.normalized()), 1.0f, 1e-5f);
}

TEST(DeformMath, NoReachDentsNothingAndInwardsGoesToTheOrigin) {
    std::vector<Vector3> verts = {{1, 0, 0}, {0, 0, 0}};
    const std::vector<Vector3> stored = verts;
    for (float radius : {0.0f, -1.0f}) {
        deform::dent(verts, stored, {{1, 0, 0}}, {1, 1, 1}, {radius, 0.0f, 0.5f, false}, kNoRandom);
        EXPECT_EQ(verts, stored) << radius;
    }
    deform::dent(verts, stored, {{0.5f, 0, 0}}, {0, 0, 0.2f}, {1.0f, 0.0f, 0.5f, true}, kNoRandom);
    EXPECT_NEAR(verts[0].x, 1.0f - 0.2f * 0.5f, 1e-5f);  // half falloff, |c| 0.2 towards the origin
    EXPECT_EQ(verts[1], Vector3::zero);                   // at the origin: nowhere to go
    EXPECT_TRUE(finite(verts[1]));
}

TEST(DeformMath, ANodeBetweenTheRadiiKeepsItsAnglesButCountsAsMoved) {
    const deform::NodePush push{1.0f, 0.0f, 0.5f, 2.0f, 10.0f, 14.0f};
    const deform::RandomUnit along = [] { return Vector3(0, 1, 0); };
    Vector3 position{0, 0, 0}, angles{0, 5, 0};
    EXPECT_TRUE(deform::pushNode(position, angles, {0, 0, 0}, 1.5f, {1, 0, 0}, push, along));
    EXPECT_EQ(position, Vector3::zero);
    EXPECT_EQ(angles, Vector3(0, 5, 0));
    // Inside both: pushed by c x falloff, twisted by 10 degrees x falloff.
    EXPECT_TRUE(deform::pushNode(position, angles, {0, 0, 0}, 0.5f, {0.4f, 0, 0}, push, along));
    EXPECT_NEAR(position.x, 0.2f, 1e-5f);
    EXPECT_NEAR(angles.y, 10.0f, 1e-4f);
    EXPECT_FALSE(deform::pushNode(position, angles, {0, 0, 0}, 3.0f, {0.4f, 0, 0}, push, along));
}

// --- the components --------------------------------------------------------------------------------

class DeformTest : public ComponentTest {
protected:
    // A 1 m square of 3 x 3 vertices, facing up, centred on its origin.
    static MeshPtr square() {
        auto mesh = std::make_shared<Mesh>("square");
        std::vector<Vector3> v;
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 3; ++x) v.push_back({-0.5f + 0.5f * x, 0, -0.5f + 0.5f * z});
        mesh->setVertices(v);
        mesh->setTriangles({0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2, 3, 6, 7, 3, 7, 4, 4, 7, 8, 4, 8, 5});
        return mesh;
    }

    // A deformer with one mesh, one collider and `nodes` nodes at (i, 0, 0).
    template <class D>
    D* deformer(Vector3 at, int nodes = 0, bool body = true) {
        GameObject* root = GameObject::create("deformable");
        root->transform()->setPosition(at);
        if (body) root->addComponent<Rigidbody>()->setIsKinematic(true);
        auto* d = root->addComponent<D>();
        d->deformNoise = 0.0f;
        GameObject* shape = GameObject::create("shape", root->transform());
        MeshPtr mesh = square();
        shape->addComponent<MeshFilter>()->setSharedMesh(mesh);
        auto* collider = shape->addComponent<MeshCollider>();
        collider->setSharedMesh(mesh);
        d->DeformMeshes.emplace_back(shape->getComponent<MeshFilter>());
        d->DeformColliders.emplace_back(collider);
        for (int i = 0; i < nodes; ++i) {
            GameObject* node = GameObject::create("node", root->transform());
            node->transform()->setLocalPosition({static_cast<float>(i), 0, 0});
            d->DeformNodes.emplace_back(node->transform());
        }
        steps(1);
        return d;
    }

    static Collision hit(Vector3 relativeVelocity, std::initializer_list<Vector3> points) {
        Collision c;
        c.relativeVelocity = relativeVelocity;
        for (Vector3 p : points) {
            ContactPoint contact;
            contact.point = p;
            c.contacts.push_back(contact);
        }
        return c;
    }

    static std::vector<Vector3> verts(Deformable* d) { return d->DeformMeshes[0]->mesh()->vertices(); }
};

TEST_F(DeformTest, AFenceDentsFromExactlyMinForceAndMovesANodeOncePerImpact) {
    auto* fence = deformer<FenceDamage>({0, 0, 0}, 1);
    const std::vector<Vector3> before = verts(fence);
    fence->onCollisionEnter(hit({0, -0.999f, 0}, {{0, 0, 0}}));
    EXPECT_EQ(verts(fence), before);
    EXPECT_TRUE(fence->m_sleep);

    // 1 m/s down: c = 1 x 0.1 x 0.1 = 0.01 m at the centre.
    fence->onCollisionEnter(hit({0, -1.0f, 0}, {{0, 0, 0}}));
    EXPECT_FALSE(fence->m_sleep);
    EXPECT_NEAR(verts(fence)[4].y, -0.01f, 1e-6f);

    // Two contacts both reach the node: it moves once.
    fence->multiplier = 1.0f;  // c = 0.1 m per m/s
    Transform* node = fence->DeformNodes[0].get();
    fence->onCollisionEnter(hit({1, 0, 0}, {{0, 0, 0}, {0.1f, 0, 0}}));
    // 0.1 x the falloff at 1 cm (the first hit moved it down by that much);
    // a second move would add about 0.09 more.
    EXPECT_NEAR(node->localPosition().x, 0.099f, 1e-5f);
    EXPECT_TRUE(fence->m_nodeModified[0]);
}

TEST_F(DeformTest, EachColliderKeepsOneDentedCopyAndNoBodyIsNoCrash) {
    auto* fence = deformer<FenceDamage>({0, 0, 0});
    fence->onCollisionEnter(hit({0, -5, 0}, {{0, 0, 0}}));
    const MeshPtr first = fence->DeformColliders[0]->sharedMesh();
    fence->onCollisionEnter(hit({0, -5, 0}, {{0.5f, 0, 0}}));
    EXPECT_EQ(fence->DeformColliders[0]->sharedMesh(), first);
    EXPECT_LT(fence->DeformColliders[0]->vertices()[4].y, 0.0f);

    auto* loose = deformer<FenceDamage>({5, 0, 0}, 0, false);
    loose->onCollisionEnter(hit({0, -5, 0}, {{5, 0, 0}}));
    EXPECT_LT(loose->DeformColliders[0]->vertices()[4].y, 0.0f);
}

TEST_F(DeformTest, SpringBackSleepsOnceEverythingHasSettledEvenWithAnUntouchedNode) {
    // The second node, 1 m from the hit, is out of reach and never moves.
    auto* fence = deformer<FenceDamage>({0, 0, 0}, 2);
    fence->onCollisionEnter(hit({0, -20, 0}, {{0, 0, 0}}));
    fence->DoBounce();
    int frames = 0;
    while (!fence->m_sleep && frames < 600) {
        steps(1);
        ++frames;
    }
    EXPECT_TRUE(fence->m_sleep);
    EXPECT_LT(frames, 600);
    EXPECT_FALSE(fence->m_doBounce);
    for (const Vector3& v : verts(fence)) EXPECT_NEAR(v.y, 0.0f, 0.003f);
    EXPECT_EQ(fence->DeformColliders[0]->vertices(), fence->m_colliderData[0].permaVerts);
}

TEST_F(DeformTest, MudFarFromAMeshOriginLeavesItAndAnEmptyReportDoesNothing) {
    auto* mud = deformer<MudDamage>({0, 0, 0});
    const std::vector<Vector3> before = verts(mud);
    mud->onCollisionEnter(hit({0, -5, 0}, {}));
    EXPECT_EQ(verts(mud), before);
    // The last contact 4.5 m from the origin: even a contact on the mesh is ignored.
    mud->onCollisionEnter(hit({0, -5, 0}, {{0, 0, 0}, {4.5f, 0, 0}}));
    EXPECT_EQ(verts(mud), before);
    EXPECT_FALSE(mud->changesWereMade);

    mud->outerRipples = 0.0f;  // a plain bowl
    mud->onCollisionEnter(hit({0, -5, 0}, {{0.1f, 0, 0.1f}}));
    EXPECT_TRUE(mud->changesWereMade);
    EXPECT_LT(verts(mud)[4].y, 0.0f);
    for (const Vector3& v : verts(mud)) EXPECT_GE(v.y, -0.4f - 1e-5f);
}

TEST_F(DeformTest, LastingMudContactDentsEveryOtherReport) {
    auto* mud = deformer<MudDamage>({0, 0, 0});
    mud->outerRipples = 0.0f;  // a plain bowl, so each dent only deepens it
    mud->onCollisionEnter(hit({0, -5, 0}, {{0.25f, 0, 0}}));
    const float first = verts(mud)[4].y;
    mud->onCollisionStay(hit({0, -5, 0}, {{0.25f, 0, 0}}));
    const float second = verts(mud)[4].y;
    mud->onCollisionStay(hit({0, -5, 0}, {{0.25f, 0, 0}}));
    const float third = verts(mud)[4].y;
    EXPECT_LT(second, first);
    EXPECT_EQ(third, second);
}

TEST_F(DeformTest, ACarRollingOverMudLeavesRuts) {
    car_template::buildFlatTestGround(200.0f)->transform()->setPosition({0, -0.52f, 0});
    // One 6 m tile of 0.25 m cells on a kinematic body, the car driving onto it.
    GameObject* patch = GameObject::create("mud");
    patch->addComponent<Rigidbody>()->setIsKinematic(true);
    auto* mud = patch->addComponent<MudDamage>();
    GameObject* tile = GameObject::create("tile", patch->transform());
    auto grid = std::make_shared<Mesh>("grid");
    std::vector<Vector3> v;
    std::vector<int> t;
    const int n = 24;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) v.push_back({-3.0f + 6.0f * x / n, 0, -3.0f + 6.0f * z / n});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const int a = z * (n + 1) + x;
            t.insert(t.end(), {a, a + n + 1, a + n + 2, a, a + n + 2, a + 1});
        }
    grid->setVertices(v);
    grid->setTriangles(t);
    tile->addComponent<MeshFilter>()->setSharedMesh(grid);
    auto* collider = tile->addComponent<MeshCollider>();
    collider->setSharedMesh(grid);
    mud->DeformMeshes.emplace_back(tile->getComponent<MeshFilter>());
    mud->DeformColliders.emplace_back(collider);

    Motorcycle_Controller* car = spawn("car_1", {0, 0, -14});
    ASSERT_NE(car, nullptr);
    steps(150);
    ASSERT_GT(car->transform()->position().z, 4.0f);
    float deepest = 0.0f;
    for (const Vector3& p : verts(mud)) deepest = std::min(deepest, p.y);
    EXPECT_LT(deepest, -0.05f);
    EXPECT_GE(deepest, -0.4f - 1e-4f);
}

}  // namespace
}  // namespace vehicle_test
