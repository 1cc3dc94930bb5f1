/*
 * Builds WAV files in memory, decodes them and checks the samples, the clip's shape and the number
 * of log lines. Damaged input has to end in an empty clip and one log line, never in a null
 * pointer. Tests that need only the verdict call readWav directly and look at its ok flag. The
 * ClipRegistry tests then go through AudioClips with real files in a temporary asset folder, and
 * the last test covers clips made straight from samples.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/wav_reader.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "tests/engine/audio/audio_test_util.h"

using namespace engine;
using audio_test::WavBuilder;

namespace {

// The name and the path given here come back in the results: the bad-file test expects the clip to
// be called "clip" and the log line to quote "clip.wav".
AudioClipPtr decode(const std::vector<uint8_t>& bytes) {
    return AudioClip::decodeWav(bytes.data(), bytes.size(), "clip", "clip.wav");
}

TEST(Wav, DecodesEachSampleFormat) {
    struct Case {
        const char* what;
        uint16_t format, channels, bits;
        std::vector<uint8_t> data;
        std::vector<float> expected;
    };
    // The float case needs the raw bytes of its samples, so a throwaway builder encodes them
    // before the table is filled.
    std::vector<uint8_t> f32;
    {
        WavBuilder b;
        b.addFloat(0.25f);
        b.addFloat(-1.0f);
        f32 = b.data;
    }
    // Data bytes are little-endian. In the 16-bit row 00 40 is 0x4000, and 16384 / 32768 = 0.5.
    // 8-bit samples are unsigned around 128, so 255 becomes 127 / 128 and 0 becomes -1. The
    // smallest 20-bit step is stored as 0x000010, and 16 / 8388608 = 1 / 524288.
    const Case cases[] = {
        {"8-bit unsigned mono", 1, 1, 8, {128, 255, 0}, {0.0f, 127.0f / 128.0f, -1.0f}},
        {"16-bit stereo", 1, 2, 16, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
        {"24-bit mono", 1, 1, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80}, {0.5f, -1.0f}},
        // Fewer bits sit at the top of whole bytes: 20-bit 0x80000 is half scale, 0x00001 the smallest step.
        {"20-bit mono in 3 bytes", 1, 1, 20, {0x00, 0x00, 0x40, 0x10, 0x00, 0x00, 0x00, 0x00, 0x80},
         {0.5f, 1.0f / 524288.0f, -1.0f}},
        {"12-bit stereo in 2 bytes", 1, 2, 12, {0x00, 0x40, 0x10, 0x00}, {0.5f, 1.0f / 2048.0f}},
        {"32-bit float stereo", 3, 2, 32, f32, {0.25f, -1.0f}},
    };
    for (const Case& c : cases) {
        WavBuilder b;
        b.format = c.format;
        b.channels = c.channels;
        b.bits = c.bits;
        b.rate = 22050;
        b.data = c.data;
        // Made anew for each case, so a line logged by one format cannot be blamed on the next.
        LogCapture log;
        AudioClipPtr clip = decode(b.build());
        ASSERT_TRUE(clip) << c.what;
        EXPECT_TRUE(log.lines().empty()) << c.what;
        EXPECT_EQ(clip->channels(), c.channels) << c.what;
        EXPECT_EQ(clip->frequency(), 22050) << c.what;
        // data() counts single values over all channels, so one stereo frame contributes two. This
        // must be an ASSERT because the loop below indexes by the expected size.
        ASSERT_EQ(clip->data().size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(clip->data()[i], c.expected[i]) << c.what;
    }
}

TEST(Wav, SkipsUnknownChunksAndOddPadding) {
    WavBuilder b;
    b.addPcm16(16384);
    std::vector<uint8_t> list;
    WavBuilder::tag(list, "LIST");
    WavBuilder::put32(list, 3);
    list.insert(list.end(), {'a', 'b', 'c', 0});  // odd length plus its pad byte
    // The chunk declares 3 bytes but takes up 4. A reader that skipped only the declared length
    // would look for the data tag one byte too early.
    const auto bytes = WavBuilder::riff({b.fmtChunk(), list, b.dataChunk()});
    LogCapture log;
    AudioClipPtr clip = decode(bytes);
    EXPECT_TRUE(log.lines().empty());
    ASSERT_EQ(clip->samples(), 1u);
    EXPECT_FLOAT_EQ(clip->data()[0], 0.5f);
}

TEST(Wav, NonFiniteFloatSamplesBecomeSilence) {
    WavBuilder b;
    b.format = 3;
    b.bits = 32;
    b.addFloat(std::nanf(""));
    b.addFloat(INFINITY);
    b.addFloat(0.5f);
    AudioClipPtr clip = decode(b.build());
    // Bad samples are replaced, not dropped. Dropping them would shorten the clip and shift
    // everything after them.
    ASSERT_EQ(clip->samples(), 3u);
    EXPECT_EQ(clip->data()[0], 0.0f);
    EXPECT_EQ(clip->data()[1], 0.0f);
    EXPECT_EQ(clip->data()[2], 0.5f);
}

// Each broken file gives exactly one log line naming it, and a silent clip.
TEST(Wav, BadFilesLogOnceAndGiveSilentClips) {
    WavBuilder good;
    // Eight 16-bit mono samples make 16 data bytes behind a 44 byte header. The patched sizes
    // below are chosen against these numbers.
    for (int i = 0; i < 8; ++i) good.addPcm16(int16_t(i * 1000));
    const std::vector<uint8_t> valid = good.build();

    // Changes a copy of the builder before it writes the file, so the sizes follow the change and
    // only the chosen field is odd.
    auto with = [&](auto change) {
        WavBuilder b = good;
        change(b);
        return b.build();
    };
    // Overwrites four bytes of the finished file, little-endian, and leaves all other sizes alone,
    // so exactly one size field disagrees with the contents.
    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> v = valid;
        for (int i = 0; i < 4; ++i) v[offset + size_t(i)] = uint8_t(value >> (8 * i));
        return v;
    };
    // Offsets in the builder's layout: RIFF size at 4, fmt size at 16, data size at 40.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // A data size of 15 fits in the 16 bytes present but splits a 2 byte frame, while 1000 runs
    // past the end. A file cut by 5 bytes is short in its data too, yet the RIFF size is expected
    // to be the complaint.
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"not RIFF", std::vector<uint8_t>(64, 'x'), "not a RIFF/WAVE"},
        {"truncated in the data", std::vector<uint8_t>(valid.begin(), valid.end() - 5), "RIFF size exceeds"},
        {"RIFF size past the end", patched(4, 0x00100000u), "RIFF size exceeds"},
        {"fmt size past the end", patched(16, 0x7FFFFFFFu), "runs past the end"},
        {"fmt too short", patched(16, 8), "fmt chunk too short"},
        {"data size past the end", patched(40, 1000), "runs past the end"},
        {"data not whole frames", [&] { auto v = patched(40, 15); return v; }(), "whole number of frames"},
        {"three channels", with([](WavBuilder& b) { b.channels = 3; }), "channel count 3"},
        {"no channels", with([](WavBuilder& b) { b.channels = 0; }), "channel count 0"},
        {"rate zero", with([](WavBuilder& b) { b.rate = 0; }), "bad sample rate"},
        {"40-bit", with([](WavBuilder& b) { b.bits = 40; }), "sample size"},
        {"4-bit", with([](WavBuilder& b) { b.bits = 4; }), "sample size"},
        {"A-law", with([](WavBuilder& b) { b.format = 6; }), "sample format 6"},
        {"block align lies", with([](WavBuilder& b) { b.blockAlignOverride = 7; }), "block align"},
        {"no data", WavBuilder::riff({good.fmtChunk()}), "no data chunk"},
        {"no fmt", WavBuilder::riff({good.dataChunk()}), "no fmt chunk"},
        {"two fmt", WavBuilder::riff({good.fmtChunk(), good.fmtChunk(), good.dataChunk()}), "more than one fmt"},
        {"header cut", std::vector<uint8_t>(valid.begin(), valid.begin() + 10), "too short"},
    };
    for (const Case& c : cases) {
        // Patched sizes must stay consistent with the RIFF size for the chunk check to be the one that fires.
        LogCapture log;
        AudioClipPtr clip = decode(c.bytes);
        ASSERT_TRUE(clip) << c.what;
        EXPECT_TRUE(clip->empty()) << c.what;
        EXPECT_EQ(clip->name(), "clip") << c.what;
        // Has to be an ASSERT: with no line captured, the checks below would index an empty list.
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_NE(log.lines()[0].find("Bad WAV \"clip.wav\""), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << c.what << ": " << log.lines()[0];
    }
}

// Some writers count the RIFF size a few bytes short; a data chunk that is whole
// in the file is still read in full.
TEST(Wav, ShortRiffSizeIsAcceptedWhenTheDataChunkIsWhole) {
    WavBuilder b;
    for (int i = 0; i < 6; ++i) b.addPcm16(int16_t(i * 2048));
    std::vector<uint8_t> bytes = b.build();
    // The data chunk holds 12 bytes, so being 11 short makes the RIFF size end one byte into the
    // samples. All six must still be read.
    for (uint32_t shortBy : {1u, 4u, 11u}) {
        std::vector<uint8_t> v = bytes;
        const uint32_t riff = uint32_t(v.size() - 8) - shortBy;
        for (int i = 0; i < 4; ++i) v[4 + size_t(i)] = uint8_t(riff >> (8 * i));
        LogCapture log;
        AudioClipPtr clip = decode(v);
        EXPECT_TRUE(log.lines().empty()) << shortBy << ": " << (log.lines().empty() ? "" : log.lines()[0]);
        ASSERT_EQ(clip->samples(), 6u) << shortBy;
        EXPECT_FLOAT_EQ(clip->data()[5], 10240.0f / 32768.0f) << shortBy;
    }
    // The data chunk itself cut short is still refused, whatever the RIFF size says.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
    // The RIFF size is made to agree with the shortened file, so the only thing wrong is a data
    // chunk that declares 12 bytes where 9 are left.
    const uint32_t riff = uint32_t(cut.size() - 8);
    for (int i = 0; i < 4; ++i) cut[4 + size_t(i)] = uint8_t(riff >> (8 * i));
    EXPECT_FALSE(readWav(cut.data(), cut.size()).ok);
}

// A writer streaming to a pipe leaves placeholder sizes; the file then runs to its end.
TEST(Wav, StreamedFilesWithPlaceholderSizesReadToTheEnd) {
    WavBuilder b;
    for (int i = 0; i < 5; ++i) b.addPcm16(int16_t(i * 4096));
    std::vector<uint8_t> bytes = b.build();
    // Edits the file in place, so patches add up: the last part of the test restores the RIFF size
    // while the data size keeps its placeholder.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    bytes.push_back(0x11);  // half a frame: the stream was cut mid-sample
    put(4, 0x7FFFF024u);
    // The two placeholders agree with each other: the RIFF size is the data size plus 36, made up
    // of 4 bytes for WAVE, 24 for the fmt chunk and 8 for the data chunk's header.
    put(40, 0x7FFFF000u);
    LogCapture log;
    AudioClipPtr clip = decode(bytes);
    EXPECT_TRUE(log.lines().empty());
    // The data runs to 11 bytes with the stray one. Only whole 2 byte frames count, which gives
    // five.
    ASSERT_EQ(clip->samples(), 5u);
    EXPECT_FLOAT_EQ(clip->data()[4], 16384.0f / 32768.0f);
    // A placeholder in the data chunk alone, with a real RIFF size, is still a lie.
    put(4, uint32_t(bytes.size() - 8));
    LogCapture again;
    EXPECT_TRUE(decode(bytes)->empty());
    EXPECT_EQ(again.lines().size(), 1u);
}

TEST(Wav, ChunkLengthsNeverReadPastTheBuffer) {
    // Every prefix of a valid file must be rejected cleanly (sanitizers watch the reads).
    WavBuilder b;
    for (int i = 0; i < 4; ++i) b.addPcm16(int16_t(i));
    const auto bytes = b.build();
    for (size_t n = 0; n < bytes.size(); ++n) {
        // Copying each prefix into a vector of its own makes the allocation end where the data
        // ends, so a read past it leaves the allocation. Checking the full buffer with a smaller
        // length would hide that.
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        WavData d = readWav(prefix.data(), prefix.size());
        EXPECT_FALSE(d.ok) << n;
    }
    // Shows that the refusals above come from the cut and not from the file itself.
    EXPECT_TRUE(readWav(bytes.data(), bytes.size()).ok);
}

// Points the process-wide asset folder at a temporary one for each test and puts it back
// afterwards. The registry is static as well, so it is reset on both sides: a clip remembered from
// another test would hide the file on disk.
class ClipRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("citydrive_audio_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // Must be read before the folder is replaced, or TearDown would restore the temporary path
        // it is about to delete.
        previous_ = Paths::assetDir();
        Paths::setAssetDir(dir_);
        AudioClips::resetStatics();
    }
    void TearDown() override {
        AudioClips::resetStatics();
        Paths::setAssetDir(previous_);
        std::filesystem::remove_all(dir_);
    }
    void write(const std::string& file, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a test loads it. It does not create folders, so a subfolder
        // has to exist first.
        std::ofstream(dir_ / file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           std::streamsize(bytes.size()));
    }
    std::filesystem::path dir_, previous_;
};

TEST_F(ClipRegistry, LoadsByNameFromTheAssetFolderOnce) {
    WavBuilder b;
    b.addPcm16(8192);
    write("horn.wav", b.build());
    AudioClipPtr first = AudioClips::load("horn");
    ASSERT_EQ(first->samples(), 1u);
    EXPECT_EQ(first->name(), "horn");
    EXPECT_FLOAT_EQ(first->data()[0], 0.25f);
    // Compares pointers: the second load has to hand back the same clip object, not an equal one
    // decoded again.
    EXPECT_EQ(AudioClips::load("horn"), first);
    std::filesystem::create_directories(dir_ / "music");
    write("music/garage.wav", b.build());
    EXPECT_EQ(AudioClips::load("music/garage")->samples(), 1u);
}

TEST_F(ClipRegistry, MissingOrBadNamesLogOnceAndStaySilent) {
    // This file exists but is only seven bytes long, so it fails while decoding, whereas "missing"
    // fails at the lookup. Both have to end the same way.
    write("broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    for (const char* name : {"missing", "broken", "../escape", "music/../../escape", "/etc/passwd", "a//b", ""}) {
        LogCapture log;
        AudioClipPtr clip = AudioClips::load(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_TRUE(clip->empty()) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
        // The placeholder is remembered, so asking again says nothing more.
        EXPECT_EQ(AudioClips::load(name), clip) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
    }
}

TEST_F(ClipRegistry, GeneratedClipsAreFoundByName) {
    AudioClips::add(AudioClip::create("beep", audio_test::sine(1000, 0.1f), 1, 48000));
    EXPECT_TRUE(AudioClips::contains("beep"));
    EXPECT_EQ(AudioClips::load("beep")->samples(), 4800u);
    // find() reports an unknown name with null, unlike load(), which hands out a silent clip and
    // logs.
    EXPECT_EQ(AudioClips::find("nothing"), nullptr);
}

TEST(AudioClipCreate, RejectsBadShapesWithOneLine) {
    struct Case {
        std::vector<float> samples;
        int channels, rate;
    };
    // Three values cannot be split into stereo frames, and the other rows each break one limit:
    // the channel count must be 1 or 2 and the rate above zero.
    const Case cases[] = {{{0, 0, 0}, 2, 48000}, {{0}, 3, 48000}, {{0}, 1, 0}, {{0}, 1, -5}, {{0}, 0, 48000}};
    for (const Case& c : cases) {
        LogCapture log;
        AudioClipPtr clip = AudioClip::create("made", c.samples, c.channels, c.rate);
        EXPECT_TRUE(clip->empty());
        EXPECT_EQ(log.lines().size(), 1u);
    }
    AudioClipPtr stereo = AudioClip::create("ok", {0.1f, 0.2f, 0.3f, 0.4f}, 2, 44100);
    // Four interleaved values in two channels are two frames, so the last value is frame 1 of
    // channel 1.
    EXPECT_EQ(stereo->samples(), 2u);
    EXPECT_NEAR(stereo->length(), 2.0f / 44100.0f, 1e-9);
    EXPECT_FLOAT_EQ(stereo->sample(1, 1), 0.4f);
}

}  // namespace
