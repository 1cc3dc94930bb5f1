// Runs the built game headless, twice on one data folder: the first run counts
// play 1, boots through the first scene and loads the city; the second run
// finds the count stored.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#ifdef CITYDRIVE_APP_PATH

namespace {

struct RunResult {
    int exitCode = -1;
    std::string output;
};

// The program's own arguments, no shell: the data folder path is passed as it is.
RunResult runGame(const std::filesystem::path& dataDir) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        const std::string dir = dataDir.string();
        execl(CITYDRIVE_APP_PATH, CITYDRIVE_APP_PATH, "--headless", "--frames", "600", "--seed", "1", "--data-dir",
              dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    RunResult result;
    std::array<char, 4096> buffer;
    ssize_t n;
    while ((n = read(pipeFds[0], buffer.data(), buffer.size())) > 0) result.output.append(buffer.data(), size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(Boot, TwoRunsCountThePlaysAndLoadTheCity) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("citydrive boot " + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    const RunResult first = runGame(dir);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("This is your 1 play!"), std::string::npos) << first.output;
    const size_t mainAt = first.output.find("Loaded scene scene_Main");
    const size_t cityAt = first.output.find("Loaded scene scene_TheCrazy");
    ASSERT_NE(mainAt, std::string::npos) << first.output;
    ASSERT_NE(cityAt, std::string::npos) << first.output;
    EXPECT_LT(mainAt, cityAt);
    EXPECT_NE(first.output.find("Ran 600 frames"), std::string::npos) << first.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite"));

    const RunResult second = runGame(dir);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("This is your 2 play!"), std::string::npos) << second.output;

    std::filesystem::remove_all(dir);
}

}  // namespace

#endif
