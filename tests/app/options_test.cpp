/*
 * Checks command-line parsing at two levels. The first tests call the parser directly and look at
 * the returned options, or at the error text when a line is refused. The rest are built only when
 * CITYDRIVE_APP_PATH is defined: they start the real executable through a shell and judge it by
 * exit code, printed text and the files it leaves. So a rule can hold in the parser and still be
 * checked again as the process reports it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "app/options.h"

using citydrive_app::parseOptions;

TEST(AppOptions, GoodCommandLines) {
    // Mixes both spellings on purpose: a value may be the next argument or follow an equals sign.
    auto r = parseOptions({"--headless", "--frames", "120", "--seed=42", "--data-dir", "/tmp/x", "--screenshot",
                           "shot.png"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_TRUE(r.options.hasSeed);
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.dataDir, std::filesystem::path("/tmp/x"));
    EXPECT_EQ(r.options.screenshot, "shot.png");

    auto none = parseOptions(std::vector<std::string>{});
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.options.headless);
    // -1 stands for no frame count given, which keeps it apart from --frames=0, a valid request.
    EXPECT_EQ(none.options.frames, -1);
    EXPECT_FALSE(none.options.hasSeed);
    EXPECT_TRUE(none.options.dataDir.empty());

    EXPECT_TRUE(parseOptions({"--help"}).options.help);
    EXPECT_TRUE(parseOptions({"--offscreen", "--frames=0"}).ok());
    // The largest 32-bit unsigned value still passes; 4294967296, one more, is among the refused
    // lines below.
    EXPECT_TRUE(parseOptions({"--seed", "4294967295"}).ok());

    auto promo = parseOptions({"--promo-server", "https://127.0.0.1:8443", "--store=portal"});
    ASSERT_TRUE(promo.ok()) << promo.error;
    EXPECT_EQ(promo.options.promoServer, "https://127.0.0.1:8443");
    EXPECT_EQ(promo.options.store, "portal");
    for (const char* server : {"https://ads.example.com", "https://ads.example.com/", "https://10.0.0.2:1"})
        EXPECT_TRUE(parseOptions({"--promo-server", server}).ok()) << server;
    for (const char* store : {"googleplay", "amazon", "notspecified"}) EXPECT_TRUE(parseOptions({"--store", store}).ok());
}

TEST(AppOptions, BadCommandLinesGiveOneLineReasons) {
    // Several rows sit just past a limit, such as port 65536. Others pair arguments that are fine
    // alone: --headless with --offscreen, or --data-dir followed by an option, which must not be
    // swallowed as the folder. The frame count with a line break checks that an echoed value
    // cannot split the message.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"headless"},
        {"--frames"},
        {"--frames", "-3"},
        {"--frames", "12x"},
        {"--frames", ""},
        {"--seed", "4294967296"},
        {"--seed", "-1"},
        {"--data-dir"},
        {"--data-dir", "--headless"},
        {"--screenshot"},
        {"--headless=yes"},
        {"--headless", "--offscreen"},
        {"--frames", "1\n2"},
        {"--promo-server", "http://127.0.0.1:8443"},
        {"--promo-server", "https://127.0.0.1:0"},
        {"--promo-server", "https://127.0.0.1:65536"},
        {"--promo-server", "https://host/ad/1.json"},
        {"--promo-server", "https://user@host"},
        {"--promo-server", "https://"},
        {"--promo-server"},
        {"--store", "GooglePlay"},
        {"--store", "steam"},
        {"--store"},
    };
    for (const auto& args : bad) {
        auto r = parseOptions(args);
        std::string joined;
        for (auto& a : args) joined += a + " ";
        EXPECT_FALSE(r.ok()) << joined;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << joined;
    }
    EXPECT_NE(parseOptions({"--bogus"}).error.find("--bogus"), std::string::npos);
}

#ifdef CITYDRIVE_APP_PATH
namespace {
struct ProgramRun {
    // Stays -1 if the program could not be started or did not exit normally; a real exit status is
    // 0 to 255.
    int exitCode = -1;
    std::string out;
};
// Runs the executable with stderr folded into the captured text when asked.
ProgramRun runApp(const std::string& args, bool stderrOnly = false) {
    // Redirections apply left to right: stderr first takes over the pipe, then stdout is
    // discarded, so only stderr is captured. Swapped, both would be lost.
    std::string cmd = std::string("'") + CITYDRIVE_APP_PATH + "' " + args + (stderrOnly ? " 2>&1 >/dev/null" : " 2>/dev/null");
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
}  // namespace

TEST(AppExecutable, BadOptionExitsNonZeroWithOneLine) {
    ProgramRun r = runApp("--no-such-option", true);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find("--no-such-option"), std::string::npos);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(runApp("--store steam", true).exitCode, 2);
    EXPECT_EQ(runApp("--promo-server http://127.0.0.1", true).exitCode, 2);
}

TEST(AppExecutable, HelpPrintsUsageAndExitsZero) {
    ProgramRun r = runApp("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("--headless"), std::string::npos);
    EXPECT_NE(r.out.find("--data-dir"), std::string::npos);
}

TEST(AppExecutable, HeadlessRunQuitsAfterFramesAndKeepsPreferences) {
    // The process id keeps test programs running at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("citydrive-app-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ProgramRun r = runApp("--headless --frames 3 --seed 7 --data-dir '" + dir.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Ran 3 frames"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite"));
    std::filesystem::remove_all(dir);
}
#endif
