// The whole boot in-process, on the game's own scenes: first scene, loading
// menu, city load behind the loading panel, garage.

#include "content/src/content.h"
#include "core/frame_ticker.h"
#include "core/rooter.h"
#include "engine/audio/mixer.h"
#include "engine/scene/scene_manager.h"
#include "tests/core/core_fixture.h"

namespace {

using engine::GameObject;

class BootTest : public CoreTest {};

TEST_F(BootTest, FirstSceneLoadsTheCityBehindTheLoadingPanelAndOpensTheGarage) {
    registerContent();
    engine::LogCapture log;
    engine::SceneManager::loadScene(0);
    ASSERT_TRUE(Rooter::Instance);
    GameObject* loadingPanel = Rooter::Instance->Loading_Prefab.get();
    ASSERT_NE(loadingPanel, nullptr);

    bool sawLoad = false;
    bool panelUpDuringLoad = true;
    for (int i = 0; i < 600 && !StateManager::levelLoaded; ++i) {
        frame();
        if (GameManager::Instance && GameManager::Instance->ass.valid()) {
            sawLoad = true;
            panelUpDuringLoad &= loadingPanel->activeInHierarchy();
            ASSERT_EQ(GameManager::Instance->activeUIPrefabs.size(), 1u);
        }
    }
    EXPECT_TRUE(log.contains("This is your 1 play!"));
    EXPECT_TRUE(sawLoad);
    EXPECT_TRUE(panelUpDuringLoad);
    ASSERT_TRUE(StateManager::levelLoaded);
    frames(30);

    EXPECT_EQ(engine::SceneManager::activeSceneName(), "scene_TheCrazy");
    EXPECT_FALSE(loadingPanel->activeSelf());
    EXPECT_TRUE(GameManager::playerInGarage());
    EXPECT_FALSE(GameManager::playerInGame());
    EXPECT_TRUE(StateManager::_carSelectOpen);
    EXPECT_FALSE(StateManager::_currentlyLoading);
    EXPECT_TRUE(Quib_Purchase::isOpen);
    GameObject* garage = GameObject::find("xx_named_Garage_Container");
    ASSERT_NE(garage, nullptr);
    EXPECT_TRUE(garage->transform()->getChild(0)->gameObject()->activeSelf());
    EXPECT_TRUE(GarageCamera::self);
    EXPECT_FALSE(engine::GameObject::findGameObjectsWithTag("Respawn").empty());
    // The garage itself is a closed gate for the world, but the quit dialog may open.
    EXPECT_FALSE(StateManager::shouldThingsTick());
    EXPECT_TRUE(StateManager::backscreenAvailable());
    // The managers and the widget root came through the load.
    EXPECT_NE(GameObject::find("_Managers"), nullptr);
    EXPECT_TRUE(Screen_Manager::Instance);
    EXPECT_TRUE(PoolManager::poolHolder);
    // Every clip category and both music tracks found their generated clips.
    for (int category = 0; category < SoundHandler::kCategoryCount; ++category) {
        const auto clips = SoundHandler::getClip(category);
        ASSERT_FALSE(clips.empty()) << category;
        for (const auto& clip : clips) EXPECT_FALSE(clip->empty()) << clip->name();
    }
    auto* music = engine::Object::findObjectOfType<Choons>();
    ASSERT_NE(music, nullptr);
    EXPECT_GT(music->clipGarage->length(), 4.0f);
    EXPECT_GT(music->clipGame->length(), 4.0f);

    GameObject* package = PoolManager::make("package_0_new");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->name(), "package_0_new");

    // Pausing and the end-of-lives screen hold all audio, the music included.
    ASSERT_TRUE(music->mySource);
    engine::AudioSource* track = music->mySource.get();
    ASSERT_TRUE(track->isPlaying());
    for (void (*hold)(bool) : {&FrameTicker::doPause, &FrameTicker::doEndLive}) {
        hold(true);
        const float held = track->time();
        engine::Mixer::main().mix(4800);
        EXPECT_FLOAT_EQ(track->time(), held);
        hold(false);
        engine::Mixer::main().mix(4800);
        EXPECT_GT(track->time(), held);
    }
}

}  // namespace
