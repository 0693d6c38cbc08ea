/*
 * Both draws step one shared 32-bit state, so a result depends on the draws before it; putting
 * back a saved state replays the same sequence.
 */
#include "ui/elements/particle_random.h"

namespace varnok::ui {

namespace {
std::uint32_t g_state = kParticleRandomSeed;
}  // namespace

float ParticleRandom(float a, float b) {
    g_state = (g_state * 16807u) & 0x7FFFFFFFu;
    const float r = static_cast<float>(g_state >> 15);
    return a + (b - a) * r / 65536.0f;
}

std::uint32_t ParticleRandomBelow(std::uint32_t n) {
    const std::uint32_t r = ((g_state * 16807u) >> 15) & 0xFFFFu;
    // The scaled product itself is kept, so n also affects later draws.
    g_state = n * r;
    return g_state >> 16;
}

std::uint32_t ParticleRandomState() {
    return g_state;
}

void SetParticleRandomState(std::uint32_t state) {
    g_state = state;
}

}  // namespace varnok::ui
