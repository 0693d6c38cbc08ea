#pragma once
// The particles' random numbers: one cheap multiplicative generator for the
// whole program, shared by the particle system and its particle groups (their
// effects depend on the order in which they draw). The state is 0x12345678
// when the program starts. Main thread only.

#include <cstdint>

namespace varnok::ui {

inline constexpr std::uint32_t kParticleRandomSeed = 0x12345678u;

// state = state x 16807 mod 2^31; with r = state >> 15 (0..65535) the result
// is a + (b - a) x r / 65536: from a up to, not quite, b.
float ParticleRandom(float a, float b);

// r = (state x 16807 mod 2^32 >> 15) & 0xFFFF; the state becomes n x r (mod
// 2^32) and the result is that state >> 16: below n for n up to 65536.
std::uint32_t ParticleRandomBelow(std::uint32_t n);

std::uint32_t ParticleRandomState();
void SetParticleRandomState(std::uint32_t state);

}  // namespace varnok::ui
