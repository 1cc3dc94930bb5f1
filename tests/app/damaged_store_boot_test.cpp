// The game boots to the garage whatever state the player's preferences store
// is in: damaged, holding values it cannot read, or on a disk it may not
// write; and in each case the progress that was there is not lost.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/core/preferences.h"
#include "tests/engine/core/store_conditions.h"
#include "tests/support/game_harness.h"

namespace {

using citydrive_test::GameHarness;
namespace fs = std::filesystem;

class StoreBoot : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("citydrive-store-boot-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        store_ = dir_ / engine::PlayerPrefs::kFileName;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void sql(const std::string& text) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store_.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // A store as the game writes it: the play count first, then a lot more.
    void writeStore(const std::string& plays) {
        sql("PRAGMA journal_mode=WAL;"
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
            "INSERT INTO prefs VALUES ('totalplays', 0, " + plays + ");"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
            "INSERT INTO prefs SELECT 'filler' || i, 2, printf('%.200c', 'z') FROM n;");
    }
    size_t asideFiles() const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm")) ++n;
        }
        return n;
    }

    fs::path dir_, store_;
};

// One boot: the garage comes up and the play count is the one expected.
std::string bootAndCount(const fs::path& dir, int expectedPlay) {
    GameHarness::Settings settings;
    settings.dataDir = dir;
    GameHarness game(settings);
    auto up = game.bootToGarage();
    if (!up) return std::string("did not boot: ") + up.message();
    const std::string wanted = "This is your " + std::to_string(expectedPlay) + " play!";
    if (!game.log().contains(wanted)) return "no \"" + wanted + "\" in the log";
    game.stop();
    return {};
}

TEST_F(StoreBoot, DamagedStoreBootsWithTheRowsThatStillRead) {
    writeStore("41");
    fs::resize_file(store_, fs::file_size(store_) / 2);
    EXPECT_EQ(bootAndCount(dir_, 42), "");
    EXPECT_EQ(asideFiles(), 1u);
    EXPECT_EQ(bootAndCount(dir_, 43), "");  // the salvaged count was saved in the new store
}

TEST_F(StoreBoot, UnreadableValueBootsWithTheDefault) {
    writeStore("'lots'");
    {
        GameHarness::Settings settings;
        settings.dataDir = dir_;
        GameHarness game(settings);
        ASSERT_TRUE(game.bootToGarage());
        EXPECT_TRUE(game.log().contains("This is your 1 play!"));
        EXPECT_EQ(game.log().count("\"totalplays\" is not a valid int"), 1u);
    }
    EXPECT_EQ(asideFiles(), 0u);
}

// The disk is full (here: a file-size limit below what the store's shared-
// memory file needs): the game boots and plays on what the store holds, and
// the store is as it was.
TEST_F(StoreBoot, StoreThatMayNotBeWrittenBootsAndIsKept) {
    writeStore("41");
    sqlite3* db = nullptr;  // checkpoint, so the store is one file
    sqlite3_open(store_.c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const auto before = fs::file_size(store_);
    auto run = store_conditions::runInChild({.fileSizeLimit = 16 * 1024}, [&] { return bootAndCount(dir_, 42); });
    if (!run.cannot.empty()) GTEST_SKIP() << run.cannot;
    EXPECT_EQ(run.failures, "");
    EXPECT_EQ(fs::file_size(store_), before);
    EXPECT_EQ(asideFiles(), 0u);
    EXPECT_EQ(bootAndCount(dir_, 42), "");  // nothing was counted while the store could not be written
}

// A store the game may not even read (no permission): the game boots as a
// first start, and the store is there, untouched, once the permission is back.
TEST_F(StoreBoot, StoreThatMayNotBeReadBootsAndIsKept) {
    writeStore("41");
    store_conditions::giveToWorker(store_);
    ::chmod(store_.c_str(), 0);
    auto run = store_conditions::runInChild({.unprivileged = true}, [&] { return bootAndCount(dir_, 1); });
    ::chmod(store_.c_str(), 0644);
    if (!run.cannot.empty()) GTEST_SKIP() << "running as root, " << run.cannot;
    EXPECT_EQ(run.failures, "");
    EXPECT_EQ(asideFiles(), 0u);
    EXPECT_EQ(bootAndCount(dir_, 42), "");
}

}  // namespace
