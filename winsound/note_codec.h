#pragma once
// The lossless coding of the carried notes' 16-bit samples: each sample predicted from the three
// before it (a note's sound is smooth at 48 kHz, so the residual is small) and the residuals
// Rice-coded in blocks, each block with the parameter that suits it. A note's tail decays to a
// few steps of 16 bits, which this stores in a few bits a sample: the table takes about a
// fifth of its raw size, and the program decodes it once at start-up.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace battues {

// The bytes of `samples`, coded on their own (no history before the first sample).
std::vector<std::uint8_t> encodeSamples(std::span<const std::int16_t> samples);

// The `count` samples coded in `bytes`; empty when `bytes` is not such a coding (too short, or
// a value out of range).
std::optional<std::vector<std::int16_t>> decodeSamples(std::span<const std::uint8_t> bytes, std::size_t count);

namespace note_codec {
// Samples per block of one Rice parameter.
inline constexpr std::size_t block_samples = 256;
// A residual whose quotient reaches this is written whole (escape_bits), not in unary.
inline constexpr unsigned escape_quotient = 24;
// Enough for any residual of 16-bit samples under the three-sample prediction, zigzagged.
inline constexpr unsigned escape_bits = 20;
// Rice parameters tried, 0 to this.
inline constexpr unsigned largest_parameter = 15;
}  // namespace note_codec

}  // namespace battues
