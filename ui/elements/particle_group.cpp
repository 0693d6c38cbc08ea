/*
 * Keeps a fixed pool of particles, simulates them and draws them as camera-facing or screen-space
 * quads. Emit takes records from the pool and puts them at the head of the live list, Update
 * moves, colours and ages them and hands expired ones to the free list, and Render walks the live
 * list. Init has to come before Emit, which does nothing without a buffer. Both lists use the same
 * next pointer, so a record can be in just one of them at a time. The flags choose between free
 * flight and a spline path, and between the ways a colour is found.
 */
#include "ui/elements/particle_group.h"

#include <algorithm>
#include <cmath>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/im3d.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/spline.h"
#include "ui/elements/particle_random.h"

namespace varnok::ui {

namespace {

constexpr float kTwoPi = 6.28318f;
// Spin units in a full turn: a spin of 16 is a quarter turn, 32 a half turn.
constexpr float kSpinUnits = 64.0f;
constexpr float kBounceFactor = 0.75f;
constexpr float kGravityScale = 0.01f;
constexpr float kEaseRate = 0.5f;
// Used when no ramp is set; its zeros make the ramp colours black and fully clear.
constexpr float kNoRamp[ParticleGroupInterface::kNoRampFloats] = {};

// Truncates toward zero and keeps the low eight bits, so values wrap instead of saturating: 300
// gives 44, -1 gives 255.
std::int32_t Byte(float v) {
    return static_cast<std::int32_t>(v) & 0xFF;
}

void* Value(std::uintptr_t v) {
    return reinterpret_cast<void*>(v);
}

}  // namespace

std::unique_ptr<ParticleGroupInterface> cUI_ParticleGroup::Make() {
    return std::make_unique<cUI_ParticleGroup>();
}

// While a buffer is held a second call changes nothing, so a new capacity needs Release first. A
// negative capacity counts as 0, and Emit then adds nothing.
void cUI_ParticleGroup::Init(std::int32_t capacity) {
    if (buffer_) return;
    capacity_ = std::max(0, capacity);
    liveCount_ = 0;
    nextFresh_ = 0;
    live_ = nullptr;
    free_ = nullptr;
    // The last record is never handed out.
    buffer_ = std::make_unique<Particle[]>(static_cast<std::size_t>(capacity_) + 1);
}

// The list heads point into the buffer, so they are cleared together with it.
void cUI_ParticleGroup::Release() {
    buffer_.reset();
    live_ = nullptr;
    free_ = nullptr;
    liveCount_ = 0;
    nextFresh_ = 0;
}

float cUI_ParticleGroup::LifeFraction(const Particle& p) {
    // A particle without a positive lifetime counts as at the end of its life.
    return p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
}

void cUI_ParticleGroup::Emit(std::int32_t n, const ParticleSpawn& spawn) {
    if (!buffer_) return;
    const float* ramp = ramp_ ? ramp_ : kNoRamp;
    const std::int32_t first = liveCount_;
    // Stops at the capacity: with 98 of 100 records live, a request for 5 adds 2.
    while (liveCount_ < capacity_ && liveCount_ < first + n) {
        Particle* p = free_;
        if (p) {
            free_ = p->next;
        } else {
            p = &buffer_[static_cast<std::size_t>(nextFresh_)];
            // The cursor returns to 0 once the whole pool has been handed out. From then on an
            // empty free list means that liveCount_ equals capacity_, so the loop ends before a
            // live record could be taken again.
            if (++nextFresh_ >= capacity_) nextFresh_ = 0;
        }
        p->next = live_;
        live_ = p;
        ++liveCount_;
        p->spinSpeed = spawn.angularVelocity.x * 10.0f;
        p->angle2Speed = spawn.angularVelocity.y * 10.0f;
        p->rollSpeed = spawn.angularVelocity.z * 10.0f;
        p->spin = p->angle2 = p->roll = 0.0f;
        p->velocity = spawn.velocity;
        p->position = spawn.position;
        p->acceleration = spawn.acceleration;
        // Copied into the record, so a later change of gravity_ does not reach particles already
        // emitted.
        p->gravity = gravity_;
        p->texture = texture_;
        p->age = 0.0f;
        p->lifetime = spawn.lifetime;
        p->startSize = spawn.startSize;
        p->endSize = spawn.endSize;
        // The size stays 0 until the first Update derives it from startSize.
        p->width = p->height = 0.0f;
        if (flags_ & kRandomColours) {
            const float* start = ramp;
            const float* end = ramp + 4 * (kRampEntries - 1);
            // The start colour is drawn between 0 and the ramp's first entry, the end colour
            // between 0 and its last, channel by channel. DrawnColour blends the two over the
            // particle's life.
            for (int c = 0; c < 4; ++c) p->colour[c] = Byte(ParticleRandom(0.0f, start[c]) * 255.0f);
            for (int c = 0; c < 4; ++c) p->endColour[c] = Byte(ParticleRandom(0.0f, end[c]) * 255.0f);
        } else {
            // Without random colours a record starts black and clear, never
            // with what an earlier particle left in it.
            std::fill(std::begin(p->colour), std::end(p->colour), 0);
            std::fill(std::begin(p->endColour), std::end(p->endColour), 0);
        }
    }
}

void cUI_ParticleGroup::Update(float dt) {
    const float* ramp = ramp_ ? ramp_ : kNoRamp;
    Particle* previous = nullptr;
    Particle* p = live_;
    while (p) {
        // Read now because removing the particle overwrites p->next with the free list's head.
        Particle* next = p->next;
        if (!(flags_ & kPathMode)) {
            p->position.x += p->velocity.x * dt;
            p->position.y += p->velocity.y * dt;
            p->position.z += p->velocity.z * dt;
            // The floor is y = 0. A velocity of (4, -8, 0) leaves the bounce as (3, 6, 0).
            if ((flags_ & kBounce) && p->position.y < 0.0f) {
                p->velocity.x *= kBounceFactor;
                p->velocity.z *= kBounceFactor;
                p->velocity.y *= -kBounceFactor;
                p->position.y = 0.0f;
            }
        } else if (path_) {
            // In path mode velocity.x is the position along the spline, from 0 to 1, and
            // velocity.z its rate. Past 1 the particle is set on the end point and its age raised
            // to its lifetime, so the expiry test below removes it in this same update.
            if (p->velocity.x > 1.0f) {
                p->velocity.x = 1.0f;
                p->age = p->lifetime;
            }
            engine::EvaluateSplinePoint(path_, engine::kSplinePathSmooth, p->velocity.x, &p->position,
                                        nullptr);
            p->velocity.x += p->velocity.z * dt;
        }
        p->spin += p->spinSpeed * dt;
        p->angle2 += p->angle2Speed * dt;
        p->roll += p->rollSpeed * dt;
        // Taken before the age moves on, so a new particle's first update sees 0 and gives it
        // exactly startSize.
        const float e = LifeFraction(*p);
        if (flags_ & kRampColour) {
            const float* first = ramp;
            const float* last = ramp + 4 * (kRampEntries - 1);
            // Only the first and last entries count here: a channel going from 1 to 0 has 191 at a
            // quarter of the life.
            for (int c = 0; c < 4; ++c) p->colour[c] = Byte(((last[c] - first[c]) * e + first[c]) * 255.0f);
        } else if (flags_ & kEasedColour) {
            // The entry for the particle's age, kept inside the ramp.
            const std::int32_t index = std::clamp(static_cast<std::int32_t>(e * 31.0f), 0, kRampEntries - 1);
            const float* entry = ramp + 4 * index;
            for (int c = 0; c < 4; ++c) {
                const std::int32_t target = Byte(entry[c] * 255.0f);
                const float old = static_cast<float>(p->colour[c]);
                // Each update covers half of the remaining distance: from 0 toward 200 the channel
                // goes 100, 150, 175.
                p->colour[c] = Byte(old + (static_cast<float>(target) - old) * kEaseRate);
            }
        }
        // Velocity changes after the position has moved, so this step's acceleration first shows
        // in the next update's position.
        p->velocity.x += p->acceleration.x * dt;
        p->velocity.z += p->acceleration.z * dt;
        p->velocity.y += p->acceleration.y * dt - p->gravity * kGravityScale;
        p->width = p->height = p->startSize + (p->endSize - p->startSize) * e;
        p->age += dt;
        // On removal previous stays where it is, since it now links straight to next; moving it to
        // p would make later removals edit the free list.
        if (p->lifetime <= p->age) {
            if (previous) {
                previous->next = next;
            } else {
                live_ = next;
            }
            p->next = free_;
            free_ = p;
            --liveCount_;
        } else {
            previous = p;
        }
        p = next;
    }
}

// Writes the clamped channels back into the particle, which is why it takes a non-const reference.
// With random colours the result lies between colour and endColour by the life fraction: 100 and
// 200 at a quarter give 125.
std::uint32_t cUI_ParticleGroup::DrawnColour(Particle& p) const {
    for (std::int32_t& c : p.colour) c = std::clamp(c, 0, kColourCap);
    std::int32_t out[4];
    if (flags_ & kRandomColours) {
        const float e = LifeFraction(p);
        for (int c = 0; c < 4; ++c) {
            const float from = static_cast<float>(p.colour[c]);
            out[c] = static_cast<std::int32_t>(from + (static_cast<float>(p.endColour[c]) - from) * e) & 0xFF;
        }
    } else {
        std::copy(std::begin(p.colour), std::end(p.colour), out);
    }
    // Channels 0 to 3 are red, green, blue and alpha; alpha goes into the top byte.
    return (static_cast<std::uint32_t>(out[3]) << 24) | (static_cast<std::uint32_t>(out[0]) << 16) |
           (static_cast<std::uint32_t>(out[1]) << 8) | static_cast<std::uint32_t>(out[2]);
}

// Gives the number of quads drawn, 0 without live particles or a current camera. The render states
// set here are not restored afterwards.
std::int32_t cUI_ParticleGroup::Render(std::int32_t screenSpace) {
    if (!buffer_ || !live_) return 0;
    engine::EngineInstance* instance = engine::GetEngineInstance();
    auto* camera = instance ? static_cast<engine::EngineCamera*>(instance->currentCamera) : nullptr;
    if (!camera) return 0;
    engine::ApplyEngineRenderState(
        engine::kRenderStateTextureRaster,
        texture_ && texture_->raster ? static_cast<void*>(texture_->raster) : nullptr);
    engine::ApplyEngineRenderState(engine::kRenderStateVertexAlpha, Value(1));
    engine::ApplyEngineRenderState(engine::kRenderStateSourceBlend, Value(sourceBlend_));
    engine::ApplyEngineRenderState(engine::kRenderStateDestBlend, Value(destinationBlend_));
    engine::EngineMatrix* view =
        camera->object.frame ? engine::FrameGetWorldMatrix(camera->object.frame) : nullptr;
    const engine::EngineVector right = view ? view->right : engine::EngineVector{1, 0, 0};
    const engine::EngineVector up = view ? view->up : engine::EngineVector{0, 1, 0};
    std::int32_t drawn = 0;
    for (Particle* p = live_; p; p = p->next) {
        const float a = p->width * 0.5f;
        // Spin is shown by squeezing the height: at 16 units the quad is almost edge-on, at 32 the
        // cosine is -1 and it stands upside down.
        const float b =
            p->spin != 0.0f ? p->height * std::cos(p->spin / kSpinUnits * kTwoPi) * 0.5f : p->height * 0.5f;
        const std::uint32_t colour = DrawnColour(*p);
        // Roll counts whole turns: 0.25 becomes 90 degrees, about 1.571 radians.
        const float rollRadians = p->roll * 360.0f * (3.1415927f / 180.0f);
        const float cr = std::cos(rollRadians), sr = std::sin(rollRadians);
        if (screenSpace) {
            if (!camera->frameBuffer || !instance->device.im2DPrimitive) continue;
            const std::int32_t w = camera->frameBuffer->width, h = camera->frameBuffer->height;
            const float W = static_cast<float>(w), H = static_cast<float>(h);
            // Sizes are fractions of the frame buffer: a width of 0.5 on 640 pixels spans -160 to
            // 160 around the centre.
            float cx[4] = {-a * W, a * W, -a * W, a * W};
            float cy[4] = {b * H, b * H, -b * H, -b * H};
            if (p->roll != 0.0f) {
                for (int i = 0; i < 4; ++i) {
                    const float x = cx[i] * cr - cy[i] * sr, y = cx[i] * sr + cy[i] * cr;
                    cx[i] = x;
                    cy[i] = y;
                }
            }
            const float rhw = camera->nearPlane > 0.0f ? 1.0f / camera->nearPlane : 1.0f;
            const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 0, 1};
            engine::Im2DVertex quad[4];
            for (int i = 0; i < 4; ++i) {
                // Position 0 is the middle of the screen, and growing x and z move the quad left
                // and up. On a 640 by 480 buffer x = z = 0.25 centres it at (160, 120).
                quad[i] = engine::Im2DVertex{cx[i] + static_cast<float>(w / 2) - W * p->position.x,
                                             cy[i] + static_cast<float>(h / 2) - H * p->position.z,
                                             0.0f,
                                             rhw,
                                             colour,
                                             u[i],
                                             v[i]};
            }
            if (instance->device.im2DPrimitive(engine::kIm2DTriangleStrip, quad, 4)) ++drawn;
            continue;
        }
        engine::EngineVector corners[4];
        if (p->roll != 0.0f) {
            const engine::EngineVector local[4] = {{a, -b, 0}, {a, b, 0}, {-a, b, 0}, {-a, -b, 0}};
            for (int i = 0; i < 4; ++i) {
                const engine::EngineVector r{local[i].x * cr - local[i].y * sr,
                                             local[i].x * sr + local[i].y * cr, 0};
                // The camera's rotation without its translation.
                corners[i] = view ? engine::EngineVector{r.x * view->right.x + r.y * view->up.x,
                                                         r.x * view->right.y + r.y * view->up.y,
                                                         r.x * view->right.z + r.y * view->up.z}
                                  : r;
            }
        } else {
            // Without roll the camera's axes are summed directly. The scaling is by world axis, x
            // and z by half the width and y by the spun half height.
            const engine::EngineVector sums[4] = {{up.x + right.x, up.y + right.y, up.z + right.z},
                                                  {right.x - up.x, right.y - up.y, right.z - up.z},
                                                  {-right.x - up.x, -right.y - up.y, -right.z - up.z},
                                                  {up.x - right.x, up.y - right.y, up.z - right.z}};
            for (int i = 0; i < 4; ++i) corners[i] = {sums[i].x * a, sums[i].y * b, sums[i].z * a};
        }
        // The corners are listed around the quad's edge, but a strip needs them crosswise: the
        // pair on one side, then the pair on the other. Drawn in edge order the two triangles
        // would overlap and leave a gap.
        const int order[4] = {3, 2, 0, 1};
        const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 0, 1};
        engine::Im3DVertex quad[4];
        for (int i = 0; i < 4; ++i) {
            const engine::EngineVector& c = corners[order[i]];
            quad[i] = engine::Im3DVertex{
                c.x + p->position.x, c.y + p->position.y, c.z + p->position.z, 0, 0, 0, colour, u[i], v[i]};
        }
        // The quad's texture coordinates go with it, so a textured emitter
        // shows its whole picture rather than the colour of one corner.
        if (engine::Im3DTransformVertices(quad, 4, nullptr, engine::kIm3DTextured)) {
            if (engine::Im3DDraw(engine::kIm3DTriangleStrip)) ++drawn;
            // Ends what the successful transform began, whether or not the draw itself succeeded.
            engine::Im3DFinish();
        }
    }
    return drawn;
}

}  // namespace varnok::ui
