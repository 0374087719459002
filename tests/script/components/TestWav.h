#pragma once

// A sound file for the player's tests: a tenth of a second of mono 16-bit
// silence at 8 kHz.

#include <cstdint>
#include <fstream>
#include <string>

namespace cronsage::test {

inline void writeSilentWav(const std::string& path) {
    const uint32_t rate = 8000, samples = 800;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        u16(0);
}

} // namespace cronsage::test
