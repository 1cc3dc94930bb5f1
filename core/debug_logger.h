#pragma once
// The on-screen log console for testers. It survives scene loads, receives
// every engine log line (from any thread: lines are queued under a lock and
// taken in on the main thread, in order per thread), keeps the latest ones,
// drops runs of identical lines, and draws itself with the immediate GUI.
// Hidden, it is revealed by tapping the access code: each release of the
// pointer types one digit by where it lands (inside or outside the band
// from half to three quarters of the screen, across and up).

#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

struct LoggerSettings {
    // "Close" only hides (the taps reveal it again); false switches the console off for the run.
    bool AllowReopen = true;
    bool StartHidden = false;
    int MaxLinesVisible = 20;
    float LabelSpacing = 4.0f;
    int FontSize = 18;
    // Identical lines in a row kept before the rest are dropped.
    int RepeatedMessageCutOff = 5;
};

struct LogStorage {
    // The engine's log types as the console numbers them.
    enum Type { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

    LogStorage(std::string visibleString, int stringType, std::string stackTrace)
        : VisibleString(std::move(visibleString)), StringType(stringType), StackTrace(std::move(stackTrace)) {}

    std::string VisibleString;
    int StringType;
    std::string StackTrace;

    static int typeOf(engine::LogType type);
    static const char* typeName(int type);
};

class DebugLogger : public engine::ComponentOf<DebugLogger> {
public:
    static engine::Handle<DebugLogger> Instance;

    bool IsVisible = false;
    LoggerSettings Settings;
    std::vector<LogStorage> LogData;
    std::string lastMessage;
    int repeatedMessageCounter = 0;
    bool targetingMessage = false;
    int targetingMessageID = -1;
    // Vertical offset of the button block: 0 or 288 pixels.
    int buttonToggle = 0;
    // The digits of the recent taps.
    std::string buttonString;
    std::vector<engine::Handle<engine::Camera>> hiddenCameras;
    bool camerasHiden = false;
    engine::Texture2DPtr lastScreenieTexture;

    // Class-wide; nothing without a console.
    static void forceOpen();
    static void forceHideCameras();

    // The message intake (main thread).
    void HandleLog(const std::string& text, const std::string& stackTrace, engine::LogType type);
    // Takes in the lines queued since the last call.
    void drainQueue();
    void hideCameras();
    void showCameras();
    void close();
    void clear();
    // After this frame is drawn: the screen as a PNG in the data folder's
    // "screenshots" folder, named by UTC time and a number (never over an
    // earlier one); the outcome is logged either way.
    void takeScreenshot();
    // Where the next screenshot would go.
    static std::filesystem::path nextScreenshotPath();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;
    void onGui() override;

    static void resetStatics() { Instance.reset(); }

private:
    void readTaps();
    void writeScreenshot();
    void stopListening();

    int listener_ = -1;
    std::string accessCode_;
    // Lines heard on any thread, waiting for the main thread; shared with the
    // listener, which may outlive the component by a moment.
    struct Inbox {
        std::mutex mutex;
        std::deque<engine::LogMessage> lines;
    };
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
};
