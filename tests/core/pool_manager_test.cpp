#include "core/pool_manager.h"

#include "core/poolable.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "tests/core/core_fixture.h"

namespace {

using engine::GameObject;

// A pooled kind that counts the hooks it receives.
class CountingPoolable : public engine::ComponentOf<CountingPoolable, Poolable> {
public:
    static int resets;
    static int poolStarts;

    CountingPoolable() { onMessage("PoolStart", &CountingPoolable::onPoolStart); }
    void resetPoolable() override { ++resets; }
    void onPoolStart(const engine::MessageArg& arg) {
        if (arg.get<bool>() && *arg.get<bool>()) ++poolStarts;
    }
};
int CountingPoolable::resets = 0;
int CountingPoolable::poolStarts = 0;

class PoolManagerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        CountingPoolable::resets = CountingPoolable::poolStarts = 0;
    }

    // Registers templates for the given names; every other pooled name is missing.
    static void registerTemplates(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            std::string n = name;
            engine::Resources::registerTemplate(n, [n] {
                GameObject* object = GameObject::create(n);
                object->addComponent<CountingPoolable>();
                return object;
            });
        }
    }

    static GameObject* buildPools() {
        GameObject* managers = GameObject::create("managers");
        engine::Object::dontDestroyOnLoad(managers);
        managers->addComponent<PoolManager>();
        frame();
        return managers;
    }

    static std::vector<engine::Handle<GameObject>>& pool(const std::string& name) {
        for (size_t i = 0; i < PoolManager::pooledNames.size(); ++i)
            if (PoolManager::pooledNames[i] == name) return PoolManager::pooledObjects[i];
        static std::vector<engine::Handle<GameObject>> none;
        return none;
    }
};

TEST_F(PoolManagerTest, HandsOutAClonedMasterCopy) {
    registerTemplates({"package_0_new"});
    buildPools();
    ASSERT_EQ(pool("package_0_new").size(), 1u);
    GameObject* master = pool("package_0_new").front().get();
    EXPECT_EQ(master->name(), "package_0_new_POOL");
    EXPECT_FALSE(master->activeSelf());
    EXPECT_EQ(master->transform()->parent(), PoolManager::poolHolder->transform());
    EXPECT_EQ(PoolManager::poolHolder->name(), "OUTILS_1POOL_HOLDER");

    const int resets = CountingPoolable::resets;
    const int starts = CountingPoolable::poolStarts;
    GameObject* made = PoolManager::make("package_0_new");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, master);
    EXPECT_EQ(made->name(), "package_0_new");
    EXPECT_TRUE(made->activeSelf());
    EXPECT_EQ(made->transform()->parent(), nullptr);
    EXPECT_EQ(CountingPoolable::resets, resets + 1);
    EXPECT_EQ(CountingPoolable::poolStarts, starts + 1);
    // The master copy stays in its pool.
    ASSERT_EQ(pool("package_0_new").size(), 1u);
    EXPECT_EQ(pool("package_0_new").front().get(), master);
}

TEST_F(PoolManagerTest, MissingResourceLeavesItsPoolEmptyAndTheOthersBuilt) {
    registerTemplates({"package_0_new", "cone_source"});
    engine::LogCapture log;
    buildPools();
    EXPECT_TRUE(log.contains("Error spawning puff_source"));
    EXPECT_TRUE(log.contains("Error spawning weapon_oilslick"));
    EXPECT_TRUE(pool("puff_source").empty());
    EXPECT_EQ(pool("cone_source").size(), 1u);
    EXPECT_EQ(pool("package_0_new").size(), 1u);

    // Requests for the missing one go to the resources each time and come back empty.
    log.clear();
    EXPECT_EQ(PoolManager::make("puff_source"), nullptr);
    EXPECT_EQ(PoolManager::make("puff_source"), nullptr);
    EXPECT_EQ(log.count("Error spawning puff_source"), 2u);
    EXPECT_EQ(PoolManager::make("not_registered_at_all"), nullptr);
    EXPECT_TRUE(log.contains("Error spawning not_registered_at_all"));
    frame();
}

TEST_F(PoolManagerTest, UnpooledNamesAreLoadedDirectlyAndDestroyedWhenReturned) {
    registerTemplates({"billboard_sign"});
    buildPools();
    GameObject* made = PoolManager::make("billboard_sign");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(pool("billboard_sign").empty());
    engine::Handle<GameObject> handle(made);
    PoolManager::unMake(made);
    EXPECT_TRUE(handle);  // queued until the next frame
    frame();
    EXPECT_FALSE(handle);
}

TEST_F(PoolManagerTest, AReturnedObjectStaysOutUntilTheNextFrame) {
    registerTemplates({"package_2_new"});
    buildPools();
    GameObject* first = PoolManager::make("package_2_new");
    engine::Handle<GameObject> firstHandle(first);
    PoolManager::unMake(first);
    PoolManager::unMake(first);  // twice before the frame: queued once
    EXPECT_EQ(PoolManager::waitingList.size(), 1u);

    GameObject* second = PoolManager::make("package_2_new");
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->activeSelf());
    frame();
    // With one object per pool, the master fills it: a returned object is destroyed.
    EXPECT_FALSE(firstHandle);
    EXPECT_TRUE(PoolManager::waitingList.empty());
    EXPECT_EQ(pool("package_2_new").size(), 1u);
}

TEST_F(PoolManagerTest, SuffixesAreStrippedToFindThePool) {
    struct Case {
        const char* name;
        const char* bare;
    };
    const Case cases[] = {
        {"cone_source", "cone_source"},
        {"cone_source(Clone)", "cone_source"},
        {"cone_source_REPOOL", "cone_source"},
        {"cone_source_POOL(Clone)", "cone_source"},
        {"cone_source(Clone)_REPOOL", "cone_source"},
    };
    for (const Case& c : cases) EXPECT_EQ(PoolManager::bareName(c.name), c.bare) << c.name;

    // With room for a second object, a returned clone goes back into its pool
    // and is handed out again under its bare name.
    PoolManager::poolMax = 2;
    registerTemplates({"cone_source"});
    buildPools();
    ASSERT_EQ(pool("cone_source").size(), 2u);
    GameObject* made = PoolManager::make("cone_source");  // the second kept object
    EXPECT_EQ(pool("cone_source").size(), 1u);
    made->setName("cone_source(Clone)");
    PoolManager::unMake(made);
    frame();
    ASSERT_EQ(pool("cone_source").size(), 2u);
    EXPECT_EQ(pool("cone_source")[1].get(), made);
    EXPECT_EQ(made->name(), "cone_source(Clone)_REPOOL");
    EXPECT_FALSE(made->activeSelf());

    GameObject* again = PoolManager::make("cone_source");
    EXPECT_EQ(again, made);
    EXPECT_EQ(again->name(), "cone_source");
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->transform()->parent(), nullptr);
}

TEST_F(PoolManagerTest, PoolsOutliveASceneLoad) {
    registerTemplates({"package_1_new"});
    engine::SceneManager::registerScene("first", 0, [] {});
    engine::SceneManager::registerScene("city", 1, [] {});
    engine::SceneManager::loadScene("first");
    buildPools();
    engine::SceneManager::loadScene("city");
    frame();
    // Without the template a hand-out can only come from the kept master copy.
    engine::Resources::resetStatics();
    engine::LogCapture log;
    GameObject* made = PoolManager::make("package_1_new");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "package_1_new");
    EXPECT_FALSE(log.contains("Error spawning"));
}

TEST_F(PoolManagerTest, NullReturnsAreReportedAndDisabledPoolingGivesPlaceholders) {
    engine::LogCapture log;
    PoolManager::killGameObject(nullptr);
    EXPECT_TRUE(log.contains("PoolManager::KillGameObject - passed a null object"));

    PoolManager::disableMe = true;
    buildPools();
    EXPECT_TRUE(log.contains("Pool Manager is disabled"));
    GameObject* placeholder = PoolManager::make("package_0_new");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->name(), "PoolManager is Disabled");
}

}  // namespace
