/*
 * Gives each test a clean start by resetting process-wide services, toasts and the main-thread
 * queue before and after it. Code that works across threads can wait with pumpUntil(), which
 * drains the queue on the calling thread between checks of a condition.
 */
#pragma once
// A fresh data folder, an empty main-thread queue and captured log lines per test.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/paths.h"
#include "engine/services/platform_services.h"
#include "engine/services/toasts.h"

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setConsoleOutput(false);
        engine::MainThreadQueue::resetForTests();
        engine::PlatformServices::resetStatics();
        engine::Toasts::resetStatics();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's names keep test processes that run side by side out of
        // each other's folders.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("citydrive-services-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                    info->name());
        std::filesystem::remove_all(dataDir_);
        engine::Paths::setDataDir(dataDir_);
        log_ = std::make_unique<engine::LogCapture>();
    }
    void TearDown() override {
        // Services go before the queue is emptied, so anything they might post while going away is
        // cleared too.
        engine::PlatformServices::resetStatics();
        engine::MainThreadQueue::resetForTests();
        engine::Toasts::resetStatics();
        log_.reset();
        std::error_code ec;
        // The error_code form reports a failed delete without throwing out of the clean-up.
        std::filesystem::remove_all(dataDir_, ec);
        engine::Log::setConsoleOutput(true);
    }

    // Drains the main-thread queue until `done` holds, or fails after `timeout`.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            engine::MainThreadQueue::drain();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One last try picks up work posted during the final sleep, and gives a zero timeout one
        // attempt.
        engine::MainThreadQueue::drain();
        return done();
    }

    // Valid only between SetUp and TearDown, which create and release the capture.
    engine::LogCapture& log() { return *log_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<engine::LogCapture> log_;
};
