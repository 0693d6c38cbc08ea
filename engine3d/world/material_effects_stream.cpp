// The streams of the material-effects extensions: the material's effect
// settings with their textures, and the effects-enabled flag of atomics and
// world sectors.
//
// A material's entry: the effect kind, then per slot its type and its data
// (bump: coefficient, has-bumped, [texture chunk], has-bump, [texture chunk];
// environment: coefficient, frame-buffer-alpha flag, has-texture, [chunk];
// dual: source and destination blend, has-texture, [chunk]). Every read
// stays inside the entry's declared length.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/material.h"
#include "engine3d/world/material_effects_internal.h"
#include "engine3d/world/scene_world.h"

namespace varnok::engine {

namespace {

// Reads, sizes and writes the plug-in's extension data for materials, atomics and world sectors
// through callbacks that RegisterMaterialEffectStreams hands over. On reading, an EntryReader
// counts down the declared bytes while ReadEntry checks the kind and passes each slot to the
// reader for its type; ReadMaterial drops the whole record if a step fails. The size and write
// callbacks walk the same slots, so their field lists must change together with the readers'.
// Textures travel as nested chunks, and a texture that was read ends up in a slot or is released.
inline constexpr std::uint32_t kHintChunkCopy = 0x30120;

void RaiseRead() {
    EngineRaiseError(kWorldPluginId, kErrRead);
}

// Reads the words of one extension entry without passing its end.
struct EntryReader {
    EngineStream* stream;
    // Bytes of the entry not yet consumed. It is lowered only after a bounds check, so it cannot
    // wrap below zero.
    std::uint32_t left;

    bool Word(std::uint32_t* out) {
        // The length test comes first, so a short entry fails without touching the bytes that
        // follow it.
        if (left < 4 || !StreamReadWords(stream, out, 4)) {
            RaiseRead();
            return false;
        }
        left -= 4;
        return true;
    }
    bool Int(std::int32_t* out) {
        std::uint32_t word = 0;
        if (!Word(&word)) return false;
        *out = static_cast<std::int32_t>(word);
        return true;
    }
    // The word's bits are taken as the float, not converted: 0x3F800000 becomes 1.0.
    bool Float(float* out) {
        std::uint32_t word = 0;
        if (!Word(&word)) return false;
        *out = std::bit_cast<float>(word);
        return true;
    }
    // The next texture chunk, other chunks skipped. False on a short or bad
    // chunk or a texture error other than "none" and "not found"; true with
    // null when the texture is simply absent.
    bool Texture(EngineTexture** out) {
        *out = nullptr;
        // Each pass uses up at least a header, so the loop ends at a texture or when the entry
        // runs out.
        for (;;) {
            std::uint32_t type = 0;
            std::uint32_t length = 0;
            std::uint32_t version = 0;
            if (left < kChunkHeaderBytes ||
                !StreamReadChunkHeader(stream, &type, &length, &version, nullptr)) {
                RaiseRead();
                return false;
            }
            left -= kChunkHeaderBytes;
            // Without this test the unsigned subtraction below would wrap: 20 bytes left and a
            // length of 24 would give 4294967292.
            if (length > left) {
                RaiseRead();
                return false;
            }
            if (type == kChunkTexture) {
                if (!IsReadableLibraryVersion(version)) {
                    EngineRaiseError(kEngineCorePluginId, kErrUnsupportedVersion);
                    return false;
                }
                // The whole chunk is charged here, however much of its body the texture reader
                // uses.
                left -= length;
                return ReadTextureBody(length, out);
            }
            if (!StreamSkip(stream, length)) return false;
            left -= length;
        }
    }
    // The chunk's body is copied out so the texture reader cannot run past it.
    bool ReadTextureBody(std::uint32_t length, EngineTexture** out) {
        // An empty body still asks for one byte, so a null result means a failed allocation.
        void* copy = EngineMalloc(length > 0 ? length : 1, kHintChunkCopy);
        if (!copy) return false;
        if (StreamRead(stream, copy, length) != length) {
            EngineFree(copy);
            RaiseRead();
            return false;
        }
        // The memory stream works on this block, so the copy is freed only after the stream is
        // closed.
        EngineMemoryBlock block{static_cast<std::uint8_t*>(copy), length};
        EngineStream* body = StreamOpen(kStreamMemory, kStreamRead, &block);
        if (!body) {
            EngineFree(copy);
            return false;
        }
        // The earlier error is kept aside here and set again at the end, so that an absent texture
        // does not replace it.
        EngineError pending{};
        ErrorGet(&pending);
        *out = TextureReadFromStream(body);
        EngineError after{};
        ErrorGet(&after);
        StreamClose(body, nullptr);
        EngineFree(copy);
        // A null texture with no error, or with the not-found error, is an absent texture and not
        // a failure; another error is set again for the caller.
        if (!*out && after.code != kErrNone && after.code != kCoreErrTextureNotFound) {
            ErrorSet(&after);
            return false;
        }
        if (pending.code != kErrNone) ErrorSet(&pending);
        return true;
    }
    bool OptionalTexture(EngineTexture** out) {
        std::int32_t present = 0;
        *out = nullptr;
        if (!Int(&present)) return false;
        // Zero means that no chunk follows, so none is looked for; a nonzero value needs one.
        return present == 0 || Texture(out);
    }
};

void Release(EngineTexture* texture) {
    if (texture) TextureDestroy(texture);
}

// A raster 256 wide gives 1/256 = 0.00390625; a missing texture, raster or width gives 0 in place
// of a division by zero.
float InverseRasterWidth(const EngineTexture* texture) {
    return texture && texture->raster && texture->raster->width > 0
               ? 1.0f / static_cast<float>(texture->raster->width)
               : 0.0f;
}

// All fields are read before the slot is changed, so a failed read leaves its textures as they
// were. A bumped texture in the stream replaces both textures, the bump one with null if it was
// absent. With only a bump texture the work goes to SetMaterialBumpTexture, and with neither the
// old textures stay.
bool ReadBump(EntryReader& r, Material* material, MaterialEffectSlot& slot) {
    float coefficient = 0.0f;
    EngineTexture* bumped = nullptr;
    EngineTexture* bump = nullptr;
    if (!r.Float(&coefficient) || !r.OptionalTexture(&bumped)) return false;
    if (!r.OptionalTexture(&bump)) {
        // The slot does not own the first texture yet, so its reference has to be given up here.
        Release(bumped);
        return false;
    }
    if (bumped) {
        Release(slot.bump.bumpedTexture);
        Release(slot.bump.bumpTexture);
        slot.bump.bumpedTexture = bumped;
        slot.bump.bumpTexture = bump;
        slot.bump.inverseWidth = InverseRasterWidth(bumped);
    } else if (bump) {
        // The bumped texture is rebuilt from the material's base texture.
        const bool built = SetMaterialBumpTexture(material, bump) != nullptr;
        // The reader's own reference is given up whether or not the build worked, which is why the
        // result is kept first and tested afterwards.
        Release(bump);
        if (!built) return false;
    }
    // The slot holds the value with its sign flipped: 0.5 in the stream is stored as -0.5, and
    // WriteMaterial flips it back.
    slot.bump.negatedCoefficient = -coefficient;
    return true;
}

// The texture is read last, so a failure has nothing to release and finds the slot unchanged. On
// success an absent texture keeps the one already in the slot, while the coefficient and the flag
// are overwritten.
bool ReadEnv(EntryReader& r, MaterialEffectSlot& slot) {
    float coefficient = 0.0f;
    std::int32_t useFrameBufferAlpha = 0;
    EngineTexture* texture = nullptr;
    if (!r.Float(&coefficient) || !r.Int(&useFrameBufferAlpha) || !r.OptionalTexture(&texture)) return false;
    if (texture) {
        Release(slot.env.texture);
        slot.env.texture = texture;
    }
    slot.env.coefficient = coefficient;
    slot.env.useFrameBufferAlpha = useFrameBufferAlpha;
    return true;
}

// As in ReadEnv, the slot changes only after the last read, and its old texture is released before
// the new one takes its place.
bool ReadDual(EntryReader& r, MaterialEffectSlot& slot) {
    std::int32_t source = 0;
    std::int32_t destination = 0;
    EngineTexture* texture = nullptr;
    if (!r.Int(&source) || !r.Int(&destination) || !r.OptionalTexture(&texture)) return false;
    if (texture) {
        Release(slot.dual.texture);
        slot.dual.texture = texture;
    }
    slot.dual.sourceBlend = source;
    slot.dual.destinationBlend = destination;
    return true;
}

bool ReadEntry(EntryReader& r, Material* material) {
    std::int32_t kind = 0;
    if (!r.Int(&kind)) return false;
    std::int32_t expected[2] = {};
    // A kind without a slot layout is refused before the material is touched.
    if (!EffectKindSlotTypes(kind, &expected[0], &expected[1])) {
        RaiseRead();
        return false;
    }
    // The kind is set first because the slots filled below belong to the record fetched after it.
    if (!SetMaterialEffectKind(material, kind)) return false;
    MaterialEffectData* data = GetMaterialEffectData(material);
    for (int i = 0; i < 2; ++i) {
        std::int32_t type = 0;
        if (!r.Int(&type)) return false;
        // A slot of another type than the kind gives would take fields it does not have.
        if (type != expected[i]) {
            RaiseRead();
            return false;
        }
        MaterialEffectSlot& slot = data->slots[i];
        bool ok = true;
        // A slot of a type other than these three has no fields, so ok stays true and reading goes
        // on with the next slot's type.
        if (type == kSlotBump) ok = ReadBump(r, material, slot);
        if (type == kSlotEnv) ok = ReadEnv(r, slot);
        if (type == kSlotDual) ok = ReadDual(r, slot);
        if (!ok) return false;
    }
    return true;
}

EngineStream* ReadMaterial(EngineStream* stream, std::int32_t length, void* object, std::int32_t,
                           std::int32_t) {
    auto* material = static_cast<Material*>(object);
    EntryReader reader{stream, static_cast<std::uint32_t>(length)};
    // A failure can come after the kind and the first slot were already set, so the record is
    // dropped as a whole and not left half filled.
    if (!ReadEntry(reader, material)) {
        ReleaseMaterialEffectRecord(MaterialEffectRecordSlot(material));
        return nullptr;
    }
    // Bytes after the last slot belong to no field.
    if (reader.left > 0 && !StreamSkip(stream, reader.left)) {
        ReleaseMaterialEffectRecord(MaterialEffectRecordSlot(material));
        return nullptr;
    }
    return stream;
}

// The texture's own size does not count its chunk header, so that is added here; an absent texture
// takes no bytes.
std::int32_t TextureChunkBytes(const EngineTexture* texture) {
    return texture ? static_cast<std::int32_t>(kChunkHeaderBytes) + TextureStreamGetSize(texture) : 0;
}

// Must agree byte for byte with WriteMaterial. A slot takes 4 bytes for its type, and a bump,
// environment or dual slot 12 more for its three words, plus its textures. One bump and one
// environment slot without textures come to 4 + 16 + 16 = 36. No record, or the kind none, gives
// 0.
std::int32_t SizeMaterial(const void* object, std::int32_t, std::int32_t) {
    const MaterialEffectData* data = GetMaterialEffectData(static_cast<const Material*>(object));
    if (!data || data->kind == kEffectNone) return 0;
    std::int32_t size = 4;
    for (const MaterialEffectSlot& slot : data->slots) {
        size += 4;
        switch (slot.type) {
            case kSlotBump:
                size += 12 + TextureChunkBytes(slot.bump.bumpedTexture) +
                        TextureChunkBytes(slot.bump.bumpTexture);
                break;
            case kSlotEnv:
                size += 12 + TextureChunkBytes(slot.env.texture);
                break;
            case kSlotDual:
                size += 12 + TextureChunkBytes(slot.dual.texture);
                break;
            default:
                break;
        }
    }
    return size;
}

bool WriteWords(EngineStream* stream, std::initializer_list<std::int32_t> words) {
    const std::vector<std::int32_t> list(words);
    // The length is passed in bytes: two words give 8.
    return StreamWriteInt32s(stream, list.data(), static_cast<std::uint32_t>(4 * list.size())) != nullptr;
}

bool WriteFloat(EngineStream* stream, float value) {
    return StreamWriteFloats(stream, &value, 4) != nullptr;
}

// The counterpart of OptionalTexture: the flag is written even for an absent texture, and a chunk
// follows only after a 1.
bool WriteOptionalTexture(EngineStream* stream, const EngineTexture* texture) {
    if (!WriteWords(stream, {texture ? 1 : 0})) return false;
    return !texture || TextureStreamWrite(texture, stream) != nullptr;
}

// Needs a material that has an effect record, since data is used unchecked; a nonzero result from
// SizeMaterial implies one. The first failed write ends it with null.
EngineStream* WriteMaterial(EngineStream* stream, std::int32_t, const void* object, std::int32_t,
                            std::int32_t) {
    const MaterialEffectData* data = GetMaterialEffectData(static_cast<const Material*>(object));
    if (!WriteWords(stream, {data->kind})) return nullptr;
    for (const MaterialEffectSlot& slot : data->slots) {
        if (!WriteWords(stream, {slot.type})) return nullptr;
        bool ok = true;
        switch (slot.type) {
            case kSlotBump:
                ok = WriteFloat(stream, -slot.bump.negatedCoefficient) &&
                     WriteOptionalTexture(stream, slot.bump.bumpedTexture) &&
                     WriteOptionalTexture(stream, slot.bump.bumpTexture);
                break;
            case kSlotEnv:
                ok = WriteFloat(stream, slot.env.coefficient) &&
                     WriteWords(stream, {slot.env.useFrameBufferAlpha}) &&
                     WriteOptionalTexture(stream, slot.env.texture);
                break;
            case kSlotDual:
                ok = WriteWords(stream, {slot.dual.sourceBlend, slot.dual.destinationBlend}) &&
                     WriteOptionalTexture(stream, slot.dual.texture);
                break;
            default:
                break;
        }
        if (!ok) return nullptr;
    }
    return stream;
}

// The flag extensions of atomics and sectors.
template <typename Object, std::int32_t* (*Flag)(Object*), Object* (*Enable)(Object*)>
EngineStream* ReadFlag(EngineStream* stream, std::int32_t length, void* object, std::int32_t, std::int32_t) {
    // Extra bytes are skipped before the object is changed, so a failed read or skip leaves it
    // untouched. A stored 0 does not clear a flag that is already set, and Enable runs only when
    // the value is nonzero and the flag is still clear.
    EntryReader reader{stream, static_cast<std::uint32_t>(length)};
    std::int32_t value = 0;
    if (!reader.Int(&value)) return nullptr;
    if (reader.left > 0 && !StreamSkip(stream, reader.left)) return nullptr;
    auto* typed = static_cast<Object*>(object);
    if (value != 0 && !*Flag(typed)) Enable(typed);
    return stream;
}

// A clear flag has size 0, and a set one takes the single word that WriteFlag writes. The cast
// drops const because Flag takes a mutable pointer; the value is only read.
template <typename Object, std::int32_t* (*Flag)(Object*)>
std::int32_t SizeFlag(const void* object, std::int32_t, std::int32_t) {
    return *Flag(static_cast<Object*>(const_cast<void*>(object))) ? 4 : 0;
}

// Writes the flag's value as it stands; ReadFlag tests it only for being nonzero.
template <typename Object, std::int32_t* (*Flag)(Object*)>
EngineStream* WriteFlag(EngineStream* stream, std::int32_t, const void* object, std::int32_t, std::int32_t) {
    return WriteWords(stream, {*Flag(static_cast<Object*>(const_cast<void*>(object)))}) ? stream : nullptr;
}

}  // namespace

// The three registrations share one plug-in id. A negative result counts as failure and ends the
// chain, so the later ones are not tried and the caller gets false.
bool RegisterMaterialEffectStreams() {
    const std::int32_t id = kMaterialEffectsPluginId;
    return MaterialRegisterPluginStream(id, ReadMaterial, WriteMaterial, SizeMaterial) >= 0 &&
           AtomicRegisterPluginStream(id, ReadFlag<Atomic, AtomicEffectsFlag, EnableAtomicMaterialEffects>,
                                      WriteFlag<Atomic, AtomicEffectsFlag>,
                                      SizeFlag<Atomic, AtomicEffectsFlag>) >= 0 &&
           SectorRegisterPluginStream(
               id, ReadFlag<WorldSector, SectorEffectsFlag, EnableSectorMaterialEffects>,
               WriteFlag<WorldSector, SectorEffectsFlag>, SizeFlag<WorldSector, SectorEffectsFlag>) >= 0;
}

}  // namespace varnok::engine
