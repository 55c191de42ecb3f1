// Small helpers for the audio tests: temporary folders and hand-written WAV files.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine::test {

// mkdtemp fills in the X's of the array itself, so the template must be writable. If it fails, the
// shared /tmp is returned.
inline std::string MakeTempDir() {
    char tmpl[] = "/tmp/foam-audio-XXXXXX";
    return mkdtemp(tmpl) ? std::string(tmpl) : std::string("/tmp");
}

// Samples are interleaved: each frame repeats one value per channel, so 0.5 s at 8000 Hz in stereo
// gives 4000 frames and 8000 samples. Keep amplitude within 1, or the value no longer fits
// int16_t.
inline std::vector<int16_t> Sine(float hz, float seconds, int rate, int channels = 1, float amplitude = 0.8f) {
    std::vector<int16_t> out;
    int frames = int(seconds * float(rate));
    for (int i = 0; i < frames; ++i) {
        auto v = int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c) out.push_back(v);
    }
    return out;
}

// A PCM16 RIFF/WAVE file written byte by byte, independent of the library under test.
inline void WriteWav(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary);
    // Both writers emit the host's byte order, which matches RIFF on a little-endian machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own first 8 bytes: 4 + 24 + 8 = 36 header bytes remain before
    // the samples.
    uint32_t data = uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(data);
    f.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(data));
}

}  // namespace engine::test
