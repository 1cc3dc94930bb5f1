#include "engine/core/preferences.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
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

// A row whose value does not read as its type (written from outside, or by a
// damaged disk). It reads as the caller's default and stays on disk as it is
// until the game sets or deletes the key.
struct Unreadable {
    int type = 0;
    std::string stored;   // what the row holds, shortened, for the log
    bool logged = false;  // one log line per key
};

using Value = std::variant<int, float, std::string, Unreadable>;
using Values = std::map<std::string, Value, std::less<>>;

struct Store {
    std::mutex mutex;
    bool opened = false;       // open attempted (file or memory-only)
    sqlite3* db = nullptr;     // null when memory-only
    std::filesystem::path file;
    Values values;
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

std::filesystem::path sideFile(const std::filesystem::path& path, const char* suffix) {
    return path.string() + suffix;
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
        std::filesystem::path from = sideFile(path, side);
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, target.string() + side, ec);
    }
    return target;
}

// SQLite makes the side files with the store's mode as it is at that moment.
// After a run on a read-only store they stay read-only, and once the player
// makes the store writable again every save would still fail on them; so
// they are brought back to the store's own mode before each open.
void matchSideFileModes(const std::filesystem::path& path) {
    struct stat main{};
    if (::stat(path.c_str(), &main) != 0) return;
    const mode_t wanted = main.st_mode & 07777;
    for (const char* side : {"-wal", "-shm"}) {
        const std::filesystem::path file = sideFile(path, side);
        struct stat st{};
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 07777) != wanted) ::chmod(file.c_str(), wanted);
    }
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (rc_ != SQLITE_OK) error_ = sqlite3_errmsg(db);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    int prepareCode() const { return rc_; }
    // The message of a failed prepare, kept before any later call replaces it.
    const std::string& prepareError() const { return error_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
    std::string error_;
};

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

constexpr const char* kUpsertSql =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";

// What went wrong with a store, by what it means for the player's progress.
enum class Trouble {
    None,
    InUse,        // another process holds it: sound, left alone
    Damaged,      // not a database, corrupt, or not our table: set aside
    Unavailable,  // sound as far as anyone knows, but this run may not write (or read) it
};

Trouble troubleOf(int code) {
    switch (code & 0xff) {
        case SQLITE_OK: return Trouble::None;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Trouble::InUse;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return Trouble::Damaged;
        default: return Trouble::Unavailable;
    }
}

// SQLite's message, with the system's reason when there is one ("disk I/O
// error: No space left on device").
std::string describe(sqlite3* db, int code) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    const int sys = db ? sqlite3_system_errno(db) : 0;
    if (sys != 0) {
        std::string why = std::strerror(sys);
        if (text.find(why) == std::string::npos) text += ": " + why;
    }
    return text;
}

std::string shortened(std::string text) {
    constexpr size_t kMax = 40;
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

std::optional<int> exactInt(double d) {
    if (!(d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max())) ||
        d != std::floor(d))
        return std::nullopt;
    return static_cast<int>(d);
}

// A stored value as the type its row names. Rows written by the game always
// read back; anything else that is not exactly a value of that type (out of
// range, a fraction for an int, text that is not wholly a number) is Unreadable.
// nullopt: a type tag this build does not know (from a newer build), skipped.
std::optional<Value> readValue(sqlite3_stmt* s, int typeColumn, int valueColumn) {
    if (sqlite3_column_type(s, typeColumn) != SQLITE_INTEGER) return std::nullopt;
    const sqlite3_int64 tag = sqlite3_column_int64(s, typeColumn);
    const int storage = sqlite3_column_type(s, valueColumn);
    auto text = [&] {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, valueColumn));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s, valueColumn))) : std::string();
    };
    auto unreadable = [&]() -> Value {
        std::string shown = storage == SQLITE_NULL   ? "NULL"
                            : storage == SQLITE_BLOB ? std::to_string(sqlite3_column_bytes(s, valueColumn)) + "-byte blob"
                                                     : "\"" + shortened(text()) + "\"";
        return Unreadable{static_cast<int>(tag), std::move(shown), false};
    };
    switch (tag) {
        case kTypeInt: {
            if (storage == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(s, valueColumn);
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return unreadable();
                return static_cast<int>(v);
            }
            if (storage == SQLITE_FLOAT) {
                if (auto v = exactInt(sqlite3_column_double(s, valueColumn))) return *v;
                return unreadable();
            }
            if (storage == SQLITE_TEXT) {
                const std::string t = text();
                int v = 0;
                auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
                if (ec == std::errc() && end == t.data() + t.size() && !t.empty()) return v;
            }
            return unreadable();
        }
        case kTypeFloat: {
            double d = 0.0;
            if (storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
            if (storage == SQLITE_INTEGER) return static_cast<float>(sqlite3_column_int64(s, valueColumn));
            if (storage == SQLITE_FLOAT) {
                d = sqlite3_column_double(s, valueColumn);
            } else if (storage == SQLITE_TEXT) {
                const std::string t = text();
                auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
                if (ec != std::errc() || end != t.data() + t.size() || t.empty() || !std::isfinite(d))
                    return unreadable();
            } else {
                return unreadable();
            }
            // Infinities are values the game itself stores; a finite number
            // past the float range is not.
            if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) return unreadable();
            return static_cast<float>(d);
        }
        case kTypeString:
            if (storage == SQLITE_NULL) return std::string();
            return text();
        default: return std::nullopt;
    }
}

struct Failure {
    Trouble trouble = Trouble::None;
    std::string reason;
};

// Whether the prefs table (if any) is one the saves can write: a table with
// `key` as its one primary key, and `type` and `value` columns. Anything else
// under that name (a view, an index, another program's table) would open and
// then make every save fail.
Failure checkShape(sqlite3* db, bool& exists) {
    exists = false;
    Statement kind(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE");
    if (!kind.ok()) return {troubleOf(kind.prepareCode()), kind.prepareError()};
    int rc;
    std::string type;
    while ((rc = sqlite3_step(kind.get())) == SQLITE_ROW) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(kind.get(), 0));
        if (t && type != "table") type = t;
    }
    if (rc != SQLITE_DONE) return {troubleOf(rc), describe(db, rc)};
    if (type.empty()) return {};
    if (type != "table") return {Trouble::Damaged, "\"prefs\" is a " + type + ", not a table"};
    exists = true;

    Statement info(db, "PRAGMA table_info(prefs)");
    if (!info.ok()) return {troubleOf(info.prepareCode()), info.prepareError()};
    bool keyIsKey = false, haveType = false, haveValue = false;
    int primaryKeys = 0;
    std::string wrong;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        sqlite3_stmt* st = info.get();
        const char* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const char* declared = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        const std::string name = n ? n : "";
        const bool notNull = sqlite3_column_int(st, 3) != 0;
        const bool hasDefault = sqlite3_column_type(st, 4) != SQLITE_NULL;
        const bool pk = sqlite3_column_int(st, 5) != 0;
        primaryKeys += pk ? 1 : 0;
        if (sqlite3_stricmp(name.c_str(), "key") == 0) {
            // INTEGER PRIMARY KEY would be the row id, which takes no text keys.
            keyIsKey = pk && !(declared && sqlite3_stricmp(declared, "INTEGER") == 0);
        } else if (sqlite3_stricmp(name.c_str(), "type") == 0) {
            haveType = true;
        } else if (sqlite3_stricmp(name.c_str(), "value") == 0) {
            haveValue = true;
        } else if (notNull && !hasDefault && wrong.empty()) {
            wrong = "column \"" + name + "\" needs a value the game does not write";
        }
    }
    if (rc != SQLITE_DONE) return {troubleOf(rc), describe(db, rc)};
    if (!keyIsKey || primaryKeys != 1) wrong = "\"key\" is not its one primary key";
    else if (!haveType || !haveValue) wrong = "no \"type\" or \"value\" column";
    if (!wrong.empty()) return {Trouble::Damaged, "the prefs table has the wrong shape: " + wrong};
    // The statements the saves use must prepare against it.
    for (const char* sql : {kUpsertSql, kDeleteSql}) {
        Statement probe(db, sql);
        if (!probe.ok()) return {Trouble::Damaged, "the prefs table has the wrong shape: " + probe.prepareError()};
    }
    return {};
}

// Reads every row into values. On a read error the rows read so far stay.
Failure readRows(sqlite3* db, Values& values) {
    Statement select(db, "SELECT key, type, value FROM prefs");
    if (!select.ok()) return {troubleOf(select.prepareCode()), select.prepareError()};
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = select.get();
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!k) continue;
        std::string key(k, static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        if (auto v = readValue(s, 1, 2)) values[std::move(key)] = std::move(*v);
    }
    if (rc != SQLITE_DONE) return {troubleOf(rc), describe(db, rc)};
    return {};
}

struct OpenResult {
    sqlite3* db = nullptr;  // open for reading and writing, when trouble is None
    Failure failure;
    bool loaded = false;    // values hold the store's rows even though it failed
};

// Opens, checks and loads the file into values, then sets it up for saves.
// The store is read and checked before anything is written to it, so a store
// that may not be written is still read.
OpenResult openAndLoad(const std::filesystem::path& path, Values& values) {
    OpenResult r;
    values.clear();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    auto fail = [&](Failure f) {
        r.failure = std::move(f);
        sqlite3_close_v2(db);
        r.db = nullptr;
        return r;
    };
    auto failCode = [&](int code) { return fail({troubleOf(code), describe(db, code)}); };
    if (rc != SQLITE_OK) return failCode(rc);
    // Short: a store held by someone else is reported rather than stalling the frame.
    sqlite3_busy_timeout(db, 250);
    {
        Statement check(db, "PRAGMA quick_check");
        if (!check.ok()) return fail({troubleOf(check.prepareCode()), check.prepareError()});
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return failCode(rc);
        const unsigned char* text = sqlite3_column_text(check.get(), 0);
        if (!text || std::string_view(reinterpret_cast<const char*>(text)) != "ok")
            return fail({Trouble::Damaged, std::string("integrity check: ") +
                                               (text ? reinterpret_cast<const char*>(text) : "no result")});
    }
    bool exists = false;
    if (Failure shape = checkShape(db, exists); shape.trouble != Trouble::None) return fail(shape);
    if (exists)
        if (Failure read = readRows(db, values); read.trouble != Trouble::None) {
            values.clear();
            return fail(read);
        }
    r.loaded = true;
    if (sqlite3_db_readonly(db, "main") == 1) return fail({Trouble::Unavailable, "the file is read-only"});
    {
        Statement mode(db, "PRAGMA journal_mode=WAL");
        if (!mode.ok()) return fail({troubleOf(mode.prepareCode()), mode.prepareError()});
        rc = sqlite3_step(mode.get());
        if (rc != SQLITE_ROW) return failCode(rc);
    }
    if ((rc = exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return failCode(rc);
    rc = exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
    if (rc != SQLITE_OK) return failCode(rc);
    r.db = db;
    return r;
}

// For a store this run may not write: its rows, read without writing
// anything. A WAL store needs its shared-memory file, which a read-only
// folder or a full disk may not let SQLite make; with no WAL file to miss,
// the store can then be read as an unchanging file.
bool readOnlyLoad(const std::filesystem::path& path, Values& values) {
    auto attempt = [&](const std::string& name, int flags) {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_busy_timeout(db, 250);
            bool exists = false;
            Values read;
            ok = checkShape(db, exists).trouble == Trouble::None && exists &&
                 readRows(db, read).trouble == Trouble::None;
            if (ok) values = std::move(read);
        }
        sqlite3_close_v2(db);
        return ok;
    };
    if (attempt(path.string(), SQLITE_OPEN_READONLY)) return true;
    // An unchanging file is only the whole store when there is no WAL with frames to miss.
    std::error_code ec;
    const std::filesystem::path wal = sideFile(path, "-wal");
    if (std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) != 0) return false;
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(path, ec).string()) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            uri += buf;
        } else {
            uri += c;
        }
    }
    return attempt(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

// What the system says about writing the store, for the log: SQLite's own
// message often loses the reason ("unable to open database file").
std::string systemCause(const std::filesystem::path& path) {
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    auto refused = [](const std::filesystem::path& p, int mode) {
        return ::access(p.c_str(), mode) == 0 ? std::string() : std::string(std::strerror(errno));
    };
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        if (std::string why = refused(path, R_OK); !why.empty()) return "the file may not be read: " + why;
        if (std::string why = refused(path, W_OK); !why.empty()) return "the file may not be written: " + why;
    }
    if (std::string why = refused(dir, W_OK); !why.empty()) return "its folder may not be written: " + why;
    struct statvfs disk{};
    if (::statvfs(dir.c_str(), &disk) == 0 && disk.f_bavail == 0) return "the disk is full: " + std::string(std::strerror(ENOSPC));
    return {};
}

// Every row of a damaged store that still reads. Rows are walked in row-id
// order; where a damaged page stops the walk, the walk resumes at the first
// row id past it that reads again.
Values salvage(const std::filesystem::path& path) {
    Values rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return rows;
    }
    // Without it SQLite refuses a file shorter than its header says before
    // reading a single row; the flag only matters to writers, and this
    // connection cannot write.
    exec(db, "PRAGMA writable_schema=ON");
    auto take = [&](sqlite3_stmt* s, int keyColumn) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, keyColumn));
        if (!k) return;
        auto v = readValue(s, keyColumn + 1, keyColumn + 2);
        if (v && !std::holds_alternative<Unreadable>(*v))
            rows[std::string(k, static_cast<size_t>(sqlite3_column_bytes(s, keyColumn)))] = std::move(*v);
    };
    bool isTable = true;  // when even the schema does not read, the walk is the best chance
    {
        Statement kind(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE");
        if (kind.ok() && sqlite3_step(kind.get()) == SQLITE_ROW) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(kind.get(), 0));
            isTable = t && std::string_view(t) == "table";
        }
    }
    {
        Statement from(db, isTable ? "SELECT rowid, key, type, value FROM prefs WHERE rowid >= ?1 ORDER BY rowid"
                                   : "SELECT NULL WHERE 0 = 1");
        if (!isTable || !from.ok()) {
            // No row ids (a view, a table without them): read up to the first damage.
            Statement all(db, "SELECT key, type, value FROM prefs");
            while (all.ok() && sqlite3_step(all.get()) == SQLITE_ROW) take(all.get(), 0);
        } else {
            sqlite3_stmt* st = from.get();
            auto readsFrom = [&](sqlite3_int64 start) {
                sqlite3_reset(st);
                sqlite3_bind_int64(st, 1, start);
                const int rc = sqlite3_step(st);
                return rc == SQLITE_ROW || rc == SQLITE_DONE;
            };
            constexpr sqlite3_int64 kMax = std::numeric_limits<sqlite3_int64>::max();
            sqlite3_int64 next = std::numeric_limits<sqlite3_int64>::min();
            int probes = 20000;  // bounds the work on a store damaged everywhere
            for (;;) {
                sqlite3_reset(st);
                sqlite3_bind_int64(st, 1, next);
                int rc;
                bool atEnd = false;
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                    const sqlite3_int64 id = sqlite3_column_int64(st, 0);
                    take(st, 1);
                    if (id == kMax) {
                        atEnd = true;
                        break;
                    }
                    next = std::max(next, id + 1);
                }
                if (atEnd || rc == SQLITE_DONE) break;
                // `next` does not read: widen the step until a start does, then
                // narrow down to the first one that does.
                sqlite3_int64 bad = next, good = 0, step = 1;
                bool found = false;
                while (probes-- > 0) {
                    if (step > kMax - bad) break;
                    if (readsFrom(bad + step)) {
                        good = bad + step;
                        found = true;
                        break;
                    }
                    bad += step;
                    step = step > kMax / 2 ? kMax : step * 2;
                }
                if (!found) break;
                while (good - bad > 1 && probes-- > 0) {
                    const sqlite3_int64 mid = bad + (good - bad) / 2;
                    (readsFrom(mid) ? good : bad) = mid;
                }
                next = good;
            }
        }
    }
    sqlite3_close_v2(db);
    return rows;
}

// Caller holds the lock.
bool saveLocked(Store& s);

void memoryOnly(Store& s) {
    s.db = nullptr;
    s.file.clear();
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
    matchSideFileModes(path);

    OpenResult first = openAndLoad(path, s.values);
    if (first.db) {
        s.db = first.db;
        return true;
    }
    const std::string& reason = first.failure.reason;
    const bool existed = std::filesystem::exists(path, ec);

    if (first.failure.trouble == Trouble::InUse) {
        // Another copy of the game holds it: the file is sound, and moving it
        // aside would make the player's progress look lost on the next start.
        memoryOnly(s);
        s.values.clear();
        Log::error("Preferences store " + path.string() + " is in use by another process (" + reason +
                   "); left in place, and preferences are kept in memory only for this run");
        return false;
    }

    if (first.failure.trouble == Trouble::Unavailable) {
        // A full disk, a read-only file or folder, no permission, an I/O
        // error: nothing says the store is bad, so it stays exactly where it
        // is, and the next start (once the cause is gone) finds it whole.
        const bool read = first.loaded || (existed && readOnlyLoad(path, s.values));
        if (!read) s.values.clear();
        memoryOnly(s);
        std::string cause = reason;
        if (std::string system = systemCause(path); !system.empty()) cause += "; " + system;
        std::string what = !existed ? "could not be created"
                           : read   ? "cannot be written, read " + std::to_string(s.values.size()) + " preferences from it"
                                    : "could not be read";
        Log::error("Preferences store " + path.string() + " " + what + " (" + cause +
                   "); left in place, and progress will not be saved this run");
        return false;
    }

    // Damaged: keep what still reads, set the file aside, start a new one with it.
    Values kept = existed ? salvage(path) : Values();
    const std::filesystem::path aside = existed ? setAside(path) : std::filesystem::path();
    OpenResult fresh;
    if (!existed || !aside.empty()) fresh = openAndLoad(path, s.values);
    const std::string keptText = kept.empty() ? "started with empty preferences"
                                              : "kept the " + std::to_string(kept.size()) + " preferences that still read";
    if (fresh.db) {
        s.db = fresh.db;
        for (auto& [key, value] : kept) {
            s.pending[key] = value;
            s.values[key] = std::move(value);
        }
        Log::error("Preferences store " + path.string() + " could not be read (" + reason + "); moved it to " +
                   aside.string() + " and " + keptText);
        if (!s.pending.empty()) saveLocked(s);  // a failure logs itself; the rows stay pending
        return false;
    }
    memoryOnly(s);
    s.values = std::move(kept);
    Log::error("Preferences store " + path.string() + " could not be read (" + reason + ")" +
               (existed && aside.empty() ? ", could not be moved aside," : "") + " and " +
               (s.values.empty() ? "preferences" : "the " + std::to_string(s.values.size()) + " that still read") +
               " are kept in memory only for this run");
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

const char* typeName(int type) {
    switch (type) {
        case kTypeInt: return "int";
        case kTypeFloat: return "float";
        default: return "string";
    }
}

// The key's value if it is a T; otherwise the caller's default, with one log
// line the first time an unreadable stored value is asked for.
template <typename T>
std::optional<T> readTyped(std::string_view key) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ready();
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    if (auto* bad = std::get_if<Unreadable>(&it->second); bad && !bad->logged) {
        bad->logged = true;
        Log::warning("Preferences value \"" + shortened(std::string(key)) + "\" is not a valid " +
                     typeName(bad->type) + " (stored " + bad->stored + "); reading the default instead");
    }
    return std::nullopt;
}

bool bindValue(sqlite3_stmt* st, const Value& v) {
    int rc;
    if (const int* i = std::get_if<int>(&v)) {
        rc = sqlite3_bind_int(st, 2, kTypeInt);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(st, 3, *i);
    } else if (const float* f = std::get_if<float>(&v)) {
        rc = sqlite3_bind_int(st, 2, kTypeFloat);
        if (rc == SQLITE_OK) rc = std::isnan(*f) ? sqlite3_bind_null(st, 3) : sqlite3_bind_double(st, 3, *f);
    } else if (const std::string* str = std::get_if<std::string>(&v)) {
        rc = sqlite3_bind_int(st, 2, kTypeString);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text64(st, 3, str->data(), str->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        rc = SQLITE_MISUSE;  // never pending: only the game's own values are written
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
    // `message` is taken where the step failed: a later call (even a
    // successful one) replaces the connection's last error.
    auto failed = [&](const char* what, const std::string& message) {
        exec(db, "ROLLBACK");
        Log::error(std::string("Preferences could not be saved (") + what + ": " + message +
                   "); changes kept for the next save");
        return false;
    };
    int rc;
    if ((rc = exec(db, "BEGIN IMMEDIATE")) != SQLITE_OK) return failed("begin", describe(db, rc));
    if (s.clearAll && (rc = exec(db, "DELETE FROM prefs")) != SQLITE_OK) return failed("clear", describe(db, rc));
    {
        Statement put(db, kUpsertSql);
        if (!put.ok()) return failed("prepare", put.prepareError());
        Statement del(db, kDeleteSql);
        if (!del.ok()) return failed("prepare", del.prepareError());
        for (const auto& [key, change] : s.pending) {
            sqlite3_stmt* st = change ? put.get() : del.get();
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            if (sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK ||
                (change && !bindValue(st, *change)))
                return failed("bind", sqlite3_errmsg(db));
            if ((rc = sqlite3_step(st)) != SQLITE_DONE) return failed("write", describe(db, rc));
        }
    }
    if ((rc = exec(db, "COMMIT")) != SQLITE_OK) return failed("commit", describe(db, rc));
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
    return readTyped<int>(key).value_or(defaultValue);
}

float PlayerPrefs::getFloat(std::string_view key, float defaultValue) {
    return readTyped<float>(key).value_or(defaultValue);
}

std::string PlayerPrefs::getString(std::string_view key, std::string_view defaultValue) {
    auto v = readTyped<std::string>(key);
    return v ? std::move(*v) : std::string(defaultValue);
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
