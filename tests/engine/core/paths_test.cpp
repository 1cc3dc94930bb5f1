#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/core/paths.h"

using namespace engine;

// SDK threads build file names from the data folder while the main thread may
// be pointing it elsewhere (tests do so constantly): every read is whole.
TEST(Paths, DataFolderReadsWhileItIsBeingSetAreAlwaysOneOfTheValues) {
    const std::filesystem::path before = Paths::dataDir();
    const std::string pid = std::to_string(::getpid());
    const std::filesystem::path a = std::filesystem::temp_directory_path() / ("paths-test-a-with-a-long-name-" + pid);
    const std::filesystem::path b = std::filesystem::temp_directory_path() / ("paths-test-b-" + pid);
    Paths::setDataDir(a);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                std::filesystem::path p = Paths::dataDir() / "prefs.sqlite";
                if (p != a / "prefs.sqlite" && p != b / "prefs.sqlite") ++torn;
            }
        });
    for (int i = 0; i < 2000; ++i) Paths::setDataDir(i % 2 ? a : b);
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn, 0);
    Paths::setDataDir(before);
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
}
