#include <filesystem>

#include "engine/core/paths.h"
#include "engine/core/preferences.h"
#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

class AppListener : public ComponentOf<AppListener> {
public:
    void onApplicationFocus(bool f) override { note(std::string("focus:") + (f ? "1" : "0")); }
    void onApplicationPause(bool p) override { note(std::string("pause:") + (p ? "1" : "0")); }
    void onApplicationQuit() override { note("quit"); }
};

class PrefsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("scene-app-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        PlayerPrefs::resetForTests();
        PlayerPrefs::open(dir_ / "prefs.sqlite");
    }
    void TearDown() override {
        PlayerPrefs::resetForTests();
        std::filesystem::remove_all(dir_);
        SceneTest::TearDown();
    }
    // Drops what is in memory and reads back what the file holds.
    int storedInt(const char* key) {
        PlayerPrefs::resetForTests();
        PlayerPrefs::open(dir_ / "prefs.sqlite");
        return PlayerPrefs::getInt(key, -1);
    }
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(PrefsTest, FocusLossAndPauseReachComponentsAndSavePreferences) {
    GameObject::create("app")->addComponent<AppListener>();
    GameObject* off = GameObject::create("off");
    off->addComponent<AppListener>();
    off->setActive(false);

    PlayerPrefs::setInt("coins", 5);
    Application::setFocus(false);
    EXPECT_EQ(storedInt("coins"), 5);
    Application::setFocus(false);  // no change, no event
    Application::setFocus(true);

    PlayerPrefs::setInt("coins", 6);
    Application::setPaused(true);
    EXPECT_EQ(storedInt("coins"), 6);
    Application::setPaused(false);
    EXPECT_EQ(events(), (std::vector<std::string>{"focus:0", "focus:1", "pause:1", "pause:0"}));
}

TEST_F(PrefsTest, ShutdownSendsQuitAndSaves) {
    GameObject::create("app")->addComponent<AppListener>();
    PlayerPrefs::setInt("level", 3);
    Application::quit();
    EXPECT_TRUE(Application::quitRequested());
    Engine::shutdown();
    EXPECT_EQ(events(), (std::vector<std::string>{"quit"}));
    EXPECT_EQ(GameObject::find("app"), nullptr);
    EXPECT_EQ(storedInt("level"), 3);
}
