#pragma once
// The preferences store: typed int, float and string values by key.
//
// Reads and writes go to an in-memory table at once; save() makes every
// change since the last save durable in one SQLite transaction (WAL journal,
// full sync), so a crash or power cut leaves the store as the last save wrote
// it, never half of a save. The file is "prefs.sqlite" in the data folder
// unless open() names another. It is opened on first use.
//
// Every trouble with the file is one log line naming it and the cause, and
// the game carries on:
//  - Damaged (not a database, corrupt, failing SQLite's quick check, or a
//    prefs table the saves cannot write): every row that still reads is kept,
//    the file is renamed aside with a ".corrupt-<UTC time>" suffix (never
//    deleted) and a new store starts with the rows kept.
//  - In use by another process, or not writable this run (read-only file or
//    folder, no permission, full disk, I/O error): nothing says the file is
//    bad, so it is left exactly as it is. It is read if it can be, and this
//    run keeps its changes in memory; the next start finds the store whole.
//  - A stored value that is not exactly a value of its type (out of range,
//    malformed text) reads as the caller's default, with one log line per
//    key; the row stays on disk until the game sets or deletes the key.
// The store's side files (-wal, -shm) are given the store's own mode at each
// open, so a run on a read-only store cannot leave them blocking later saves.
//
// All functions are static and may be called from any thread; the frame
// loop calls save() when the application loses focus, pauses or quits.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    // A key stored with another type reads as the default.
    static int getInt(std::string_view key, int defaultValue = 0);
    static float getFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static void setInt(std::string_view key, int value);
    static void setFloat(std::string_view key, float value);
    static void setString(std::string_view key, std::string_view value);
    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
    static void deleteAll();

    // Writes every change since the last save in one transaction. False (and a
    // log line) when the file refused it; the changes stay pending for the next save.
    static bool save();

    // Hooks the frame loop wires to focus loss, pause and quit.
    static void onApplicationFocus(bool hasFocus) {
        if (!hasFocus) save();
    }
    static void onApplicationPause(bool paused) {
        if (paused) save();
    }
    static void onApplicationQuit() { save(); }

    // Saves and closes the current store (if any), then opens the one at path.
    // False when the file could not be used as it was (set aside, in use, or
    // not writable this run); the log line says which.
    static bool open(const std::filesystem::path& path);
    // Saves and closes; the next use opens the data folder's store again.
    static void close();
    // The file in use (empty while none is open or the store is memory-only).
    static std::filesystem::path path();
    // Number of keys (for tools and tests).
    static size_t count();

    // Wipes the store for good: every key is dropped, the file and its journals
    // are removed, and for the rest of the run preferences live in memory only
    // (reads see what is written after the wipe, but no save, focus loss or
    // quit writes anything back; only an explicit open() picks a file again).
    // False, with a log line, when a file could not be removed.
    static bool wipe();

    // Drops the in-memory table and pending changes WITHOUT saving and closes the file.
    static void resetForTests();
};

}  // namespace engine
