// Runs the built game as a player or a script starts it: headless twice on one
// data folder (the first run counts play 1, boots through the first scene and
// loads the city; the second run finds the count stored), and offscreen for a
// screenshot.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

#ifdef CITYDRIVE_APP_PATH

namespace {

using RunResult = citydrive_test::ProcessRun;

// The program's own arguments, no shell: the data folder path is passed as it is.
RunResult runGame(const std::filesystem::path& dataDir, std::vector<std::string> args) {
    args.insert(args.begin(), CITYDRIVE_APP_PATH);
    args.push_back("--data-dir");
    args.push_back(dataDir.string());
    return citydrive_test::runProgram(args);
}

const std::vector<std::string> kHeadless = {"--headless", "--frames", "600", "--seed", "1"};

std::filesystem::path freshDir(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("citydrive " + name + " " + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Boot, TwoRunsCountThePlaysAndLoadTheCity) {
    const std::filesystem::path dir = freshDir("boot");

    const RunResult first = runGame(dir, kHeadless);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("This is your 1 play!"), std::string::npos) << first.output;
    const size_t mainAt = first.output.find("Loaded scene scene_Main");
    const size_t cityAt = first.output.find("Loaded scene scene_TheCrazy");
    ASSERT_NE(mainAt, std::string::npos) << first.output;
    ASSERT_NE(cityAt, std::string::npos) << first.output;
    EXPECT_LT(mainAt, cityAt);
    EXPECT_NE(first.output.find("Ran 600 frames"), std::string::npos) << first.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite"));

    const RunResult second = runGame(dir, kHeadless);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("This is your 2 play!"), std::string::npos) << second.output;

    std::filesystem::remove_all(dir);
}

TEST(Boot, OneScreenshotIsReportedOnce) {
    const std::filesystem::path dir = freshDir("screenshot");
    const std::filesystem::path shot = dir / "shot.png";
    const RunResult run = runGame(dir, {"--offscreen", "--frames", "3", "--seed", "1", "--screenshot", shot.string()});
    if (run.exitCode != 0 && run.output.find("screenshot not written") != std::string::npos) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "offscreen rendering unavailable here: " << run.output;
    }
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(count(run.output, "Screenshot written"), 1u) << run.output;
    std::filesystem::remove_all(dir);
}

}  // namespace

#endif
