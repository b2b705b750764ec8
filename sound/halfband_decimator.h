#pragma once
// Halves a signal's sample rate with a linear-phase half-band low-pass filter, one channel at a
// time, keeping what it needs of the previous block so that blocks join seamlessly.
//
// The synthesizer renders at twice the output rate because it starts notes only on the edges
// of its 64-frame blocks: at 96 kHz a note starts at most a third of a millisecond from its
// millisecond tick, at 48 kHz up to a whole one. The output stays at 48 kHz, the rate of
// PipeWire's graph and of most desktop sinks, so no server resamples it or changes a sink's
// rate for it.

#include <cstddef>
#include <vector>

namespace battues {

class HalfbandDecimator {
public:
    // `block_frames`: the most input samples one call to process() takes without allocating
    // (an even count); a larger block is filtered in parts of that size.
    explicit HalfbandDecimator(std::size_t block_frames = default_block_frames);

    // Filters `input_frames` samples of one channel (an even count) and writes input_frames / 2
    // samples to `output`, `output_stride` floats apart (2 for one side of an interleaved pair).
    // Allocates nothing: it may run on an audio thread.
    void process(const float* input, std::size_t input_frames, float* output, std::size_t output_stride);

    // Forgets the previous blocks: the next one starts from silence.
    void reset();

    // How far the filter delays the signal, in output frames (the filter's centre tap).
    static constexpr double delay_output_frames = 11.5;
    // Taps of the filter: odd, so that its centre falls on an input sample.
    static constexpr int tap_count = 47;
    static constexpr std::size_t default_block_frames = 2048;

private:
    // One block of at most block_frames_ samples.
    void processBlock(const float* input, std::size_t input_frames, float* output, std::size_t output_stride);

    std::size_t block_frames_;
    std::vector<float> taps_;     // every tap; the even ones away from the centre are zero
    // The last tap_count - 1 input samples, then room for a block.
    std::vector<float> history_;
};

}  // namespace battues
