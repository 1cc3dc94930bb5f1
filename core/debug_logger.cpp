/*
 * Engine log lines go from the thread that logs them into a locked inbox, and drainQueue moves
 * them on the main thread through HandleLog into LogData, which onGui draws as clickable rows.
 * awake decides which console holds Instance and onEnable then starts listening, so awake has to
 * come first. Both update and onGui drain the inbox, hidden or not, while taps are read just while
 * the console is hidden. Screenshots wait for the end of the frame, and their outcome returns as
 * log lines by the same path.
 */
#include "core/debug_logger.h"

#include <ctime>
#include <system_error>

#include "core/debug_settings.h"
#include "engine/core/paths.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/render_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"
#include "engine/ui/gui.h"

engine::Handle<DebugLogger> DebugLogger::Instance;

// The result becomes the row's StringType, which picks its name and colour in onGui. A value
// outside the listed cases leaves the switch and counts as a plain log.
int LogStorage::typeOf(engine::LogType type) {
    switch (type) {
        case engine::LogType::Error: return Error;
        case engine::LogType::Assert: return Assert;
        case engine::LogType::Warning: return Warning;
        case engine::LogType::Exception: return Exception;
        case engine::LogType::Log: break;
    }
    return Log;
}

const char* LogStorage::typeName(int type) {
    switch (type) {
        case Error: return "Error";
        case Assert: return "Assert";
        case Warning: return "Warning";
        case Exception: return "Exception";
        default: return "Log";
    }
}

void DebugLogger::forceOpen() {
    if (DebugLogger* console = Instance.get()) console->IsVisible = true;
}

void DebugLogger::forceHideCameras() {
    if (DebugLogger* console = Instance.get()) console->hideCameras();
}

void DebugLogger::awake() {
    engine::Object::dontDestroyOnLoad(gameObject());
    IsVisible = !Settings.StartHidden;
    // A second console removes its own component, not its game object, and returns before it
    // claims Instance or loads the access code.
    if (Instance && Instance.get() != this) {
        engine::Object::destroy(this);
        return;
    }
    Instance = this;
    accessCode_ = DebugSettings::load().accessCode;
}

void DebugLogger::onEnable() {
    // Needs awake to have set Instance, so a duplicate console does not listen. A listener_ of 0
    // or more means one is already registered, and a second would double each line.
    if (Instance.get() != this || listener_ >= 0) return;
    // The listener holds a weak pointer to the inbox instead of this: a call that arrives after
    // the component is gone fails to lock it and drops the line. It may run on any thread, so it
    // queues under the mutex and leaves LogData alone.
    std::weak_ptr<Inbox> inbox = inbox_;
    listener_ = engine::Log::addListener([inbox](const engine::LogMessage& message) {
        if (auto box = inbox.lock()) {
            std::lock_guard lock(box->mutex);
            box->lines.push_back(message);
        }
    });
}

// Both onDisable and onDestroy come here; the -1 makes a second call do nothing and lets onEnable
// register again.
void DebugLogger::stopListening() {
    if (listener_ < 0) return;
    engine::Log::removeListener(listener_);
    listener_ = -1;
}

void DebugLogger::onDisable() { stopListening(); }
void DebugLogger::onDestroy() {
    stopListening();
    // A duplicate being destroyed must not clear the handle of the console still in use.
    if (Instance.get() == this) Instance.reset();
}

void DebugLogger::drainQueue() {
    std::deque<engine::LogMessage> lines;
    {
        std::lock_guard lock(inbox_->mutex);
        // Swapping the whole queue out keeps the lock short: logging threads wait for the swap,
        // not for HandleLog, and lines that arrive meanwhile stay for the next drain.
        lines.swap(inbox_->lines);
    }
    for (const engine::LogMessage& m : lines) HandleLog(m.text, m.stackTrace, m.type);
}

void DebugLogger::HandleLog(const std::string& text, const std::string& stackTrace, engine::LogType type) {
    if (text == lastMessage)
        ++repeatedMessageCounter;
    else
        repeatedMessageCounter = 0;
    // With the default cut-off of 5, the first copy leaves the counter at 0 and the next four
    // raise it to 4, so five rows are kept; the sixth copy reaches 5 and returns here. The counter
    // keeps rising for the total that onGui shows.
    if (repeatedMessageCounter >= Settings.RepeatedMessageCutOff) return;
    // Trimming the front shifts the row indexes, so an open stack trace would jump to another row;
    // a new line closes it instead. Dropped repeats leave it open.
    targetingMessage = false;
    targetingMessageID = -1;
    // Lines that start with "Editor:" get no row but still become lastMessage, so they can end a
    // run of other lines. Beyond MaxLinesVisible the oldest rows go first.
    if (text.rfind("Editor:", 0) != 0) LogData.emplace_back(text, LogStorage::typeOf(type), stackTrace);
    while (static_cast<int>(LogData.size()) > Settings.MaxLinesVisible) LogData.erase(LogData.begin());
    lastMessage = text;
}

void DebugLogger::update() {
    drainQueue();
    if (!IsVisible) readTaps();
}

void DebugLogger::readTaps() {
    if (!engine::Input::getMouseButtonUp(0)) return;
    const engine::Vector3 p = engine::Input::mousePosition();
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    // On a 1000 by 800 screen, a release at (600, 100) is inside the across band (500 to 750) but
    // not the up band (400 to 600) and types '2'; (600, 500) types '4', and a release outside both
    // types '1'. The edges themselves count as outside.
    const bool across = p.x > 0.5f * w && p.x < 0.75f * w;
    const bool up = p.y > 0.5f * h && p.y < 0.75f * h;
    buttonString += static_cast<char>('1' + (across ? 1 : 0) + (up ? 2 : 0));
    while (buttonString.size() > static_cast<size_t>(DebugSettings::kCodeLength)) buttonString.erase(0, 1);
    // buttonString holds just the latest digits, so wrong taps before the code do not matter.
    // Clearing it means the whole code must be tapped again after the next hide.
    if (buttonString == accessCode_) {
        IsVisible = true;
        buttonString.clear();
    }
}

void DebugLogger::hideCameras() {
    for (engine::Camera* camera : engine::Object::findObjectsOfType<engine::Camera>()) {
        // Kept as handles because a camera may be destroyed before showCameras runs; that one is
        // then skipped.
        hiddenCameras.emplace_back(camera);
        camera->gameObject()->setActive(false);
    }
    camerasHiden = true;
}

void DebugLogger::showCameras() {
    for (const auto& camera : hiddenCameras)
        if (engine::Camera* c = camera.get()) c->gameObject()->setActive(true);
    hiddenCameras.clear();
    camerasHiden = false;
}

void DebugLogger::close() {
    // Cameras come back first, because the "Unhide" button disappears together with the console.
    if (camerasHiden) showCameras();
    if (Settings.AllowReopen)
        IsVisible = false;
    else
        setEnabled(false);
}

void DebugLogger::clear() {
    LogData.clear();
    repeatedMessageCounter = 0;
    targetingMessage = false;
    targetingMessageID = -1;
}

std::filesystem::path DebugLogger::nextScreenshotPath() {
    const std::filesystem::path folder = engine::Paths::dataDir() / "screenshots";
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::error_code ec;
    // The number separates shots taken within the same second. If exists itself fails it returns
    // false, which ends the loop instead of letting it spin.
    for (int n = 0;; ++n) {
        std::filesystem::path candidate = folder / ("DebugLogger_" + std::string(stamp) + "_" + std::to_string(n) + ".png");
        if (!std::filesystem::exists(candidate, ec)) return candidate;
    }
}

void DebugLogger::takeScreenshot() {
    startRoutine([this]() -> engine::Routine {
        co_await engine::endOfFrame();
        writeScreenshot();
    });
}

void DebugLogger::writeScreenshot() {
    engine::RenderSystem* render = engine::RenderSystem::instance();
    std::vector<engine::Color32> pixels;
    int w = 0, h = 0;
    if (!render || !render->backend().readScreen(pixels, w, h)) {
        engine::Log::warning("Screenshot not written: " +
                             (render ? "the " + render->backend().name() + " renderer draws nothing"
                                     : std::string("no renderer")));
        return;
    }
    // 24-bit: the screen has no transparency.
    for (engine::Color32& p : pixels) p.a = 255;
    const std::filesystem::path path = nextScreenshotPath();
    std::error_code ec;
    // A failure to make the folder is not tested here; it shows up as a failed writePng, which is
    // logged.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!engine::writePng(path, pixels, w, h)) {
        engine::Log::error("Screenshot not written: could not write " + path.string());
        return;
    }
    // The pixels are moved away here, so this must stay after writePng, which still reads them.
    lastScreenieTexture = std::make_shared<engine::Texture2D>(w, h, std::move(pixels));
    engine::Log::log("Screenshot written: " + path.string());
}

void DebugLogger::onGui() {
    // Drains again so that lines logged since update are drawn too. It has to happen before the
    // row loop, which uses indexes into LogData as message ids.
    drainQueue();
    if (!IsVisible) return;
    using engine::Color;
    using engine::Gui;
    using engine::Rect;
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    const float spacing = Settings.LabelSpacing;

    engine::GuiStyle line = Gui::skin().label;
    line.fontSize = Settings.FontSize;
    line.wordWrap = false;
    line.background = line.hoverBackground = line.activeBackground = Color::clear;
    engine::GuiStyle button = Gui::skin().button;
    button.fontSize = 30;
    // Draws the text in black, then again one pixel right and down in its own colour, so it stands
    // out from the scene behind.
    auto twice = [&](const Rect& r, const std::string& text, Color copy) {
        engine::GuiStyle shadow = line;
        shadow.textColor = Color::black;
        Gui::label(r, text, shadow);
        engine::GuiStyle top = line;
        top.textColor = copy;
        Gui::label(Rect(r.x + 1, r.y + 1, r.width, r.height), text, top);
    };

    if (camerasHiden)
        for (int i = 0; i < 4; ++i) Gui::box(Rect(0, 0, W, H));

    twice(Rect(10, spacing + 60, W - 20, 20), "Logger active. Click for detailed information.", Color(0, 0, 1, 1));
    float y = spacing + 60 + 20;
    for (size_t i = 0; i < LogData.size(); ++i) {
        const LogStorage& entry = LogData[i];
        const std::string text = std::string(i % 2 == 0 ? "**" : "xx") + LogStorage::typeName(entry.StringType) + " " +
                                 entry.VisibleString;
        Color copy;
        switch (entry.StringType) {
            case LogStorage::Error: copy = Color(1, 0, 0, 1); break;
            case LogStorage::Assert: copy = Color(0, 1, 0, 1); break;
            case LogStorage::Warning: copy = Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 1); break;
            case LogStorage::Exception: copy = Color(0, 1, 1, 1); break;
            default: copy = i % 2 == 0 ? Color(0.8f, 0.8f, 1, 1) : Color(0.9f, 0.9f, 1, 1); break;
        }
        const engine::Vector2 size = line.calcSize(text);
        engine::GuiStyle shadow = line;
        shadow.textColor = Color::black;
        engine::GuiStyle top = line;
        top.textColor = copy;
        // The single | makes both buttons run: with || a press on the first would skip drawing the
        // second. A press on either selects the row.
        const bool pressed = Gui::button(Rect(10, y, size.x, size.y), text, shadow) |
                             Gui::button(Rect(11, y + 1, size.x, size.y), text, top);
        if (pressed) {
            targetingMessage = true;
            targetingMessageID = static_cast<int>(i);
        }
        y += size.y + spacing;
        // Tested after the press above, so a trace opens in the same pass; y then moves past it
        // and pushes the later rows down.
        if (targetingMessage && targetingMessageID == static_cast<int>(i) && !entry.StackTrace.empty()) {
            engine::GuiStyle trace = line;
            trace.textColor = Color(0.8f, 0.8f, 1, 1);
            const engine::Vector2 traceSize = trace.calcSize(entry.StackTrace);
            Gui::label(Rect(10, y, traceSize.x, traceSize.y), entry.StackTrace, trace);
            y += traceSize.y + spacing;
        }
    }
    // Appears with the first dropped copy: by default the sixth identical line reads x5, since the
    // counter leaves out the first.
    if (repeatedMessageCounter >= Settings.RepeatedMessageCutOff)
        twice(Rect(10, y, W - 20, 20), "Repeated message clamped! x" + std::to_string(repeatedMessageCounter),
              Color(0.6f, 1, 1, 1));

    // "Move" shifts the whole button block to uncover what lies under it: "Close" goes from y 60
    // to y 348 and back.
    const float top = static_cast<float>(buttonToggle);
    if (Gui::button(Rect(W - 110, top + 60, 100, 40), "Close", button)) close();
    if (Gui::button(Rect(W - 220, top + 60, 100, 40), "Clear", button)) clear();
    if (Gui::button(Rect(W - 330, top + 60, 100, 40), "Move", button)) buttonToggle = buttonToggle == 288 ? 0 : 288;
    if (Gui::button(Rect(W - 330, top + 120, 150, 40), camerasHiden ? "Unhide" : "Hide Cam", button)) {
        if (camerasHiden)
            showCameras();
        else
            hideCameras();
    }
    if (Gui::button(Rect(W - 160, top + 120, 150, 40), "Screenie", button)) takeScreenshot();
}
