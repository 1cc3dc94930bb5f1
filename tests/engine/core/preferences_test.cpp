#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/preferences.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/citydrive-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        file_ = dir_ / "prefs.sqlite";
        Log::setConsoleOutput(false);
        PlayerPrefs::resetForTests();
    }
    void TearDown() override {
        PlayerPrefs::resetForTests();
        Log::setConsoleOutput(true);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Files in the folder whose name starts with "prefs.sqlite.corrupt-" (not the side files).
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                out.push_back(e.path());
        }
        return out;
    }

    static std::string readAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // After an unreadable file: one line, the old bytes kept aside, an empty working store.
    void expectSetAsideAndFresh(const LogCapture& log, const std::string& oldBytes) {
        EXPECT_EQ(log.count("Preferences store"), 1u);
        EXPECT_TRUE(log.contains("moved it to")) << (log.lines().empty() ? "" : log.lines()[0]);
        auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        if (!oldBytes.empty()) {
            EXPECT_EQ(readAll(aside[0]), oldBytes);
        }
        EXPECT_EQ(PlayerPrefs::count(), 0u);
        PlayerPrefs::setInt("after", 5);
        EXPECT_TRUE(PlayerPrefs::save());
        PlayerPrefs::resetForTests();
        EXPECT_TRUE(PlayerPrefs::open(file_));
        EXPECT_EQ(PlayerPrefs::getInt("after"), 5);
    }

    fs::path dir_;
    fs::path file_;
};

}  // namespace

TEST_F(PrefsTest, TypedValuesWithDefaults) {
    ASSERT_TRUE(PlayerPrefs::open(file_));
    EXPECT_EQ(PlayerPrefs::getInt("coins", 7), 7);
    EXPECT_FALSE(PlayerPrefs::hasKey("coins"));
    PlayerPrefs::setInt("coins", 250);
    PlayerPrefs::setFloat("volume", 0.35f);
    PlayerPrefs::setString("name", "Rider");
    // Visible at once, before any save.
    EXPECT_EQ(PlayerPrefs::getInt("coins"), 250);
    EXPECT_EQ(PlayerPrefs::getFloat("volume"), 0.35f);
    EXPECT_EQ(PlayerPrefs::getString("name"), "Rider");
    // Another type reads as the default.
    EXPECT_EQ(PlayerPrefs::getFloat("coins", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::getString("coins", "none"), "none");
    EXPECT_EQ(PlayerPrefs::getInt("volume", 3), 3);
    EXPECT_EQ(PlayerPrefs::getInt("name", 4), 4);
    // Setting another type replaces the value and its type.
    PlayerPrefs::setString("coins", "many");
    EXPECT_EQ(PlayerPrefs::getInt("coins", -9), -9);
    EXPECT_EQ(PlayerPrefs::getString("coins"), "many");
    PlayerPrefs::deleteKey("coins");
    EXPECT_FALSE(PlayerPrefs::hasKey("coins"));
    PlayerPrefs::deleteKey("never-there");
    PlayerPrefs::deleteAll();
    EXPECT_EQ(PlayerPrefs::count(), 0u);
    EXPECT_TRUE(PlayerPrefs::save());
}

TEST_F(PrefsTest, OnlySavedChangesSurviveAndValuesRoundTrip) {
    ASSERT_TRUE(PlayerPrefs::open(file_));
    const std::string awkwardKey = "x'); DROP TABLE prefs; --";
    const std::string withNul("a\0b", 3);
    PlayerPrefs::setInt(awkwardKey, 1);
    PlayerPrefs::setString("nul", withNul);
    PlayerPrefs::setString("utf8", "Fahrzeug \xc3\xbc \xe2\x82\xac");
    PlayerPrefs::setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::setFloat("inf", -std::numeric_limits<float>::infinity());
    PlayerPrefs::setFloat("tiny", 1.17549435e-38f);
    PlayerPrefs::setInt("min", std::numeric_limits<int>::min());
    PlayerPrefs::setInt("gone", 3);
    ASSERT_TRUE(PlayerPrefs::save());
    PlayerPrefs::deleteKey("gone");
    PlayerPrefs::setInt("unsaved", 9);
    PlayerPrefs::resetForTests();  // a crash: nothing since the save is written

    ASSERT_TRUE(PlayerPrefs::open(file_));
    EXPECT_EQ(PlayerPrefs::getInt(awkwardKey), 1);
    EXPECT_EQ(PlayerPrefs::getString("nul"), withNul);
    EXPECT_EQ(PlayerPrefs::getString("utf8"), "Fahrzeug \xc3\xbc \xe2\x82\xac");
    EXPECT_TRUE(std::isnan(PlayerPrefs::getFloat("nan")));
    EXPECT_EQ(PlayerPrefs::getFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(PlayerPrefs::getFloat("tiny"), 1.17549435e-38f);
    EXPECT_EQ(PlayerPrefs::getInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(PlayerPrefs::getInt("gone"), 3);
    EXPECT_FALSE(PlayerPrefs::hasKey("unsaved"));

    // deleteAll then new keys, saved together.
    PlayerPrefs::deleteAll();
    PlayerPrefs::setInt("fresh", 1);
    ASSERT_TRUE(PlayerPrefs::save());
    PlayerPrefs::close();  // close saves too
    ASSERT_TRUE(PlayerPrefs::open(file_));
    EXPECT_EQ(PlayerPrefs::count(), 1u);
    EXPECT_EQ(PlayerPrefs::getInt("fresh"), 1);
}

TEST_F(PrefsTest, DefaultStoreLivesInTheDataFolderInWalMode) {
    Paths::setDataDir(dir_);
    PlayerPrefs::setInt("level", 4);  // first use opens the data folder's store
    PlayerPrefs::onApplicationFocus(false);
    EXPECT_EQ(PlayerPrefs::path(), dir_ / "prefs.sqlite");
    ASSERT_TRUE(fs::exists(file_));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'level'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 4);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(PrefsTest, GarbageFileIsSetAside) {
    std::string garbage;
    for (int i = 0; i < 200; ++i) garbage += "this is not a preferences store ";
    std::ofstream(file_, std::ios::binary) << garbage;
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::open(file_));
    expectSetAsideAndFresh(log, garbage);
}

TEST_F(PrefsTest, TruncatedFileIsSetAside) {
    for (size_t keepBytes : {size_t(50), size_t(0)}) {
        SCOPED_TRACE(keepBytes);
        PlayerPrefs::resetForTests();
        for (const auto& f : fs::directory_iterator(dir_)) fs::remove(f.path());
        ASSERT_TRUE(PlayerPrefs::open(file_));
        for (int i = 0; i < 400; ++i) PlayerPrefs::setString("key" + std::to_string(i), std::string(200, 'z'));
        ASSERT_TRUE(PlayerPrefs::save());
        PlayerPrefs::close();
        ASSERT_FALSE(fs::exists(dir_ / "prefs.sqlite-wal"));  // checkpointed on close
        size_t full = fs::file_size(file_);
        ASSERT_GT(full, 40000u);
        size_t cut = keepBytes ? keepBytes : full / 2;
        fs::resize_file(file_, cut);
        std::string oldBytes = readAll(file_);
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::open(file_));
        expectSetAsideAndFresh(log, oldBytes);
    }
}

TEST_F(PrefsTest, ForeignDatabaseIsSetAside) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (k TEXT, v TEXT); INSERT INTO prefs VALUES ('a', 'b');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::open(file_));
    expectSetAsideAndFresh(log, "");
}

TEST_F(PrefsTest, LockedFileIsLeftInPlaceAndTheRunKeepsPreferencesInMemory) {
    ASSERT_TRUE(PlayerPrefs::open(file_));
    PlayerPrefs::setInt("old", 1);
    PlayerPrefs::close();

    // Someone else holds the file exclusively.
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 2;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    LogCapture log;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PlayerPrefs::open(file_));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(log.count("Preferences store"), 1u);
    EXPECT_TRUE(log.contains("locked")) << log.lines()[0];
    EXPECT_TRUE(log.contains("left in place"));
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(PlayerPrefs::path(), fs::path());
    PlayerPrefs::setInt("during", 4);  // this run still plays with its settings
    EXPECT_EQ(PlayerPrefs::getInt("during"), 4);
    PlayerPrefs::close();
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    // Once the other process lets go, the next start finds the progress where it was.
    EXPECT_TRUE(PlayerPrefs::open(file_));
    EXPECT_EQ(PlayerPrefs::getInt("old"), 1);
    EXPECT_FALSE(PlayerPrefs::hasKey("during"));
}

TEST_F(PrefsTest, RefusedSaveKeepsChangesForTheNextSave) {
    ASSERT_TRUE(PlayerPrefs::open(file_));
    PlayerPrefs::setInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::save());

    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    PlayerPrefs::setInt("a", 2);
    PlayerPrefs::setInt("b", 3);
    {
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::save());
        EXPECT_TRUE(log.contains("Preferences could not be saved"));
    }
    EXPECT_EQ(PlayerPrefs::getInt("a"), 2);
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_TRUE(PlayerPrefs::save());
    PlayerPrefs::resetForTests();
    ASSERT_TRUE(PlayerPrefs::open(file_));
    EXPECT_EQ(PlayerPrefs::getInt("a"), 2);
    EXPECT_EQ(PlayerPrefs::getInt("b"), 3);
}

// A writer killed at an arbitrary point (usually inside a save) leaves the store
// exactly as one of its completed saves wrote it, never older than the last one
// it reported as finished.
TEST_F(PrefsTest, KilledWriterLosesNothingTheLastSaveWrote) {
    constexpr int kKeys = 20;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        PlayerPrefs::resetForTests();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            PlayerPrefs::resetForTests();
            PlayerPrefs::open(file_);
            for (int i = 1; i < 1000000; ++i) {
                for (int k = 0; k < kKeys; ++k) PlayerPrefs::setInt("k" + std::to_string(k), i);
                PlayerPrefs::setString("text", std::string(static_cast<size_t>(500 + i % 300), 'a') + std::to_string(i));
                PlayerPrefs::setFloat("half", static_cast<float>(i) * 0.5f);
                PlayerPrefs::setInt("counter", i);
                if (!PlayerPrefs::save()) _exit(3);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
            _exit(0);
        }
        close(fds[1]);
        int last = 0, v = 0;
        int wanted = 20 + round * 37;
        while (last < wanted && read(fds[0], &v, sizeof v) == sizeof v) last = v;
        usleep(static_cast<useconds_t>(round * 1500));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;
        while (read(fds[0], &v, sizeof v) == sizeof v) last = v;
        close(fds[0]);
        ASSERT_GE(last, wanted);

        LogCapture log;
        ASSERT_TRUE(PlayerPrefs::open(file_)) << (log.lines().empty() ? "" : log.lines()[0]);
        int counter = PlayerPrefs::getInt("counter", -1);
        EXPECT_GE(counter, last);
        EXPECT_LE(counter, last + 1);
        for (int k = 0; k < kKeys; ++k) EXPECT_EQ(PlayerPrefs::getInt("k" + std::to_string(k), -1), counter) << k;
        EXPECT_EQ(PlayerPrefs::getString("text"),
                  std::string(static_cast<size_t>(500 + counter % 300), 'a') + std::to_string(counter));
        EXPECT_EQ(PlayerPrefs::getFloat("half"), static_cast<float>(counter) * 0.5f);
        EXPECT_TRUE(asideFiles().empty());
    }
}

// Advert and analytics callbacks may touch preferences off the main thread.
TEST_F(PrefsTest, ThreadsReadWriteAndSaveTogether) {
    ASSERT_TRUE(PlayerPrefs::open(file_));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 300; ++i) {
                PlayerPrefs::setInt("t" + std::to_string(t), i);
                PlayerPrefs::getString("shared");
                if (i % 50 == 0) PlayerPrefs::save();
            }
        });
    for (auto& th : threads) th.join();
    ASSERT_TRUE(PlayerPrefs::save());
    PlayerPrefs::resetForTests();
    ASSERT_TRUE(PlayerPrefs::open(file_));
    for (int t = 0; t < 4; ++t) EXPECT_EQ(PlayerPrefs::getInt("t" + std::to_string(t)), 299);
}
