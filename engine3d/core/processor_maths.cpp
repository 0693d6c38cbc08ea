/*
 * Asks the processor for its features, picks a family of transform routines from them, and
 * switches the floating-point units into the engine's mode and back. The record from
 * ReadProcessorFeatures feeds both the choice of routines and the mode change, so it has to be
 * read first. The state returned on entering the mode is not stored here; the caller keeps it and
 * hands it back on leaving. Outside x86 the features read are all false and the mode functions
 * touch no registers.
 */
#include "engine3d/core/processor_maths.h"

#include "engine3d/core/matrix.h"
#include "engine3d/core/transform_routines.h"
#include "engine3d/core/vector.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <xmmintrin.h>
#define VARNOK_X86 1
#else
#define VARNOK_X86 0
#endif

namespace varnok::engine {

namespace {

constexpr unsigned kEdxMmx = 1u << 23;
constexpr unsigned kEdxSse = 1u << 25;
constexpr unsigned kEdxSse2 = 1u << 26;
constexpr unsigned kEdx3dNow = 1u << 31;

constexpr std::uint16_t kX87PrecisionMask = 0x0300;  // precision control: 00 single
constexpr std::uint16_t kX87ExceptionMasks = 0x003F;
constexpr std::uint32_t kSseFlushToZero = 0x8000;

}  // namespace

ProcessorFeatures ReadProcessorFeatures() {
    ProcessorFeatures features{};
#if VARNOK_X86
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return features;
    }
    features.cpuid = true;
    features.mmx = (edx & kEdxMmx) != 0;
    features.sse = (edx & (kEdxSse | kEdxSse2)) != 0;
    features.sse2 = (edx & kEdxSse2) != 0;
    // The highest extended function is asked for first, since 0x80000001 may only be queried when
    // it is reported to exist. Otherwise amd3dnow stays false.
    const unsigned highestExtended = __get_cpuid_max(0x80000000u, nullptr);
    if (highestExtended > 0x80000000u && __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) != 0) {
        features.amd3dnow = (edx & kEdx3dNow) != 0;
    }
#endif
    return features;
}

TransformFamily ChooseTransformFamily(const ProcessorFeatures& features) {
    if (!features.sse || !HaveSseTransformRoutines()) {
        return TransformFamily::kDefault;
    }
    if (features.sse2 && !features.amd3dnow) {
        return TransformFamily::kSseB;
    }
    return TransformFamily::kSseA;
}

TransformFamily InstallProcessorMathRoutines(const ProcessorFeatures& features) {
    const TransformFamily family = ChooseTransformFamily(features);
    // Starting from the default set means kDefault needs no branch of its own.
    TransformRoutines routines = DefaultTransformRoutines();
    if (family == TransformFamily::kSseA) {
        routines = SseTransformRoutinesA();
    } else if (family == TransformFamily::kSseB) {
        routines = SseTransformRoutinesB();
    }
    MatrixSetMultiplyRoutine(nullptr);
    VectorSetTransformRoutines(routines.point, routines.points, routines.vector, routines.vectors);
    return family;
}

FloatingPointState EnterEngineFloatingPointMode(const ProcessorFeatures& features) {
    FloatingPointState saved{};
#if VARNOK_X86
    std::uint16_t control = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(control));
    saved.x87ControlWord = control;
    saved.sseControl = _mm_getcsr();
    saved.valid = true;
    // Clears the two precision bits and sets the six exception masks, leaving rounding as it was:
    // 0x027F becomes 0x007F.
    const std::uint16_t engineControl =
        static_cast<std::uint16_t>((control & ~kX87PrecisionMask) | kX87ExceptionMasks);
    __asm__ __volatile__("fldcw %0" : : "m"(engineControl));
    if (features.sse) {
        _mm_setcsr(saved.sseControl | kSseFlushToZero);
    }
#else
    (void)features;
#endif
    return saved;
}

void LeaveEngineFloatingPointMode(const FloatingPointState& saved) {
#if VARNOK_X86
    // A state that was not filled in holds zeros, and loading a zero control word would unmask the
    // x87 exceptions.
    if (!saved.valid) {
        return;
    }
    const std::uint16_t control = saved.x87ControlWord;
    __asm__ __volatile__("fldcw %0" : : "m"(control));
    _mm_setcsr(saved.sseControl);
#else
    (void)saved;
#endif
}

}  // namespace varnok::engine
