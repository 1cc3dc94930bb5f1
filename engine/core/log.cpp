/*
 * Prints each message to standard output when that is enabled, then passes it to the registered
 * listeners in id order, which is the order they were added. One mutex guards the shared registry
 * and stays held during the calls, so lines from different threads reach listeners one at a time.
 * A thread-local flag marks the thread doing this; on that thread, adding or removing listeners is
 * queued and applied after the loop. LogCapture is built on top as a listener that stores copies
 * of messages.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, LogListener> listeners;
    int nextId = 1;
    bool console = true;
    // Listener changes asked for by a listener while the lines are handed out.
    std::vector<std::pair<int, LogListener>> addedWhileDispatching;
    std::vector<int> removedWhileDispatching;
};

// True on the thread that is handing a line to the listeners (it holds the
// lock). A listener that logs, directly or through engine code that reports a
// failure (a sink that cannot write), would otherwise wait on its own lock.
thread_local bool tDispatching = false;

void print(const Registry& r, LogType type, const std::string& text) {
    if (!r.console) return;
    std::FILE* out = stdout;
    if (type == LogType::Log) {
        std::fprintf(out, "%s\n", text.c_str());
    } else {
        std::fprintf(out, "[%s] %s\n", logTypeName(type), text.c_str());
    }
    std::fflush(out);
}

Registry& registry() {
    static Registry* r = new Registry();  // outlives static destructors that may still log
    return *r;
}

}  // namespace

const char* logTypeName(LogType type) {
    switch (type) {
        case LogType::Log: return "Log";
        case LogType::Warning: return "Warning";
        case LogType::Error: return "Error";
        case LogType::Exception: return "Exception";
        case LogType::Assert: return "Assert";
    }
    return "Log";
}

void Log::log(std::string_view text) { write(LogType::Log, text); }
void Log::warning(std::string_view text) { write(LogType::Warning, text); }
void Log::error(std::string_view text) { write(LogType::Error, text); }

void Log::write(LogType type, std::string_view text, std::string_view stackTrace) {
    auto& r = registry();
    LogMessage message{std::string(text), std::string(stackTrace), type};
    // Tested before locking, because this thread already holds the mutex and std::mutex can't be
    // locked twice by one thread.
    if (tDispatching) {
        // Said by a listener: printed, but not handed round again (that could never end).
        print(r, type, message.text);
        return;
    }
    std::lock_guard lock(r.mutex);
    print(r, type, message.text);
    // Declared after the lock, so its destructor runs first and merges the queued changes while
    // the mutex is still held, even if a listener throws.
    struct Dispatching {
        Registry& r;
        explicit Dispatching(Registry& reg) : r(reg) { tDispatching = true; }
        ~Dispatching() {
            tDispatching = false;
            for (auto& [id, listener] : r.addedWhileDispatching) r.listeners.emplace(id, std::move(listener));
            r.addedWhileDispatching.clear();
            for (int id : r.removedWhileDispatching) r.listeners.erase(id);
            r.removedWhileDispatching.clear();
        }
    } dispatching(r);
    for (auto& [id, listener] : r.listeners) {
        // A removal takes effect within the current line: if listener 1 removes listener 3, 3 is
        // skipped here and erased from the map afterwards.
        if (std::find(r.removedWhileDispatching.begin(), r.removedWhileDispatching.end(), id) !=
            r.removedWhileDispatching.end())
            continue;
        listener(message);
    }
}

int Log::addListener(LogListener listener) {
    auto& r = registry();
    if (tDispatching) {  // from inside a listener: this thread holds the lock
        int id = r.nextId++;
        // The id is valid at once, but the new listener first hears the next line.
        r.addedWhileDispatching.emplace_back(id, std::move(listener));
        return id;
    }
    std::lock_guard lock(r.mutex);
    int id = r.nextId++;
    r.listeners.emplace(id, std::move(listener));
    return id;
}

void Log::removeListener(int id) {
    auto& r = registry();
    if (tDispatching) {
        r.removedWhileDispatching.push_back(id);
        // Covers a listener added and removed during the same line; erasing its id from the map
        // later then does nothing.
        std::erase_if(r.addedWhileDispatching, [id](const auto& p) { return p.first == id; });
        return;
    }
    std::lock_guard lock(r.mutex);
    r.listeners.erase(id);
}

void Log::setConsoleOutput(bool enabled) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.console = enabled;
}

void Log::resetForTests() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.listeners.clear();
    r.console = true;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogMessage> messages;
};

LogCapture::LogCapture() : state_(new State()) {
    // Captures the state pointer, not the capture object. The callback runs on whichever thread
    // logs, hence the state's own mutex.
    id_ = Log::addListener([s = state_](const LogMessage& m) {
        std::lock_guard lock(s->mutex);
        s->messages.push_back(m);
    });
}

LogCapture::~LogCapture() {
    // Must come before the delete: it waits for another thread's dispatch to finish, so no
    // callback can still touch the state.
    Log::removeListener(id_);
    delete state_;
}

std::vector<LogMessage> LogCapture::messages() const {
    std::lock_guard lock(state_->mutex);
    return state_->messages;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> out;
    for (auto& m : state_->messages) out.push_back(m.text);
    return out;
}

size_t LogCapture::count(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    // Counts messages, not occurrences: "ab ab" adds one for "ab", and an empty fragment matches
    // every message.
    return std::count_if(state_->messages.begin(), state_->messages.end(),
                         [&](const LogMessage& m) { return m.text.find(fragment) != std::string::npos; });
}

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->messages.clear();
}

}  // namespace engine
