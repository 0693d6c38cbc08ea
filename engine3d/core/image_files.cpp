// Images and files: the format registry keyed by extension, the search path
// and reading, writing and finding image files through them.
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/image.h"
#include "engine3d/core/image_module.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/stream_files.h"

namespace varnok::engine {

namespace {

// Looks up image files along the search path and passes them to the reader or writer registered
// for their extension. The formats form a linked list in the module block, matched by extension
// text. ImageRead and ImageFindFileExtension both go through ImageForEachPathCandidate, which
// builds one candidate name at a time in the block's name buffer and calls back with a small
// search record. The callback leaves its result in that record and returns 0 to stop the walk.
// While the module is closed there is no block, and lookups give null.
constexpr std::uint32_t kHintPathBuffer = 0x1040406;
constexpr std::uint32_t kHintNameBuffer = 0x1040018;
constexpr std::uint32_t kHintFormat = 0x30406;
// The dot, 18 characters and the terminating zero exactly fill the 20-byte extension arrays.
constexpr std::size_t kExtensionCharacters = 18;

// Both stored spellings are compared exactly, so ".png" and ".PNG" match but ".Png" does not.
ImageFormat* FindFormat(const char* extension) {
    ImageModuleBlock* block = ImageBlock();
    for (ImageFormat* f = block ? block->firstFormat : nullptr; f; f = f->next) {
        if (std::strcmp(f->lowerExtension, extension) == 0 ||
            std::strcmp(f->upperExtension, extension) == 0) {
            return f;
        }
    }
    return nullptr;
}

// The extension of a file name: from the last "." after the last ":", "/" or "\".
const char* ReadExtension(const char* name) {
    const char* start = name;
    for (const char* p = name; *p; ++p) {
        if (*p == ':' || *p == '/' || *p == '\\') {
            start = p + 1;
        }
    }
    // The dot stays in the result. For "maps.v2/sky" the search starts at "sky", so the
    // directory's dot is not taken and the result is null.
    return std::strrchr(start, '.');
}

struct ReadSearch {
    ImageReader reader;
    EngineImage* image;
};

// Ends the walk once an image is loaded. A file that exists but yields no image leaves the field
// null, so the next prefix is still tried.
std::int32_t TryRead(char* candidate, void* data) {
    auto* search = static_cast<ReadSearch*>(data);
    if (EngineCoreFileExists(candidate)) {
        search->image = search->reader(candidate);
    }
    return search->image ? 0 : 1;
}

struct ExtensionSearch {
    const char* found;
};

// Appends each registered extension in place, so the caller must ask for 20 spare bytes, the size
// of an extension array. The block needs no test because the path walk makes no callback without
// one.
std::int32_t TryExtensions(char* candidate, void* data) {
    auto* search = static_cast<ExtensionSearch*>(data);
    const std::size_t length = std::strlen(candidate);
    ImageModuleBlock* block = ImageBlock();
    for (ImageFormat* f = block->firstFormat; f; f = f->next) {
        for (const char* extension : {f->lowerExtension, f->upperExtension}) {
            std::strcpy(candidate + length, extension);
            const bool exists = EngineCoreFileExists(candidate) != 0;
            // Cuts the candidate back to the bare name; otherwise the next extension would land
            // after this one.
            candidate[length] = '\0';
            if (exists) {
                search->found = extension;
                return 0;
            }
        }
    }
    return 1;
}

}  // namespace

// The text is copied, so the caller's string need not outlive the call. The returned pointer is
// the caller's own and only signals success.
const char* ImageSetSearchPath(const char* path) {
    ImageModuleBlock* block = ImageBlock();
    if (!block) {
        return nullptr;
    }
    const std::size_t size = std::strlen(path) + 1;
    if (!GrowImageBuffer(&block->path, &block->pathCapacity, size, kHintPathBuffer)) {
        return nullptr;
    }
    std::memcpy(block->path, path, size);
    return path;
}

const char* ImageGetSearchPath() {
    ImageModuleBlock* block = ImageBlock();
    return block ? block->path : nullptr;
}

std::int32_t ImagePathIsAbsolute(const char* name) {
    return PathIsAbsolute(name) || name[0] == '/';
}

// A result of 1 says the walk took place, not that anything was found; callers learn that through
// data. Candidates share one buffer, so a callback must copy a name it wants to keep.
std::int32_t ImageForEachPathCandidate(const char* name, std::int32_t extraRoom, ImagePathCallback callback,
                                       void* data) {
    ImageModuleBlock* block = ImageBlock();
    if (!block) {
        return 0;
    }
    const std::size_t nameLength = std::strlen(name);
    // A negative extraRoom counts as none; cast directly it would become a huge size.
    const std::size_t room = extraRoom > 0 ? static_cast<std::size_t>(extraRoom) : 0;
    if (block->path[0] == '\0' || ImagePathIsAbsolute(name)) {
        if (!GrowImageBuffer(&block->nameBuffer, &block->nameCapacity, nameLength + room + 1,
                             kHintNameBuffer)) {
            return 0;
        }
        std::memcpy(block->nameBuffer, name, nameLength + 1);
        callback(block->nameBuffer, data);
        return 1;
    }
    // With the path "a/;b/" the name "x.png" gives "a/x.png", then "b/x.png". An empty prefix, as
    // after a trailing ";", gives the bare name. The prefix points into the stored path, so a
    // callback must not change the search path.
    for (const char* prefix = block->path;;) {
        const char* end = std::strchr(prefix, ';');
        const std::size_t prefixLength = end ? static_cast<std::size_t>(end - prefix) : std::strlen(prefix);
        if (!GrowImageBuffer(&block->nameBuffer, &block->nameCapacity, prefixLength + nameLength + room + 1,
                             kHintNameBuffer)) {
            return 0;
        }
        std::memcpy(block->nameBuffer, prefix, prefixLength);
        std::memcpy(block->nameBuffer + prefixLength, name, nameLength + 1);
        // The callback runs before end is tested, so the last prefix, which has no ";" after it,
        // is tried too.
        if (!callback(block->nameBuffer, data) || !end) {
            return 1;
        }
        prefix = end + 1;
    }
}

std::int32_t ImageRegisterFormat(const char* extension, ImageReader reader, ImageWriter writer) {
    ImageModuleBlock* block = ImageBlock();
    if (!block) {
        return 0;
    }
    // The extension is passed without its dot: "png" is stored as ".png" and ".PNG". Characters
    // past the eighteenth are dropped.
    char lower[20] = ".";
    std::strncat(lower, extension, kExtensionCharacters);
    for (char* p = lower; *p; ++p) {
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    ImageFormat* format = nullptr;
    for (ImageFormat* f = block->firstFormat; f; f = f->next) {
        if (std::strcmp(f->lowerExtension, lower) == 0) {
            format = f;
            break;
        }
    }
    if (!format) {
        format = static_cast<ImageFormat*>(FreeListAlloc(block->formatFreeList, kHintFormat));
        if (!format) {
            return 0;
        }
        std::memcpy(format->lowerExtension, lower, sizeof(lower));
        std::memcpy(format->upperExtension, lower, sizeof(lower));
        for (char* p = format->upperExtension; *p; ++p) {
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        }
        format->reader = nullptr;
        format->writer = nullptr;
        // New entries go to the front, so ImageFindFileExtension tries the latest format first.
        format->next = block->firstFormat;
        block->firstFormat = format;
    }
    // A null argument keeps the function already there, so reader and writer can be registered by
    // separate calls.
    if (reader) {
        format->reader = reader;
    }
    if (writer) {
        format->writer = writer;
    }
    return 1;
}

EngineImage* ImageRead(const char* fileName) {
    const char* extension = ReadExtension(fileName);
    const ImageFormat* format = extension ? FindFormat(extension) : nullptr;
    if (!format || !format->reader) {
        return nullptr;
    }
    ReadSearch search{format->reader, nullptr};
    ImageForEachPathCandidate(fileName, 5, TryRead, &search);
    return search.image;
}

// Without a mask name the plain image is returned. A named mask is required: if it cannot be read
// or applied, the loaded image is destroyed and the result is null.
EngineImage* ImageReadMasked(const char* fileName, const char* maskFileName) {
    EngineImage* image = ImageRead(fileName);
    if (!image || !maskFileName || !maskFileName[0]) {
        return image;
    }
    EngineImage* mask = ImageRead(maskFileName);
    if (!mask) {
        ImageDestroy(image);
        return nullptr;
    }
    ImageMakeMask(mask);
    EngineImage* masked = ImageApplyMask(image, mask);
    ImageDestroy(mask);
    if (!masked) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

// The name is used as given, without the search path. A matching entry that has no writer is
// passed over.
EngineImage* ImageWrite(EngineImage* image, const char* fileName) {
    const char* extension = std::strrchr(fileName, '.');
    ImageModuleBlock* block = ImageBlock();
    if (!extension || !block) {
        return nullptr;
    }
    for (ImageFormat* f = block->firstFormat; f; f = f->next) {
        if ((std::strcmp(f->lowerExtension, extension) == 0 ||
             std::strcmp(f->upperExtension, extension) == 0) &&
            f->writer) {
            return f->writer(image, fileName);
        }
    }
    return nullptr;
}

// The result points into the format's registry entry, so the caller must not free it.
const char* ImageFindFileExtension(const char* name) {
    ExtensionSearch search{nullptr};
    ImageForEachPathCandidate(name, 20, TryExtensions, &search);
    return search.found;
}

}  // namespace varnok::engine
