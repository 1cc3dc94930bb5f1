#pragma once
// The engine log. Every line goes to the registered listeners (the console
// printer is one of them); listeners may be added from any thread and are
// called on the thread that logs, under the log's lock, so they must be quick.
// A line a listener logs itself is printed but not handed to the listeners
// again; a listener may add or remove listeners (itself included).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error, Exception, Assert };

const char* logTypeName(LogType type);

struct LogMessage {
    std::string text;
    std::string stackTrace;  // may be empty
    LogType type = LogType::Log;
};

using LogListener = std::function<void(const LogMessage&)>;

class Log {
public:
    static void log(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogType type, std::string_view text, std::string_view stackTrace = {});

    // Returns an id for removeListener.
    static int addListener(LogListener listener);
    static void removeListener(int id);

    // Standard output printing is on by default; tests that capture lines may turn it off.
    static void setConsoleOutput(bool enabled);

    // Drops every listener but the console; for tests.
    static void resetForTests();
};

// Collects log lines while alive; for tests and tools that need to see what was said.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogMessage> messages() const;
    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    size_t count(std::string_view fragment) const;
    void clear();

private:
    struct State;
    State* state_;
    int id_;
};

}  // namespace engine
