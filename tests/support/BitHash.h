#pragma once
// FNV-1a over the bits of floats, byte by byte from the lowest: a golden
// figure that changes with any bit of any value, NaN payloads and signed
// zeros included.

#include <cstdint>
#include <cstring>
#include <vector>

class BitHash {
public:
    void Add(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int k = 0; k < 4; ++k) {
            hash_ ^= (bits >> (8 * k)) & 0xffu;
            hash_ *= 1099511628211ull;
        }
    }
    void Add(const std::vector<float>& values)
    {
        for (const float v : values)
            Add(v);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 1469598103934665603ull;
};
