// Assembles arbitrary text as a vertex program; whatever assembles must
// decode and run one vertex. The same bytes are also decoded as raw tokens,
// as CreateVertexShader would be handed them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3dx9_shader.h"
#include "platform/d3d9/vertex_program.h"

using namespace varnok;

namespace {

void RunOnce(const vertex_program::Program& program) {
    vertex_program::Vec4 inputs[16];
    std::vector<float> constants(4 * 256, 0.5f);
    vertex_program::Outputs out;
    program.Run(inputs, constants.data(), 256, &out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<DWORD> tokens;
    std::string error;
    if (shader_asm::Assemble(text, &tokens, &error)) {
        vertex_program::Program program;
        if (!program.Decode(tokens.data(), tokens.size())) std::abort();
        RunOnce(program);
    } else if (error.empty()) {
        std::abort();
    }
    std::vector<DWORD> raw(size / 4);
    if (!raw.empty()) std::memcpy(raw.data(), data, raw.size() * 4);
    vertex_program::Program program;
    if (program.Decode(raw.data(), raw.size())) RunOnce(program);
    return 0;
}
