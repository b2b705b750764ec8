#include "sound/halfband_decimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace battues {

namespace {
constexpr int centre = HalfbandDecimator::tap_count / 2;
// Input samples kept from one block to the next: the filter's span less one.
constexpr std::size_t kept = HalfbandDecimator::tap_count - 1;

// Blackman window over the filter's span, 1 at the centre.
double blackman(int offset) {
    const double x = std::numbers::pi * offset / (centre + 1);
    return 0.42 + 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
}
}  // namespace

static_assert(HalfbandDecimator::delay_output_frames * 2 == centre, "the delay is the centre tap's");

HalfbandDecimator::HalfbandDecimator(std::size_t block_frames)
    : block_frames_(std::max<std::size_t>(2, block_frames - block_frames % 2)), taps_(tap_count), history_(kept + block_frames_) {
    // A windowed sinc cut at half the input's Nyquist frequency: every other tap is zero.
    double sum = 0;
    for (int i = 0; i < tap_count; ++i) {
        const int offset = i - centre;
        const double ideal = offset == 0 ? 0.5 : std::sin(std::numbers::pi * offset / 2) / (std::numbers::pi * offset);
        taps_[i] = static_cast<float>(ideal * blackman(offset));
        sum += taps_[i];
    }
    for (auto& tap : taps_) tap = static_cast<float>(tap / sum);  // unity gain at 0 Hz
    reset();
}

void HalfbandDecimator::reset() { std::fill(history_.begin(), history_.begin() + kept, 0.0f); }

void HalfbandDecimator::process(const float* input, std::size_t input_frames, float* output,
                                std::size_t output_stride) {
    for (std::size_t done = 0; done < input_frames; done += block_frames_) {
        const std::size_t part = std::min(block_frames_, input_frames - done);
        processBlock(input + done, part, output + done / 2 * output_stride, output_stride);
    }
}

void HalfbandDecimator::processBlock(const float* input, std::size_t input_frames, float* output,
                                     std::size_t output_stride) {
    std::copy(input, input + input_frames, history_.begin() + kept);
    const std::size_t outputs = input_frames / 2;
    for (std::size_t m = 0; m < outputs; ++m) {
        const float* window = history_.data() + 2 * m;
        float value = taps_[centre] * window[centre];
        for (int k = 1; k <= centre; k += 2) value += taps_[centre + k] * (window[centre + k] + window[centre - k]);
        output[m * output_stride] = value;
    }
    // The block's last samples are the next block's history.
    std::copy(history_.begin() + static_cast<std::ptrdiff_t>(input_frames),
              history_.begin() + static_cast<std::ptrdiff_t>(input_frames + kept), history_.begin());
}

}  // namespace battues
