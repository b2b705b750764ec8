/*
 * Turns a recording of lone notes into averaged click templates, keeps them in a binary file and
 * mixes sounds at fractional positions. A recording is cut into takes at its long silences; the
 * caller groups the takes by note, and each group is lined up on its first take, summed and
 * trimmed. One silence threshold decides where takes begin and end and where a template is
 * trimmed. The functions share no other state, so mixing and file access work on any samples or
 * set the caller holds.
 */
#include "bench/click_templates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace battues::bench {

namespace {
constexpr std::uint32_t file_magic = 0x42415454;  // "BATT"
// How far takes may be shifted against each other when aligned, and the attack compared.
constexpr int align_reach = 4;
constexpr double attack_s = 0.020;

// Unnormalised dot product of a[i] with b[i + shift]; pairs that fall outside either vector add
// nothing, as if both were padded with zeros.
double correlation(const std::vector<float>& a, const std::vector<float>& b, int shift, std::size_t length) {
    double sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto j = static_cast<std::ptrdiff_t>(i) + shift;
        if (j < 0 || static_cast<std::size_t>(j) >= b.size() || i >= a.size()) continue;
        sum += static_cast<double>(a[i]) * b[static_cast<std::size_t>(j)];
    }
    return sum;
}
constexpr int sinc_half_taps = 32;
constexpr double pi = 3.14159265358979323846;
// Below this a position counts as whole. The kernel divides by x, which would be 0 at k = 0 for a
// whole position.
constexpr double integer_tolerance = 1e-9;

template <typename Sample>
void addShiftedTo(std::vector<Sample>& mix, const std::vector<float>& sound, double at, double gain) {
    const auto whole = static_cast<std::ptrdiff_t>(std::floor(at));
    const double fraction = at - static_cast<double>(whole);
    const auto size = static_cast<std::ptrdiff_t>(mix.size());
    if (fraction < integer_tolerance) {
        for (std::size_t i = 0; i < sound.size(); ++i) {
            const auto out = whole + static_cast<std::ptrdiff_t>(i);
            if (out >= 0 && out < size) mix[static_cast<std::size_t>(out)] += static_cast<Sample>(gain * sound[i]);
        }
        return;
    }
    // mix[whole + i + k] takes sound[i] weighted by the interpolation kernel at k - fraction.
    std::vector<double> taps;
    // For at = 10.25, whole is 10 and fraction 0.25: k = 0 gives x = -0.25 and a weight near 0.90,
    // k = 1 gives x = 0.75 and about 0.30. The gain is folded in here, so the mixing loop does one
    // multiplication per tap.
    for (int k = -sinc_half_taps; k <= sinc_half_taps; ++k) {
        const double x = k - fraction;
        // Raised cosine that reaches zero at |x| = 33, one step past the last tap, so the cut-off
        // sinc fades out instead of ending in a jump.
        const double window = 0.5 * (1 + std::cos(pi * x / (sinc_half_taps + 1)));
        taps.push_back(std::sin(pi * x) / (pi * x) * window * gain);
    }
    for (std::size_t i = 0; i < sound.size(); ++i) {
        if (sound[i] == 0.0f) continue;
        for (int k = -sinc_half_taps; k <= sinc_half_taps; ++k) {
            const auto out = whole + static_cast<std::ptrdiff_t>(i) + k;
            // The mix never grows: whatever lands before its start or past its end is dropped.
            if (out >= 0 && out < size)
                mix[static_cast<std::size_t>(out)] += static_cast<Sample>(sound[i] * taps[static_cast<std::size_t>(k + sinc_half_taps)]);
        }
    }
}
}  // namespace

void addShifted(std::vector<float>& mix, const std::vector<float>& sound, double at, double gain) {
    addShiftedTo(mix, sound, at, gain);
}

void addShifted(std::vector<double>& mix, const std::vector<float>& sound, double at, double gain) {
    addShiftedTo(mix, sound, at, gain);
}

std::optional<std::size_t> firstAboveSilence(const std::vector<float>& samples, std::size_t from,
                                             std::size_t to) {
    to = std::min(to, samples.size());
    for (std::size_t i = from; i < to; ++i)
        if (samples[i] > digital_silence || samples[i] < -digital_silence) return i;
    return std::nullopt;
}

// A take is stored once its closing silence is complete, so one still open when the recording ends
// is not returned. The recording must run on for silence_frames after the last tail.
std::vector<Take> cutTakes(const std::vector<float>& recording, std::size_t silence_frames) {
    std::vector<Take> takes;
    std::size_t quiet = silence_frames;  // the recording is taken to start after silence
    std::size_t start = 0;
    bool inside = false;
    for (std::size_t i = 0; i < recording.size(); ++i) {
        const bool silent = recording[i] <= digital_silence && recording[i] >= -digital_silence;
        if (!silent) {
            if (!inside && quiet >= silence_frames) {
                inside = true;
                start = i;
            }
            quiet = 0;
            continue;
        }
        // Equality makes this fire once per silence, and i + 1 - silence_frames is the first
        // silent sample. With silence_frames = 3 and sound in samples 2 to 5, it fires at i = 8
        // and the take ends before sample 6.
        if (++quiet == silence_frames && inside) {
            takes.push_back({start, std::vector<float>(recording.begin() + static_cast<std::ptrdiff_t>(start),
                                                       recording.begin() + static_cast<std::ptrdiff_t>(i + 1 - silence_frames))});
            inside = false;
        }
    }
    return takes;
}

ClickTemplate averageTakes(int note, const std::vector<std::vector<float>>& takes, int rate) {
    ClickTemplate result{note, {}};
    if (takes.empty()) return result;
    const auto attack = static_cast<std::size_t>(attack_s * rate);
    std::size_t length = 0;
    for (const auto& take : takes) length = std::max(length, take.size());
    // Padding for a shift either way: shift 4 puts a take's first sample at index 0, shift -4 at
    // index 8, and the longest take still fits.
    std::vector<double> sum(length + 2 * align_reach, 0.0);
    for (const auto& take : takes) {
        int best_shift = 0;
        // Starting from shift 0 and replacing it on a strictly greater value leaves a take unmoved
        // on a tie.
        double best = correlation(takes.front(), take, 0, attack);
        for (int shift = -align_reach; shift <= align_reach; ++shift) {
            const double value = correlation(takes.front(), take, shift, attack);
            if (value > best) best = value, best_shift = shift;
        }
        // take[j] lines up with front[j - shift]; index the sum so that front's sample 0 is at align_reach.
        for (std::size_t j = 0; j < take.size(); ++j) {
            // With best_shift = 2, take[2] matches front[0] and lands at 2 - 2 + 4 = 4.
            const auto at = static_cast<std::ptrdiff_t>(j) - best_shift + align_reach;
            if (at >= 0 && static_cast<std::size_t>(at) < sum.size()) sum[static_cast<std::size_t>(at)] += take[j];
        }
    }
    std::vector<float> mean(sum.size());
    // The divisor is the number of takes even where shorter ones have ended, so those count as
    // silence there.
    for (std::size_t i = 0; i < sum.size(); ++i) mean[i] = static_cast<float>(sum[i] / takes.size());
    // Removes the alignment padding. If the mean is silent throughout, the onset falls back to 0
    // and the loop below empties the template.
    const auto onset = firstAboveSilence(mean, 0, mean.size()).value_or(0);
    result.samples.assign(mean.begin() + static_cast<std::ptrdiff_t>(onset), mean.end());
    while (!result.samples.empty() && result.samples.back() <= digital_silence &&
           result.samples.back() >= -digital_silence)
        result.samples.pop_back();
    return result;
}

// Layout: magic, rate and click count, then for each click its note, sample count and raw floats.
// loadTemplates reads the fields in this same order, so the two must change together.
bool saveTemplates(const TemplateSet& set, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    auto put = [&](std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), sizeof value); };
    put(file_magic);
    put(static_cast<std::uint32_t>(set.rate));
    put(static_cast<std::uint32_t>(set.clicks.size()));
    for (const auto& click : set.clicks) {
        put(static_cast<std::uint32_t>(click.note));
        put(static_cast<std::uint32_t>(click.samples.size()));
        out.write(reinterpret_cast<const char*>(click.samples.data()),
                  static_cast<std::streamsize>(click.samples.size() * sizeof(float)));
    }
    // A stream's failed state sticks, so a failed open or write above still shows here.
    return static_cast<bool>(out);
}

std::optional<TemplateSet> loadTemplates(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    auto get = [&] {
        std::uint32_t value = 0;
        in.read(reinterpret_cast<char*>(&value), sizeof value);
        return value;
    };
    if (get() != file_magic || !in) return std::nullopt;
    TemplateSet set;
    set.rate = static_cast<int>(get());
    const std::uint32_t count = get();
    // Testing the stream as well ends the loop at the first short read, whatever count the header
    // gave.
    for (std::uint32_t k = 0; k < count && in; ++k) {
        ClickTemplate click;
        click.note = static_cast<int>(get());
        click.samples.resize(get());
        in.read(reinterpret_cast<char*>(click.samples.data()),
                static_cast<std::streamsize>(click.samples.size() * sizeof(float)));
        set.clicks.push_back(std::move(click));
    }
    // A truncated file yields nothing rather than a partly filled set.
    if (!in) return std::nullopt;
    return set;
}

}  // namespace battues::bench
