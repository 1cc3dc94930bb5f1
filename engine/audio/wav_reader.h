#pragma once
// RIFF/WAVE decoding on plain bytes. Every length in the file is checked
// against the bytes that are really there before anything is read, so a
// truncated or hostile file ends in an error text, never a read out of bounds.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct WavData {
    bool ok = false;
    std::string error;           // why decoding failed, when !ok
    int channels = 0;            // 1 or 2
    int frequency = 0;           // sample frames per second
    std::vector<float> samples;  // interleaved, in [-1, 1]
};

// Accepts PCM of 8 (unsigned) to 32 bits in whole bytes (12-bit in 2, 20-bit in
// 3...), IEEE float 32 and 64-bit, plain or WAVE_FORMAT_EXTENSIBLE, mono or
// stereo. Unknown chunks are skipped.
WavData readWav(const unsigned char* bytes, size_t size);

}  // namespace engine
