#pragma once
// A fresh run for the publisher services' tests: every class-wide state
// reset, a data folder and preferences store of the test's own, the
// application's identity, recording analytics and captured log lines. The
// service managers are built as the boot scene builds them; FeedServer is a
// loopback HTTPS advert server with a certificate made for the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "https_test_server.h"
#include "services/cross_platform_manager.h"
#include "services/ias_manager.h"
#include "tests/support/service_doubles.h"

// A PNG of w x h pixels of one grey.
std::string testPng(int w, int h, unsigned char shade);

// What a crash right now would leave of one int in the open store: its files
// copied as the last save left them and read back, the store then reopened.
int storedIntAfterCrash(const std::string& key, int defaultValue);

class FeedServer {
public:
    explicit FeedServer(const std::filesystem::path& dir);

    void serve(const std::string& path, int status, std::string body, std::string type = "application/json");
    void remove(const std::string& path);
    int requests(const std::string& path) const;
    int totalRequests() const;
    std::string base() const { return "https://127.0.0.1:" + std::to_string(server_->port()); }
    std::string authority() const { return "127.0.0.1:" + std::to_string(server_->port()); }
    const std::filesystem::path& caFile() const { return certificate_.certFile; }
    // The game's HTTP client, trusting this server's certificate.
    void install() const;

private:
    struct Route {
        int status;
        std::string body, type;
    };
    TestCertificate certificate_;
    std::unique_ptr<HttpsTestServer> server_;
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> requests_;
};

class GameServicesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void frame();
    static void frames(int n);
    // Frames until the condition holds, giving network answers a moment to
    // arrive between frames; false after maxFrames.
    static bool runUntil(const std::function<bool()>& condition, int maxFrames = 10000);

    // The service managers on one object, in the boot scene's order. The
    // analytics SDK is made ready at once unless `readyAnalytics` is false.
    engine::GameObject* startServices(AndroidStore store = AndroidStore::GooglePlay,
                                      const std::function<void(IAS_Manager&)>& configure = {},
                                      bool readyAnalytics = true);
    // Runs until cross-promotion has finished its set-up (supported or not).
    bool waitForSetUp();
    // A second start of the same player: every class-wide state is reset,
    // the data folder and the store's contents are kept.
    void restart();

    citydrive_test::AnalyticsRecorder& analytics() { return *analytics_; }
    engine::LogCapture& log() { return *log_; }
    const std::filesystem::path& dataDir() const { return dir_; }

private:
    void freshRun();

    std::filesystem::path dir_;
    std::unique_ptr<engine::LogCapture> log_;
    std::unique_ptr<citydrive_test::AnalyticsRecorder> analytics_;
};
