#include "winsound/note_codec.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace battues {

namespace {

using namespace note_codec;

constexpr unsigned parameter_bits = 4;  // a block's Rice parameter, 0 to 15

// The sample the three before it predict: they and it on one parabola.
std::int32_t predicted(std::int32_t last, std::int32_t before, std::int32_t earlier) {
    return 3 * last - 3 * before + earlier;
}

std::uint32_t zigzag(std::int32_t value) {
    return (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
}
std::int32_t unzigzag(std::uint32_t value) {
    return static_cast<std::int32_t>(value >> 1) ^ -static_cast<std::int32_t>(value & 1);
}

std::size_t codeBits(std::uint32_t residual, unsigned parameter) {
    const std::uint32_t quotient = residual >> parameter;
    return quotient >= escape_quotient ? escape_quotient + escape_bits : quotient + 1 + parameter;
}

class BitWriter {
public:
    void put(std::uint32_t value, unsigned bits) {
        for (unsigned i = bits; i-- > 0;) putBit((value >> i) & 1);
    }
    void putBit(unsigned bit) {
        if (used_ == 0) bytes_.push_back(0);
        if (bit) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> used_);
        used_ = (used_ + 1) % 8;
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    unsigned used_ = 0;
};

// Reads bits first to last, most significant first, through a 64-bit cache.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // False once the bytes are used up. `bits` at most 32.
    bool get(unsigned bits, std::uint32_t& value) {
        refill();
        if (count_ < bits) return false;
        count_ -= bits;
        value = bits == 0 ? 0 : static_cast<std::uint32_t>((cache_ >> count_) & ((std::uint64_t{1} << bits) - 1));
        return true;
    }
    // The ones before the next zero, that zero taken too; at most `most` ones, and then no zero
    // is taken. False once the bytes are used up.
    bool ones(unsigned most, std::uint32_t& count) {
        count = 0;
        while (count < most) {
            refill();
            if (count_ == 0) return false;
            const std::uint64_t aligned = cache_ << (64 - count_);
            const auto run = std::min<unsigned>(static_cast<unsigned>(std::countl_one(aligned)), count_);
            const unsigned taken = std::min(run, most - count);
            count += taken;
            count_ -= taken;
            if (taken < run || count == most) return true;
            if (run < count_) {
                --count_;  // the zero
                return true;
            }
        }
        return true;
    }

private:
    void refill() {
        while (count_ <= 56 && next_ < bytes_.size()) {
            cache_ = (cache_ << 8) | bytes_[next_++];
            count_ += 8;
        }
    }
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
    std::uint64_t cache_ = 0;
    unsigned count_ = 0;  // bits of cache_ not yet read: its lowest count_
};

}  // namespace

std::vector<std::uint8_t> encodeSamples(std::span<const std::int16_t> samples) {
    std::vector<std::uint32_t> residuals;
    residuals.reserve(samples.size());
    std::int32_t last = 0, before = 0, earlier = 0;
    for (const std::int16_t sample : samples) {
        residuals.push_back(zigzag(sample - predicted(last, before, earlier)));
        earlier = before;
        before = last;
        last = sample;
    }
    BitWriter out;
    for (std::size_t start = 0; start < residuals.size(); start += block_samples) {
        const auto block = std::span(residuals).subspan(start, std::min(block_samples, residuals.size() - start));
        unsigned best = 0;
        std::size_t best_bits = std::numeric_limits<std::size_t>::max();
        for (unsigned parameter = 0; parameter <= largest_parameter; ++parameter) {
            std::size_t bits = 0;
            for (const std::uint32_t residual : block) bits += codeBits(residual, parameter);
            if (bits < best_bits) best_bits = bits, best = parameter;
        }
        out.put(best, parameter_bits);
        for (const std::uint32_t residual : block) {
            const std::uint32_t quotient = residual >> best;
            if (quotient >= escape_quotient) {
                out.put((1u << escape_quotient) - 1, escape_quotient);
                out.put(residual, escape_bits);
                continue;
            }
            out.put((1u << quotient) - 1, quotient);
            out.putBit(0);
            out.put(residual, best);
        }
    }
    return out.take();
}

std::optional<std::vector<std::int16_t>> decodeSamples(std::span<const std::uint8_t> bytes, std::size_t count) {
    std::vector<std::int16_t> samples;
    samples.reserve(count);
    BitReader in(bytes);
    std::int32_t last = 0, before = 0, earlier = 0;
    std::uint32_t parameter = 0;
    while (samples.size() < count) {
        if (samples.size() % block_samples == 0 && !in.get(parameter_bits, parameter)) return std::nullopt;
        std::uint32_t quotient = 0, residual = 0;
        if (!in.ones(escape_quotient, quotient)) return std::nullopt;
        if (quotient >= escape_quotient) {
            if (!in.get(escape_bits, residual)) return std::nullopt;
        } else {
            std::uint32_t low = 0;
            if (!in.get(parameter, low)) return std::nullopt;
            residual = (quotient << parameter) | low;
        }
        const std::int32_t sample = predicted(last, before, earlier) + unzigzag(residual);
        if (sample < std::numeric_limits<std::int16_t>::min() || sample > std::numeric_limits<std::int16_t>::max())
            return std::nullopt;
        samples.push_back(static_cast<std::int16_t>(sample));
        earlier = before;
        before = last;
        last = sample;
    }
    return samples;
}

}  // namespace battues
