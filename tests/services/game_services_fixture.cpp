/*
 * Gives each test a run of its own: class-wide state is reset, and a private folder and
 * preferences store are opened before any manager is built. SetUp and restart both go through
 * freshRun, but only SetUp empties the folder and the preferences, which is how a restart keeps
 * the player's data. Tests then drive the engine by hand, in steps of a sixtieth of a second. The
 * feed server answers requests while the test changes its routes, so both sides share the routes
 * and counts under one mutex.
 */
#include "tests/services/game_services_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

#include "engine/core/paths.h"
#include "engine/core/preferences.h"
#include "engine/scene/application.h"
#include "engine/scene/frame_loop.h"
#include "engine/services/curl_http_client.h"
#include "engine/services/platform_services.h"
#include "services/firebase_manager.h"
#include "tests/support/statics.h"

// The fill gives all four channels the shade, then every fourth byte from index 3 is made opaque:
// shade 10 yields pixels of 10, 10, 10, 255.
std::string testPng(int w, int h, unsigned char shade) {
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4, shade);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
        },
        &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

// Changes not yet saved are absent from the result, but opening the copy saves them to the real
// store, so a second call would see them.
int storedIntAfterCrash(const std::string& key, int defaultValue) {
    const std::filesystem::path store = engine::PlayerPrefs::path();
    const std::filesystem::path crash = store.parent_path() / "after_crash";
    std::filesystem::remove_all(crash);
    std::filesystem::create_directories(crash);
    // SQLite may keep committed changes in the write-ahead log beside the main file, so copying
    // the main file alone could miss the latest save. The copies keep their names because SQLite
    // finds the log by the database's name.
    for (const char* suffix : {"", "-wal"}) {
        const std::filesystem::path file = store.string() + suffix;
        if (std::filesystem::exists(file)) std::filesystem::copy_file(file, crash / (store.filename().string() + suffix));
    }
    // Opening another file saves this one first, so the copies are taken before.
    engine::PlayerPrefs::open(crash / store.filename());
    const int value = engine::PlayerPrefs::getInt(key, defaultValue);
    // The real store is reopened before the copies are deleted, so no open store loses its files.
    engine::PlayerPrefs::open(store);
    std::filesystem::remove_all(crash);
    return value;
}

// --- FeedServer ------------------------------------------------------------------

FeedServer::FeedServer(const std::filesystem::path& dir)
    : certificate_(makeSelfSignedCertificate(dir, "adverts", "IP:127.0.0.1")),
      server_(std::make_unique<HttpsTestServer>(certificate_)) {
    // Requests are counted before the route lookup, so those answered with 404 count too. The path
    // excludes the query string, so addresses differing only there share a route and a count.
    server_->server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        ++requests_[request.path];
        auto it = routes_.find(request.path);
        if (it == routes_.end()) {
            response.status = 404;
            return;
        }
        response.status = it->second.status;
        response.set_content(it->second.body, it->second.type);
    });
}

void FeedServer::serve(const std::string& path, int status, std::string body, std::string type) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{status, std::move(body), std::move(type)};
}

void FeedServer::remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    routes_.erase(path);
}

int FeedServer::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

int FeedServer::totalRequests() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [path, count] : requests_) n += count;
    return n;
}

void FeedServer::install() const {
    engine::HttpSettings settings;
    settings.caFile = certificate_.certFile.string();
    auto client = std::make_unique<engine::CurlHttpClient>(settings);
    // The sandbox may have no outside interface; loopback is all the test needs.
    client->setReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::PlatformServices::setHttp(std::move(client));
}

// --- GameServicesTest ----------------------------------------------------------------

void GameServicesTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep parallel runs apart; the removal below clears what an
    // earlier process with the same id may have left.
    dir_ = std::filesystem::temp_directory_path() / ("citydrive-game-services-" + std::to_string(::getpid()) + "-" +
                                                      info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::Log::setConsoleOutput(false);
    freshRun();
    engine::PlayerPrefs::deleteAll();
}

void GameServicesTest::freshRun() {
    citydrive_test::resetAllStatics();
    engine::Paths::setDataDir(dir_);
    engine::PlayerPrefs::open(dir_ / "prefs.sqlite");
    engine::Application::setIdentity({"com.tamber.citydrive", "1.0.0", "City Drive", "Tamber"});
    log_ = std::make_unique<engine::LogCapture>();
    analytics_ = std::make_unique<citydrive_test::AnalyticsRecorder>();
}

// The engine shuts down while the store, log and recorder still exist. The old recorder and log
// are dropped before freshRun, which would otherwise create the new ones while the old were alive.
void GameServicesTest::restart() {
    engine::Engine::shutdown();
    engine::PlayerPrefs::close();
    analytics_.reset();
    log_.reset();
    freshRun();
}

void GameServicesTest::TearDown() {
    // A failure shows what the run said.
    if (HasFailure() && log_)
        for (const std::string& line : log_->lines()) std::fprintf(stderr, "  log: %s\n", line.c_str());
    log_.reset();
    analytics_.reset();
    citydrive_test::resetAllStatics();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    engine::Log::setConsoleOutput(true);
}

void GameServicesTest::frame() { engine::Engine::runFrame(1.0f / 60.0f); }

void GameServicesTest::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

// The condition is tested before each frame and once after the last. With the default limit, the
// sleeps alone make a failed wait last at least 10 s.
bool GameServicesTest::runUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

engine::GameObject* GameServicesTest::startServices(AndroidStore store,
                                                    const std::function<void(IAS_Manager&)>& configure,
                                                    bool readyAnalytics) {
    engine::GameObject* managers = engine::GameObject::create("_Managers");
    managers->addComponent<FirebaseManager>();
    managers->addComponent<CrossPlatformManager>(store);
    auto* ias = managers->addComponent<IAS_Manager>();
    ias->advancedLogging = true;
    // The caller's settings are applied before this function runs any frame. With readyAnalytics
    // false it runs none, and the test must drive the start itself.
    if (configure) configure(*ias);
    if (readyAnalytics) {
        frame();
        analytics_->finishDependencyCheck();
        frames(2);
    }
    return managers;
}

bool GameServicesTest::waitForSetUp() {
    // Completion is recognised by log text, so rewording either message would make this wait run
    // out and return false.
    return runUntil([this] {
        return log_->contains("IAS Init [") || log_->contains("IAS not supported on the app store");
    });
}
