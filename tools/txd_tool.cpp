// txd-tool: writes, lists and unpacks texture dictionary files (a texture
// dictionary chunk in the chunk layout), the form the engine's dictionary
// reader loads for whatever device runs the game.
//
//   txd-tool pack OUT.txd [options] NAME=FILE[+FILE...] [[options] NAME=FILE...]...
//   txd-tool native OUT.tex [options] NAME=FILE[+FILE...] ...
//   txd-tool list IN.txd
//   txd-tool extract IN.txd OUTDIR
//
// Pack options apply to the texture that follows them only:
//   --filter N       filter mode 0-6 (default 1); with one file, modes 3-6
//                    make the loader build the lower mip levels itself
//   --address U V    addressing per axis: 1 wrap, 2 mirror, 3 clamp, 4 border (default 1 1)
//   --mask NAME      the texture's mask name
//   --mips           store every mip level, resampled from the first file
//   --palette 4|8    store the levels with one shared 16- or 256-colour palette
// FILE+FILE... gives the levels explicitly, level 0 first, each half the size
// of the one before (never below 1). A palettised PNG keeps its palette when
// every level shares it; otherwise levels are stored as 32-bit RGBA.
// Native writes the textures as the Direct3D 9 driver holds them (one native
// texture chunk each, read back by the driver's native texture reader), made
// on the software device; there `--cube` takes six square faces of one size
// (+x, -x, +y, -y, +z, -z) as FILE+FILE+... and `--mips` makes each face's levels.
// Extract writes NAME.png, NAMEm1.png, NAMEm2.png ... (the names the image
// file loader reads for mip levels) as RGBA PNGs.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_native_texture.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/image.h"
#include "engine3d/core/image_quantise.h"
#include "engine3d/core/image_resample.h"
#include "engine3d/core/pixel_format.h"
#include "engine3d/core/plugin_registry.h"
#include "engine3d/core/portable_texture_dictionary.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "platform/d3d9/d3d9_adapter.h"
#include "platform/d3d9/png_save.h"
#include "platform/file_limit.h"
#include "platform/window_null.h"
#include "tools/tool_file_io.h"

using namespace varnok;
using namespace varnok::engine;

namespace {

// Converts PNG images to texture dictionaries or native texture files, and lists or unpacks
// dictionaries, by running the engine inside the tool. main starts the engine, runs one command
// and stops it; native needs the Direct3D 9 driver, the other commands start without choosing a
// driver. Pack and Native share ReadTextures, whose PackedTexture records own their images until
// Release or a raster takes them, and both write to a memory stream before touching the output
// file. List and Extract pass a visitor to WalkDictionary, which owns the images it shows.
const char kUsage[] =
    "usage: txd-tool pack OUT.txd [options] NAME=FILE[+FILE...] ...\n"
    "       txd-tool native OUT.tex [options] NAME=FILE[+FILE...] ...\n"
    "       txd-tool list IN.txd\n"
    "       txd-tool extract IN.txd OUTDIR\n"
    "pack options (for the next texture only):\n"
    "  --filter N      filter mode 0-6 (default 1)\n"
    "  --address U V   addressing 1 wrap, 2 mirror, 3 clamp, 4 border (default 1 1)\n"
    "  --mask NAME     mask name\n"
    "  --mips          store every mip level, resampled from the first file\n"
    "  --palette 4|8   store the levels with one shared palette\n"
    "  --cube          (native) six faces +x -x +y -y +z -z as FILE+FILE+...\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "txd-tool: %s\n", message.c_str());
    return 1;
}

bool StartEngine() {
    // The variable holds its own address, which gives EngineOpen a non-null handle without a real
    // window. It is static so that the address passed stays valid after this function returns.
    static void* window = &window;
    return EngineInit(nullptr, 0, 0x10000) && EngineOpen(&window) && EngineStart();
}

// The engine on the Direct3D 9 driver over the software device, without a
// window, offering cube maps with mip levels.
bool StartDeviceEngine(std::unique_ptr<platform::Window>* window) {
    *window = platform::CreateNullWindow("txd-tool", 64, 64);
    // Static for the same reason as in StartEngine: EngineOpen receives the address of this
    // variable. The window behind the handle belongs to the caller and has to outlive the engine.
    static void* handle = nullptr;
    handle = (*window)->Handle();
    D3D9AdapterConfig config = DefaultAdapterConfig();
    // The cube map bits are added to the default capabilities, and the configuration is set before
    // the engine starts, so that the device is opened with them.
    config.adapters[0].caps.TextureCaps |= D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    SetD3D9AdapterConfig(config);
    return EngineSetDriver(D3D9Driver()) && EngineInit(nullptr, 0, 0x10000) && EngineOpen(&handle) &&
           EngineStart();
}

// Undoes the start steps in reverse order. Textures, rasters and images must be released before
// this; the commands do so before they return.
void StopEngine() {
    EngineStop();
    EngineClose();
    EngineShutdown();
}

// An engine image of a PNG file: 8-bit palettised for a palettised file,
// else 32-bit RGBA.
EngineImage* ReadPng(const std::string& path, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!tools::ReadFile(path, bytes)) {
        *error = "cannot read " + path;
        return nullptr;
    }
    // libpng's simplified reading has two steps: begin parses the header and fills in size and
    // format, finish decodes the pixels. The format set in between tells libpng what to convert
    // to.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        *error = path + ": not a PNG file (" + png.message + ")";
        return nullptr;
    }
    const bool palettised = (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0 && png.colormap_entries <= 256;
    png.format = palettised ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGBA;
    const auto width = static_cast<std::int32_t>(png.width);
    const auto height = static_cast<std::int32_t>(png.height);
    EngineImage* image = nullptr;
    // The size is checked before any pixel memory is asked for. The product is taken in 64 bits
    // because 65536 x 65536, for example, does not fit in 32. A refused size leaves image null,
    // which the next test catches.
    if (width >= 1 && height >= 1 && width <= kImageMaxDimension && height <= kImageMaxDimension &&
        static_cast<std::int64_t>(width) * height <= kImageMaxPixels) {
        image = ImageCreate(width, height, palettised ? 8 : 32);
    }
    if (!image || !ImageAllocatePixelBuffer(image)) {
        // The read was begun but will not be finished, so libpng's state has to be freed here.
        png_image_free(&png);
        if (image) ImageDestroy(image);
        *error = path + ": image too large";
        return nullptr;
    }
    // The palette has 256 entries of 4 bytes. A PNG of 16 colours fills 64 of the 1024 bytes;
    // clearing the rest lets BuildTexture compare whole palettes with memcmp.
    if (palettised) std::memset(image->palette, 0, 1024);
    // Both formats use one byte per component, so libpng's row stride equals the image's stride in
    // bytes. The colour map goes straight into the image's palette.
    if (!png_image_finish_read(&png, nullptr, image->pixels, image->stride,
                               palettised ? image->palette : nullptr)) {
        *error = path + ": " + png.message;
        png_image_free(&png);
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

// Gives a 32-bit image and takes over the one passed in: a 32-bit image comes back as it is,
// another is copied and destroyed. On failure the answer is null and the input still belongs to
// the caller.
EngineImage* Expanded(EngineImage* image) {
    if (image->depth == 32) return image;
    EngineImage* wide = ImageCreate(image->width, image->height, 32);
    if (!wide || !ImageAllocatePixelBuffer(wide) || !ImageCopy(wide, image)) {
        if (wide) ImageDestroy(wide);
        return nullptr;
    }
    ImageDestroy(image);
    return wide;
}

// Appends levels resampled down to 1 x 1 from the last image.
bool AddLevels(std::vector<EngineImage*>& levels, std::string* error) {
    // Each level is made from the one before, and a side that has reached 1 stays there: 8 x 2
    // gives 4 x 1, 2 x 1 and 1 x 1. After a failure the levels made so far stay in the list for
    // its owner to destroy.
    while (levels.back()->width > 1 || levels.back()->height > 1) {
        const EngineImage* last = levels.back();
        EngineImage* next = ImageResample(last, last->width > 1 ? last->width / 2 : 1,
                                          last->height > 1 ? last->height / 2 : 1);
        if (!next) {
            *error = "out of memory making mip levels";
            return false;
        }
        levels.push_back(next);
    }
    return true;
}

// One texture on its way to the output. It owns `images` and `texture` through plain pointers and
// has no destructor, so every way out of Pack and Native has to go through Release. Code that
// hands images on must take them out of the list first.
struct PackedTexture {
    std::string name;
    std::string mask;
    std::uint32_t word = kTextureDefaultFilterAddressing;
    std::vector<EngineImage*> images;
    std::vector<std::uint8_t> palette = std::vector<std::uint8_t>(1024, 0);  // shared by quantised levels
    EngineTexture* texture = nullptr;
    bool cube = false;      // `images` are the six faces
    bool cubeMips = false;  // each face gets its levels when the raster is made
};

// Clears what it destroys, so a second call finds nothing left to free. It also accepts records
// that are half built, or whose images have gone to a raster.
void Release(std::vector<PackedTexture>& textures) {
    for (PackedTexture& t : textures) {
        for (EngineImage* image : t.images) ImageDestroy(image);
        t.images.clear();
        if (t.texture) TextureDestroy(t.texture);
        t.texture = nullptr;
    }
}

// The whole text must be a number within low to high: "4x" fails because strtol stops at the x,
// and an empty text fails too. *out is written on success only, so a refused value keeps the
// earlier setting.
bool ParseNumber(const char* text, int low, int high, int* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

// Settings gathered for the next texture. A palette of 0 means that none was asked for, and the
// levels then keep their own colours.
struct PackOptions {
    int filter = 1;
    int addressU = 1;
    int addressV = 1;
    std::string mask;
    bool mips = false;
    int palette = 0;
    bool cube = false;
};

// The length must stay below kTextureNameBytes to leave room for the closing zero. Path separators
// and colons are refused because Extract makes file names from texture names.
bool ValidName(const std::string& name) {
    return !name.empty() && name.size() < static_cast<std::size_t>(kTextureNameBytes) &&
           name.find_first_of("/\\:") == std::string::npos;
}

// Reads, checks and shapes one texture's levels.
bool BuildTexture(const std::string& entry, const PackOptions& options, PackedTexture* out,
                  std::string* error) {
    // Splits at the first '=', so a file name may itself contain that character.
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) {
        *error = "expected NAME=FILE, got " + entry;
        return false;
    }
    out->name = entry.substr(0, equals);
    out->mask = options.mask;
    if (!ValidName(out->name) || (!out->mask.empty() && !ValidName(out->mask))) {
        *error = "texture and mask names need 1-31 characters without / \\ or :";
        return false;
    }
    // Packs the sampling settings into one word: filter in the low bits, U addressing from bit 8
    // and V from bit 12. Filter 2 with addressing 1 3 gives 0x2 | 0x100 | 0x3000 = 0x3102.
    out->word = static_cast<std::uint32_t>(options.filter) |
                static_cast<std::uint32_t>(options.addressU) << 8 |
                static_cast<std::uint32_t>(options.addressV) << 12;
    std::string files = entry.substr(equals + 1);
    // The bound includes files.size() so that a trailing '+' still yields a last, empty file name:
    // "a.png+" asks ReadPng for "a.png" and then for "", rather than silently dropping the second.
    for (std::size_t start = 0; start <= files.size();) {
        const std::size_t plus = files.find('+', start);
        const std::string file =
            files.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        EngineImage* image = ReadPng(file, error);
        if (!image) return false;
        // Stored at once, so that the caller's Release frees the images already read if a later
        // file fails.
        out->images.push_back(image);
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    // Cube faces leave here early, since the level checks below would take them for mip levels.
    // Their sizes are checked in BuildCubeRaster, which also makes the levels of each face.
    if (options.cube) {
        out->cube = true;
        out->cubeMips = options.mips;
        if (out->images.size() != 6 || options.palette != 0) {
            *error = out->name + ": a cube map needs six faces and no palette";
            return false;
        }
        return true;
    }
    // With several files the levels were given explicitly, and --mips adds nothing to them.
    if (options.mips && out->images.size() == 1 && !AddLevels(out->images, error)) {
        return false;
    }
    if (out->images.size() > static_cast<std::size_t>(kPortableMaxImages)) {
        *error = out->name + ": more than 16 levels";
        return false;
    }
    // Level i has to be level 0 shifted right by i, with 1 as the smallest side. For a 64 x 16
    // texture, level 5 must be 2 x 1, as 16 >> 5 is 0 and is raised to 1.
    for (std::size_t i = 1; i < out->images.size(); ++i) {
        const EngineImage* first = out->images[0];
        const std::int32_t w = first->width >> i > 0 ? first->width >> i : 1;
        const std::int32_t h = first->height >> i > 0 ? first->height >> i : 1;
        if (out->images[i]->width != w || out->images[i]->height != h) {
            *error = out->name + ": level " + std::to_string(i) + " must be " + std::to_string(w) + " x " +
                     std::to_string(h);
            return false;
        }
    }
    if (options.palette != 0) {
        if (!ImageQuantiseShared(out->palette.data(), nullptr, out->images.data(),
                                 static_cast<std::int32_t>(out->images.size()), options.palette)) {
            *error = "out of memory quantising " + out->name;
            return false;
        }
        return true;
    }
    // Levels that do not all share level 0's palette are stored in true colour.
    bool shared = out->images[0]->depth == 8;
    // The comparison covers all 1024 palette bytes, so two PNGs that differ in a single colour
    // entry are not treated as sharing a palette.
    for (const EngineImage* image : out->images) {
        shared =
            shared && image->depth == 8 && std::memcmp(image->palette, out->images[0]->palette, 1024) == 0;
    }
    if (!shared) {
        // The loop variable is a reference because Expanded may destroy the old image, and the
        // slot must then hold the new one. If Expanded fails, the slot keeps the old image, which
        // is still valid for Release.
        for (EngineImage*& image : out->images) {
            EngineImage* wide = Expanded(image);
            if (!wide) {
                *error = "out of memory expanding " + out->name;
                return false;
            }
            image = wide;
        }
    }
    return true;
}

// Reads the texture arguments after the output file, each with the options before it.
bool ReadTextures(int argc, char** argv, bool cubesAllowed, std::vector<PackedTexture>* textures,
                  std::string* error) {
    PackOptions options;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // A value that does not parse makes its condition false, and the argument falls through to
        // the "bad option or value" branch: "--filter 9" ends there. So do "--palette 5", which is
        // in range but neither 4 nor 8, and "--cube" when packing.
        if (arg == "--filter" && i + 1 < argc && ParseNumber(argv[i + 1], 0, 6, &options.filter)) {
            ++i;
        } else if (arg == "--address" && i + 2 < argc && ParseNumber(argv[i + 1], 1, 4, &options.addressU) &&
                   ParseNumber(argv[i + 2], 1, 4, &options.addressV)) {
            i += 2;
        } else if (arg == "--mask" && i + 1 < argc) {
            options.mask = argv[++i];
        } else if (arg == "--mips") {
            options.mips = true;
        } else if (arg == "--cube" && cubesAllowed) {
            options.cube = true;
        } else if (arg == "--palette" && i + 1 < argc && ParseNumber(argv[i + 1], 4, 8, &options.palette) &&
                   (options.palette == 4 || options.palette == 8)) {
            ++i;
        } else if (!arg.empty() && arg[0] == '-') {
            *error = "bad option or value: " + arg;
            return false;
        } else {
            // The record joins the list before it is built, so the images of a texture that fails
            // halfway are released with the others.
            textures->emplace_back();
            if (!BuildTexture(arg, options, &textures->back(), error)) return false;
            // Back to the defaults, because options apply to one texture.
            options = PackOptions{};
        }
    }
    // The dictionary head stores the count in 16 bits, which sets the upper limit of 65535.
    if (textures->empty() || textures->size() > 0xFFFF) {
        *error = "1 to 65535 textures are needed";
        return false;
    }
    return true;
}

int Pack(int argc, char** argv) {
    if (argc < 4) return Fail("pack needs an output file and at least one texture");
    const std::string outPath = argv[2];
    std::vector<PackedTexture> textures;
    std::string error;
    if (!ReadTextures(argc, argv, false, &textures, &error)) {
        Release(textures);
        return Fail(error);
    }
    std::uint32_t bytes = 0;
    // First pass over the textures: the head is written first and needs their total size. The
    // texture objects have no raster here; they carry the name, mask and sampling word to the
    // writer.
    for (PackedTexture& t : textures) {
        t.texture = TextureCreate(nullptr);
        if (!t.texture) {
            Release(textures);
            return Fail("out of memory");
        }
        TextureSetName(t.texture, t.name.c_str());
        TextureSetMaskName(t.texture, t.mask.c_str());
        t.texture->filterAddressing = t.word;
        bytes +=
            PortableTextureGetSize(t.images.data(), static_cast<std::int32_t>(t.images.size()), t.texture);
    }
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    bool written = stream && PortableTextureDictionaryWriteHead(
                                 stream, static_cast<std::uint16_t>(textures.size()), bytes);
    // Once a write has failed, the && keeps the remaining textures from being written.
    for (const PackedTexture& t : textures) {
        written = written && PortableTextureWrite(stream, t.images.data(),
                                                  static_cast<std::int32_t>(t.images.size()), t.texture);
    }
    EngineMemoryBlock block{};
    // Closing a memory stream hands its buffer to the caller through the block, so it is copied
    // and then freed with EngineFree. This happens before `written` is tested, so that a failure
    // frees it too.
    if (stream) StreamClose(stream, &block);
    std::vector<std::uint8_t> out(block.start, block.start + block.length);
    if (block.start) EngineFree(block.start);
    Release(textures);
    // The stream must hold the sizes summed above plus 16 bytes of head: 1000 bytes of textures
    // make a file of 1016. A difference means that the size recorded in the head is wrong, and no
    // file is written.
    if (!written || out.size() != bytes + 16u) return Fail("writing the dictionary failed");
    if (!tools::WriteFile(outPath, out)) return Fail("cannot write " + outPath);
    std::printf("%s: %zu textures, %zu bytes\n", outPath.c_str(), textures.size(), out.size());
    return 0;
}

// A cube raster of six square faces of one size, each with its levels.
EngineRaster* BuildCubeRaster(PackedTexture* t, std::string* error) {
    const bool mips = t->cubeMips;
    const std::int32_t edge = t->images[0]->width;
    std::vector<EngineImage*> faces[6];
    for (int f = 0; f < 6; ++f) {
        // Moves the images from the record to `faces`, which owns them from here on. Clearing the
        // record's list afterwards keeps Release from destroying them a second time.
        faces[f].push_back(Expanded(t->images[static_cast<std::size_t>(f)]));
        t->images[static_cast<std::size_t>(f)] = faces[f][0];
    }
    t->images.clear();
    auto release = [&faces]() {
        for (std::vector<EngineImage*>& levels : faces) {
            for (EngineImage* image : levels) {
                if (image) ImageDestroy(image);
            }
        }
    };
    for (std::vector<EngineImage*>& levels : faces) {
        // All six faces are measured against the width of the first. AddLevels sets its own
        // message when it fails, and the general one is used only if there is none.
        if (!levels[0] || levels[0]->width != edge || levels[0]->height != edge ||
            (mips && !AddLevels(levels, error))) {
            if (error->empty()) *error = t->name + ": cube faces must be square and of one size";
            release();
            return nullptr;
        }
    }
    // The mipmap flag follows the levels that exist rather than the option: 1 x 1 faces have no
    // lower level even with --mips.
    const std::uint32_t word = kRasterTypeTexture | (faces[0].size() > 1 ? kRasterFormatMipmap : 0);
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::uint32_t format = 0;
    // The format is chosen from the first face and serves all six, which works because Expanded
    // has brought them all to 32 bits.
    EngineRaster* raster = ImageFindRasterFormat(faces[0][0], word, &width, &height, &depth, &format)
                               ? CreateCubeRasterD3D9(width, word | format)
                               : nullptr;
    const std::int32_t levels = raster ? RasterCountMipLevels(raster) : 0;
    bool ok = raster != nullptr;
    // Selecting a face directs the locks that follow to it, so it has to come before them. `ok` is
    // part of both loop conditions, so the first failure ends the copying.
    for (int f = 0; ok && f < 6; ++f) {
        ok = D3D9RasterSetCubeFace(raster, static_cast<std::uint32_t>(f));
        for (std::int32_t l = 0; ok && l < levels && l < static_cast<std::int32_t>(faces[f].size()); ++l) {
            ok = RasterLock(raster, static_cast<std::uint8_t>(l), kRasterLockWrite | kRasterLockNoFetch) !=
                 nullptr;
            if (ok) {
                // The unlock follows whether or not the copy worked; a raster left locked could
                // not be destroyed or reused properly.
                ok = RasterCopyFromImage(raster, faces[f][static_cast<std::size_t>(l)]) != nullptr;
                RasterUnlock(raster);
            }
        }
    }
    // The pixels have been copied into the raster by now, so the images go on success as well as
    // on failure.
    release();
    if (!ok) {
        if (raster) RasterDestroy(raster);
        *error = t->name + ": the device makes no cube texture of these faces";
        return nullptr;
    }
    // The loop ended with face 5 selected; the raster is handed on with face 0 current.
    D3D9RasterSetCubeFace(raster, 0);
    return raster;
}

int Native(int argc, char** argv) {
    std::vector<PackedTexture> textures;
    std::string error;
    if (!ReadTextures(argc, argv, true, &textures, &error)) {
        Release(textures);
        return Fail(error);
    }
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    bool written = stream != nullptr;
    for (PackedTexture& t : textures) {
        EngineRaster* raster = nullptr;
        if (t.cube) {
            raster = BuildCubeRaster(&t, &error);
        } else {
            PortableTextureEntry entry{};
            entry.word = t.word;
            // BuildTexture has limited the count to kPortableMaxImages. The record's list is
            // emptied next because the images now go with the entry, and Release must not destroy
            // them as well.
            for (EngineImage* image : t.images) entry.images[entry.imageCount++] = image;
            t.images.clear();
            raster = PortableTextureBuildRaster(&entry);
            if (!raster) error = t.name + ": the device makes no texture of these images";
        }
        t.texture = raster ? TextureCreate(raster) : nullptr;
        if (!t.texture) {
            // Leaves the loop with `error` set, and the shared clean-up below still closes the
            // stream and releases all the textures.
            written = false;
            break;
        }
        TextureSetName(t.texture, t.name.c_str());
        TextureSetMaskName(t.texture, t.mask.c_str());
        t.texture->filterAddressing = t.word;
        written = written && NativeTextureWrite(stream, t.texture, 0);
    }
    EngineMemoryBlock block{};
    if (stream) StreamClose(stream, &block);
    std::vector<std::uint8_t> out(block.start, block.start + block.length);
    if (block.start) EngineFree(block.start);
    Release(textures);
    if (!written) return Fail(error.empty() ? "writing the native textures failed" : error);
    if (!tools::WriteFile(argv[2], out)) return Fail(std::string("cannot write ") + argv[2]);
    std::printf("%s: %zu native textures, %zu bytes\n", argv[2], textures.size(), out.size());
    return 0;
}

// Walks a dictionary file: calls `visit` with each texture's entry (images owned by the walk).
template <typename Visit>
bool WalkDictionary(const std::string& path, Visit visit, std::string* error) {
    std::vector<std::uint8_t> bytes;
    // The memory block holds its length in 32 bits, so a larger file is refused rather than cut
    // short.
    if (!tools::ReadFile(path, bytes) || bytes.size() > 0xFFFFFFFFu) {
        *error = "cannot read " + path;
        return false;
    }
    // The block points into `bytes` without copying, so `bytes` must live until the stream is
    // closed.
    const EngineMemoryBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
    std::uint8_t head[4] = {};
    bool ok = stream && StreamFindChunk(stream, kChunkTextureDictionary, nullptr, nullptr) &&
              StreamRead(stream, head, 4) == 4;
    // Both values are stored low byte first: the bytes 05 01 give 5 | 1 << 8 = 261.
    const std::uint16_t count = static_cast<std::uint16_t>(head[0] | head[1] << 8);
    const std::uint16_t layout = static_cast<std::uint16_t>(head[2] | head[3] << 8);
    // The visitor is first called once with a null entry, and its index argument then carries the
    // texture count. A visitor has to handle this call before using the entry; its answer is
    // ignored here.
    if (ok) visit(nullptr, count, layout);
    for (std::uint16_t i = 0; ok && i < count; ++i) {
        PortableTextureEntry entry{};
        ok = PortableTextureReadEntry(stream, layout, &entry) != 0;
        // In the chunk layout extension data follows each texture. It has to be skipped, or the
        // next entry would be read from the wrong place.
        if (ok && layout != kPortableHeaderLayout) {
            ok = PluginRegistrySkipExtensions(&g_textureRegistry, stream) != nullptr;
        }
        if (ok) ok = visit(&entry, i, layout);
        // Runs even when reading or visiting failed. A visitor therefore may use the images during
        // its call but must not keep them.
        PortableTextureReleaseEntry(&entry);
    }
    if (stream) StreamClose(stream, nullptr);
    // A message set by the visitor, such as Extract's refusal of a name, takes precedence over
    // this general one.
    if (!ok && error->empty()) *error = path + ": not a readable texture dictionary";
    return ok;
}

int List(const std::string& path) {
    std::string error;
    const bool ok = WalkDictionary(
        path,
        [](PortableTextureEntry* entry, std::uint16_t index, std::uint16_t layout) {
            if (!entry) {
                std::printf("%u textures, %s layout\n", index,
                            layout == kPortableHeaderLayout ? "header" : "chunk");
                return true;
            }
            std::printf("\"%s\" mask \"%s\" filter %u address %u %u levels %d:", entry->name, entry->maskName,
                        TextureFilterMode(entry->word), TextureAddressU(entry->word),
                        TextureAddressV(entry->word), entry->imageCount);
            for (std::int32_t i = 0; i < entry->imageCount; ++i) {
                const EngineImage* image = entry->images[i];
                std::printf(" %dx%dx%d", image->width, image->height, image->depth);
            }
            std::printf("\n");
            return true;
        },
        &error);
    return ok ? 0 : Fail(error);
}

bool SavePng(const std::string& path, EngineImage* image, std::string* error) {
    // `wide` is either the caller's image or a 32-bit copy made here. Only the copy is destroyed
    // below; the walk still owns the original.
    EngineImage* wide = image;
    if (image->depth != 32) {
        wide = ImageCreate(image->width, image->height, 32);
        if (!wide || !ImageAllocatePixelBuffer(wide) || !ImageCopy(wide, image)) {
            if (wide) ImageDestroy(wide);
            *error = "out of memory";
            return false;
        }
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(wide->width) * wide->height);
    for (std::int32_t y = 0; y < wide->height; ++y) {
        for (std::int32_t x = 0; x < wide->width; ++x) {
            const std::uint8_t* rgba = wide->pixels + static_cast<std::size_t>(y) * wide->stride + x * 4;
            // Turns four bytes in R, G, B, A order into one A8R8G8B8 value: 11 22 33 FF becomes
            // 0xFF112233. Rows are read by the image's stride but packed without gaps, so the
            // surface's pitch is width * 4.
            WritePixelOfFormat(D3DFMT_A8R8G8B8, rgba, &pixels[static_cast<std::size_t>(y) * wide->width + x]);
        }
    }
    const platform::raster::RasterSurface surface{reinterpret_cast<std::uint8_t*>(pixels.data()),
                                                  wide->width * 4, wide->width, wide->height,
                                                  D3DFMT_A8R8G8B8};
    // The surface refers to `pixels`, not to the image, so the copy can go before the file is
    // saved.
    if (wide != image) ImageDestroy(wide);
    return platform::SaveSurfacePng(path, surface, true, error);
}

int Extract(const std::string& path, const std::string& outDir) {
    std::string error;
    int files = 0;
    const bool ok = WalkDictionary(
        path,
        [&](PortableTextureEntry* entry, std::uint16_t, std::uint16_t) {
            if (!entry) return true;
            // The name comes from the dictionary file and becomes part of a path, so it is held to
            // the same rule as when packing. Returning false ends the walk; files written for
            // earlier textures remain.
            if (!ValidName(entry->name)) {
                error = std::string("refusing to write a file for the texture name \"") + entry->name + "\"";
                return false;
            }
            for (std::int32_t i = 0; i < entry->imageCount; ++i) {
                std::string file = outDir + "/" + entry->name;
                // Level 0 has no suffix and the others take one hexadecimal digit: level 10 of
                // "wall" is written as wallma.png. The mask keeps the index within the 16 digits.
                if (i > 0) file += std::string("m") + "0123456789abcdef"[i & 15];
                if (!SavePng(file + ".png", entry->images[i], &error)) return false;
                ++files;
            }
            return true;
        },
        &error);
    if (!ok) return Fail(error);
    std::printf("%d files written to %s\n", files, outDir.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Argument counts are checked before the engine starts, so a wrong command line just prints
    // the usage.
    const bool known = ((command == "pack" || command == "native") && argc >= 4) ||
                       (command == "list" && argc == 3) || (command == "extract" && argc == 4);
    if (!known) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Declared here so that the null window outlives StopEngine; it is destroyed when main
    // returns.
    std::unique_ptr<platform::Window> window;
    if (!(command == "native" ? StartDeviceEngine(&window) : StartEngine())) {
        return Fail("the engine could not start");
    }
    // Each command's status is kept rather than returned directly, so that StopEngine runs after
    // failures too.
    int result = 0;
    if (command == "native") {
        result = Native(argc, argv);
    } else if (command == "pack") {
        result = Pack(argc, argv);
    } else if (command == "list") {
        result = List(argv[2]);
    } else {
        result = Extract(argv[2], argv[3]);
    }
    StopEngine();
    return result;
}
