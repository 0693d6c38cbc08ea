// Clearing, drawing and validation: the device's states and bindings become
// one rasteriser call.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/pixel_program.h"
#include "platform/d3d9/vertex_program_input.h"

namespace varnok::soft_d3d9 {

namespace raster = platform::raster;

namespace {

// The flags Clear accepts; any other bit makes the call invalid.
constexpr DWORD kClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;

// Vertices (or indices) a primitive list of `count` primitives reads; 0 for an unknown type.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT count) {
    // A strip or fan shares vertices between neighbours, so 10 triangles need 12 vertices where a
    // list needs 30. Zero is also the right answer for a list of no primitives, so callers treat 0
    // as an unknown type only when the primitive count is not zero.
    switch (type) {
        case D3DPT_POINTLIST:
            return count;
        case D3DPT_LINELIST:
            return count * 2;
        case D3DPT_LINESTRIP:
            return count + 1;
        case D3DPT_TRIANGLELIST:
            return count * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return count + 2;
        default:
            return 0;
    }
}

// Direct3D passes float states through DWORD slots as raw bits, so they must be reinterpreted, not
// converted: 0x3F800000 becomes 1.0. memcpy does this without breaking the aliasing rules.
float AsFloat(DWORD bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

raster::RasterMatrix ToRaster(const D3DMATRIX& m) {
    raster::RasterMatrix out;
    // The size comes from the destination, so both matrix types must keep the same element type
    // and row order.
    std::memcpy(out.m, m.m, sizeof(out.m));
    return out;
}

raster::RasterColorValue ToRaster(const D3DCOLORVALUE& c) {
    return raster::RasterColorValue{c.r, c.g, c.b, c.a};
}

raster::RasterLight ToRaster(const D3DLIGHT9& l) {
    raster::RasterLight out;
    out.type = l.Type;
    out.diffuse = ToRaster(l.Diffuse);
    out.specular = ToRaster(l.Specular);
    out.ambient = ToRaster(l.Ambient);
    out.position[0] = l.Position.x;
    out.position[1] = l.Position.y;
    out.position[2] = l.Position.z;
    out.direction[0] = l.Direction.x;
    out.direction[1] = l.Direction.y;
    out.direction[2] = l.Direction.z;
    out.range = l.Range;
    out.falloff = l.Falloff;
    out.attenuation0 = l.Attenuation0;
    out.attenuation1 = l.Attenuation1;
    out.attenuation2 = l.Attenuation2;
    out.theta = l.Theta;
    out.phi = l.Phi;
    return out;
}

raster::RasterViewport ToRaster(const D3DVIEWPORT9& v) {
    raster::RasterViewport out;
    out.x = static_cast<std::int32_t>(v.X);
    out.y = static_cast<std::int32_t>(v.Y);
    out.width = static_cast<std::int32_t>(v.Width);
    out.height = static_cast<std::int32_t>(v.Height);
    out.minZ = v.MinZ;
    out.maxZ = v.MaxZ;
    return out;
}

}  // namespace

// ---- Checks ----

HRESULT SoftDevice::CheckDrawable() const {
    // The four draw calls run this check before they change any binding, so a draw refused here
    // leaves the device as it was. It needs an open scene and render target 0.
    if (!inScene_ || !renderTargets_[0]) return D3DERR_INVALIDCALL;
    // The vertex layout must come from somewhere: either a declaration or a non-zero FVF code.
    if (!declaration_ && fvf_ == 0) return D3DERR_INVALIDCALL;
    if (depthStencil_) {
        const SurfaceStore& depth = depthStencil_->Store();
        const SurfaceStore& colour = renderTargets_[0]->Store();
        // The depth surface may be larger than the colour target but not smaller in either
        // direction, since each drawn pixel needs a depth value at its own coordinates.
        if (depth.width < colour.width || depth.height < colour.height) return D3DERR_INVALIDCALL;
    }
    for (UINT s = 0; s < static_cast<UINT>(raster::RasterState::kStageCount); ++s) {
        const Stage& stage = stages_[s];
        // The first disabled stage ends the cascade, so a cube texture bound to a later stage does
        // not make the draw fail.
        if (stage.states[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        if (stage.child && stage.child->Kind() == ChildKind::kCubeTexture &&
            !(desc_.caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) {
            return D3DERR_INVALIDCALL;
        }
    }
    return D3D_OK;
}

// Walks the stages in order and returns the first problem found, so the error depends on stage
// order. The totals are compared with the limits only after every active stage has passed on its
// own.
HRESULT SoftDevice::ValidateStages() const {
    const D3DCAPS9& caps = desc_.caps;
    UINT active = 0;
    UINT textures = 0;
    for (UINT s = 0; s < kStageCount; ++s) {
        const Stage& stage = stages_[s];
        DWORD colourOp = stage.states[D3DTSS_COLOROP];
        if (colourOp == D3DTOP_DISABLE) break;
        ++active;
        if (!(TextureOpCapBit(colourOp) & caps.TextureOpCaps)) return D3DERR_UNSUPPORTEDCOLOROPERATION;
        DWORD alphaOp = stage.states[D3DTSS_ALPHAOP];
        if (!(TextureOpCapBit(alphaOp) & caps.TextureOpCaps)) return D3DERR_UNSUPPORTEDALPHAOPERATION;
        // A stage without a texture still counts as a blend stage but not as a texture, and its
        // filters are not checked. Three active stages with one untextured give active = 3 and
        // textures = 2.
        if (!stage.child) continue;
        ++textures;
        if (stage.child->Kind() == ChildKind::kCubeTexture && !(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) {
            return D3DERR_NOTAVAILABLE;
        }
        DWORD minFilter = stage.samplers[D3DSAMP_MINFILTER];
        DWORD magFilter = stage.samplers[D3DSAMP_MAGFILTER];
        // Anisotropic filtering depends on a separate capability for each of minification and
        // magnification. Values above D3DTEXF_ANISOTROPIC are refused whatever the capabilities
        // say.
        if ((minFilter == D3DTEXF_ANISOTROPIC &&
             !(caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC)) ||
            (magFilter == D3DTEXF_ANISOTROPIC &&
             !(caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC)) ||
            minFilter > D3DTEXF_ANISOTROPIC || magFilter > D3DTEXF_ANISOTROPIC) {
            return D3DERR_UNSUPPORTEDTEXTUREFILTER;
        }
    }
    if (active > caps.MaxTextureBlendStages || textures > caps.MaxSimultaneousTextures) {
        return D3DERR_TOOMANYOPERATIONS;
    }
    return D3D_OK;
}

HRESULT SoftDevice::ValidateDevice(DWORD* passes) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kValidateDevice);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kValidateDevice, &result)) return Finish(record, result);
    // The lost state is tested before the pointer, so a lost device answers D3DERR_DEVICELOST even
    // when passes is null.
    if (IsLost()) return Finish(record, D3DERR_DEVICELOST);
    if (!passes) return Finish(record, D3DERR_INVALIDCALL);
    result = ValidateStages();
    // The pass count is written only on success; after a failure the caller's variable keeps its
    // old value.
    if (SUCCEEDED(result)) *passes = 1;
    return Finish(record, result);
}

// ---- Building the rasteriser's inputs ----

bool SoftDevice::BuildTargets(raster::RasterTargets* targets) const {
    // Returns false without filling in anything, depth included, when render target 0 is missing.
    // A missing depth surface is no failure: the depth view just keeps its default.
    if (!renderTargets_[0]) return false;
    targets->color = renderTargets_[0]->Store().View();
    if (depthStencil_) targets->depth = depthStencil_->Store().View();
    return true;
}

void SoftDevice::SetDrawExclusion(const RECT* rect) {
    // Resetting first means a null rectangle removes an earlier exclusion. The value is kept on
    // the device and BuildRasterState copies it into every draw's state.
    drawExclusion_ = raster::RasterRect{};
    if (!rect) return;
    drawExclusion_.x1 = static_cast<std::int32_t>(rect->left);
    drawExclusion_.y1 = static_cast<std::int32_t>(rect->top);
    drawExclusion_.x2 = static_cast<std::int32_t>(rect->right);
    drawExclusion_.y2 = static_cast<std::int32_t>(rect->bottom);
}

// Translates the device's states into the rasteriser's own structure for one draw. The stages
// point into the array behind textures, so that array must live as long as the state is used;
// RunDraw keeps both as locals for this.
void SoftDevice::BuildRasterState(
    raster::RasterState* state,
    std::array<raster::RasterTexture, raster::RasterState::kStageCount>* textures) {
    const auto& rs = renderStates_;
    state->exclusion = drawExclusion_;
    // Kept as a number while most switches become booleans, because D3DRS_ZENABLE also has the
    // D3DZB_USEW setting besides on and off.
    state->zEnable = rs[D3DRS_ZENABLE];
    state->zWriteEnable = rs[D3DRS_ZWRITEENABLE] != 0;
    state->zFunc = rs[D3DRS_ZFUNC];
    state->stencilEnable = rs[D3DRS_STENCILENABLE] != 0;
    state->stencilFunc = rs[D3DRS_STENCILFUNC];
    state->stencilRef = rs[D3DRS_STENCILREF];
    state->stencilMask = rs[D3DRS_STENCILMASK];
    state->stencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
    state->stencilFail = rs[D3DRS_STENCILFAIL];
    state->stencilZFail = rs[D3DRS_STENCILZFAIL];
    state->stencilPass = rs[D3DRS_STENCILPASS];
    state->cullMode = rs[D3DRS_CULLMODE];
    state->fillMode = rs[D3DRS_FILLMODE];
    state->shadeMode = rs[D3DRS_SHADEMODE];
    state->colorWriteEnable = rs[D3DRS_COLORWRITEENABLE];
    state->lastPixel = rs[D3DRS_LASTPIXEL] != 0;
    state->alphaTestEnable = rs[D3DRS_ALPHATESTENABLE] != 0;
    // Only the low 8 bits count as the alpha reference, so 0x1FF compares as 0xFF.
    state->alphaRef = rs[D3DRS_ALPHAREF] & 0xFFu;
    state->alphaFunc = rs[D3DRS_ALPHAFUNC];
    state->alphaBlendEnable = rs[D3DRS_ALPHABLENDENABLE] != 0;
    state->srcBlend = rs[D3DRS_SRCBLEND];
    state->destBlend = rs[D3DRS_DESTBLEND];
    state->blendOp = rs[D3DRS_BLENDOP];
    state->blendFactor = rs[D3DRS_BLENDFACTOR];
    state->textureFactor = rs[D3DRS_TEXTUREFACTOR];
    state->specularEnable = rs[D3DRS_SPECULARENABLE] != 0;
    // Fog follows the adapter's fog capabilities: a mode it does not report
    // is not applied, and fog needs at least one of vertex and table fog.
    DWORD rasterCaps = desc_.caps.RasterCaps;
    bool vertexFogCap = (rasterCaps & D3DPRASTERCAPS_FOGVERTEX) != 0;
    bool tableFogCap = (rasterCaps & D3DPRASTERCAPS_FOGTABLE) != 0;
    // With vertex fog only, fog can still be enabled but the table mode below is forced to
    // D3DFOG_NONE. With neither capability fog is off, whatever the application set.
    state->fogEnable = rs[D3DRS_FOGENABLE] != 0 && (vertexFogCap || tableFogCap);
    state->fogColor = rs[D3DRS_FOGCOLOR];
    state->fogTableMode = tableFogCap ? rs[D3DRS_FOGTABLEMODE] : D3DFOG_NONE;
    state->fogVertexMode = vertexFogCap ? rs[D3DRS_FOGVERTEXMODE] : D3DFOG_NONE;
    state->fogStart = AsFloat(rs[D3DRS_FOGSTART]);
    state->fogEnd = AsFloat(rs[D3DRS_FOGEND]);
    state->fogDensity = AsFloat(rs[D3DRS_FOGDENSITY]);
    state->rangeFogEnable = rs[D3DRS_RANGEFOGENABLE] != 0;
    state->wFog = (rasterCaps & D3DPRASTERCAPS_WFOG) != 0;

    // The current palette is looked up once and handed to every textured stage. If no palette has
    // that number, the views are built with a null colour table.
    auto palette = palettes_.find(currentPalette_);
    const D3DCOLOR* colours = palette == palettes_.end() ? nullptr : palette->second.colours.data();
    for (int s = 0; s < raster::RasterState::kStageCount; ++s) {
        const Stage& from = stages_[s];
        raster::RasterStage& to = state->stages[s];
        // Both casts give null for an empty slot as well as for another texture kind, and the last
        // branch then clears the stage's texture pointer.
        auto* texture = dynamic_cast<SoftTexture*>(from.texture);
        auto* cube = dynamic_cast<SoftCubeTexture*>(from.texture);
        if (texture) {
            (*textures)[s] = texture->RasterView(colours);
            to.texture = &(*textures)[s];
        } else if (cube) {
            (*textures)[s] = cube->RasterView(colours, &cubeFaces_[static_cast<std::size_t>(s)]);
            to.texture = &(*textures)[s];
        } else {
            to.texture = nullptr;
        }
        to.colorOp = from.states[D3DTSS_COLOROP];
        to.colorArg0 = from.states[D3DTSS_COLORARG0];
        to.colorArg1 = from.states[D3DTSS_COLORARG1];
        to.colorArg2 = from.states[D3DTSS_COLORARG2];
        to.alphaOp = from.states[D3DTSS_ALPHAOP];
        to.alphaArg0 = from.states[D3DTSS_ALPHAARG0];
        to.alphaArg1 = from.states[D3DTSS_ALPHAARG1];
        to.alphaArg2 = from.states[D3DTSS_ALPHAARG2];
        to.texCoordIndex = from.states[D3DTSS_TEXCOORDINDEX];
        to.textureTransformFlags = from.states[D3DTSS_TEXTURETRANSFORMFLAGS];
        // Texture transforms sit next to each other in the table, one per stage, so stage 2 reads
        // D3DTS_TEXTURE0 + 2.
        to.textureTransform = ToRaster(transforms_[D3DTS_TEXTURE0 + s]);
        to.minFilter = from.samplers[D3DSAMP_MINFILTER];
        to.magFilter = from.samplers[D3DSAMP_MAGFILTER];
        to.mipFilter = from.samplers[D3DSAMP_MIPFILTER];
        to.addressU = from.samplers[D3DSAMP_ADDRESSU];
        to.addressV = from.samplers[D3DSAMP_ADDRESSV];
        to.borderColor = from.samplers[D3DSAMP_BORDERCOLOR];
        to.maxMipLevel = from.samplers[D3DSAMP_MAXMIPLEVEL];
        to.mipLodBias = AsFloat(from.samplers[D3DSAMP_MIPMAPLODBIAS]);
    }

    state->viewport = ToRaster(viewport_);
    for (int w = 0; w < raster::RasterState::kMaxWorlds; ++w)
        state->world[w] = ToRaster(transforms_[D3DTS_WORLD + w]);
    state->view = ToRaster(transforms_[D3DTS_VIEW]);
    state->projection = ToRaster(transforms_[D3DTS_PROJECTION]);
    state->vertexBlend = rs[D3DRS_VERTEXBLEND];

    state->lighting = rs[D3DRS_LIGHTING] != 0;
    state->colorVertex = rs[D3DRS_COLORVERTEX] != 0;
    state->normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
    state->localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    state->ambient = rs[D3DRS_AMBIENT];
    state->material.diffuse = ToRaster(material_.Diffuse);
    state->material.ambient = ToRaster(material_.Ambient);
    state->material.specular = ToRaster(material_.Specular);
    state->material.emissive = ToRaster(material_.Emissive);
    state->material.power = material_.Power;
    state->diffuseMaterialSource = rs[D3DRS_DIFFUSEMATERIALSOURCE];
    state->specularMaterialSource = rs[D3DRS_SPECULARMATERIALSOURCE];
    state->ambientMaterialSource = rs[D3DRS_AMBIENTMATERIALSOURCE];
    state->emissiveMaterialSource = rs[D3DRS_EMISSIVEMATERIALSOURCE];
    // Enabled lights in index order; lights_ is ordered by index.
    // Enabling is refused past MaxActiveLights, so every enabled light is drawn.
    state->lights.clear();
    for (const auto& entry : lights_) {
        // The list is packed: with lights 0, 5 and 9 enabled, the rasteriser sees them at
        // positions 0, 1 and 2.
        if (entry.second.enabled) state->lights.push_back(ToRaster(entry.second.light));
    }
}

bool SoftDevice::BindStreams(DrawSource& source) {
    // A declaration takes precedence over the FVF code; exactly one of the two is passed on, so
    // the rasteriser never has to choose between layouts.
    source.input.fvf = declaration_ ? 0 : fvf_;
    source.input.declaration = declaration_ ? declaration_->Elements().data() : nullptr;
    // Stops at the smaller of the device's slot count and the rasteriser's, so neither array is
    // indexed past its end.
    for (UINT i = 0; i < kStreamSlots && i < static_cast<UINT>(raster::RasterVertexInput::kMaxStreams); ++i) {
        const Stream& stream = streams_[i];
        raster::RasterStream& to = source.input.streams[i];
        // Resetting each entry first makes an unbound slot read as empty instead of keeping what
        // source held before.
        to = raster::RasterStream{};
        if (!stream.buffer) continue;
        const BufferCore& core = stream.buffer->Core();
        // Clamping the offset keeps the pointer inside the buffer and the size from wrapping below
        // zero. For a 1000-byte buffer and an offset of 1200, the stream gets a size of 0.
        UINT offset = std::min(stream.offset, core.Length());
        to.data = core.Data() + offset;
        to.size = core.Length() - offset;
        to.stride = stream.stride;
    }
    // Without a declaration the vertices come from stream 0, so it must have data. With a
    // declaration stream 0 may be empty, because the elements can name other streams.
    return source.input.streams[0].data != nullptr || source.input.declaration != nullptr;
}

// Tells each bound buffer which bytes a draw reads. With offset 64, stride 32, first vertex 10 and
// 4 vertices, the range runs from 64 + 320 = 384 up to 512, end excluded.
void SoftDevice::MarkStreamsRead(UINT minVertex, UINT vertexCount) {
    for (const Stream& stream : streams_) {
        // A stream with no stride gives no range per vertex, so it is passed over.
        if (!stream.buffer || stream.stride == 0) continue;
        std::size_t begin = stream.offset + static_cast<std::size_t>(minVertex) * stream.stride;
        stream.buffer->Core().MarkRead(begin, begin + static_cast<std::size_t>(vertexCount) * stream.stride);
    }
}

// The shared last step of the four draw calls. They check their arguments and fill in source; this
// builds the targets and state, picks the vertex path and finishes the call record.
HRESULT SoftDevice::RunDraw(D3D9CallRecord& record, DrawSource& source) {
    // Because this comes after the callers' checks, a draw of zero primitives with bad arguments
    // still fails, and so does a bad draw on a lost device.
    if (source.primitiveCount == 0 || IsLost()) return Finish(record, D3D_OK);  // nothing to draw
    raster::RasterTargets targets;
    if (!BuildTargets(&targets)) return Finish(record, D3DERR_INVALIDCALL);
    raster::RasterState state;
    std::array<raster::RasterTexture, raster::RasterState::kStageCount> textures{};
    BuildRasterState(&state, &textures);
    // The pixel program replaces the stage cascade (it was checked when made).
    pixel_program::Program pixelProgram;
    // The state holds only a pointer to the decoded program, so pixelProgram is declared outside
    // this block to stay alive until the draw returns. If decoding fails, the pointer is left
    // unset.
    if (pixelShader_ && pixelProgram.Decode(pixelShader_->Tokens().data(), pixelShader_->Tokens().size())) {
        state.pixelProgram = &pixelProgram;
        state.pixelConstants = pixelConstants_.data();
    }
    source.draw.primitiveType = source.type;
    source.draw.primitiveCount = source.primitiveCount;
    // A draw that tests depth or stencil may write them.
    if (depthStencil_ && (state.zEnable != D3DZB_FALSE || state.stencilEnable))
        depthStencil_->Store().MarkWritten();
    raster::RasterResult drawn = vertexShader_ ? RunProgramDraw(state, targets, source)
                                               : rasterizer_.Draw(targets, state, source.input, source.draw);
    if (drawn != raster::RasterResult::kOk) {
        // Counts draws refused by the rasteriser or by the vertex program path. Calls turned down
        // by the earlier argument checks do not reach this counter.
        ++refusedDraws_;
        return Finish(record, D3DERR_INVALIDCALL);
    }
    primitivesDrawn_ += source.primitiveCount;
    return Finish(record, D3D_OK);
}

// Runs the vertex program over the range of vertices the primitives use, then hands the results to
// the rasteriser in place of the streams. Vertex numbers are shifted so that the first vertex of
// the range becomes element 0.
raster::RasterResult SoftDevice::RunProgramDraw(const raster::RasterState& state,
                                                const raster::RasterTargets& targets, DrawSource& source) {
    vertex_program::Program program;
    const std::vector<DWORD>& tokens = vertexShader_->Tokens();
    if (!program.Decode(tokens.data(), tokens.size())) return raster::RasterResult::kInvalidCall;
    vertex_program::InputFetch fetch;
    if (!vertex_program::BuildInputFetch(program, source.input, &fetch))
        return raster::RasterResult::kInvalidCall;
    // Works on a copy, since the start and base vertex are rewritten below and the caller's source
    // should keep its values.
    raster::RasterDraw draw = source.draw;
    std::uint64_t needed = VerticesFor(source.type, source.primitiveCount);
    // The stream vertices the primitives use: a run from `first`.
    std::int64_t first = draw.startVertex;
    // For a draw without indices the range is simply consecutive: start 100 with 6 vertices gives
    // 100 to 105.
    std::int64_t last = first + static_cast<std::int64_t>(needed) - 1;
    if (draw.indices) {
        // The index range is checked before the loop reads through the raw pointer. needed is 64
        // bits wide, so the sum cannot wrap as a 32-bit one would.
        if (draw.startIndex + needed > draw.indexCount) return raster::RasterResult::kOutOfRange;
        // Starts with an inverted range so that the first index read sets both ends.
        first = INT64_MAX;
        last = INT64_MIN;
        for (std::uint64_t i = 0; i < needed; ++i) {
            std::uint64_t at = draw.startIndex + i;
            std::uint32_t index = draw.indexFormat == D3DFMT_INDEX32
                                      ? static_cast<const std::uint32_t*>(draw.indices)[at]
                                      : static_cast<const std::uint16_t*>(draw.indices)[at];
            // Computed in 64 bits with sign, because the base vertex may be negative. A total
            // below zero is then caught by the range check below instead of wrapping to a huge
            // vertex number.
            std::int64_t n = static_cast<std::int64_t>(draw.baseVertex) + index;
            first = std::min(first, n);
            last = std::max(last, n);
        }
    }
    // The whole span is processed, including vertices no index names, so indices 0 and 5000 alone
    // mean 5001 vertices. The limit bounds that work: with MaxVertexIndex = 65535, up to 65536
    // vertices are accepted.
    if (first < 0 || last - first >= static_cast<std::int64_t>(desc_.caps.MaxVertexIndex) + 1)
        return raster::RasterResult::kOutOfRange;
    // Uses no more constants than the adapter reports, and never more than kVertexConstants.
    UINT constantCount = std::min<UINT>(desc_.caps.MaxVertexShaderConst, kVertexConstants);
    std::vector<raster::RasterClipVertex> vertices;
    if (!vertex_program::RunVertexProgram(program, fetch, source.input, vertexConstants_.data(),
                                          constantCount, first, static_cast<std::uint32_t>(last - first + 1),
                                          &vertices, nullptr)) {
        return raster::RasterResult::kOutOfRange;
    }
    if (draw.indices) {
        // Makes the indices fit the shifted array. With base 100 and indices 5 to 8, first is 105
        // and the new base is -5, so index 5 reads element 0 and index 8 reads element 3.
        draw.baseVertex = static_cast<std::int32_t>(draw.baseVertex - first);
    } else {
        // The array already begins at the draw's first vertex, so adding the old start again would
        // skip past it.
        draw.startVertex = 0;
    }
    return rasterizer_.DrawClipVertices(targets, state, vertices.data(), vertices.size(), draw);
}

// ---- Drawing ----

HRESULT SoftDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kDrawPrimitive);
    record.args[0] = type;
    record.args[1] = startVertex;
    record.args[2] = primitiveCount;
    HRESULT result = D3D_OK;
    // The arguments are recorded before this point, so the record holds them even when TakeFailure
    // ends the call with the result it supplies.
    if (TakeFailure(D3D9Call::kDrawPrimitive, &result)) return Finish(record, result);
    UINT vertices = VerticesFor(type, primitiveCount);
    DrawSource source;
    result = CheckDrawable();
    // Each check runs only while the result is still a success, so the first error found is the
    // one returned. A count of 0 here with primitives requested means the type is unknown.
    if (SUCCEEDED(result) && (vertices == 0 && primitiveCount != 0)) result = D3DERR_INVALIDCALL;
    if (SUCCEEDED(result) && primitiveCount > desc_.caps.MaxPrimitiveCount) result = D3DERR_INVALIDCALL;
    if (SUCCEEDED(result) && !BindStreams(source)) result = D3DERR_INVALIDCALL;
    if (FAILED(result)) return Finish(record, result);
    source.type = type;
    source.primitiveCount = primitiveCount;
    source.draw.startVertex = startVertex;
    // Reads are marked only after all checks pass, so a refused draw leaves no range on the
    // buffers.
    MarkStreamsRead(startVertex, vertices);
    return RunDraw(record, source);
}

HRESULT SoftDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                         UINT vertexCount, UINT startIndex, UINT primitiveCount) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kDrawIndexedPrimitive);
    record.args[0] = type;
    // The base vertex may be negative; the record keeps its bits as a DWORD.
    record.args[1] = static_cast<DWORD>(baseVertex);
    record.args[2] = minIndex;
    record.args[3] = vertexCount;
    record.args[4] = startIndex;
    record.args[5] = primitiveCount;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kDrawIndexedPrimitive, &result)) return Finish(record, result);
    UINT indices = VerticesFor(type, primitiveCount);
    DrawSource source;
    result = CheckDrawable();
    // The index buffer is tested here because it is dereferenced right after this group of checks.
    if (SUCCEEDED(result) && (!indices_ || (indices == 0 && primitiveCount != 0)))
        result = D3DERR_INVALIDCALL;
    if (SUCCEEDED(result) && primitiveCount > desc_.caps.MaxPrimitiveCount) result = D3DERR_INVALIDCALL;
    if (SUCCEEDED(result) && !BindStreams(source)) result = D3DERR_INVALIDCALL;
    if (FAILED(result)) return Finish(record, result);
    const BufferCore& core = indices_->Core();
    std::size_t available = core.Length() / indices_->IndexSize();
    // Both sides count indices, not bytes. A 1000-byte buffer of 16-bit indices holds 500, so
    // starting at 490 and reading 12 is refused.
    if (static_cast<std::size_t>(startIndex) + indices > available) return Finish(record, D3DERR_INVALIDCALL);
    source.type = type;
    source.primitiveCount = primitiveCount;
    source.draw.indices = core.Data();
    source.draw.indexFormat = indices_->Format();
    source.draw.indexCount = available;
    source.draw.startIndex = startIndex;
    source.draw.baseVertex = baseVertex;
    // minIndex is relative to the base vertex, so base 100 with minIndex 4 marks from vertex 104.
    // A negative sum is marked from vertex 0, since the range is unsigned.
    INT first = baseVertex + static_cast<INT>(minIndex);
    MarkStreamsRead(first > 0 ? static_cast<UINT>(first) : 0u, vertexCount);
    std::size_t indexBytes = indices_->IndexSize();
    // Converts the index range to bytes: start 6 with 12 indices of 2 bytes marks bytes 12 to 36,
    // end excluded.
    indices_->Core().MarkRead(startIndex * indexBytes,
                              (static_cast<std::size_t>(startIndex) + indices) * indexBytes);
    return RunDraw(record, source);
}

HRESULT SoftDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                    UINT stride) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kDrawPrimitiveUP, vertices);
    record.args[0] = type;
    record.args[1] = primitiveCount;
    record.args[2] = stride;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kDrawPrimitiveUP, &result)) return Finish(record, result);
    UINT count = VerticesFor(type, primitiveCount);
    result = CheckDrawable();
    if (SUCCEEDED(result) && (!vertices || stride == 0 || (count == 0 && primitiveCount != 0))) {
        result = D3DERR_INVALIDCALL;
    }
    // Nothing has been unbound yet, so a refused call keeps stream 0. Past this line stream 0 is
    // emptied even if RunDraw then finds no primitives or a lost device.
    if (FAILED(result)) return Finish(record, result);
    // Drawing from the caller's memory replaces stream 0, which stays empty afterwards.
    Rebind(streams_[0].buffer, static_cast<SoftVertexBuffer*>(nullptr));
    streams_[0].offset = 0;
    streams_[0].stride = 0;
    DrawSource source;
    // The result is ignored on purpose: stream 0 was just emptied and gets the caller's memory in
    // the next lines. The call is still needed for the layout and for the other streams.
    BindStreams(source);
    source.input.streams[0].data = static_cast<const std::uint8_t*>(vertices);
    // The size is derived from the primitives, as the call passes no length. A strip of 10
    // triangles with a 20-byte stride gives 12 * 20 = 240 bytes.
    source.input.streams[0].size = static_cast<std::size_t>(count) * stride;
    source.input.streams[0].stride = stride;
    source.type = type;
    source.primitiveCount = primitiveCount;
    return RunDraw(record, source);
}

HRESULT SoftDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                           const void* vertices, UINT stride) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kDrawIndexedPrimitiveUP, vertices);
    record.args[0] = type;
    record.args[1] = minIndex;
    record.args[2] = vertexCount;
    record.args[3] = primitiveCount;
    record.args[4] = indexFormat;
    record.args[5] = stride;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kDrawIndexedPrimitiveUP, &result)) return Finish(record, result);
    UINT count = VerticesFor(type, primitiveCount);
    result = CheckDrawable();
    // The format is checked because RunProgramDraw treats anything other than D3DFMT_INDEX32 as
    // 16-bit indices.
    bool formatKnown = indexFormat == D3DFMT_INDEX16 || indexFormat == D3DFMT_INDEX32;
    if (SUCCEEDED(result) &&
        (!indices || !vertices || stride == 0 || !formatKnown || (count == 0 && primitiveCount != 0))) {
        result = D3DERR_INVALIDCALL;
    }
    if (FAILED(result)) return Finish(record, result);
    // Stream 0 and the index buffer are replaced by the caller's memory and stay empty afterwards.
    Rebind(streams_[0].buffer, static_cast<SoftVertexBuffer*>(nullptr));
    streams_[0].offset = 0;
    streams_[0].stride = 0;
    Rebind(indices_, static_cast<SoftIndexBuffer*>(nullptr));
    DrawSource source;
    BindStreams(source);
    source.input.streams[0].data = static_cast<const std::uint8_t*>(vertices);
    // Indices count from the start of the caller's array, not from minIndex, so the vertices
    // before minIndex belong to the size. With minIndex 4, 8 vertices and a stride of 24 it is 288
    // bytes.
    source.input.streams[0].size = (static_cast<std::size_t>(minIndex) + vertexCount) * stride;
    source.input.streams[0].stride = stride;
    source.type = type;
    source.primitiveCount = primitiveCount;
    source.draw.indices = indices;
    source.draw.indexFormat = indexFormat;
    // The index array's length is taken to be exactly what the primitives need, since the caller
    // passes none.
    source.draw.indexCount = count;
    source.draw.startIndex = 0;
    source.draw.baseVertex = 0;
    return RunDraw(record, source);
}

HRESULT SoftDevice::Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kClear, rects);
    record.args[0] = rectCount;
    record.args[1] = flags;
    record.args[2] = color;
    record.args[3] = stencil;
    // The record stores the raw bits of z, not a rounded number, so the exact depth can be read
    // back from it.
    std::memcpy(&record.args[4], &z, sizeof(z));
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kClear, &result)) return Finish(record, result);
    // A NaN depth fails both comparisons and is refused along with values outside 0 to 1. A
    // non-zero rectangle count needs a rectangle pointer.
    bool valid =
        flags != 0 && (flags & ~kClearFlags) == 0 && (rectCount == 0 || rects) && z >= 0.0f && z <= 1.0f;
    if ((flags & D3DCLEAR_TARGET) && !renderTargets_[0]) valid = false;
    if ((flags & D3DCLEAR_ZBUFFER) && !depthStencil_) valid = false;
    // Clearing stencil needs a depth surface whose format really has stencil bits, otherwise the
    // whole call fails and nothing is cleared.
    if ((flags & D3DCLEAR_STENCIL) && (!depthStencil_ || !IsStencilFormat(depthStencil_->Store().format))) {
        valid = false;
    }
    if (!valid) return Finish(record, D3DERR_INVALIDCALL);
    if (IsLost()) return Finish(record, D3D_OK);
    raster::RasterTargets targets;
    BuildTargets(&targets);
    std::vector<raster::RasterRect> areas(rectCount);
    for (DWORD i = 0; i < rectCount; ++i)
        areas[i] = raster::RasterRect{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2};
    // A clear of the whole depth buffer to what the same clear left there,
    // with nothing written into it since, would write every word again as it
    // is: it is left out (the menus clear depth after every other layer while
    // drawing none).
    const DWORD depthFlags = flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    // The depth surface can be dereferenced here because the checks above refuse depth or stencil
    // flags without one. A colour-only clear leaves this null and skips the bookkeeping below.
    SurfaceStore* depth = depthFlags ? &depthStencil_->Store() : nullptr;
    // Clearing is limited to the viewport, so the buffer counts as wholly cleared only without
    // rectangles and with a viewport that starts at the origin and covers it.
    const bool whole = depth && rectCount == 0 && viewport_.X == 0 && viewport_.Y == 0 &&
                       viewport_.Width >= depth->width && viewport_.Height >= depth->height;
    DWORD doFlags = flags;
    // The surface, its stamp, the flags and z must all match, and the stencil value only when
    // stencil is being cleared. A depth-only clear after one of depth and stencil differs in
    // flags, so it is carried out.
    if (whole && lastDepthClear_.store == depth && lastDepthClear_.stamp == depth->stamp &&
        lastDepthClear_.flags == depthFlags && lastDepthClear_.z == z &&
        (!(depthFlags & D3DCLEAR_STENCIL) || lastDepthClear_.stencil == stencil))
        doFlags &= ~depthFlags;
    raster::RasterResult cleared = raster::RasterResult::kOk;
    if (doFlags != 0)
        cleared = rasterizer_.Clear(targets, ToRaster(viewport_), doFlags, color, z, stencil,
                                    areas.empty() ? nullptr : areas.data(), rectCount);
    // doFlags equals flags only if the depth part was not left out. After a skipped clear the
    // remembered entry stays valid and must not be replaced.
    if (depth && doFlags == flags) {
        // The buffer keeps this stamp until something writes it again.
        depth->MarkWritten();
        // The stamp is read after MarkWritten, so it names the state this clear left behind. A
        // partial or failed clear stores an empty entry instead, since the buffer no longer holds
        // one known value throughout.
        lastDepthClear_ = whole && cleared == raster::RasterResult::kOk
                              ? DepthClear{depth, depth->stamp, depthFlags, z, stencil}
                              : DepthClear{};
    }
    return Finish(record, cleared == raster::RasterResult::kOk ? D3D_OK : D3DERR_INVALIDCALL);
}

}  // namespace varnok::soft_d3d9
