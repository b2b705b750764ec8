#pragma once
// Templates of the program's three clicks (notes 84, 72 and 60) as the sound server delivers
// them: each note played alone several times, recorded, aligned and averaged. Sample 0 of a
// template is its onset: the first sample above digital silence, or the note on where it is
// known (the carried notes'), a few dozen samples of silence before that.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace battues::bench {

struct ClickTemplate {
    int note = 0;
    std::vector<float> samples;  // from the onset to the end of the note's tail
};

struct TemplateSet {
    int rate = 0;
    std::vector<ClickTemplate> clicks;
};

// Anything at or below this is digital silence: far under one step of a 16-bit path.
inline constexpr float digital_silence = 1e-6f;

// The first sample in [from, to) above digital silence, or nothing.
std::optional<std::size_t> firstAboveSilence(const std::vector<float>& samples, std::size_t from,
                                             std::size_t to);

// Cuts a recording of lone notes into takes: each take starts at the first sample above silence
// after at least `silence_frames` of silence and ends where the next such silence begins.
struct Take {
    std::size_t start = 0;  // in the recording
    std::vector<float> samples;
};
std::vector<Take> cutTakes(const std::vector<float>& recording, std::size_t silence_frames);

// Averages takes of one note after aligning each to the first one (within a few samples, by
// correlation of their attacks), and trims the result to start at its first sample above silence.
ClickTemplate averageTakes(int note, const std::vector<std::vector<float>>& takes, int rate);

// Adds `gain` times `sound` to `mix`, sound's sample 0 landing at the fractional position `at`
// (windowed-sinc interpolation, exact for a band-limited sound up to the window's reach).
void addShifted(std::vector<float>& mix, const std::vector<float>& sound, double at, double gain);
void addShifted(std::vector<double>& mix, const std::vector<float>& sound, double at, double gain);

// Binary file, host byte order; the bench writes and reads it on the same machine.
bool saveTemplates(const TemplateSet& set, const std::string& path);
std::optional<TemplateSet> loadTemplates(const std::string& path);

}  // namespace battues::bench
