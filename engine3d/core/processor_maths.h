#pragma once
// Choosing the maths routines for the processor and setting its
// floating-point mode while the engine's device is open.
//
// The device driver reads the features when its device opens, installs the
// routines when the engine start is finished, and enters the engine's
// floating-point mode (x87 single precision with every exception masked, and
// flush-to-zero on the SSE unit) until the device closes.

#include <cstdint>

namespace varnok::engine {

struct ProcessorFeatures {
    bool cpuid;     // the CPUID instruction answered
    bool mmx;       // function 1, EDX bit 23
    bool sse;       // function 1, EDX bit 25 or 26
    bool sse2;      // function 1, EDX bit 26
    bool amd3dnow;  // function 0x80000001, EDX bit 31
};

// The features of the processor this runs on (all false where CPUID is missing).
ProcessorFeatures ReadProcessorFeatures();

enum class TransformFamily : std::int32_t {
    kDefault = 0,
    kSseA = 1,
    kSseB = 2,
};

// The family the features call for: SSE B with SSE and SSE2 and no 3DNow!,
// SSE A with SSE otherwise, the portable routines without SSE (or in a build
// without the SSE routines).
TransformFamily ChooseTransformFamily(const ProcessorFeatures& features);

// Installs the default multiply routine and the chosen transform family into
// the open matrix and vector modules. Returns the family installed.
TransformFamily InstallProcessorMathRoutines(const ProcessorFeatures& features);

// The floating-point control state saved on entering the engine's mode.
struct FloatingPointState {
    std::uint16_t x87ControlWord;
    std::uint32_t sseControl;
    bool valid;  // false on a target without these registers
};

// Sets x87 single precision with all exceptions masked and, with SSE, the
// flush-to-zero bit (0x8000) of the SSE control register. Returns the state
// before the change.
FloatingPointState EnterEngineFloatingPointMode(const ProcessorFeatures& features);
// Puts back a state returned by `EnterEngineFloatingPointMode`.
void LeaveEngineFloatingPointMode(const FloatingPointState& saved);

}  // namespace varnok::engine
