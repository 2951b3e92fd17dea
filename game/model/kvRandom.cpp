/*
 * Expands a 32-bit seed into a 624-word state and hands out tempered words from it, regenerating
 * the whole block whenever it is used up.
 */
#include "game/model/kvRandom.h"

#include <ctime>
#include <functional>

kvRandom* const kvRandom::Global = new kvRandom(static_cast<uint32_t>(std::time(nullptr)));

kvRandom::kvRandom(uint32_t seed) { Seed(seed); }

kvRandom::kvRandom(const std::string& text) {
    Seed(text.empty() ? static_cast<uint32_t>(std::time(nullptr))
                      : static_cast<uint32_t>(std::hash<std::string>()(text)));
}

void kvRandom::Seed(uint32_t seed) {
    _state[0] = seed;
    for (int i = 1; i < _stateSize; ++i) {
        _state[i] = 1812433253u * (_state[i - 1] ^ (_state[i - 1] >> 30)) + static_cast<uint32_t>(i);
    }
    // Marks the block as used up, so the first ExtractNumber after seeding twists before it reads.
    _index = _stateSize;
}

void kvRandom::Twist() {
    for (int i = 0; i < _stateSize; ++i) {
        // The array is replaced in place and in this order: from i = 227 on, (i + 397) % 624 reads
        // words that this same pass has already renewed.
        const uint32_t y = (_state[i] & 0x80000000u) | (_state[(i + 1) % _stateSize] & 0x7FFFFFFFu);
        uint32_t next = _state[(i + _shift) % _stateSize] ^ (y >> 1);
        if (y & 1u) next ^= 0x9908B0DFu;
        _state[i] = next;
    }
    _index = 0;
}

uint32_t kvRandom::ExtractNumber() {
    if (_index >= _stateSize) Twist();
    uint32_t y = _state[_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}
