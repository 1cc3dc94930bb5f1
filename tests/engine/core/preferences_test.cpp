/*
 * Exercises the PlayerPrefs store end to end on real SQLite files: typed reads and writes, what
 * survives a save, a crash or a killed process, and what opening does with files that are damaged,
 * foreign, locked or not writable. The store and the log are reached through static calls, so the
 * fixture resets them around each test and gives it a temporary folder of its own. The usual path
 * is open, change, save or close, then reset and open again, so that the values checked come from
 * the file and not from memory. Damage is done from outside, through separate SQLite connections
 * or by rewriting bytes, and is judged by PlayerPrefs' answers, the captured log lines and the
 * files left in the folder. Runs that need lesser rights, a read-only disk or a full one use a
 * child process or a small tmpfs, and are skipped where the machine offers neither.
 */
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
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/preferences.h"
#include "tests/engine/core/store_conditions.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Holds the temporary folder, the store's file name and the helpers that look at the folder from
// outside. The console switch and the open store belong to the whole process, so SetUp and
// TearDown have to stay a pair: what one changes the other puts back.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/citydrive-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        file_ = dir_ / "prefs.sqlite";
        Log::setConsoleOutput(false);
        PlayerPrefs::resetForTests();
    }
    void TearDown() override {
        // The store is let go of before its folder is deleted.
        PlayerPrefs::resetForTests();
        Log::setConsoleOutput(true);
        // With an error code remove_all does not throw, so a failed cleanup cannot turn a passing
        // test into a failing one.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Files in the folder whose name starts with "prefs.sqlite.corrupt-" (not the side files).
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            // rfind from position 0 can match only at the start, which makes it a prefix test. The
            // -wal and -shm names are left out so that one store moved aside counts as one, even
            // when its side files moved with it.
            if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                out.push_back(e.path());
        }
        return out;
    }

    // SQL run on the file by someone else (a tool, another program).
    static void sqlOn(const fs::path& file, const std::string& sql) {
        // sqlite3_open creates the file when there is none; the wrong-shape test relies on that to
        // build a store from nothing. The connection is closed again before returning, so it holds
        // no lock when the game opens the file.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
        // The message is allocated by SQLite and must go back through sqlite3_free, which accepts
        // the null left by a successful run.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // The store's rows as another program reads them: key -> value as text.
    static std::map<std::string, std::string> rowsOn(const fs::path& file) {
        std::map<std::string, std::string> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            // quote() gives each value as an SQL literal, so its stored type shows in the text:
            // the number 12 reads as 12, the text 12abc comes with quotes, and NULL becomes a word
            // instead of a null pointer that could not be put in a string.
            if (sqlite3_prepare_v2(db, "SELECT key, quote(value) FROM prefs", -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            // Finalizing a null statement does nothing, so a failed prepare needs no branch of its
            // own and leaves the map empty.
            sqlite3_finalize(st);
        }
        // Closed even when the open failed, because SQLite usually hands back a handle in that
        // case too.
        sqlite3_close(db);
        return rows;
    }

    // The whole file as raw bytes, for exact comparison; a file that cannot be opened reads as an
    // empty string.
    static std::string readAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // After an unreadable file: one line, the old bytes kept aside, an empty working store.
    void expectSetAsideAndFresh(const LogCapture& log, const std::string& oldBytes) {
        // The capture has to exist before the failing open, or the line counted here would have
        // gone by unseen.
        EXPECT_EQ(log.count("Preferences store"), 1u);
        EXPECT_TRUE(log.contains("moved it to")) << (log.lines().empty() ? "" : log.lines()[0]);
        auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        // Runs only when the caller kept the old bytes; the foreign-database test passes none and
        // checks just that one file was moved.
        if (!oldBytes.empty()) {
            EXPECT_EQ(readAll(aside[0]), oldBytes);
        }
        EXPECT_EQ(PlayerPrefs::count(), 0u);
        PlayerPrefs::setInt("after", 5);
        EXPECT_TRUE(PlayerPrefs::save());
        // Dropping the store and opening it again shows that the replacement is sound on disk:
        // this open returns true, and the value comes from the file.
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
    // Reading a missing key gives the default without storing it, which the hasKey check on the
    // next line confirms.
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
    // Deleting a key that does not exist has to pass quietly.
    PlayerPrefs::deleteKey("never-there");
    PlayerPrefs::deleteAll();
    EXPECT_EQ(PlayerPrefs::count(), 0u);
    // The store is empty by now, and a save with no rows left to write must still succeed.
    EXPECT_TRUE(PlayerPrefs::save());
}

TEST_F(PrefsTest, OnlySavedChangesSurviveAndValuesRoundTrip) {
    ASSERT_TRUE(PlayerPrefs::open(file_));
    // The quote in this key would end an SQL string early and run the DROP. It survives the round
    // trip only if keys reach SQLite as data and not as part of the statement.
    const std::string awkwardKey = "x'); DROP TABLE prefs; --";
    // The length is given because the one-argument constructor would stop at the NUL and leave
    // just "a". The store likewise has to keep the length and not look for a terminator.
    const std::string withNul("a\0b", 3);
    PlayerPrefs::setInt(awkwardKey, 1);
    PlayerPrefs::setString("nul", withNul);
    PlayerPrefs::setString("utf8", "Fahrzeug \xc3\xbc \xe2\x82\xac");
    // SQLite turns a NaN bound as a floating-point value into NULL, so this is the float most
    // easily lost between save and load.
    PlayerPrefs::setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::setFloat("inf", -std::numeric_limits<float>::infinity());
    // The smallest normal float: rounding it through short decimal text would change it, and the
    // check after reopening is exact.
    PlayerPrefs::setFloat("tiny", 1.17549435e-38f);
    PlayerPrefs::setInt("min", std::numeric_limits<int>::min());
    PlayerPrefs::setInt("gone", 3);
    ASSERT_TRUE(PlayerPrefs::save());
    // Deleted after the save, so the deletion is lost with the crash and the key must come back as
    // 3.
    PlayerPrefs::deleteKey("gone");
    PlayerPrefs::setInt("unsaved", 9);
    PlayerPrefs::resetForTests();  // a crash: nothing since the save is written

    ASSERT_TRUE(PlayerPrefs::open(file_));
    EXPECT_EQ(PlayerPrefs::getInt(awkwardKey), 1);
    EXPECT_EQ(PlayerPrefs::getString("nul"), withNul);
    EXPECT_EQ(PlayerPrefs::getString("utf8"), "Fahrzeug \xc3\xbc \xe2\x82\xac");
    // NaN is unequal even to itself, so an equality check could not pass here.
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
    // Eight rows were on disk before the clear and one is left, so the clear was written ahead of
    // the new key; in the other order "fresh" would have gone as well.
    EXPECT_EQ(PlayerPrefs::count(), 1u);
    EXPECT_EQ(PlayerPrefs::getInt("fresh"), 1);
}

TEST_F(PrefsTest, DefaultStoreLivesInTheDataFolderInWalMode) {
    Paths::setDataDir(dir_);
    PlayerPrefs::setInt("level", 4);  // first use opens the data folder's store
    // No save is called in this test. The row read from the file below is there because losing
    // focus writes the pending changes.
    PlayerPrefs::onApplicationFocus(false);
    EXPECT_EQ(PlayerPrefs::path(), dir_ / "prefs.sqlite");
    ASSERT_TRUE(fs::exists(file_));

    // A second connection, opened while the game's own is still in use, so it sees what any other
    // program would see. WAL mode is recorded in the file itself, which is why this connection can
    // report it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    // Finalized before st is used again; a statement left open would also make sqlite3_close
    // refuse to close the connection.
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'level'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 4);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(PrefsTest, GarbageFileIsSetAside) {
    std::string garbage;
    // 200 times 32 characters is 6,400 bytes, longer than SQLite's 100-byte file header, so the
    // file is refused for what it holds and not for being too short.
    for (int i = 0; i < 200; ++i) garbage += "this is not a preferences store ";
    std::ofstream(file_, std::ios::binary) << garbage;
    LogCapture log;
    // False means the store was not found sound, not that there is none: the helper goes on to use
    // the empty replacement that this same call put in place.
    EXPECT_FALSE(PlayerPrefs::open(file_));
    expectSetAsideAndFresh(log, garbage);
}

TEST_F(PrefsTest, TruncatedFileIsSetAsideKeepingTheRowsThatStillRead) {
    // 50 bytes is less than SQLite's 100-byte header, so nothing can be read back. 0 is a marker,
    // not a length: it stands for cutting the file in half, where part of the rows survives.
    for (size_t keepBytes : {size_t(50), size_t(0)}) {
        SCOPED_TRACE(keepBytes);
        PlayerPrefs::resetForTests();
        // Each round starts from an empty folder, so the single set-aside file expected later is
        // the one from this round.
        for (const auto& f : fs::directory_iterator(dir_)) fs::remove(f.path());
        ASSERT_TRUE(PlayerPrefs::open(file_));
        for (int i = 0; i < 400; ++i) PlayerPrefs::setString("key" + std::to_string(i), std::string(200, 'z'));
        ASSERT_TRUE(PlayerPrefs::save());
        PlayerPrefs::close();
        // If the log were still there, SQLite could take from it the pages that the cut below
        // removes, and the damage would not show.
        ASSERT_FALSE(fs::exists(dir_ / "prefs.sqlite-wal"));  // checkpointed on close
        size_t full = fs::file_size(file_);
        // 400 values of 200 characters are 80,000 bytes, so the file is well past this bound and
        // cutting it in half really loses rows.
        ASSERT_GT(full, 40000u);
        size_t cut = keepBytes ? keepBytes : full / 2;
        fs::resize_file(file_, cut);
        std::string oldBytes = readAll(file_);
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::open(file_));
        if (keepBytes) {
            expectSetAsideAndFresh(log, oldBytes);
            continue;
        }
        // Cut in half: the first half of the rows still reads, and only those.
        EXPECT_EQ(log.count("Preferences store"), 1u);
        EXPECT_TRUE(log.contains("moved it to"));
        // How many rows survive depends on how they lie in the pages, so the test sets wide bounds
        // and then holds the log line to the exact count found.
        const size_t kept = PlayerPrefs::count();
        EXPECT_GT(kept, 100u);
        EXPECT_LT(kept, 400u);
        EXPECT_TRUE(log.contains("kept the " + std::to_string(kept) + " preferences that still read"))
            << log.lines()[0];
        // A row may be missing, but one that is present must be whole: a value cut short would
        // count as damage passed on.
        for (int i = 0; i < 400; ++i) {
            if (PlayerPrefs::hasKey("key" + std::to_string(i))) {
                EXPECT_EQ(PlayerPrefs::getString("key" + std::to_string(i)), std::string(200, 'z')) << i;
            }
        }
        ASSERT_EQ(asideFiles().size(), 1u);
        EXPECT_TRUE(readAll(asideFiles()[0]) == oldBytes);
    }
}

TEST_F(PrefsTest, ForeignDatabaseIsSetAside) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // The table has the right name but the columns k and v, so this is a healthy SQLite database
    // that is not a preferences store. Its row cannot be carried over, and the helper expects a
    // count of 0.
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
    // In WAL mode BEGIN EXCLUSIVE alone still lets others read; the exclusive locking mode shuts
    // readers out too, so the game can do nothing with the file. The update to 2 is never
    // committed.
    ASSERT_EQ(sqlite3_exec(locker, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 2;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    LogCapture log;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PlayerPrefs::open(file_));
    // Opening may wait a while for the lock, but it must give up: a player should not sit in front
    // of a game that hangs at start.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(log.count("Preferences store"), 1u);
    EXPECT_TRUE(log.contains("locked")) << log.lines()[0];
    EXPECT_TRUE(log.contains("left in place"));
    EXPECT_TRUE(asideFiles().empty());
    // An empty path is how the store shows that no file stands behind it in this run.
    EXPECT_EQ(PlayerPrefs::path(), fs::path());
    PlayerPrefs::setInt("during", 4);  // this run still plays with its settings
    EXPECT_EQ(PlayerPrefs::getInt("during"), 4);
    // Closing normally saves, but here there is no file to save to; the check for "during" at the
    // end shows that nothing was written later either.
    PlayerPrefs::close();
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    // Once the other process lets go, the next start finds the progress where it was.
    EXPECT_TRUE(PlayerPrefs::open(file_));
    // 1 and not 2, because the locker's update was rolled back.
    EXPECT_EQ(PlayerPrefs::getInt("old"), 1);
    EXPECT_FALSE(PlayerPrefs::hasKey("during"));
}

TEST_F(PrefsTest, RefusedSaveKeepsChangesForTheNextSave) {
    ASSERT_TRUE(PlayerPrefs::open(file_));
    PlayerPrefs::setInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::save());

    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock and holds it, so the game's connection stays open and
    // can read while its save is refused.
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
    // Nothing is set again before this save. It succeeds with both values only if the refused save
    // left "a" and "b" marked as still to be written.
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
    // All twenty keys get the same number in each save, so a save applied only in part would show
    // as keys that disagree.
    constexpr int kKeys = 20;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Reset before the fork, because a SQLite connection must not be carried from a parent
        // into its child.
        PlayerPrefs::resetForTests();
        // The child sends each number through this pipe once its save has returned, so the last
        // number received is a lower bound for what must be on disk.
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
                // The text is 500 to 799 letters long and ends in the number, so rows change size
                // from save to save and the parent can rebuild the expected text: for 20 it is 520
                // letters followed by "20".
                PlayerPrefs::setString("text", std::string(static_cast<size_t>(500 + i % 300), 'a') + std::to_string(i));
                PlayerPrefs::setFloat("half", static_cast<float>(i) * 0.5f);
                PlayerPrefs::setInt("counter", i);
                // Leaves by _exit so that the child runs none of the test program's exit handlers.
                // The codes 3 and 4 tell a failed save from a failed pipe write in the status
                // printed below.
                if (!PlayerPrefs::save()) _exit(3);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
            _exit(0);
        }
        // The parent must give up its own copy of the write end. While it is open, read never
        // reports the end of the pipe, and the loop that empties it after the kill would wait
        // forever.
        close(fds[1]);
        int last = 0, v = 0;
        // 20, 57 and 94 completed saves for the three rounds, so each kill meets a store with a
        // different history.
        int wanted = 20 + round * 37;
        while (last < wanted && read(fds[0], &v, sizeof v) == sizeof v) last = v;
        // Waits 0, 1,500 and 3,000 microseconds, which moves the kill to different points within
        // the writer's loop.
        usleep(static_cast<useconds_t>(round * 1500));
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting here makes sure the writer is gone and its pipe end closed. The read loop that
        // follows then collects the numbers sent since the first loop stopped, and ends.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;
        while (read(fds[0], &v, sizeof v) == sizeof v) last = v;
        close(fds[0]);
        ASSERT_GE(last, wanted);

        LogCapture log;
        ASSERT_TRUE(PlayerPrefs::open(file_)) << (log.lines().empty() ? "" : log.lines()[0]);
        int counter = PlayerPrefs::getInt("counter", -1);
        EXPECT_GE(counter, last);
        // The writer can die after a save has finished but before its number is sent, so the store
        // may be one ahead: if 57 was the last number received, it holds 57 or 58. More than one
        // ahead is impossible, as each save is reported before the next begins.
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
                // Each thread has a key of its own, so the final value is 299 however the threads
                // interleave; only the store itself is shared.
                PlayerPrefs::setInt("t" + std::to_string(t), i);
                PlayerPrefs::getString("shared");
                // Saves at 0, 50 and so on up to 250, which is six for each thread, running
                // against the others' writes. Values set after the last of them are written by the
                // save that follows the joins.
                if (i % 50 == 0) PlayerPrefs::save();
            }
        });
    for (auto& th : threads) th.join();
    ASSERT_TRUE(PlayerPrefs::save());
    PlayerPrefs::resetForTests();
    ASSERT_TRUE(PlayerPrefs::open(file_));
    for (int t = 0; t < 4; ++t) EXPECT_EQ(PlayerPrefs::getInt("t" + std::to_string(t)), 299);
}

// A damaged store loses only the rows that no longer read.
TEST_F(PrefsTest, DamagedStoreKeepsEveryRowThatStillReads) {
    {
        SCOPED_TRACE("six rows, the file cut at 12,000 bytes");
        ASSERT_TRUE(PlayerPrefs::open(file_));
        // About 100,000 bytes of filler, deleted again below: it makes the file long, so that the
        // cut can remove a large part of it while the six real rows remain.
        for (int i = 0; i < 1000; ++i) PlayerPrefs::setString("scratch" + std::to_string(i), std::string(100, 's'));
        ASSERT_TRUE(PlayerPrefs::save());
        for (int i = 0; i < 1000; ++i) PlayerPrefs::deleteKey("scratch" + std::to_string(i));
        PlayerPrefs::setInt("coins", 250);
        PlayerPrefs::setInt("totalplays", 12);
        PlayerPrefs::setFloat("volume", 0.75f);
        PlayerPrefs::setString("name", "Rider");
        PlayerPrefs::setInt("car", 3);
        PlayerPrefs::setString("garage", "red");
        ASSERT_TRUE(PlayerPrefs::save());
        PlayerPrefs::close();
        ASSERT_GT(fs::file_size(file_), 40000u);  // the freed pages stay in the file
        // With pages of 4,096 bytes three pages end at 12,288, so the cut falls inside the third
        // one. The file is then clearly damaged, yet all six rows can still be read.
        fs::resize_file(file_, 12000);
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::open(file_));
        EXPECT_TRUE(log.contains("kept the 6 preferences that still read")) << log.lines()[0];
        EXPECT_EQ(PlayerPrefs::count(), 6u);
        EXPECT_EQ(PlayerPrefs::getInt("coins"), 250);
        EXPECT_EQ(PlayerPrefs::getInt("totalplays"), 12);
        EXPECT_EQ(PlayerPrefs::getFloat("volume"), 0.75f);
        EXPECT_EQ(PlayerPrefs::getString("name"), "Rider");
        EXPECT_EQ(PlayerPrefs::getInt("car"), 3);
        EXPECT_EQ(PlayerPrefs::getString("garage"), "red");
        // Written to the new store at once: a crash now loses nothing of it.
        PlayerPrefs::resetForTests();
        EXPECT_TRUE(PlayerPrefs::open(file_));
        EXPECT_EQ(PlayerPrefs::count(), 6u);
    }
    // Let go of the store before deleting its files; the second case must start with an empty
    // folder, as it also counts the files set aside.
    PlayerPrefs::resetForTests();
    for (const auto& f : fs::directory_iterator(dir_)) fs::remove(f.path());
    {
        SCOPED_TRACE("3,006 rows, 512 bytes of garbage in the middle");
        // Adding 10000 gives all keys the same length, k10000 to k13005, so their text order is
        // their number order. That makes key(0) and key(3005) the two ends, one on each side of
        // the damage.
        auto key = [](int i) { return "k" + std::to_string(10000 + i); };
        auto value = [](int i) { return "value of " + std::to_string(i * 7919); };
        ASSERT_TRUE(PlayerPrefs::open(file_));
        for (int i = 0; i < 3006; ++i) PlayerPrefs::setString(key(i), value(i));
        ASSERT_TRUE(PlayerPrefs::save());
        PlayerPrefs::close();
        std::string bytes = readAll(file_);
        // The integer divisions come first on purpose: a file of 41 pages gives 41 / 2 = 20, and
        // 20 * 4096 = 81,920 is the start of a page. Multiplying earlier could land in the middle
        // of one.
        const size_t at = bytes.size() / 4096 / 2 * 4096;  // a page in the middle, from its header on
        // A fixed seed, so the garbage is the same in each run and a failure can be repeated. The
        // arithmetic is unsigned, where overflow simply wraps.
        uint32_t noise = 12345;
        for (size_t i = 0; i < 512; ++i) {
            noise = noise * 1103515245u + 12345u;
            bytes[at + i] = char(noise >> 16);
        }
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes;
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::open(file_));
        const size_t kept = PlayerPrefs::count();
        // One damaged page may cost its own rows and no more; losing over 500 of the 3,006 would
        // mean that reading stopped at the damage instead of going past it.
        EXPECT_GT(kept, 2500u);
        EXPECT_LT(kept, 3006u);
        EXPECT_TRUE(log.contains("kept the " + std::to_string(kept) + " preferences")) << log.lines()[0];
        size_t checked = 0;
        for (int i = 0; i < 3006; ++i)
            if (PlayerPrefs::hasKey(key(i))) {
                EXPECT_EQ(PlayerPrefs::getString(key(i)), value(i)) << i;
                ++checked;
            }
        // Equal counts mean that each row in the new store has one of the keys written above, so
        // nothing made up from the garbage got in.
        EXPECT_EQ(checked, kept);
        // Rows on both sides of the damaged page came through.
        EXPECT_TRUE(PlayerPrefs::hasKey(key(0)));
        EXPECT_TRUE(PlayerPrefs::hasKey(key(3005)));
        ASSERT_EQ(asideFiles().size(), 1u);
        EXPECT_TRUE(readAll(asideFiles()[0]) == bytes);
    }
}

// A prefs table the saves cannot write would open, then fail every save;
// it is set aside at open like a corrupt store, keeping its rows.
TEST_F(PrefsTest, PrefsTableOfTheWrongShapeIsSetAside) {
    // `reason` is a piece of the log line that must be given, and `kept` the number of rows
    // carried over. It is 1 wherever key, type and value can still be selected, even through a
    // view; an index cannot be read as a table and the row-id table is empty, so those two give 0.
    struct Case {
        const char* what;
        const char* sql;
        const char* reason;
        size_t kept;
    } cases[] = {
        {"no primary key", "CREATE TABLE prefs (key TEXT, type INTEGER, value); INSERT INTO prefs VALUES ('coins', 0, 250);",
         "wrong shape", 1},
        {"a view",
         "CREATE TABLE other (k, t, v); INSERT INTO other VALUES ('coins', 0, 250);"
         "CREATE VIEW prefs AS SELECT k AS key, t AS type, v AS value FROM other;",
         "is a view", 1},
        {"an index", "CREATE TABLE other (a); CREATE INDEX prefs ON other (a);", "is a index", 0},
        {"a row-id key", "CREATE TABLE prefs (key INTEGER PRIMARY KEY, type INTEGER, value);", "wrong shape", 0},
        {"a column the game does not fill",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY, type INTEGER, value, owner TEXT NOT NULL);"
         "INSERT INTO prefs VALUES ('coins', 0, 250, 'someone');",
         "owner", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::resetForTests();
        for (const auto& f : fs::directory_iterator(dir_)) fs::remove(f.path());
        sqlOn(file_, c.sql);
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::open(file_));
        ASSERT_EQ(log.count("Preferences store"), 1u);
        EXPECT_TRUE(log.contains(c.reason)) << log.lines()[0];
        EXPECT_TRUE(log.contains("moved it to")) << log.lines()[0];
        EXPECT_EQ(asideFiles().size(), 1u);
        EXPECT_EQ(PlayerPrefs::count(), c.kept);
        if (c.kept) {
            EXPECT_EQ(PlayerPrefs::getInt("coins"), 250);
        }
        // The store put in place must take a save and then open as sound. Had the old table been
        // carried over as it was, the save or the second open would fail.
        PlayerPrefs::setInt("after", 5);
        EXPECT_TRUE(PlayerPrefs::save());
        EXPECT_FALSE(log.contains("could not be saved"));
        PlayerPrefs::resetForTests();
        EXPECT_TRUE(PlayerPrefs::open(file_));
        EXPECT_EQ(PlayerPrefs::getInt("after"), 5);
    }
}

TEST_F(PrefsTest, FailedSaveReportsTheErrorOfTheStatementThatFailed) {
    ASSERT_TRUE(PlayerPrefs::open(file_));
    PlayerPrefs::setInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::save());
    // Another program swaps the table for one without a key while the game
    // runs: the first statement prepares no more, the second still does.
    sqlOn(file_, "DROP TABLE prefs; CREATE TABLE prefs (key TEXT, type INTEGER, value);");
    PlayerPrefs::setInt("a", 2);
    LogCapture log;
    // The table no longer has the unique key that the store's upsert names as its conflict target,
    // so SQLite refuses to prepare that statement.
    EXPECT_FALSE(PlayerPrefs::save());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Preferences could not be saved (")) << log.lines()[0];
    EXPECT_TRUE(log.contains("ON CONFLICT clause does not match")) << log.lines()[0];
    // This is SQLite's text for "no error". It would appear if the message were fetched after a
    // later call had succeeded and replaced the real one.
    EXPECT_FALSE(log.contains("not an error")) << log.lines()[0];
    EXPECT_EQ(PlayerPrefs::getInt("a"), 2);
}

// Values written from outside read as what they say or as the caller's
// default, never as a wrapped or truncated number.
TEST_F(PrefsTest, StoredValuesThatAreNotTheirTypeReadAsTheDefault) {
    ASSERT_TRUE(PlayerPrefs::open(file_));
    PlayerPrefs::setInt("plain", 1);
    PlayerPrefs::close();
    // Type 0 is read as an int and type 1 as a float. The invalid rows are ones a plain conversion
    // would quietly change: 4294967297 is 2^32 + 1 and would wrap to 1, 2147483648 is one past the
    // largest int, '12abc' would read as 12, and 1e300 is beyond any float. Valid are values that
    // convert exactly, such as '42' or 7.0, and -9e999, which SQLite itself reads as minus
    // infinity.
    struct Case {
        const char* key;
        int type;
        const char* stored;  // an SQL literal
        bool valid;
        double reads;        // when valid
    } cases[] = {
        {"wraps", 0, "4294967297", false, 0},
        {"past_int", 0, "2147483648", false, 0},
        {"huge_real", 0, "9.9e99", false, 0},
        {"trailing", 0, "'12abc'", false, 0},
        {"fraction", 0, "2.5", false, 0},
        {"blob", 0, "x'01'", false, 0},
        {"nothing", 0, "NULL", false, 0},
        {"int_text", 0, "'42'", true, 42},
        {"int_whole", 0, "7.0", true, 7},
        {"int_min", 0, "-2147483648", true, -2147483648.0},
        {"loud", 1, "'loud'", false, 0},
        {"past_float", 1, "1e300", false, 0},
        {"float_text", 1, "'0.25'", true, 0.25},
        {"float_int", 1, "3", true, 3},
        {"float_inf", 1, "-9e999", true, -INFINITY},
    };
    std::string sql;
    for (const Case& c : cases)
        sql += "INSERT INTO prefs VALUES ('" + std::string(c.key) + "', " + std::to_string(c.type) + ", " + c.stored +
               ");";
    sqlOn(file_, sql);
    // What is on disk before the game touches it, to compare with after the save at the end.
    const auto onDisk = rowsOn(file_);

    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::open(file_));
    // Opening does not judge the values; a bad one is reported only when it is read.
    EXPECT_EQ(log.lines().size(), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(PlayerPrefs::hasKey(c.key));
        // The second round shows that a bad value gives the default again but is not logged again.
        for (int round = 0; round < 2; ++round) {
            if (c.type == 0) {
                // -77, like -7.5 below, is no value from the table, so getting it back can only
                // mean that the default was used.
                EXPECT_EQ(PlayerPrefs::getInt(c.key, -77), c.valid ? int(c.reads) : -77);
            } else {
                EXPECT_EQ(PlayerPrefs::getFloat(c.key, -7.5f), c.valid ? float(c.reads) : -7.5f);
            }
        }
        const std::string named = "\"" + std::string(c.key) + "\"";
        EXPECT_EQ(log.count(named), c.valid ? 0u : 1u);  // one line per key, however often it is read
        if (!c.valid) {
            EXPECT_TRUE(log.contains(named + " is not a valid " + (c.type == 0 ? "int" : "float")));
        }
    }
    // Nothing stored is lost: other saves leave those rows as they were, and
    // the game's own value replaces one when it sets the key.
    PlayerPrefs::setInt("plain", 2);
    PlayerPrefs::setInt("trailing", 12);
    ASSERT_TRUE(PlayerPrefs::save());
    PlayerPrefs::close();
    auto after = rowsOn(file_);
    for (const Case& c : cases)
        if (std::string(c.key) != "trailing") {
            EXPECT_EQ(after[c.key], onDisk.at(c.key)) << c.key;
        }
    // Without quotes, so the row now holds the number 12 and not the text '12abc' that was there
    // before.
    EXPECT_EQ(after["trailing"], "12");
    ASSERT_TRUE(PlayerPrefs::open(file_));
    EXPECT_EQ(PlayerPrefs::getInt("trailing"), 12);
}

// ---- stores the game may not write --------------------------------------------
//
// Nothing says such a store is bad: it stays where it is, as it is; it is read
// if it can be; this run keeps changes in memory; one line says why.

namespace {

// What a run on a store it may not write must show. `read` is whether the
// store could still be read (it holds coins = 250).
std::string checkUnwritableRun(const fs::path& file, bool read, const std::string& cause) {
    // Failures are gathered as text, and an empty result means success. This may run in a child
    // process, where a failed gtest check would not reach the parent's results; the text can be
    // handed back.
    std::string failures;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    };
    Log::setConsoleOutput(false);
    PlayerPrefs::resetForTests();
    LogCapture log;
    check(!PlayerPrefs::open(file), "open reported a sound store");
    check(log.lines().size() == 1, "expected one log line, got " + std::to_string(log.lines().size()));
    const std::string line = log.lines().empty() ? "" : log.lines()[0];
    check(line.find(file.string()) != std::string::npos, "the line does not name the file: " + line);
    check(line.find("left in place") != std::string::npos, "the line does not say it is kept: " + line);
    check(line.find("progress will not be saved this run") != std::string::npos,
          "the line does not say progress is not saved: " + line);
    check(line.find(cause) != std::string::npos, "the line does not name the cause (" + cause + "): " + line);
    // A store that can be read gives its 250 even though it cannot be written; one that cannot
    // gives the default of -1.
    check(PlayerPrefs::getInt("coins", -1) == (read ? 250 : -1),
          "coins read as " + std::to_string(PlayerPrefs::getInt("coins", -1)));
    PlayerPrefs::setInt("coins", 300);
    check(PlayerPrefs::getInt("coins") == 300, "a change is not kept for the run");
    // The change above stays in memory, so save has to answer false: the caller must not believe
    // that progress was kept.
    check(!PlayerPrefs::save(), "save reported success");
    PlayerPrefs::close();
    // Counted again after the refused save and the close, because the reason is to be given once
    // and not repeated at each attempt.
    check(log.lines().size() == 1, "more log lines after the run: " + std::to_string(log.lines().size()));
    return failures;
}

}  // namespace

TEST_F(PrefsTest, UnreadableOrReadOnlyStoresAreKeptAndThisRunStaysInMemory) {
    namespace sc = store_conditions;
    ASSERT_TRUE(PlayerPrefs::open(file_));
    PlayerPrefs::setInt("coins", 250);
    PlayerPrefs::close();
    // Read after close, when the saved row is in the main file, so that later comparisons cover
    // everything stored.
    const std::string original = readAll(file_);
    sc::giveToWorker(dir_);
    sc::giveToWorker(file_);

    // In the read-only folder the file itself is writable, but SQLite has to create its side files
    // next to it and cannot. With mode 0000 the row cannot even be read, so `read` is false.
    struct Case {
        const char* what;
        mode_t fileMode, dirMode;
        bool read;
        const char* cause;
    } cases[] = {
        {"read-only file", 0444, 0755, true, "the file may not be written: Permission denied"},
        {"read-only folder", 0644, 0555, true, "its folder may not be written: Permission denied"},
        {"no permission", 0000, 0755, false, "the file may not be read: Permission denied"},
    };
    auto removeSideFiles = [&] {
        for (const char* side : {"-wal", "-shm"}) fs::remove(file_.string() + side);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Side files left by an earlier run would be writable even in a read-only folder.
        removeSideFiles();
        ::chmod(file_.c_str(), c.fileMode);
        ::chmod(dir_.c_str(), c.dirMode);
        // Mode bits do not hold root back, so the check runs in a child without privileges, while
        // this process can still restore the modes afterwards.
        auto run = sc::runInChild({.unprivileged = true}, [&] { return checkUnwritableRun(file_, c.read, c.cause); });
        ::chmod(dir_.c_str(), 0755);
        ::chmod(file_.c_str(), 0644);
        // The modes are put back before this line, so that a skipped test still leaves a folder
        // TearDown can delete.
        if (!run.cannot.empty()) GTEST_SKIP() << "running as root, " << run.cannot;
        EXPECT_EQ(run.failures, "");
        EXPECT_TRUE(readAll(file_) == original);
        EXPECT_TRUE(asideFiles().empty());
    }
    removeSideFiles();

    // After a run on the read-only file its side files must not stay read-only:
    // once the player makes the store writable again, the next run saves.
    ::chmod(file_.c_str(), 0444);
    // Only what this run leaves in the folder matters, so it returns no failures of its own; the
    // next run is the one that is judged.
    auto readOnlyRun = sc::runInChild({.unprivileged = true}, [&] {
        PlayerPrefs::resetForTests();
        PlayerPrefs::open(file_);
        PlayerPrefs::getInt("coins");
        PlayerPrefs::resetForTests();
        return std::string();
    });
    ::chmod(file_.c_str(), 0644);
    EXPECT_EQ(readOnlyRun.failures, "");
    auto fixed = sc::runInChild({.unprivileged = true}, [&] {
        std::string failures;
        PlayerPrefs::resetForTests();
        LogCapture log;
        if (!PlayerPrefs::open(file_)) failures += "open failed: " + (log.lines().empty() ? "" : log.lines()[0]);
        PlayerPrefs::setInt("coins", 260);
        if (!PlayerPrefs::save()) failures += "save failed: " + (log.lines().empty() ? "" : log.lines().back());
        PlayerPrefs::close();
        return failures;
    });
    EXPECT_EQ(fixed.failures, "");
    // Opened here in the parent to see that the child's 260 reached the file.
    ASSERT_TRUE(PlayerPrefs::open(file_));
    EXPECT_EQ(PlayerPrefs::getInt("coins"), 260);
}

// The same on a whole disk that is read-only (as root, where files of any
// mode open; needs a tmpfs).
TEST_F(PrefsTest, StoreOnAReadOnlyDiskIsReadAndLeftAsItIs) {
    store_conditions::SmallTmpfs disk(dir_ / "disk", 1 << 20);
    // Mounting may not be allowed on this machine; the test then skips and gives the reason.
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path file = disk.path() / "prefs.sqlite";
    ASSERT_TRUE(PlayerPrefs::open(file));
    PlayerPrefs::setInt("coins", 250);
    PlayerPrefs::close();
    const std::string original = readAll(file);
    ASSERT_TRUE(disk.remount(true));
    // Runs in this process and not in a child, because a read-only disk refuses writes from root
    // as well.
    EXPECT_EQ(checkUnwritableRun(file, true, "Read-only file system"), "");
    ASSERT_TRUE(disk.remount(false));
    EXPECT_TRUE(readAll(file) == original);
    ASSERT_TRUE(PlayerPrefs::open(file));
    EXPECT_EQ(PlayerPrefs::getInt("coins"), 250);
    // The disk object goes out of scope before TearDown runs, so the store must let go of its file
    // here.
    PlayerPrefs::resetForTests();
}

// A full disk at start: the store is read and kept; once space is freed the
// next start finds it whole and saves again.
TEST_F(PrefsTest, FullDiskKeepsTheStoreForTheNextStart) {
    namespace sc = store_conditions;
    // Only 256 KiB, so that it is quickly filled. Without a mount the test goes on in the
    // fixture's folder and uses the file-size limit instead.
    store_conditions::SmallTmpfs disk(dir_ / "disk", 256 * 1024);
    const fs::path folder = disk.mounted() ? disk.path() : dir_;
    const fs::path file = folder / "prefs.sqlite";
    ASSERT_TRUE(PlayerPrefs::open(file));
    PlayerPrefs::setInt("coins", 250);
    PlayerPrefs::close();
    const std::string original = readAll(file);

    if (disk.mounted()) {
        sc::fill(folder);
        EXPECT_EQ(checkUnwritableRun(file, true, "the disk is full"), "");
        // Frees the space again, so that the open further down is the next start on a disk with
        // room.
        fs::remove(folder / "filler");
    } else {
        // No tmpfs here: a file-size limit below what the store needs to open
        // fails the same writes (SQLite reports them as I/O errors).
        auto run = sc::runInChild({.fileSizeLimit = long(fs::file_size(file))},
                                  [&] { return checkUnwritableRun(file, true, "disk I/O error"); });
        // Skips when the child could not be given the limit, since its result would then prove
        // nothing.
        if (!run.cannot.empty()) GTEST_SKIP() << run.cannot;
        EXPECT_EQ(run.failures, "");
    }
    EXPECT_TRUE(readAll(file) == original);
    EXPECT_TRUE(asideFiles().empty());
    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::open(file));
    EXPECT_EQ(PlayerPrefs::getInt("coins"), 250);
    PlayerPrefs::setInt("coins", 270);
    EXPECT_TRUE(PlayerPrefs::save());
    // The next start is an ordinary one: no warning is left over from the run on the full disk.
    EXPECT_TRUE(log.lines().empty());
    PlayerPrefs::resetForTests();
}
