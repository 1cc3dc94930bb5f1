#pragma once
// Start-up of the display: the platform system (window and input) and the
// render system for one of three modes, added to the frame loop in that order.
//
//   "windowed"   an SDL window with an OpenGL 3.3 core context; keyboard,
//                mouse and game controllers
//   "offscreen"  no window and no SDL video: Mesa's software renderer on a
//                surfaceless EGL context, frames drawn into a framebuffer and
//                read back for screenshots; input only injected
//   "headless"   nothing opened, nothing drawn; render state kept, input injected
//
// A mode that cannot start falls back (windowed -> offscreen -> headless) with
// a log line, so a machine without a display still runs.
//
//   DisplaySystems d = addDisplaySystems("offscreen");
//   ... run frames ...
//   d.render->saveScreenshot("shot.png");  // false (logged) when headless
//
// Vsync follows QualitySettings::vSyncCount (1 by default), so in a window the
// swap already paces frames; Application::targetFrameRate is the host loop's to apply.

#include <string>
#include <string_view>

namespace engine {

class EngineSystem;
class RenderSystem;

struct DisplayOptions {
    int width = 1280;
    int height = 720;
    std::string title = "citydrive";
    bool fullscreen = false;
};

struct DisplaySystems {
    EngineSystem* platform = nullptr;
    RenderSystem* render = nullptr;
    std::string mode;  // the mode that started
};

DisplaySystems addDisplaySystems(std::string_view mode, const DisplayOptions& options = {});

}  // namespace engine
