// The cached world pose and its change stamp: which changes reach which
// transforms, that cached values never go stale, and who hears of a move.

#include <functional>
#include <map>
#include <set>

#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

// The world matrix composed from the local values alone, bypassing every cache.
Matrix4x4 composed(const Transform* t) {
    Matrix4x4 m = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    return t->parent() ? composed(t->parent()) * m : m;
}

void expectMatches(const Transform* t, const char* what) {
    Matrix4x4 want = composed(t);
    Matrix4x4 got = t->localToWorldMatrix();
    const std::string& name = t->gameObject()->name();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << what << ": " << name << " [" << i << "]";
    EXPECT_EQ(t->position(), Vector3(want(0, 3), want(1, 3), want(2, 3))) << what << ": " << name;
    EXPECT_EQ(t->transformPoint({1, 2, 3}), want.multiplyPoint3x4({1, 2, 3})) << what << ": " << name;
}

struct Recorder : TransformChangeListener {
    std::vector<std::string> heard;
    void transformChanged(Transform& t) override { heard.push_back(t.gameObject()->name()); }
};

class TransformStampTest : public SceneTest {
public:
    void SetUp() override {
        SceneTest::SetUp();
        root = GameObject::create("root")->transform();
        mid = GameObject::create("mid", root)->transform();
        leaf = GameObject::create("leaf", mid)->transform();
        other = GameObject::create("other")->transform();
        otherChild = GameObject::create("otherChild", other)->transform();
        root->setPosition({10, 0, 0});
        mid->setLocalRotation(Quaternion::euler(0, 90, 0));
        mid->setLocalPosition({0, 1, 2});
        leaf->setLocalPosition({0, 0, 3});
        other->setPosition({-5, 0, 0});
        other->setLocalScale({2, 1, 1});
        otherChild->setLocalPosition({1, 0, 0});
    }
    std::vector<Transform*> all() const { return {root, mid, leaf, other, otherChild}; }
    std::map<std::string, uint64_t> stamps() const {
        std::map<std::string, uint64_t> out;
        for (Transform* t : all()) out[t->gameObject()->name()] = t->worldVersion();
        return out;
    }
    Transform *root = nullptr, *mid = nullptr, *leaf = nullptr, *other = nullptr, *otherChild = nullptr;
};

TEST_F(TransformStampTest, EachChangeRestampsExactlyTheSubtreeItMovesAndCachedPosesFollow) {
    struct Case {
        const char* what;
        std::function<void(TransformStampTest&)> act;
        std::set<std::string> restamped;
    };
    const Case cases[] = {
        {"reading world values", [](TransformStampTest& f) {
             (void)f.leaf->position(); (void)f.leaf->rotation(); (void)f.mid->lossyScale();
             (void)f.leaf->worldToLocalMatrix(); (void)f.otherChild->transformPoint({1, 1, 1}); }, {}},
        {"root moved", [](TransformStampTest& f) { f.root->setPosition({11, 0, 0}); }, {"root", "mid", "leaf"}},
        {"middle turned", [](TransformStampTest& f) { f.mid->rotate({0, 30, 0}); }, {"mid", "leaf"}},
        {"leaf scaled", [](TransformStampTest& f) { f.leaf->setLocalScale({1, 3, 1}); }, {"leaf"}},
        {"root scaled", [](TransformStampTest& f) { f.root->setLocalScale({2, 2, 2}); }, {"root", "mid", "leaf"}},
        {"same values given again", [](TransformStampTest& f) {
             f.root->setLocalPosition(f.root->localPosition());
             f.mid->setLocalRotation(f.mid->localRotation());
             f.leaf->setLocalScale(f.leaf->localScale()); }, {}},
        {"middle taken to the scene root", [](TransformStampTest& f) { f.mid->setParent(nullptr); }, {"mid", "leaf"}},
        {"leaf re-parented keeping its world pose",
         [](TransformStampTest& f) { f.leaf->setParent(f.otherChild, true); }, {"leaf"}},
        {"leaf re-parented keeping its local pose",
         [](TransformStampTest& f) { f.leaf->setParent(f.root, false); }, {"leaf"}},
        {"sibling order changed", [](TransformStampTest& f) { f.leaf->setAsFirstSibling(); }, {}},
        {"other moved under a rotated parent", [](TransformStampTest& f) {
             f.other->setParent(f.mid, false);
             f.otherChild->setPosition({0, 0, 0}); }, {"other", "otherChild"}},
    };
    for (const Case& c : cases) {
        for (Transform* t : all()) (void)t->position();  // everything cached before the change
        auto before = stamps();
        c.act(*this);
        auto after = stamps();
        std::set<std::string> restamped;
        for (auto& [name, stamp] : after)
            if (stamp != before[name]) restamped.insert(name);
        EXPECT_EQ(restamped, c.restamped) << c.what;
        for (Transform* t : all()) expectMatches(t, c.what);
    }
}

TEST_F(TransformStampTest, ListenersHearEveryMoveOfTheirTransformOrItsAncestorsAndNothingElse) {
    Recorder onLeaf, onOther;
    leaf->addChangeListener(&onLeaf);
    leaf->addChangeListener(&onLeaf);  // once is enough
    other->addChangeListener(&onOther);

    root->setPosition({0, 5, 0});
    mid->setLocalScale({1, 2, 1});
    otherChild->setLocalPosition({3, 0, 0});  // below `other`: not its move
    EXPECT_EQ(onLeaf.heard, (std::vector<std::string>{"leaf", "leaf"}));
    EXPECT_TRUE(onOther.heard.empty());

    leaf->setParent(other);
    EXPECT_EQ(onLeaf.heard.size(), 3u);
    other->setPosition(other->position());  // no change, nobody told
    EXPECT_TRUE(onOther.heard.empty());

    leaf->removeChangeListener(&onLeaf);
    other->setLocalRotation(Quaternion::euler(0, 0, 45));
    EXPECT_EQ(onLeaf.heard.size(), 3u);
    EXPECT_EQ(onOther.heard, std::vector<std::string>{"other"});
}

TEST_F(TransformStampTest, CopiesGetTheirOwnStampsAndPosesButNotTheOriginalsListeners) {
    Recorder heard;
    mid->addChangeListener(&heard);
    GameObject* copy = Object::instantiate(root->gameObject());
    Transform* copyMid = copy->transform()->getChild(0);
    std::set<uint64_t> seen;
    for (Transform* t : all()) seen.insert(t->worldVersion());
    for (Transform* t : {copy->transform(), copyMid, copyMid->getChild(0)}) {
        EXPECT_FALSE(seen.count(t->worldVersion())) << t->gameObject()->name();
        expectMatches(t, "copy");
    }
    heard.heard.clear();
    copy->transform()->setPosition({0, 0, 50});
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_EQ(copyMid->getChild(0)->position(), leaf->position() + Vector3(-10, 0, 50));
}

// A listener that takes itself off at the first notice, as the static-scenery
// index does for a renderer that starts moving.
struct OneShot : TransformChangeListener {
    Transform* on = nullptr;
    int heard = 0;
    void transformChanged(Transform&) override {
        ++heard;
        on->removeChangeListener(this);
    }
};

TEST_F(TransformStampTest, MovesNobodyReadStillReachReadersAndEveryUnmutedListener) {
    // Stamps: a subtree moved again before anyone read it still shows a
    // stamp its last reader has not seen, and the pose it reads is current.
    const uint64_t seen = leaf->worldVersion();
    root->setPosition({1, 1, 1});
    root->setPosition({2, 2, 2});
    mid->setLocalPosition({0, 2, 2});
    EXPECT_NE(leaf->worldVersion(), seen);
    expectMatches(leaf, "after unread moves");
    const uint64_t again = leaf->worldVersion();
    EXPECT_EQ(leaf->worldVersion(), again) << "a read alone changes nothing";
    root->setPosition({3, 3, 3});
    EXPECT_NE(leaf->worldVersion(), again);

    // Muted groups: only the muted group misses the move, and only while
    // muted; a listener below a stale, unread subtree is still reached.
    static const int group = Transform::newListenerGroup();
    Recorder muted, plain;
    leaf->addChangeListener(&muted, group);
    leaf->addChangeListener(&plain);
    root->setPosition({4, 0, 0});  // leaf now stale and unread
    {
        Transform::MuteListeners quiet(group);
        root->setPosition({5, 0, 0});
    }
    root->setPosition({6, 0, 0});
    EXPECT_EQ(muted.heard, (std::vector<std::string>{"leaf", "leaf"}));
    EXPECT_EQ(plain.heard, (std::vector<std::string>{"leaf", "leaf", "leaf"}));
    expectMatches(leaf, "after muted moves");

    // Re-parenting carries the listeners' counts: the old parent's moves no
    // longer walk down to them, the new parent's do.
    mid->setParent(other);
    muted.heard.clear();
    plain.heard.clear();
    root->setPosition({7, 0, 0});
    EXPECT_TRUE(plain.heard.empty());
    other->setPosition({8, 0, 0});
    EXPECT_EQ(plain.heard, std::vector<std::string>{"leaf"});
    EXPECT_EQ(muted.heard, std::vector<std::string>{"leaf"});
    leaf->removeChangeListener(&muted);
    leaf->removeChangeListener(&plain);

    // A listener may take itself off while being told; the next one is
    // still told, and later moves reach only those left.
    OneShot first;
    first.on = leaf;
    Recorder after;
    leaf->addChangeListener(&first);
    leaf->addChangeListener(&after);
    other->setPosition({9, 0, 0});
    other->setPosition({10, 0, 0});
    EXPECT_EQ(first.heard, 1);
    EXPECT_EQ(after.heard.size(), 2u);
    leaf->removeChangeListener(&after);
    expectMatches(leaf, "at the end");
}

}  // namespace
