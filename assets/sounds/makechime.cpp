// Writes the player's two short sounds as 16-bit mono PCM wave files:
//   start: a rising two-note chime played when the player starts;
//   init:  a soft single blip played when the page reloads.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

// Adds decaying sine notes into one floating-point buffer, converts that to 16-bit samples, and
// writes them behind a 44-byte RIFF header. The sound named on the command line picks the notes
// and total length; the sample rate here both spaces the samples and goes into the header, so
// pitch and duration stay true.
constexpr int kRate = 22050;

struct Note {
    double hertz;
    double start;  // seconds
    double length; // seconds
};

// Notes may overlap, since each adds to the mix; whatever runs past `seconds` is cut off.
std::vector<int16_t> render(const std::vector<Note>& notes, double seconds) {
    std::vector<double> mix(static_cast<size_t>(seconds * kRate), 0.0);
    for (const Note& note : notes) {
        const auto first = static_cast<size_t>(note.start * kRate);
        const auto count = static_cast<size_t>(note.length * kRate);
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Rises from zero over 10 ms, so a note does not begin with a click.
            const double attack = std::min(1.0, t / 0.01);
            // Scaled to the note's length: every note has faded to e^-4, about 2%, at its end.
            const double decay = std::exp(-4.0 * t / note.length);
            const double tone = std::sin(2 * std::numbers::pi * note.hertz * t) +
                                0.25 * std::sin(4 * std::numbers::pi * note.hertz * t);
            mix[first + i] += 0.35 * attack * decay * tone;
        }
    }
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<int16_t>(std::clamp(mix[i], -1.0, 1.0) * 32000);
    return samples;
}

// Lowest byte first, whatever the host's byte order: 0x1234 in 2 bytes gives 34, 12.
void putLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool writeWave(const char* path, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    putLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);
    putLe(out, 1, 2); // PCM
    putLe(out, 1, 2); // mono
    putLe(out, kRate, 4);
    // Bytes per second: 22050 samples of 2 bytes make 44100.
    putLe(out, kRate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out.write("data", 4);
    putLe(out, dataBytes, 4);
    for (const int16_t sample : samples)
        putLe(out, static_cast<uint16_t>(sample), 2);
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lyravo-makechime start|init FILE\n");
        return 2;
    }
    std::vector<int16_t> samples;
    if (std::strcmp(argv[1], "start") == 0)
        samples = render({{659.25, 0.0, 0.35}, {987.77, 0.14, 0.5}}, 0.7);
    else if (std::strcmp(argv[1], "init") == 0)
        samples = render({{880.0, 0.0, 0.22}}, 0.25);
    else {
        std::fprintf(stderr, "lyravo-makechime: unknown sound '%s'\n", argv[1]);
        return 2;
    }
    if (!writeWave(argv[2], samples)) {
        std::fprintf(stderr, "lyravo-makechime: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
