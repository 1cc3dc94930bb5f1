/*
 * Checks that focus, pause and quit reach components and that preferences are written to disk
 * along the way. Listeners append to the event log shared through the scene fixture, while
 * preferences live in a file under a per-process temporary directory. The tests set a value,
 * trigger an event and reopen the file, so the number they compare comes from storage and not from
 * memory.
 */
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

// A listener whose handlers fail, placed before a well-behaved one.
class FailingAppListener : public ComponentOf<FailingAppListener> {
public:
    void onApplicationFocus(bool) override { throw std::runtime_error("focus"); }
    void onApplicationPause(bool) override { throw std::runtime_error("pause"); }
    void onApplicationQuit() override { throw std::runtime_error("quit"); }
};

class PrefsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("scene-app-test-" + std::to_string(::getpid()));
        // Clears leftovers first, so a value stored earlier under the same path cannot satisfy a
        // check.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        PlayerPrefs::resetForTests();
        PlayerPrefs::open(dir_ / "prefs.sqlite");
    }
    void TearDown() override {
        // Preferences are reset while their file still exists, and only then is the directory
        // removed.
        PlayerPrefs::resetForTests();
        std::filesystem::remove_all(dir_);
        SceneTest::TearDown();
    }
    // Drops what is in memory and reads back what the file holds.
    int storedInt(const char* key) {
        PlayerPrefs::resetForTests();
        // Stays open on the same file afterwards, so a test can go on setting values after a
        // check.
        PlayerPrefs::open(dir_ / "prefs.sqlite");
        // The default of -1 marks a missing key, as the tests store only positive numbers.
        return PlayerPrefs::getInt(key, -1);
    }
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(PrefsTest, FocusLossAndPauseReachComponentsAndSavePreferences) {
    GameObject::create("app")->addComponent<AppListener>();
    GameObject* off = GameObject::create("off");
    off->addComponent<AppListener>();
    // Were the inactive object notified too, its listener would double the entries in the list
    // compared at the end.
    off->setActive(false);

    PlayerPrefs::setInt("coins", 5);
    Application::setFocus(false);
    // The test never saves explicitly, so finding 5 in the file shows that losing focus wrote it.
    EXPECT_EQ(storedInt("coins"), 5);
    Application::setFocus(false);  // no change, no event
    Application::setFocus(true);

    // A new value, because the 5 already on disk would hide a pause that saved nothing.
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
    // The object is gone after shutdown, yet its "quit" was noted, so the handlers ran before the
    // scene was torn down.
    EXPECT_EQ(GameObject::find("app"), nullptr);
    EXPECT_EQ(storedInt("level"), 3);
}

TEST_F(PrefsTest, AThrowingFocusPauseOrQuitHandlerStillLetsTheOthersRunAndTheSaveHappen) {
    LogCapture log;
    GameObject* app = GameObject::create("app");
    app->addComponent<FailingAppListener>();
    app->addComponent<AppListener>();
    // The values 7, 8 and 9 differ so that each of the three events has to do its own save.
    PlayerPrefs::setInt("coins", 7);
    Application::setFocus(false);
    EXPECT_EQ(storedInt("coins"), 7);
    PlayerPrefs::setInt("coins", 8);
    Application::setPaused(true);
    EXPECT_EQ(storedInt("coins"), 8);
    PlayerPrefs::setInt("coins", 9);
    Engine::shutdown();
    EXPECT_EQ(storedInt("coins"), 9);
    // These entries come from AppListener alone, since the failing one throws without noting
    // anything.
    EXPECT_EQ(events(), (std::vector<std::string>{"focus:0", "pause:1", "quit"}));
    EXPECT_TRUE(log.contains("Exception in onApplicationFocus of \"app\": focus"));
    EXPECT_TRUE(log.contains("Exception in onApplicationQuit of \"app\": quit"));
}
