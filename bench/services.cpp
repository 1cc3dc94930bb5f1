// What cross-promotion costs on the main thread: one merge frame of the feed
// (one entry with both patterns and the model lookups), reading a 120-entry
// feed, decoding a stored 120-advert model at start-up, and a cached advert
// image, whose reading and decoding happen off the main thread.
//
// A 60 Hz frame is 16,667 us: the merge frame should stay under 1 % (167 us),
// the feed read under 3 % (500 us), the model decode under 2 % (333 us), and
// the main thread's share of a cached 1024 x 512 image under 10 % of decoding
// it there.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/services/data_files.h"
#include "engine/core/image_decoder.h"
#include "services/cached_image.h"
#include "services/ias_feed.h"
#include "services/ias_model.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace {

// 10 slots of 12 adverts, as a large feed would have.
std::string feed120() {
    std::string feed = R"({"slots":[)";
    for (int i = 0; i < 120; ++i) {
        const std::string id = std::to_string(i / 12 + 1) + char('a' + i % 12);
        if (i) feed += ",";
        feed += R"({"slotid":")" + id + R"(","active":true,"updatetime":1700000000000,)"
                R"("imgurl":"https://cdn.example.com/uploads/adverts/)" + id + R"(_banner.png?v=3",)"
                R"("adurl":"https://play.google.com/store/apps/details?id=com.example.game)" + id + R"(&hl=en"})";
    }
    return feed + "]}";
}

IASModel model120() {
    ias::FeedRead read = ias::ReadFeed("", feed120());
    IASModel none;
    ias::FeedMerger merger(none, {true, "com.tamber.citydrive", {}}, false);
    merger.beginFeed(0, read.entries);
    while (merger.mergeNext().step != ias::MergeStep::FeedDone) {
    }
    merger.finishFeed([](int lo, int) { return lo; });
    return ias::ReplaceModel(none, merger.model());
}

void IASMergeFrame(benchmark::State& state) {
    const IASModel inUse = model120();
    const std::vector<ias::FeedEntry> entries = ias::ReadFeed("", feed120()).entries;
    auto merger = std::make_unique<ias::FeedMerger>(inUse, ias::MergeRules{true, "com.tamber.citydrive", {"com.x"}}, true);
    merger->beginFeed(0, entries);
    for (auto _ : state) {
        ias::MergeOutcome out = merger->mergeNext();
        if (out.step == ias::MergeStep::FeedDone) {
            state.PauseTiming();
            merger = std::make_unique<ias::FeedMerger>(inUse, ias::MergeRules{true, "com.tamber.citydrive", {"com.x"}}, true);
            merger->beginFeed(0, entries);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(IASMergeFrame)->Unit(benchmark::kMicrosecond);

void IASFeedRead120(benchmark::State& state) {
    const std::string feed = feed120();
    for (auto _ : state) benchmark::DoNotOptimize(ias::ReadFeed("", feed));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(feed.size()));
}
BENCHMARK(IASFeedRead120)->Unit(benchmark::kMicrosecond);

void IASModelDecode120(benchmark::State& state) {
    const std::string text = ias::EncodeIASData(model120());
    for (auto _ : state) benchmark::DoNotOptimize(ias::DecodeIASData(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(IASModelDecode120)->Unit(benchmark::kMicrosecond);

// A 1024 x 512 banner with some detail, written into a data folder of its own.
struct CachedBanner {
    std::filesystem::path dir;
    CachedBanner() {
        engine::Log::setConsoleOutput(false);
        dir = std::filesystem::temp_directory_path() / ("citydrive-bench-ias-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Paths::setDataDir(dir);
        std::vector<unsigned char> pixels(1024 * 512 * 4);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (unsigned char)((i * 2654435761u) >> 13);
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
        std::string png;
        stbi_write_png_to_func(
            [](void* c, void* d, int n) { static_cast<std::string*>(c)->append(static_cast<const char*>(d), size_t(n)); },
            &png, 1024, 512, 4, pixels.data(), 1024 * 4);
        engine::DataFiles::writeText("IAS_1a.png", png);
    }
    ~CachedBanner() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Advert textures live for the whole run, so neither benchmark counts
// freeing them: they are dropped with the clock stopped.
void dropTextures(benchmark::State& state, std::vector<engine::Texture2DPtr>& kept) {
    state.PauseTiming();
    kept.clear();
    state.ResumeTiming();
}

// All of it on the main thread: read, decode, turn, wrap.
void CachedImageOnMainThread(benchmark::State& state) {
    CachedBanner banner;
    std::vector<engine::Texture2DPtr> kept;
    for (auto _ : state) {
        auto bytes = engine::DataFiles::read("IAS_1a.png");
        auto image = engine::ImageDecoder::decodeRgba(*bytes);
        kept.push_back(advertTexture(image->width, image->height, bottomUpPixels(*image), "IAS_1a.png"));
        dropTextures(state, kept);
    }
}
BENCHMARK(CachedImageOnMainThread)->Unit(benchmark::kMicrosecond);

// What the main thread spends with the worker doing the reading and decoding:
// starting the load, polling it, wrapping the pixels and joining the finished
// worker. The wait between polls is the worker's time and is not counted.
void CachedImageMainThreadShare(benchmark::State& state) {
    CachedBanner banner;
    std::vector<engine::Texture2DPtr> kept;
    for (auto _ : state) {
        auto load = std::make_unique<CachedImageLoad>("IAS_1a.png");
        int polls = 1;
        benchmark::DoNotOptimize(load->done());
        state.PauseTiming();
        while (!load->done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.ResumeTiming();
        ++polls;
        benchmark::DoNotOptimize(load->done());
        kept.push_back(load->takeTexture("IAS_1a.png"));
        load.reset();  // joins the finished worker
        benchmark::DoNotOptimize(polls);
        dropTextures(state, kept);
    }
}
BENCHMARK(CachedImageMainThreadShare)->Unit(benchmark::kMicrosecond);

}  // namespace
