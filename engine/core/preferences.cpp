#include "engine/core/preferences.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine {

namespace {

// Stored type tags; the numbers are on disk, never renumber them.
enum : int { kTypeInt = 0, kTypeFloat = 1, kTypeString = 2 };

using Value = std::variant<int, float, std::string>;

struct Store {
    std::mutex mutex;
    bool opened = false;       // open attempted (file or memory-only)
    sqlite3* db = nullptr;     // null when memory-only
    std::filesystem::path file;
    std::map<std::string, Value, std::less<>> values;
    // Changes since the last save: a value to write, or nullopt to delete.
    std::map<std::string, std::optional<Value>, std::less<>> pending;
    bool clearAll = false;     // deleteAll() since the last save
    bool wiped = false;        // wipe(): memory only until an explicit open()
};

Store& store() {
    static Store s;
    return s;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Renames path (and its WAL side files, which belong to it) to
// path.corrupt-<time>; a stale WAL left behind would be replayed into the new store.
std::filesystem::path setAside(const std::filesystem::path& path) {
    std::string base = path.string() + ".corrupt-" + utcStamp();
    std::filesystem::path target = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    std::filesystem::rename(path, target, ec);
    if (ec) return {};
    for (const char* side : {"-wal", "-shm"}) {
        std::filesystem::path from = path.string() + side;
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, target.string() + side, ec);
    }
    return target;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    int prepareCode() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

struct OpenResult {
    sqlite3* db = nullptr;
    int code = SQLITE_OK;
    std::string reason;
};

// Opens, checks and loads the file into values. On failure the connection is closed.
OpenResult openAndLoad(const std::filesystem::path& path, std::map<std::string, Value, std::less<>>& values) {
    OpenResult r;
    values.clear();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    auto fail = [&](int code) {
        r.code = code;
        r.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close_v2(db);
        r.db = nullptr;
        return r;
    };
    if (rc != SQLITE_OK) return fail(rc);
    // Short: a store held by someone else is treated as unreadable rather than stalling the frame.
    sqlite3_busy_timeout(db, 250);
    {
        Statement mode(db, "PRAGMA journal_mode=WAL");
        if (!mode.ok()) return fail(mode.prepareCode());
        rc = sqlite3_step(mode.get());
        if (rc != SQLITE_ROW) return fail(rc);
    }
    if ((rc = exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
    {
        Statement check(db, "PRAGMA quick_check");
        if (!check.ok()) return fail(check.prepareCode());
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return fail(rc);
        const unsigned char* text = sqlite3_column_text(check.get(), 0);
        if (!text || std::string_view(reinterpret_cast<const char*>(text)) != "ok") {
            r.code = SQLITE_CORRUPT;
            r.reason = std::string("integrity check: ") + (text ? reinterpret_cast<const char*>(text) : "no result");
            sqlite3_close_v2(db);
            return r;
        }
    }
    rc = exec(db,
              "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
    if (rc != SQLITE_OK) return fail(rc);
    Statement select(db, "SELECT key, type, value FROM prefs");
    if (!select.ok()) return fail(select.prepareCode());
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = select.get();
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!k) continue;
        std::string key(k, static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        switch (sqlite3_column_int(s, 1)) {
            case kTypeInt: values[key] = static_cast<int>(sqlite3_column_int64(s, 2)); break;
            case kTypeFloat:
                // SQLite keeps NaN as NULL.
                values[key] = sqlite3_column_type(s, 2) == SQLITE_NULL
                                  ? std::numeric_limits<float>::quiet_NaN()
                                  : static_cast<float>(sqlite3_column_double(s, 2));
                break;
            case kTypeString: {
                const char* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
                values[key] = v ? std::string(v, static_cast<size_t>(sqlite3_column_bytes(s, 2))) : std::string();
                break;
            }
            default: break;  // a type from a newer build: skipped, kept on disk
        }
    }
    if (rc != SQLITE_DONE) {
        values.clear();
        return fail(rc);
    }
    r.db = db;
    return r;
}

// Caller holds the lock.
bool openLocked(Store& s, const std::filesystem::path& path) {
    s.opened = true;
    s.file = path;
    s.values.clear();
    s.pending.clear();
    s.clearAll = false;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);

    OpenResult first = openAndLoad(path, s.values);
    if (first.db) {
        s.db = first.db;
        return true;
    }
    const int primary = first.code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        // Another copy of the game holds it: the file is sound, and moving it
        // aside would make the player's progress look lost on the next start.
        s.db = nullptr;
        s.file.clear();
        s.values.clear();
        Log::error("Preferences store " + path.string() + " is in use by another process (" + first.reason +
                   "); left in place, and preferences are kept in memory only for this run");
        return false;
    }
    bool existed = std::filesystem::exists(path, ec);
    std::filesystem::path aside = existed ? setAside(path) : std::filesystem::path();
    OpenResult fresh;
    if (!existed || !aside.empty()) fresh = openAndLoad(path, s.values);
    if (fresh.db) {
        s.db = fresh.db;
        if (existed)
            Log::error("Preferences store " + path.string() + " could not be read (" + first.reason +
                       "); moved it to " + aside.string() + " and started with empty preferences");
        else
            Log::error("Preferences store " + path.string() + " could not be opened (" + first.reason +
                       "); started with empty preferences");
        return false;
    }
    s.db = nullptr;
    s.file.clear();
    s.values.clear();
    Log::error("Preferences store " + path.string() + " could not be opened (" + first.reason +
               (existed && aside.empty() ? "; could not move it aside" : "") +
               "); preferences are kept in memory only for this run");
    return false;
}

Store& ready() {
    Store& s = store();
    if (!s.opened && !s.wiped) openLocked(s, Paths::dataDir() / PlayerPrefs::kFileName);
    return s;
}

void setValue(std::string_view key, Value v) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ready();
    auto it = s.values.find(key);
    if (it == s.values.end())
        s.values.emplace(std::string(key), v);
    else
        it->second = v;
    auto p = s.pending.find(key);
    if (p == s.pending.end())
        s.pending.emplace(std::string(key), std::move(v));
    else
        p->second = std::move(v);
}

bool bindValue(sqlite3_stmt* st, const Value& v) {
    int rc;
    if (const int* i = std::get_if<int>(&v)) {
        rc = sqlite3_bind_int(st, 2, kTypeInt);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(st, 3, *i);
    } else if (const float* f = std::get_if<float>(&v)) {
        rc = sqlite3_bind_int(st, 2, kTypeFloat);
        if (rc == SQLITE_OK) rc = std::isnan(*f) ? sqlite3_bind_null(st, 3) : sqlite3_bind_double(st, 3, *f);
    } else {
        const std::string& str = std::get<std::string>(v);
        rc = sqlite3_bind_int(st, 2, kTypeString);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text64(st, 3, str.data(), str.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    return rc == SQLITE_OK;
}

bool saveLocked(Store& s) {
    if (!s.db) {
        // Memory-only: nothing can be made durable; the values stay readable.
        s.pending.clear();
        s.clearAll = false;
        return false;
    }
    if (s.pending.empty() && !s.clearAll) return true;
    sqlite3* db = s.db;
    auto failed = [&](const char* what) {
        std::string msg = std::string("Preferences could not be saved (") + what + ": " + sqlite3_errmsg(db) +
                          "); changes kept for the next save";
        exec(db, "ROLLBACK");
        Log::error(msg);
        return false;
    };
    if (exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return failed("begin");
    if (s.clearAll && exec(db, "DELETE FROM prefs") != SQLITE_OK) return failed("clear");
    {
        Statement put(db, "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
        Statement del(db, "DELETE FROM prefs WHERE key = ?1");
        if (!put.ok() || !del.ok()) return failed("prepare");
        for (const auto& [key, change] : s.pending) {
            sqlite3_stmt* st = change ? put.get() : del.get();
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            if (sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
                return failed("bind");
            if (change && !bindValue(st, *change)) return failed("bind");
            if (sqlite3_step(st) != SQLITE_DONE) return failed("write");
        }
    }
    if (exec(db, "COMMIT") != SQLITE_OK) return failed("commit");
    s.pending.clear();
    s.clearAll = false;
    return true;
}

void closeLocked(Store& s) {
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
    s.opened = false;
    s.file.clear();
    s.values.clear();
    s.pending.clear();
    s.clearAll = false;
}

}  // namespace

int PlayerPrefs::getInt(std::string_view key, int defaultValue) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ready();
    auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float PlayerPrefs::getFloat(std::string_view key, float defaultValue) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ready();
    auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PlayerPrefs::getString(std::string_view key, std::string_view defaultValue) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ready();
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

void PlayerPrefs::setInt(std::string_view key, int value) { setValue(key, value); }
void PlayerPrefs::setFloat(std::string_view key, float value) { setValue(key, value); }
void PlayerPrefs::setString(std::string_view key, std::string_view value) { setValue(key, std::string(value)); }

bool PlayerPrefs::hasKey(std::string_view key) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ready();
    return s.values.find(key) != s.values.end();
}

void PlayerPrefs::deleteKey(std::string_view key) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ready();
    auto it = s.values.find(key);
    if (it != s.values.end()) s.values.erase(it);
    auto p = s.pending.find(key);
    if (p == s.pending.end())
        s.pending.emplace(std::string(key), std::nullopt);
    else
        p->second = std::nullopt;
}

void PlayerPrefs::deleteAll() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ready();
    s.values.clear();
    s.pending.clear();
    s.clearAll = true;
}

bool PlayerPrefs::save() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ready();
    return saveLocked(s);
}

bool PlayerPrefs::open(const std::filesystem::path& path) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (s.opened) {
        saveLocked(s);
        closeLocked(s);
    }
    s.wiped = false;
    return openLocked(s, path);
}

void PlayerPrefs::close() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!s.opened) return;
    saveLocked(s);
    closeLocked(s);
}

std::filesystem::path PlayerPrefs::path() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.db ? s.file : std::filesystem::path();
}

size_t PlayerPrefs::count() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ready();
    return s.values.size();
}

bool PlayerPrefs::wipe() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ready();
    const std::filesystem::path file = s.db ? s.file : std::filesystem::path();
    // Closed first: an open connection would write its journal back.
    closeLocked(s);
    s.opened = true;
    s.wiped = true;
    if (file.empty()) {
        Log::log("Preferences wiped (the store was in memory only)");
        return true;
    }
    std::string failures;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::filesystem::path target = file.string() + suffix;
        std::error_code ec;
        std::filesystem::remove(target, ec);
        if (ec || std::filesystem::exists(target))
            failures += (failures.empty() ? "" : ", ") + target.string() + (ec ? " (" + ec.message() + ")" : "");
    }
    if (!failures.empty()) {
        Log::error("Preferences wipe failed: could not remove " + failures);
        return false;
    }
    Log::log("Preferences wiped: removed " + file.string());
    return true;
}

void PlayerPrefs::resetForTests() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    closeLocked(s);
    s.wiped = false;
}

}  // namespace engine
