// Halving the synthesizer's rate: the signal passes unchanged in level and shape, late by the
// filter's stated delay, whatever the blocks it comes in and those it takes at once; what lies
// above the new Nyquist frequency does not fold back into the band.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sound/halfband_decimator.h"

namespace battues {
namespace {

// `block`: what each call gives; `decimator_block`: the most the decimator takes at once.
std::vector<float> decimated(const std::vector<float>& input, std::size_t block,
                             std::size_t decimator_block = HalfbandDecimator::default_block_frames) {
    HalfbandDecimator decimator(decimator_block);
    std::vector<float> output(input.size() / 2);
    for (std::size_t at = 0; at < input.size(); at += block)
        decimator.process(input.data() + at, block, output.data() + at / 2, 1);
    return output;
}

double rms(const std::vector<float>& signal, std::size_t from) {
    double sum = 0;
    for (std::size_t i = from; i < signal.size(); ++i) sum += signal[i] * signal[i];
    return std::sqrt(sum / static_cast<double>(signal.size() - from));
}

std::vector<float> tone(double cycles_per_input_sample, std::size_t length) {
    std::vector<float> signal(length);
    for (std::size_t i = 0; i < length; ++i)
        signal[i] = static_cast<float>(std::sin(2 * std::numbers::pi * cycles_per_input_sample * static_cast<double>(i)));
    return signal;
}

TEST(HalfbandDecimatorTest, KeepsLevelAndShapeLateByItsDelayWhateverTheBlocks) {
    // A click's edge: a step at an even input sample.
    constexpr std::size_t length = 1024, step_at = 200;
    std::vector<float> step(length, 0.0f);
    for (std::size_t i = step_at; i < length; ++i) step[i] = 1.0f;
    for (std::size_t block : {2u, 64u, 1024u}) {
        const auto out = decimated(step, block);
        EXPECT_NEAR(out.back(), 1.0f, 1e-4) << block;  // unity gain at 0 Hz
        // The half-way point of the edge falls at the step plus the stated delay.
        const double centre = step_at / 2.0 + HalfbandDecimator::delay_output_frames;
        const auto below = static_cast<std::size_t>(std::floor(centre));
        EXPECT_LT(out[below], 0.5f) << block;
        EXPECT_GT(out[below + 1], 0.5f) << block;
        EXPECT_EQ(out, decimated(step, 1024)) << block;
    }
    // Calls larger than the decimator's block are taken in parts, seamlessly.
    for (std::size_t decimator_block : {2u, 62u, 64u})
        EXPECT_EQ(decimated(step, 1024, decimator_block), decimated(step, 1024)) << decimator_block;
}

TEST(HalfbandDecimatorTest, PassesTheBandAndStopsWhatWouldFoldBack) {
    constexpr std::size_t length = 512 * 188;  // about a second, in whole blocks
    const std::size_t settled = HalfbandDecimator::tap_count;
    // At 96 kHz in: 10 kHz passes, 30 kHz (which would fold back to 18 kHz) is stopped.
    const double pass = rms(decimated(tone(10000.0 / 96000.0, length), 512), settled);
    const double stop = rms(decimated(tone(30000.0 / 96000.0, length), 512), settled);
    EXPECT_NEAR(pass, std::sqrt(0.5), 0.01);
    EXPECT_LT(20 * std::log10(stop / std::sqrt(0.5)), -60.0);
}

}  // namespace
}  // namespace battues
