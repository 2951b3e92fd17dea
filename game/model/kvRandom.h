#pragma once
// The framework's random source: the 32-bit Mersenne Twister MT19937 with its reference seeding
// and tempering, so a seed always gives the published sequence.
#include <cstdint>
#include <string>

class kvRandom {
public:
    explicit kvRandom(uint32_t seed = 5489u);
    // Seed from the text's hash; an empty text seeds from the clock.
    explicit kvRandom(const std::string& text);

    void Seed(uint32_t seed);
    uint32_t ExtractNumber();
    void Twist();
    // The low 16 bits as a fraction of 65535, in [0, 1].
    float ExtractFraction() { return static_cast<float>(ExtractNumber() & 0xFFFFu) / 65535.f; }

    // Cosmetic randomness of the game; seeded from the clock when the library loads.
    static kvRandom* const Global;

private:
    static constexpr int _stateSize = 624;
    static constexpr int _shift = 397;
    int _index = _stateSize;
    uint32_t _state[_stateSize];
};
