#pragma once
// Internal to engine/navigation: FNV-1a, 64 bits. Used as a cache key and as
// the checksum of cache files; not for anything adversarial.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine::navdetail {

class Fnv1a {
public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001b3ull;
        }
    }
    void i32(std::int32_t v) { bytes(&v, sizeof(v)); }
    void u64(std::uint64_t v) { bytes(&v, sizeof(v)); }
    // By bit pattern, with -0 folded into +0 so equal values hash equal.
    void f32(float v) {
        if (v == 0.0f) v = 0.0f;
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        bytes(&bits, sizeof(bits));
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace engine::navdetail
