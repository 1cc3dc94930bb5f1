// citydrive: boots the engine, opens the preferences store, registers the
// content, loads the first scene and runs frames until --frames or a quit.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include "app/boot.h"
#include "app/options.h"
#include "engine/core/log.h"
#include "engine/scene/application.h"

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void onSignal(int) { g_interrupted = true; }

}  // namespace

int main(int argc, char** argv) {
    citydrive_app::ParseResult parsed = citydrive_app::parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "citydrive: %s\n", parsed.error.c_str());
        return 2;
    }
    const citydrive_app::Options& opt = parsed.options;
    if (opt.help) {
        std::fputs(citydrive_app::usage(), stdout);
        return 0;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    citydrive_app::Session session = citydrive_app::start(opt);
    if (!session.ok()) {
        std::fprintf(stderr, "citydrive: %s\n", session.error.c_str());
        return 1;
    }
    long long frames = 0;
    while (!engine::Application::quitRequested() && !g_interrupted) {
        if (opt.frames >= 0 && frames >= opt.frames) break;
        citydrive_app::runFrame(session);
        ++frames;
    }
    engine::Log::log("Ran " + std::to_string(frames) + " frames");

    int exitCode = 0;
    // The renderer reports the written file itself; a missing picture must not pass for a written one.
    if (!opt.screenshot.empty() && !(session.writeScreenshot && session.writeScreenshot(opt.screenshot))) {
        std::fprintf(stderr, "citydrive: screenshot not written: no frame was drawn\n");
        exitCode = 1;
    }

    citydrive_app::stop(session);
    return exitCode;
}
