// Images: the record, its pixel buffer, copies, masks, gamma, the conversions
// to and from rasters through the device, and the image module.
#include "engine3d/core/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/image_module.h"
#include "engine3d/core/raster.h"

namespace varnok::engine {

// The size starts at the bare record and includes whatever plugins add behind it, so image records
// must be allocated by this size and not by sizeof(EngineImage).
EnginePluginRegistry g_imageRegistry = MakePluginRegistry(sizeof(EngineImage));
std::int32_t g_imageModuleOffset = -1;

namespace {

constexpr std::uint32_t kHintImage = 0x30018;
constexpr std::uint32_t kHintImageFreeList = 0x40018;
constexpr std::uint32_t kHintFormatFreeList = 0x40406;
constexpr std::uint32_t kHintPathBuffer = 0x1040406;
constexpr std::uint32_t kHintNameBuffer = 0x1040018;
constexpr std::int32_t kInitialBufferBytes = 256;

std::int32_t g_imageModuleOpenCount = 0;
// Static storage for the two free list headers. Each exists once, so it serves one open module at
// a time.
EngineFreeList g_imageFreeListSpace{};
EngineFreeList g_formatFreeListSpace{};

bool Palettised(std::int32_t depth) {
    return depth == 4 || depth == 8;
}
// 16 entries for depth 4 and 256 for depth 8; meaningful only where Palettised holds.
std::int32_t PaletteEntries(std::int32_t depth) {
    return 1 << depth;
}

// A palette index as stored: a 4-bit image keeps only its low nibble, so a
// corrupt pixel can never reach past the 16 entries.
std::uint8_t IndexOf(std::uint8_t value, std::int32_t depth) {
    return depth == 4 ? static_cast<std::uint8_t>(value & 0x0F) : value;
}

// Entries are 4 bytes each. In a 4-bit image the value 0x25 is cut to index 5, which gives palette
// + 20.
const std::uint8_t* PaletteEntry(const EngineImage* image, std::uint8_t value) {
    return image->palette + 4 * IndexOf(value, image->depth);
}

// Pixels take whole bytes, so a 4-bit pixel still fills one byte: (4 + 7) / 8 = 1. The result
// leaves out the padding that the stride may add.
std::int32_t RowBytes(const EngineImage* image) {
    return (image->depth + 7) / 8 * image->width;
}

}  // namespace

ImageModuleBlock* ImageBlock() {
    if (g_imageModuleOpenCount <= 0) {
        return nullptr;
    }
    return static_cast<ImageModuleBlock*>(EngineModuleBlock(g_imageModuleOffset));
}

// Makes the buffer hold at least `needed` bytes and never shrinks it. Growth is to the exact size
// asked for, with no slack. On failure buffer and capacity are left alone, so they still match
// each other.
bool GrowImageBuffer(char** buffer, std::int32_t* capacity, std::size_t needed, std::uint32_t hint) {
    if (needed <= static_cast<std::size_t>(*capacity)) {
        return true;
    }
    // The capacity is stored as a signed 32-bit number, so a larger size could not be recorded.
    if (needed > 0x7FFFFFFF) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, needed);
        return false;
    }
    auto* grown = static_cast<char*>(EngineRealloc(*buffer, needed, hint));
    if (!grown) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, needed);
        return false;
    }
    *buffer = grown;
    *capacity = static_cast<std::int32_t>(needed);
    return true;
}

// Makes only the record: pixels, palette and stride stay empty until ImageAllocatePixelBuffer runs
// or the caller attaches its own. Null comes back without an error being raised when the module is
// not open.
EngineImage* ImageCreate(std::int32_t width, std::int32_t height, std::int32_t depth) {
    ImageModuleBlock* block = ImageBlock();
    if (!block) {
        return nullptr;
    }
    auto* image = static_cast<EngineImage*>(FreeListAlloc(block->imageFreeList, kHintImage));
    if (!image) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, g_imageRegistry.size);
        return nullptr;
    }
    *image = EngineImage{0, width, height, depth, 0, nullptr, nullptr};
    // Runs after the base fields are set, so a plugin's constructor sees a valid image with its
    // size and depth.
    PluginRegistryConstructExtensions(&g_imageRegistry, image);
    return image;
}

std::int32_t ImageDestroy(EngineImage* image) {
    // Pixels attached by the caller do not carry the flag and are left to their owner. The palette
    // needs no free of its own, because ImageAllocatePixelBuffer places it in the pixel block.
    if (image->flags & kImageOwnsPixels) {
        EngineFree(image->pixels);
    }
    // Plugin data lies in the record itself, so it must be torn down before the record returns to
    // the free list.
    PluginRegistryDestructExtensions(&g_imageRegistry, image);
    // ImageModuleClose destroys the free list, so after that there is no list to return the record
    // to.
    if (ImageModuleBlock* block = ImageBlock()) {
        FreeListFree(block->imageFreeList, image);
    }
    return 1;
}

// Allocates rows and palette as one block, with the palette directly behind the rows. A 10 x 4
// image of depth 8 has stride 12, 48 bytes of rows and a 1024-byte palette at offset 48. An
// earlier buffer is overwritten and not freed, so the image must not own one on entry.
EngineImage* ImageAllocatePixelBuffer(EngineImage* image) {
    // Rounds the row up to a multiple of 4 bytes: 5 pixels at 24 bits need 15 bytes and get 16.
    // The 64-bit product lets the limits below see the true size.
    const std::int64_t stride = (static_cast<std::int64_t>((image->depth + 7) / 8) * image->width + 3) & ~3LL;
    const std::int64_t paletteBytes = Palettised(image->depth) ? 4LL * PaletteEntries(image->depth) : 0;
    const std::int64_t rows = stride * image->height;
    // Subtracting the palette from the limit keeps rows plus palette within a signed 32-bit size.
    if (image->width < 0 || image->height < 0 || image->depth <= 0 || image->depth > 32 ||
        stride > 0x7FFFFFFF || rows > 0x7FFFFFFFLL - paletteBytes) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, rows);
        return nullptr;
    }
    auto* buffer =
        static_cast<std::uint8_t*>(EngineMalloc(static_cast<std::size_t>(rows + paletteBytes), kHintImage));
    if (!buffer) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, rows + paletteBytes);
        return nullptr;
    }
    image->stride = static_cast<std::int32_t>(stride);
    image->pixels = buffer;
    image->palette = paletteBytes ? buffer + rows : nullptr;
    image->flags |= kImageOwnsPixels;
    return image;
}

EngineImage* ImageFreePixelBuffer(EngineImage* image) {
    EngineFree(image->pixels);
    image->pixels = nullptr;
    image->palette = nullptr;
    // With the flag gone, ImageDestroy does not free the same buffer again.
    image->flags &= ~kImageOwnsPixels;
    return image;
}

// Copies between images of equal size. Depths may be equal, go from 4 to 8, or expand from a
// palettised source to 32. The destination needs its pixels allocated beforehand, and the strides
// may differ.
EngineImage* ImageCopy(EngineImage* destination, const EngineImage* source) {
    if (destination->width != source->width || destination->height != source->height) {
        EngineRaiseError(kEngineCorePluginId, kErrImageSizeMismatch);
        return nullptr;
    }
    const std::int32_t from = source->depth;
    const std::int32_t to = destination->depth;
    const bool expand = to == 32 && Palettised(from) && source->palette;
    if (!(from == to || (from == 4 && to == 8) || expand) || !source->pixels || !destination->pixels) {
        EngineRaiseError(kEngineCorePluginId, kErrImageFormat);
        return nullptr;
    }
    // Palettes are copied only between equal depths. Going from 4 to 8 leaves the destination's
    // palette as it was.
    if (from == to && source->palette && destination->palette) {
        std::memcpy(destination->palette, source->palette,
                    4u * static_cast<std::uint32_t>(PaletteEntries(from)));
    }
    for (std::int32_t y = 0; y < source->height; ++y) {
        const std::uint8_t* in = source->pixels + static_cast<std::size_t>(y) * source->stride;
        std::uint8_t* out = destination->pixels + static_cast<std::size_t>(y) * destination->stride;
        if (expand) {
            for (std::int32_t x = 0; x < source->width; ++x) {
                // Each index is replaced by its 4-byte palette entry, alpha included, so an alpha
                // that ImageMakeMask put in the palette reaches the pixels.
                std::memcpy(out + 4 * x, PaletteEntry(source, in[x]), 4);
            }
        } else if (from == 4 && to == 8) {
            for (std::int32_t x = 0; x < source->width; ++x) {
                out[x] = IndexOf(in[x], 4);
            }
        } else {
            // Copies the used bytes and not the stride, since either image may have a shorter
            // stride than the other.
            std::memcpy(out, in, static_cast<std::size_t>(RowBytes(source)));
        }
    }
    // The gamma state follows the pixels, while the other flags, ownership among them, stay the
    // destination's own.
    destination->flags =
        (destination->flags & ~kImageGammaCorrected) | (source->flags & kImageGammaCorrected);
    return destination;
}

// Sets alpha to the largest of the three colour bytes: (10, 200, 30) gets alpha 200. A palettised
// image is changed only in its palette, which covers all pixels at once. Other depths come back
// unchanged and without an error.
EngineImage* ImageMakeMask(EngineImage* image) {
    auto mask = [](std::uint8_t* p) { p[3] = std::max({p[0], p[1], p[2]}); };
    if (Palettised(image->depth) && image->palette) {
        for (std::int32_t i = 0; i < PaletteEntries(image->depth); ++i) {
            mask(image->palette + 4 * i);
        }
    } else if (image->depth == 32 && image->pixels) {
        for (std::int32_t y = 0; y < image->height; ++y) {
            std::uint8_t* row = image->pixels + static_cast<std::size_t>(y) * image->stride;
            for (std::int32_t x = 0; x < image->width; ++x) {
                mask(row + 4 * x);
            }
        }
    }
    return image;
}

EngineImage* ImageApplyMask(EngineImage* image, const EngineImage* mask) {
    if (image->width != mask->width || image->height != mask->height) {
        EngineRaiseError(kEngineCorePluginId, kErrImageSizeMismatch);
        return nullptr;
    }
    const bool maskUsable = (mask->depth == 32 && mask->pixels) || (Palettised(mask->depth) && mask->palette);
    if (!(image->depth == 32 || Palettised(image->depth)) || !image->pixels || !maskUsable) {
        EngineRaiseError(kEngineCorePluginId, kErrImageFormat);
        return nullptr;
    }
    if (Palettised(image->depth)) {
        // Expand in place: keep the old buffer until the new one is filled.
        EngineImage old = *image;
        // The depth must be set before the call below, because ImageAllocatePixelBuffer sizes the
        // rows from it.
        image->depth = 32;
        image->pixels = nullptr;
        image->palette = nullptr;
        image->flags &= ~kImageOwnsPixels;
        if (!ImageAllocatePixelBuffer(image) || !ImageCopy(image, &old)) {
            // Pixels are non-null here only when the allocation worked and the copy failed, so the
            // new buffer is freed before the old record is put back.
            if (image->pixels) {
                EngineFree(image->pixels);
            }
            *image = old;
            return nullptr;
        }
        // A palettised image may have borrowed its old pixels, and those stay with their owner.
        // The expanded image owns its new buffer in either case.
        if (old.flags & kImageOwnsPixels) {
            EngineFree(old.pixels);
        }
    }
    for (std::int32_t y = 0; y < image->height; ++y) {
        std::uint8_t* row = image->pixels + static_cast<std::size_t>(y) * image->stride;
        const std::uint8_t* maskRow = mask->pixels + static_cast<std::size_t>(y) * mask->stride;
        for (std::int32_t x = 0; x < image->width; ++x) {
            // Only alpha is replaced. It comes from the mask's alpha byte, not its colour, so a
            // mask drawn in grey needs ImageMakeMask first.
            row[4 * x + 3] = mask->depth == 32 ? maskRow[4 * x + 3] : PaletteEntry(mask, maskRow[x])[3];
        }
    }
    return image;
}

// Fills the table that ImageApplyGammaCorrection reads; images corrected earlier are not changed.
// The gamma should be positive, and ImageModuleOpen replaces other values by 1 before calling.
std::int32_t ImageSetGamma(float gamma) {
    ImageModuleBlock* block = ImageBlock();
    if (!block) {
        return 0;
    }
    block->gamma = gamma;
    block->gammaTable[0] = 0;
    for (int i = 1; i < 256; ++i) {
        // Adding 0.5 makes the cast round to nearest. With gamma 2, entry 64 is 255 * sqrt(64 /
        // 255) = 127.75, plus 0.5 is 128.25, stored as 128. Gamma 1 maps each value to itself.
        const double value = 255.0 * std::pow(i / 255.0, 1.0 / static_cast<double>(gamma)) + 0.5;
        // The clamp keeps the cast defined, since converting a double outside the byte's range is
        // not.
        block->gammaTable[i] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
    }
    return 1;
}

EngineImage* ImageApplyGammaCorrection(EngineImage* image) {
    ImageModuleBlock* block = ImageBlock();
    if (!block) {
        return nullptr;
    }
    auto correct = [block](std::uint8_t* p) {
        // Stops at 3 because the fourth byte is alpha, which is not a colour level.
        for (int c = 0; c < 3; ++c) {
            p[c] = block->gammaTable[p[c]];
        }
    };
    if (Palettised(image->depth)) {
        if (!image->palette) {
            EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
            return nullptr;
        }
        for (std::int32_t i = 0; i < PaletteEntries(image->depth); ++i) {
            correct(image->palette + 4 * i);
        }
    } else if (image->depth == 32) {
        if (!image->pixels) {
            EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
            return nullptr;
        }
        for (std::int32_t y = 0; y < image->height; ++y) {
            std::uint8_t* row = image->pixels + static_cast<std::size_t>(y) * image->stride;
            for (std::int32_t x = 0; x < image->width; ++x) {
                correct(row + 4 * x);
            }
        }
    } else {
        EngineRaiseError(kEngineCorePluginId, kErrImageDepth);
        return nullptr;
    }
    // The flag records the correction but is not tested on entry. A second call would apply the
    // table again, so a caller unsure of the state must check the flag first.
    image->flags |= kImageGammaCorrected;
    return image;
}

EngineImage* ImageCopyFromRaster(EngineImage* image, EngineRaster* raster) {
    if (!CallStandardFunction(kStandardRasterToImage, image, raster, 0)) {
        return nullptr;
    }
    // The correction travels with the pixels, so the flag is carried over to keep the image from
    // being corrected twice. RasterCopyFromImage does the same in the other direction.
    if (raster->privateFlags & kRasterGammaCorrected) {
        image->flags |= kImageGammaCorrected;
    }
    return image;
}

EngineRaster* RasterCopyFromImage(EngineRaster* raster, EngineImage* image) {
    if (!CallStandardFunction(kStandardImageToRaster, raster, image, 0)) {
        return nullptr;
    }
    if (image->flags & kImageGammaCorrected) {
        raster->privateFlags |= kRasterGammaCorrected;
    }
    return raster;
}

EngineImage* ImageFindRasterFormat(EngineImage* image, std::uint32_t typeAndFormat, std::int32_t* width,
                                   std::int32_t* height, std::int32_t* depth, std::uint32_t* formatWord) {
    // A temporary raster only receives the answer. The outputs are written after success, so on
    // failure the caller's variables keep their values. In the combined word, format 0x05 and type
    // 0x04 without creation flags give 0x0504.
    EngineRaster description{};
    if (!CallStandardFunction(kStandardImageFindRasterFormat, &description, image,
                              static_cast<std::int32_t>(typeAndFormat))) {
        return nullptr;
    }
    *width = description.width;
    *height = description.height;
    *depth = description.depth;
    *formatWord =
        (static_cast<std::uint32_t>(description.format) << 8) | description.type | description.creationFlags;
    return image;
}

void* ImageModuleOpen(void* instance, std::int32_t offset, std::int32_t) {
    // The size of a free list entry is fixed below from the registry, so plugins must have
    // registered their image data before the module opens.
    auto* block = static_cast<ImageModuleBlock*>(PluginData(instance, offset));
    *block = ImageModuleBlock{};
    // Entries hold pointers, so they take the pointer alignment.
    block->imageFreeList =
        FreeListCreatePreallocated(static_cast<std::uint32_t>(g_imageRegistry.size), 128,
                                   kFreeListDefaultAlignment, 1, &g_imageFreeListSpace, kHintImageFreeList);
    block->formatFreeList = FreeListCreatePreallocated(sizeof(ImageFormat), 3, kFreeListDefaultAlignment, 1,
                                                       &g_formatFreeListSpace, kHintFormatFreeList);
    block->path = static_cast<char*>(EngineMalloc(kInitialBufferBytes, kHintPathBuffer));
    block->nameBuffer = static_cast<char*>(EngineMalloc(kInitialBufferBytes, kHintNameBuffer));
    // The four allocations are checked together, and on failure the block is cleared so that no
    // freed pointer stays in it.
    if (!block->imageFreeList || !block->formatFreeList || !block->path || !block->nameBuffer) {
        EngineFree(block->nameBuffer);
        EngineFree(block->path);
        if (block->formatFreeList) FreeListDestroy(block->formatFreeList);
        if (block->imageFreeList) FreeListDestroy(block->imageFreeList);
        *block = ImageModuleBlock{};
        return nullptr;
    }
    block->path[0] = '\0';
    block->pathCapacity = kInitialBufferBytes;
    block->nameCapacity = kInitialBufferBytes;
    // Must come before ImageSetGamma, which reaches the block through ImageBlock and would do
    // nothing while the count is 0.
    ++g_imageModuleOpenCount;
    const float gamma = static_cast<EngineInstance*>(instance)->device.gamma;
    ImageSetGamma(gamma > 0.0f ? gamma : 1.0f);
    return instance;
}

void* ImageModuleClose(void* instance, std::int32_t offset, std::int32_t) {
    auto* block = static_cast<ImageModuleBlock*>(PluginData(instance, offset));
    EngineFree(block->nameBuffer);
    EngineFree(block->path);
    for (ImageFormat* format = block->firstFormat; format;) {
        // The link is read first, because the record may be reused or overwritten once it is back
        // on the free list.
        ImageFormat* next = format->next;
        FreeListFree(block->formatFreeList, format);
        format = next;
    }
    if (block->formatFreeList) FreeListDestroy(block->formatFreeList);
    // Images are not walked here, so they should be destroyed before the module closes, while
    // ImageDestroy can still return their records.
    if (block->imageFreeList) FreeListDestroy(block->imageFreeList);
    *block = ImageModuleBlock{};
    --g_imageModuleOpenCount;
    return instance;
}

}  // namespace varnok::engine
