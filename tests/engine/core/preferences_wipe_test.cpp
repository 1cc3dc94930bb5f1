// Wiping the preferences store: the file and its journals go, and nothing
// written afterwards reaches the disk again in that run.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/preferences.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PrefsWipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/citydrive-wipe-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        file_ = dir_ / PlayerPrefs::kFileName;
        Paths::setDataDir(dir_);
        Log::setConsoleOutput(false);
        PlayerPrefs::resetForTests();
        ASSERT_TRUE(PlayerPrefs::open(file_));
        PlayerPrefs::setInt("totalplays", 12);
        ASSERT_TRUE(PlayerPrefs::save());
    }
    void TearDown() override {
        chmod(dir_.c_str(), 0700);
        PlayerPrefs::resetForTests();
        Log::setConsoleOutput(true);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool anyStoreFile() const {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (fs::exists(file_.string() + suffix)) return true;
        return false;
    }
    fs::path dir_, file_;
};

TEST_F(PrefsWipeTest, RemovesTheFileAndJournalsAndKeepsLaterWritesOutOfTheDiskForTheRun) {
    ASSERT_TRUE(fs::exists(file_.string() + "-wal")) << "the open store keeps its journal";
    LogCapture log;
    EXPECT_TRUE(PlayerPrefs::wipe());
    EXPECT_FALSE(anyStoreFile());
    EXPECT_FALSE(PlayerPrefs::hasKey("totalplays"));
    EXPECT_TRUE(log.contains("Preferences wiped"));

    // What the game writes afterwards (a countdown, the quit save) stays in memory.
    PlayerPrefs::setInt("pMoney", 500);
    EXPECT_EQ(PlayerPrefs::getInt("pMoney"), 500);
    PlayerPrefs::save();
    PlayerPrefs::onApplicationFocus(false);
    PlayerPrefs::onApplicationQuit();
    PlayerPrefs::close();
    EXPECT_FALSE(PlayerPrefs::hasKey("pMoney")) << "closed: nothing of the wiped store comes back";
    EXPECT_FALSE(anyStoreFile());

    // The next run opens the folder afresh.
    ASSERT_TRUE(PlayerPrefs::open(file_));
    EXPECT_EQ(PlayerPrefs::count(), 0u);
    EXPECT_TRUE(fs::exists(file_));
}

TEST_F(PrefsWipeTest, AFileThatCannotBeRemovedIsReportedAsAFailure) {
    if (geteuid() == 0) GTEST_SKIP() << "root removes files from a read-only folder";
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::wipe());
    EXPECT_TRUE(log.contains("Preferences wipe failed"));
    EXPECT_FALSE(log.contains("Preferences wiped"));
    // Still a wipe for this run: the old values are gone from memory and nothing is written.
    EXPECT_FALSE(PlayerPrefs::hasKey("totalplays"));
}

}  // namespace
