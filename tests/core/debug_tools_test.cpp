// The testers' tools: the log console (intake, reveal by taps, buttons,
// screenshots, lines from other threads), the debug panel and its buttons,
// the build settings file, and the frame-rate label.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "core/debug_logger.h"
#include "core/debug_settings.h"
#include "core/debug_tools.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_system.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/scene/time.h"
#include "engine/ui/ui_label.h"
#include "hud/instructor.h"
#include "tests/core/core_fixture.h"
#include "world/collecty_coin.h"

namespace {

using engine::GameObject;

// Helpers shared by the console, panel, settings file and frame-rate tests. Files go to the
// fixture's data folder, and taps go through the engine's injected input instead of calling the
// console directly.
class DebugToolsTest : public CoreTest {
protected:
    // A console as the layouts make it: its settings in place before it wakes.
    DebugLogger* addConsole(bool startHidden = true) {
        GameObject* go = GameObject::create("DebugLogger");
        // The object is switched off while the component is added, so StartHidden is already set
        // when activation wakes the console.
        go->setActive(false);
        auto* console = go->addComponent<DebugLogger>();
        console->Settings.StartHidden = startHidden;
        go->setActive(true);
        return console;
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the caller loads it. An earlier file is replaced, not added to.
    static void writeDebugFile(const std::string& text) {
        std::ofstream(engine::Paths::dataDir() / DebugSettings::kFileName) << text;
    }
    // One press and release of the pointer at a screen point (y up).
    void tap(float x, float y) {
        // The press and the release each get a frame of their own. Both in one frame would leave
        // the button up by the time the frame looked at it.
        engine::Input::injectMousePosition({x, y});
        engine::Input::injectMouseButton(0, true);
        frame();
        engine::Input::injectMouseButton(0, false);
        frame();
    }
    // Where each digit is typed on a 1280 x 720 screen.
    void tapDigit(char digit) {
        // The digits form a two by two grid: 1 at the lower left (200, 100), 2 at the lower right
        // (800, 100), 3 at the upper left (200, 450) and 4 at the upper right (800, 450).
        const bool across = digit == '2' || digit == '4', up = digit == '3' || digit == '4';
        tap(across ? 800.0f : 200.0f, up ? 450.0f : 100.0f);
    }
    static std::vector<std::string> stored(const DebugLogger& c) {
        std::vector<std::string> out;
        for (const LogStorage& s : c.LogData) out.push_back(s.VisibleString);
        return out;
    }
};

TEST_F(DebugToolsTest, RepeatsAreClampedAfterFiveEditorLinesAreHiddenAndTheOldestGoesPastTwenty) {
    DebugLogger* console = addConsole(false);
    // Drops whatever was listed while the console started, so that the sizes below count this
    // test's lines alone.
    console->LogData.clear();
    // The first "same" is new and the other six are repeats, so the counter ends at 6. Lines stop
    // being stored after five, yet the repeats go on being counted.
    for (int i = 0; i < 7; ++i) console->HandleLog("same", "", engine::LogType::Warning);
    EXPECT_EQ(console->LogData.size(), 5u);
    EXPECT_EQ(console->repeatedMessageCounter, 6) << "the notice reads \"Repeated message clamped! x6\"";
    EXPECT_EQ(console->LogData.back().StringType, LogStorage::Warning);

    // A selection is set up by hand, to show that the next different line both clears it and
    // restarts the repeat count.
    console->targetingMessage = true;
    console->targetingMessageID = 2;
    console->HandleLog("other", "at somewhere", engine::LogType::Error);
    EXPECT_EQ(console->LogData.size(), 6u);
    EXPECT_EQ(console->repeatedMessageCounter, 0);
    EXPECT_FALSE(console->targetingMessage) << "a new line clears the selection";
    EXPECT_EQ(console->targetingMessageID, -1);
    EXPECT_EQ(console->LogData.back().StackTrace, "at somewhere");

    // "Editor:" lines are not listed, but a repeat of one counts as a repeat.
    console->HandleLog("Editor: busy", "", engine::LogType::Log);
    // The second call matches lastMessage, so the counter goes from 0 to 1 although neither line
    // was stored and the list stays at six.
    console->HandleLog("Editor: busy", "", engine::LogType::Log);
    EXPECT_EQ(console->LogData.size(), 6u);
    EXPECT_EQ(console->repeatedMessageCounter, 1);
    EXPECT_EQ(console->lastMessage, "Editor: busy");

    console->LogData.clear();
    for (int i = 1; i <= 21; ++i) console->HandleLog("line " + std::to_string(i), "", engine::LogType::Log);
    ASSERT_EQ(console->LogData.size(), 20u);
    EXPECT_EQ(console->LogData.front().VisibleString, "line 2");
    EXPECT_EQ(console->LogData.back().VisibleString, "line 21");
}

TEST_F(DebugToolsTest, TheHiddenConsoleOpensToItsCodeTappedAfterAWrongTapAndTapsWhileOpenAreNotTyped) {
    engine::Engine::addSystem(std::make_unique<engine::HeadlessPlatformSystem>());
    DebugLogger* console = addConsole();
    EXPECT_FALSE(console->IsVisible) << "starts hidden";
    const std::string code = DebugSettings::defaults().accessCode;
    // Picks a digit that differs from the first one of the code, whatever the code is. The full
    // code typed after it must still open the console, so a wrong tap may not spoil the attempt
    // that follows.
    tapDigit(code[0] == '1' ? '2' : '1');  // a wrong start
    for (char digit : code) {
        // Checked before each tap, so opening on anything short of the last digit fails the test.
        EXPECT_FALSE(console->IsVisible);
        tapDigit(digit);
    }
    EXPECT_TRUE(console->IsVisible);
    EXPECT_EQ(console->buttonString, "");
    tapDigit('3');
    EXPECT_EQ(console->buttonString, "") << "taps on an open console are not typed";

    // "Close" hides it for the taps to open again; without AllowReopen it is off for the run.
    console->close();
    EXPECT_FALSE(console->IsVisible);
    EXPECT_TRUE(console->enabled());
    // Shown again directly instead of through the code, since only the effect of closing without
    // AllowReopen matters from here on.
    console->IsVisible = true;
    console->Settings.AllowReopen = false;
    console->close();
    EXPECT_FALSE(console->enabled());
    // The whole code is tapped again, the very input that opened the console earlier, and now it
    // must do nothing.
    for (char digit : code) tapDigit(digit);
    EXPECT_FALSE(console->enabled()) << "off for the run: neither drawn nor listening to taps";
    EXPECT_EQ(console->buttonString, "");
}

TEST_F(DebugToolsTest, LinesLoggedOnFourThreadsAllArriveInOrderPerThread) {
    DebugLogger* console = addConsole(false);
    // The four threads send 4000 lines in all, so the limit is raised above that; otherwise the
    // oldest would be dropped and the counts at the end would fall short.
    console->Settings.MaxLinesVisible = 5000;
    frame();
    console->LogData.clear();
    engine::Log::setConsoleOutput(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // Each line carries its thread and its own number, as in "t2 17". No two are equal, so
            // none can be lost to the repeat clamp.
            for (int i = 0; i < 1000; ++i) engine::Log::log("t" + std::to_string(t) + " " + std::to_string(i));
        });
    // The main thread keeps drawing while they log.
    for (int f = 0; f < 20; ++f) frame();
    // Every thread has to finish before the last frame, which lets the console take in lines that
    // were still waiting when the drawing loop ended.
    for (auto& th : threads) th.join();
    frame();
    engine::Log::setConsoleOutput(true);
    int next[4] = {0, 0, 0, 0};
    for (const LogStorage& s : console->LogData) {
        // Skips lines from elsewhere. The length test comes first, so that reading the first two
        // characters stays in range.
        if (s.VisibleString.size() < 3 || s.VisibleString[0] != 't') continue;
        const int t = s.VisibleString[1] - '0';
        // next[t] is the number expected next from thread t, so a missing, doubled or swapped line
        // fails here. How the threads interleave with one another is left open.
        ASSERT_EQ(s.VisibleString, "t" + std::to_string(t) + " " + std::to_string(next[t]));
        ++next[t];
    }
    for (int t = 0; t < 4; ++t) EXPECT_EQ(next[t], 1000) << t;
}

TEST_F(DebugToolsTest, HidingTheCamerasSwitchesTheirObjectsOffAndShowingBringsBackThoseThatStillExist) {
    DebugLogger* console = addConsole(false);
    GameObject* a = GameObject::create("cam_a");
    a->addComponent<engine::Camera>();
    GameObject* b = GameObject::create("cam_b");
    b->addComponent<engine::Camera>();
    DebugLogger::forceHideCameras();
    EXPECT_TRUE(console->camerasHiden);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    // One hidden object is gone before the cameras are shown again, so the console has to pass
    // over it and still restore the other.
    engine::Object::destroyImmediate(b);
    console->close();  // shows them again first
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(console->camerasHiden);
}

TEST_F(DebugToolsTest, AHeadlessScreenshotIsRefusedWithALine) {
    DebugLogger* console = addConsole(false);
    engine::Engine::addSystem(std::make_unique<engine::RenderSystem>(std::make_unique<engine::HeadlessRenderBackend>()));
    engine::LogCapture log;
    console->takeScreenshot();
    frame();
    EXPECT_TRUE(log.contains("Screenshot not written: the headless renderer draws nothing"));
    // Refusal leaves no trace on disk: not even the folder for the pictures is made.
    EXPECT_FALSE(std::filesystem::exists(engine::Paths::dataDir() / "screenshots"));
}

TEST_F(DebugToolsTest, OffscreenScreenshotsAreScreenSizedPngsThatNeverOverwriteEachOther) {
    std::string error;
    // The screen and the backend get the same size, which the picture's width and height are
    // compared with at the end.
    engine::Screen::setSize(320, 200);
    auto backend = engine::createOffscreenGlBackend(320, 200, error);
    // A machine that can't create the offscreen context skips the test instead of failing it.
    if (!backend) GTEST_SKIP() << "no EGL surfaceless context: " << error;
    engine::Engine::addSystem(std::make_unique<engine::RenderSystem>(std::move(backend)));
    GameObject::create("eye")->addComponent<engine::Camera>()->clearFlags = engine::CameraClearFlags::SolidColor;
    DebugLogger* console = addConsole(false);
    engine::LogCapture log;
    // The two requests follow each other within two frames, so they usually fall in the same
    // second, where a file name made from the time alone would clash.
    console->takeScreenshot();
    frame();
    console->takeScreenshot();
    frame();
    std::vector<std::filesystem::path> shots;
    for (const auto& e : std::filesystem::directory_iterator(engine::Paths::dataDir() / "screenshots"))
        shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 2u) << "two in the same second are both kept";
    for (const auto& p : shots) {
        EXPECT_EQ(p.extension(), ".png");
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        EXPECT_EQ(p.filename().string().rfind("DebugLogger_", 0), 0u) << p;
    }
    EXPECT_EQ(log.count("Screenshot written: "), 2u);
    ASSERT_TRUE(console->lastScreenieTexture);
    EXPECT_EQ(console->lastScreenieTexture->width(), 320);
    EXPECT_EQ(console->lastScreenieTexture->height(), 200);
}

TEST_F(DebugToolsTest, TheDebugPanelOpensOnThePressAfterTheBuildsCountAndItsButtonsShiftProgress) {
    DebugLogger* console = addConsole();
    GameObject* panel = GameObject::create("Debug_Panel");
    panel->setActive(false);
    auto* menu = GameObject::create("title")->addComponent<DebugMenu>();
    menu->debugGo = panel;
    frame();
    // The configured number of presses is used up with the panel still closed; it is the press
    // after those that opens it.
    for (int i = 0; i < DebugSettings::defaults().pressCount; ++i) menu->PressDebug();
    EXPECT_FALSE(panel->activeSelf());
    menu->PressDebug();
    EXPECT_TRUE(panel->activeSelf());
    menu->HideDebug();
    EXPECT_FALSE(panel->activeSelf());
    // Hiding the panel doesn't start the count again, so a single press is enough now.
    menu->PressDebug();
    EXPECT_TRUE(panel->activeSelf()) << "every further press shows it";

    auto* handler = panel->addComponent<DebugHandler>();
    engine::LogCapture log;
    // Sent by method name with a string argument, so the handler's message binding is tested too;
    // the later presses call the method directly.
    panel->sendMessage("buttonPressed", engine::MessageArg(std::string("add_distance")));
    EXPECT_FLOAT_EQ(Instructor::distanceDriven(), 5000.0f);
    EXPECT_TRUE(console->IsVisible);
    EXPECT_TRUE(log.contains("Added 5km. Distance is now 5000"));
    handler->buttonPressed("sub_distance");
    // The first removal takes 5000 down to 0, and the second would give -5000 if the distance
    // weren't held at zero.
    handler->buttonPressed("sub_distance");
    EXPECT_FLOAT_EQ(Instructor::distanceDriven(), 0.0f) << "never below zero";
    EXPECT_TRUE(log.contains("Removed 5km. Distance is now 0"));
    handler->buttonPressed("unlock_all");
    EXPECT_EQ(CollectyCoin::getHighestNosCache(0), 150);
    EXPECT_TRUE(log.contains("Got 150 NOS"));
    handler->buttonPressed("clear_settings");
    EXPECT_TRUE(ClearSettings::forceClear);
    ClearSettings::resetStatics();
}

TEST_F(DebugToolsTest, TheDataFoldersDebugFileChangesTheSettingsAndABadValueKeepsItsDefault) {
    const DebugSettings& defaults = DebugSettings::defaults();
    EXPECT_TRUE(DebugSettings::isValidCode(defaults.accessCode));
    // Each row gives the file, the settings expected from it and the number of complaints logged.
    // Fields are judged separately: a code containing a 5 is refused with one complaint while its
    // pressCount of 3 still counts. An unquoted code and a count of 2.5 are two bad values, so two
    // complaints. Text that isn't JSON, or isn't an object, costs one complaint and leaves both
    // defaults.
    struct Case {
        const char* file;
        std::string code;
        int presses;
        size_t complaints;
    } cases[] = {
        {R"({"accessCode": "1111222233334444", "pressCount": 3})", "1111222233334444", 3, 0},
        {R"({"accessCode": "1111222233335555", "pressCount": 3})", defaults.accessCode, 3, 1},
        {R"({"accessCode": "12341234", "pressCount": -2})", defaults.accessCode, defaults.pressCount, 2},
        {R"({"accessCode": 1234123412341234, "pressCount": 2.5})", defaults.accessCode, defaults.pressCount, 2},
        {R"({"pressCount": 12})", defaults.accessCode, 12, 0},
        {R"(not json)", defaults.accessCode, defaults.pressCount, 1},
        {R"([1, 2])", defaults.accessCode, defaults.pressCount, 1},
    };
    for (const Case& c : cases) {
        writeDebugFile(c.file);
        engine::LogCapture log;
        const DebugSettings s = DebugSettings::load();
        EXPECT_EQ(s.accessCode, c.code) << c.file;
        EXPECT_EQ(s.pressCount, c.presses) << c.file;
        EXPECT_EQ(log.count("Debug settings"), c.complaints) << c.file;
    }
    // With no file at all, the code is the default one.
    std::filesystem::remove(engine::Paths::dataDir() / DebugSettings::kFileName);
    EXPECT_EQ(DebugSettings::load().accessCode, defaults.accessCode);

    // The panel counts by the file's number.
    writeDebugFile(R"({"pressCount": 1})");
    // With a pressCount of 1, the first press leaves the panel closed and the second opens it.
    GameObject* panel = GameObject::create("Debug_Panel");
    panel->setActive(false);
    auto* menu = GameObject::create("title")->addComponent<DebugMenu>();
    menu->debugGo = panel;
    frame();
    menu->PressDebug();
    EXPECT_FALSE(panel->activeSelf());
    menu->PressDebug();
    EXPECT_TRUE(panel->activeSelf());
}

class FpsTest : public DebugToolsTest {
protected:
    // The label is added before the counter, which switches itself off when it finds none on its
    // object.
    HUDFPS* addLabel() {
        GameObject* go = GameObject::create("fps");
        label = go->addComponent<engine::UILabel>();
        return go->addComponent<HUDFPS>();
    }
    // Points to the label made last, so a second addLabel() moves the checks on to the new one.
    engine::UILabel* label = nullptr;
};

TEST_F(FpsTest, ReadingsOfHalfASecondShowNewestFirstAndKeepFive) {
    HUDFPS* fps = addLabel();
    // 32 frames of 1/64 s make exactly half a second. Powers of two add up without rounding, so
    // the interval ends on the expected frame.
    for (int i = 0; i < 32; ++i) engine::Engine::runFrame(1.0f / 64.0f);
    EXPECT_EQ(label->text(), "64.00 FPS");
    for (float dt : {1.0f / 32.0f, 1.0f / 16.0f, 1.0f / 8.0f, 1.0f / 4.0f, 1.0f / 128.0f}) {
        // The number of frames that fills half a second at this step: 16, 8, 4, 2 and then 64,
        // giving one reading for each step.
        const int n = static_cast<int>(0.5f / dt);
        for (int i = 0; i < n; ++i) engine::Engine::runFrame(dt);
    }
    ASSERT_EQ(fps->vals.size(), 5u) << "the sixth reading drops the oldest";
    EXPECT_EQ(label->text(), "128.00 FPS | 4.00 FPS | 8.00 FPS | 16.00 FPS | 32.00 FPS");
}

TEST_F(FpsTest, NoRealTimePassingKeepsTheLastReadingAndNoLabelSwitchesItOff) {
    HUDFPS* fps = addLabel();
    fps->fixedMode = true;
    // 25 steps of 0.02 s fill the half second, and 25 / 0.5 gives 50.
    for (int i = 0; i < 25; ++i) engine::Engine::runFrame(0.02f);
    EXPECT_EQ(label->text(), "50.00 FPS") << "counted by physics steps";
    // An interval that ends with no real time in it has nothing to divide by.
    HUDFPS* every = addLabel();
    // With an interval of zero, a reading falls due on every frame, including those in which no
    // time passes.
    every->updateInterval = 0.0f;
    engine::Engine::runFrame(1.0f / 64.0f);
    EXPECT_EQ(label->text(), "64.00 FPS");
    for (int i = 0; i < 3; ++i) engine::Engine::runFrame(0.0f);
    EXPECT_EQ(label->text(), "64.00 FPS");
    // The three empty frames added no reading, so the list still holds just the one from the 1/64
    // s frame.
    EXPECT_EQ(every->vals.size(), 1u);

    engine::LogCapture log;
    GameObject* bare = GameObject::create("bare_fps");
    auto* lonely = bare->addComponent<HUDFPS>();
    frame();
    EXPECT_TRUE(log.contains("UtilityFramesPerSecond needs a GUIText component!"));
    EXPECT_FALSE(lonely->enabled());
}

}  // namespace
