// tools/synth/SoundSynth.cpp — synthesises the game's sound effects and music into Ogg Vorbis files.
//
//   sound_synth OUTPUT_DIR
//
// Writes OUTPUT_DIR/Audio/<Name>.ogg for the sound table and OUTPUT_DIR/FoamSurfaceAudio/<size><kind>.ogg
// for the foam surfaces. Everything is generated from oscillators, envelopes and seeded noise, so the
// files are ours and the same on every run. The results are committed under assets/Resources; rerun
// this tool only to change a sound.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

struct Noise {
    uint32_t x = 12345;
    float Next() {
        x = x * 1664525u + 1013904223u;
        return static_cast<float>(x >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }
};

Buffer Silence(double seconds) { return Buffer(static_cast<size_t>(seconds * kRate), 0.0f); }

// Adds fn(t) * envelope into `out` from `start` seconds on, for `length` seconds.
void Add(Buffer& out, double start, double length, const std::function<double(double)>& fn,
         double attack = 0.005, double release = 0.05) {
    size_t s = static_cast<size_t>(start * kRate);
    size_t n = static_cast<size_t>(length * kRate);
    if (out.size() < s + n) out.resize(s + n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = std::min({1.0, t / std::max(attack, 1e-6), (length - t) / std::max(release, 1e-6)});
        out[s + i] += static_cast<float>(fn(t) * std::max(0.0, env));
    }
}

double Sine(double f, double t) { return std::sin(2 * kPi * f * t); }
double Square(double f, double t) { return Sine(f, t) >= 0 ? 1.0 : -1.0; }
double Tri(double f, double t) {
    double p = std::fmod(f * t, 1.0);
    return 4 * std::fabs(p - 0.5) - 1;
}
double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A pitched note with exponential decay and a touch of the octave for brightness.
void Note(Buffer& out, double start, double length, int midi, double gain, double decay = 6.0) {
    double f = Midi(midi);
    Add(out, start, length, [=](double t) {
        return gain * std::exp(-decay * t) * (0.7 * Sine(f, t) + 0.2 * Tri(2 * f, t) + 0.1 * Sine(3 * f, t));
    });
}

void Normalize(Buffer& b, float peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : b) v = v / m * peak;
}

bool Write(const std::filesystem::path& path, Buffer b, float peak = 0.8f) {
    Normalize(b, peak);
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(path.string().c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "sound_synth: cannot write %s: %s\n", path.string().c_str(), sf_strerror(nullptr));
        return false;
    }
    double quality = 0.3;  // small files; these are short effects
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    sf_write_float(f, b.data(), static_cast<sf_count_t>(b.size()));
    sf_close(f);
    std::printf("%s (%.2f s)\n", path.string().c_str(), static_cast<double>(b.size()) / kRate);
    return true;
}

// A looping tune: chords and a melody over a bass line; the length is a whole number of bars so the
// loop point is seamless.
Buffer Music(const std::vector<int>& chords, const std::vector<int>& melody, double beat, int rootShift,
             double brightness) {
    int beats = static_cast<int>(melody.size());
    Buffer out = Silence(beats * beat);
    for (int b = 0; b < beats; ++b) {
        int chord = chords[static_cast<size_t>(b / 4 % static_cast<int>(chords.size()))] + rootShift;
        double t0 = b * beat;
        Note(out, t0, beat * 0.95, chord - 12, 0.35, 3.0);  // bass
        if (b % 2 == 0) {
            for (int k : {0, 4, 7}) Note(out, t0, beat * 1.9, chord + k, 0.10 * brightness, 2.0);
        }
        int m = melody[static_cast<size_t>(b)];
        if (m > 0) Note(out, t0, beat * 0.9, m + rootShift, 0.25, 4.0);
        // Soft hi-hat on the off-beat.
        Noise n{static_cast<uint32_t>(b * 7919 + 1)};
        Add(out, t0 + beat * 0.5, 0.04, [&](double) { return 0.05 * n.Next(); }, 0.001, 0.03);
    }
    return out;
}

// The course's song: a minute and more of whole passes over one chord loop, so the file loops
// seamlessly. Each pass plays one of four melodies (the last an octave up) with its own hi-hat density;
// the form A B A C A B D C keeps it from sounding like a four-second jingle on repeat.
Buffer Song(double beat) {
    const std::vector<int> chords = {60, 57, 65, 67};  // C, Am, F, G: eight beats each
    const std::vector<std::vector<int>> melodies = {
        {72, 0, 76, 79, 77, 0, 76, 72, 74, 0, 72, 69, 72, 0, 0, 0, 77, 0, 76, 74, 72, 0, 74, 76, 79, 0, 77, 76, 74, 0, 0, 0},
        {79, 79, 0, 76, 72, 0, 76, 0, 81, 0, 79, 77, 76, 0, 0, 0, 77, 77, 0, 74, 69, 0, 72, 0, 74, 76, 77, 79, 74, 0, 0, 0},
        {84, 0, 83, 81, 79, 0, 76, 0, 81, 0, 79, 76, 72, 0, 0, 0, 81, 0, 79, 77, 76, 0, 77, 79, 83, 0, 81, 79, 79, 0, 0, 0},
        {72, 74, 76, 77, 79, 0, 79, 0, 76, 77, 79, 81, 84, 0, 84, 0, 81, 79, 77, 76, 74, 0, 74, 0, 79, 77, 76, 74, 72, 0, 0, 0},
    };
    const int form[] = {0, 1, 0, 2, 0, 1, 3, 2};
    const int beatsPerPass = 32;
    const int passes = static_cast<int>(std::size(form));
    Buffer out = Silence(passes * beatsPerPass * beat);
    for (int p = 0; p < passes; ++p) {
        const std::vector<int>& melody = melodies[static_cast<size_t>(form[p])];
        for (int b = 0; b < beatsPerPass; ++b) {
            int chord = chords[static_cast<size_t>(b / 8)];
            double t0 = (p * beatsPerPass + b) * beat;
            Note(out, t0, beat * 0.95, chord - 24 + (b % 2 == 1 ? 12 : 0), 0.32, 3.0);  // walking octave bass
            if (b % 4 == 0)
                for (int k : {0, 4, 7}) Note(out, t0, beat * 3.8, chord + k, 0.08, 1.2);
            int m = melody[static_cast<size_t>(b)];
            if (m > 0) Note(out, t0, beat * 0.9, m, 0.24, 4.0);
            Noise n{static_cast<uint32_t>((p * beatsPerPass + b) * 7919 + 1)};
            bool hat = form[p] >= 2 || b % 2 == 0;
            if (hat) Add(out, t0 + beat * 0.5, 0.04, [&](double) { return 0.05 * n.Next(); }, 0.001, 0.03);
            if (b % 8 == 0)  // a soft kick at the top of each chord
                Add(out, t0, 0.15, [](double t) { return 0.4 * Sine(110 * std::exp(-20 * t), t); }, 0.001, 0.08);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_synth OUTPUT_DIR\n");
        return 2;
    }
    std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root / "Audio");
    std::filesystem::create_directories(root / "FoamSurfaceAudio");
    bool ok = true;
    auto audio = [&](const char* name, Buffer b, float peak = 0.8f) { ok &= Write(root / "Audio" / (std::string(name) + ".ogg"), std::move(b), peak); };

    // Music: a bright major loop for the course, a sly minor one for hide and seek.
    audio("BGM", Song(0.26), 0.6f);
    audio("BGMHNS", Music({57, 53, 52, 57}, {69, 0, 72, 0, 71, 69, 0, 68, 69, 0, 64, 0, 65, 64, 62, 0}, 0.3, 0, 0.6), 0.6f);

    Buffer b = Silence(0.06);
    Add(b, 0, 0.06, [](double t) { return Square(1200 - 6000 * t, t) * std::exp(-60 * t); }, 0.001, 0.02);
    audio("Button", b);

    b = Silence(0.5);
    Note(b, 0, 0.2, 84, 0.6, 10);
    Note(b, 0.08, 0.4, 88, 0.6, 6);
    audio("Buy", b);

    b = Silence(0.7);
    Note(b, 0.0, 0.3, 72, 0.5, 5);
    Note(b, 0.1, 0.3, 76, 0.5, 5);
    Note(b, 0.2, 0.5, 79, 0.5, 4);
    Note(b, 0.2, 0.5, 84, 0.3, 4);
    audio("CheckPoint", b);

    b = Silence(0.9);
    Add(b, 0, 0.9, [](double t) { return 0.6 * Tri(440 * std::pow(0.35, t / 0.9), t) * std::exp(-1.5 * t); }, 0.01, 0.1);
    audio("Dead", b);

    b = Silence(0.6);
    Note(b, 0, 0.3, 76, 0.5, 6);
    Note(b, 0.22, 0.38, 69, 0.5, 5);
    audio("GoodBye", b);

    b = Silence(0.25);
    Add(b, 0, 0.25, [](double t) { double f = 220 + 900 * t / 0.25; return 0.6 * Sine(f, t) * std::exp(-6 * t); }, 0.002, 0.05);
    audio("Jump", b);

    {
        Noise n{99};
        double lp = 0;
        b = Silence(0.22);
        Add(b, 0, 0.22, [&](double t) {
            double cutoff = 0.05 + 0.5 * std::sin(kPi * t / 0.22);  // a filtered noise sweep
            lp += cutoff * (n.Next() - lp);
            return 0.8 * lp;
        }, 0.02, 0.08);
        audio("MissedPunch", b);
    }

    {
        Noise n{7};
        b = Silence(0.18);
        Add(b, 0, 0.18, [&](double t) { return (0.8 * Sine(90 * std::exp(-8 * t), t) + 0.2 * n.Next()) * std::exp(-18 * t); },
            0.001, 0.05);
        audio("OnLand", b);
    }

    {
        Noise n{3};
        b = Silence(0.2);
        Add(b, 0, 0.2, [&](double t) { return (0.7 * Sine(140 * std::exp(-10 * t), t) + 0.5 * n.Next() * std::exp(-40 * t)) * std::exp(-12 * t); },
            0.001, 0.05);
        audio("Punch", b);
    }

    {
        // A soft scuff for each step.
        Noise n{21};
        double lp = 0;
        b = Silence(0.09);
        Add(b, 0, 0.09, [&](double t) {
            lp += 0.25 * (n.Next() - lp);
            return (0.7 * lp + 0.3 * Sine(120, t)) * std::exp(-30 * t);
        }, 0.002, 0.03);
        audio("Footstep", b, 0.5f);
    }

    b = Silence(0.3);
    Note(b, 0, 0.08, 88, 0.5, 8);
    Note(b, 0.07, 0.23, 95, 0.5, 10);
    audio("TakeCoin", b);

    // Foam surfaces: bubble pops and key clicks in three sizes (小 small, 中 medium, 大 large).
    struct Size {
        const char* word;
        double pitch, length;
    };
    for (Size s : {Size{"小", 1.6, 0.08}, Size{"中", 1.0, 0.11}, Size{"大", 0.6, 0.16}}) {
        Noise n{static_cast<uint32_t>(s.pitch * 1000)};
        Buffer pop = Silence(s.length);
        Add(pop, 0, s.length, [&](double t) {
            return (0.6 * n.Next() * std::exp(-70 * t / s.length * 0.1) + 0.6 * Sine(500 * s.pitch * std::exp(-20 * t), t)) *
                   std::exp(-9 * t / s.length);
        }, 0.0005, 0.02);
        ok &= Write(root / "FoamSurfaceAudio" / (std::string(s.word) + "泡泡纸.ogg"), pop);

        Buffer key = Silence(s.length * 0.8);
        Add(key, 0, s.length * 0.8, [&](double t) {
            return (0.5 * Square(1800 * s.pitch, t) * std::exp(-120 * t) + 0.4 * n.Next() * std::exp(-60 * t) +
                    0.3 * Sine(300 * s.pitch, t) * std::exp(-30 * t));
        }, 0.0005, 0.02);
        ok &= Write(root / "FoamSurfaceAudio" / (std::string(s.word) + "按键声.ogg"), key);
    }
    return ok ? 0 : 1;
}
