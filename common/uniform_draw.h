#pragma once
// Draws of good quality for what must not be guessed from one draw to the next (the question
// order): a Mersenne Twister seeded once, never reseeded between draws.

#include <cstdint>
#include <random>

namespace battues {

// A source of whole numbers 0..n-1, each equally likely; the seam through which tests give
// a scripted or seeded source.
class UniformDraw {
public:
    virtual ~UniformDraw() = default;
    // An outcome from 0 to n - 1; n is at least 1.
    virtual int draw(int n) = 0;
};

// The 64-bit Mersenne Twister from one seed: the same seed gives the same draws.
class SeededDraw final : public UniformDraw {
public:
    explicit SeededDraw(std::uint64_t seed) : engine_(seed) {}
    int draw(int n) override;

private:
    std::mt19937_64 engine_;
};

// A seed no two builds share: the system's entropy mixed with the clock's nanoseconds, so
// that even a random device that repeated itself would give a new seed.
std::uint64_t entropySeed();

}  // namespace battues
