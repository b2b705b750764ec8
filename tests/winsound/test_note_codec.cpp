// The carried notes' coding: lossless for any 16-bit samples, compact for a note's sound, and a
// coding that is cut short or asks for more samples than it holds is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "winsound/note_codec.h"

namespace battues {
namespace {

using Samples = std::vector<std::int16_t>;

Samples decayingTone(std::size_t frames, double frequency, double amplitude, double decay_per_frame) {
    Samples samples;
    for (std::size_t i = 0; i < frames; ++i)
        samples.push_back(static_cast<std::int16_t>(std::lrint(amplitude * std::pow(decay_per_frame, static_cast<double>(i)) *
                                                               std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / 48000))));
    return samples;
}

Samples extremes(std::size_t frames) {
    Samples samples;
    for (std::size_t i = 0; i < frames; ++i)
        samples.push_back(i % 3 == 0 ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int16_t>::max());
    return samples;
}

Samples noise(std::size_t frames) {
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> value(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
    Samples samples;
    for (std::size_t i = 0; i < frames; ++i) samples.push_back(static_cast<std::int16_t>(value(generator)));
    return samples;
}

TEST(NoteCodec, DecodesExactlyWhatWasCoded) {
    const std::size_t block = note_codec::block_samples;
    const struct {
        std::string what;
        Samples samples;
    } cases[] = {
        {"nothing", {}},
        {"one sample", {-5}},
        {"a block but one", decayingTone(block - 1, 440, 12000, 0.999)},
        {"one block", decayingTone(block, 440, 12000, 0.999)},
        {"a block and one", decayingTone(block + 1, 440, 12000, 0.999)},
        {"a note's tone over many blocks", decayingTone(20000, 1318.5, 14000, 0.9998)},
        // The largest residuals the prediction can make: every one escapes the Rice code.
        {"full-scale extremes", extremes(3 * block + 5)},
        {"full-scale noise", noise(2 * block)},
        {"silence", Samples(1000, 0)},
    };
    for (const auto& c : cases) {
        const auto coded = encodeSamples(c.samples);
        const auto decoded = decodeSamples(coded, c.samples.size());
        ASSERT_TRUE(decoded.has_value()) << c.what;
        EXPECT_EQ(*decoded, c.samples) << c.what;
    }
}

TEST(NoteCodec, CodesADecayingNoteInAFewBitsASample) {
    // What the carried notes are made of: the coding is worth carrying only if it is compact.
    const Samples tone = decayingTone(48000, 1046.5, 12000, 0.9999);
    const auto coded = encodeSamples(tone);
    EXPECT_LT(coded.size() * 8, tone.size() * 6) << coded.size() << " bytes for " << tone.size() << " samples";
}

TEST(NoteCodec, RefusesACodingCutShortOrAskedForMoreThanItHolds) {
    const Samples tone = decayingTone(1000, 440, 12000, 0.999);
    const auto coded = encodeSamples(tone);
    EXPECT_FALSE(decodeSamples(std::span(coded).first(coded.size() / 2), tone.size()).has_value());
    EXPECT_FALSE(decodeSamples(coded, tone.size() + note_codec::block_samples).has_value());
    EXPECT_FALSE(decodeSamples({}, 1).has_value());
}

TEST(NoteCodec, RefusesResidualsThatLeaveTheSixteenBitRange) {
    // Parameter 15 (1111), then a residual of quotient 2 (110) and fifteen zero bits: zigzag
    // 65536, that is +32768 over a prediction of silence, one above the largest sample.
    const std::vector<std::uint8_t> coded = {0xFC, 0x00, 0x00};
    EXPECT_FALSE(decodeSamples(coded, 1).has_value());
    // The same with quotient 1 (10): +16384, a sample like any other.
    const std::vector<std::uint8_t> in_range = {0xF8, 0x00, 0x00};
    const auto decoded = decodeSamples(in_range, 1);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, std::vector<std::int16_t>{16384});
}

}  // namespace
}  // namespace battues
