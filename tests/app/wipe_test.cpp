// Both debug wipes, each run as a process of its own: the test program runs
// itself again in a child that boots the game, opens the debug panel the way
// a tester does and wipes. Afterwards no store is left, the child ended well,
// and the next start of the real game is the first play again.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/frame_ticker.h"
#include "engine/core/preferences.h"
#include "engine/scene/application.h"
#include "tests/support/child_process.h"
#include "tests/support/game_harness.h"

namespace {

constexpr const char* kChildMode = "CITYDRIVE_WIPE_CHILD_MODE";
constexpr const char* kChildDir = "CITYDRIVE_WIPE_CHILD_DIR";

using RunResult = citydrive_test::ProcessRun;

RunResult run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return citydrive_test::runProgram(args, env);
}

bool anyStoreFile(const std::filesystem::path& dir) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (std::filesystem::exists(dir / (std::string(engine::PlayerPrefs::kFileName) + suffix))) return true;
    return false;
}

// The child's part: only when the parent started this program for it.
TEST(WipeChild, BootsOpensTheDebugPanelAndWipes) {
    const char* mode = std::getenv(kChildMode);
    const char* dir = std::getenv(kChildDir);
    if (!mode || !dir) GTEST_SKIP() << "run by WipeAsAProcess";
    citydrive_test::GameHarness::Settings settings;
    settings.dataDir = dir;
    citydrive_test::GameHarness game(settings);
    ASSERT_TRUE(game.bootToGarage());
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(game.click(game.find("UI Root/QuibManager/quib_purchase/title"))) << i;
    ASSERT_NE(game.find("Debug_Panel"), nullptr);
    if (std::string(mode) == "clear") {
        ASSERT_TRUE(game.click("clear_settings"));
        ASSERT_TRUE(game.runUntil([] { return engine::Application::quitRequested(); }, 5));
        EXPECT_TRUE(game.log().contains("Settings cleared..."));
    } else {
        // Paused: the countdown runs on real time all the same.
        FrameTicker::doPause(true);
        ASSERT_TRUE(game.click("btn_wipe"));
        EXPECT_EQ(game.log().count("The game will close momentarily."), 4u);
        engine::PlayerPrefs::setInt("pMoney", 123456);
        engine::PlayerPrefs::save();
        int frames = 0;
        while (!engine::Application::quitRequested() && frames < 600) {
            game.frame();
            ++frames;
        }
        // Five seconds from the click (the click's own frame is already behind us).
        EXPECT_NEAR(frames, 300, 3);
    }
    EXPECT_EQ(game.log().count("Preferences wiped"), 1u);
    game.stop();
    EXPECT_FALSE(anyStoreFile(dir));
}

class WipeAsAProcess : public ::testing::TestWithParam<const char*> {};

TEST_P(WipeAsAProcess, LeavesNoStoreEndsWellAndTheNextStartIsTheFirstPlay) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("citydrive wipe " + std::string(GetParam()) + " " + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const RunResult child =
        run({"/proc/self/exe", "--gtest_filter=WipeChild.*"},
            {std::string(kChildMode) + "=" + GetParam(), std::string(kChildDir) + "=" + dir.string()});
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
    EXPECT_FALSE(anyStoreFile(dir));
#ifdef CITYDRIVE_APP_PATH
    const RunResult next = run({CITYDRIVE_APP_PATH, "--headless", "--frames", "5", "--data-dir", dir.string()});
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_NE(next.output.find("This is your 1 play!"), std::string::npos) << next.output;
#endif
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(BothWays, WipeAsAProcess, ::testing::Values("clear", "button"));

}  // namespace
