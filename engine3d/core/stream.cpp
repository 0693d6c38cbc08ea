// The stream record and its byte operations over files, memory and callbacks.
#include "engine3d/core/stream.h"

#include <cstdint>
#include <cstring>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/stream_files.h"

namespace varnok::engine {

std::int32_t g_streamModuleOffset = -1;

namespace {

EngineFileFunctions g_fileFunctions{};
bool g_haveFileFunctions = false;

// Null until a function table has been set, so users of files test this before each call.
const EngineFileFunctions* Files() {
    return g_haveFileFunctions ? &g_fileFunctions : nullptr;
}

std::int32_t g_streamModuleOpenCount = 0;
EngineFreeList g_streamFreeListSpace;

constexpr std::uint32_t kStreamsPerBlock = 16;
// Both the first size of a memory write buffer and the least amount it grows by.
constexpr std::uint32_t kFirstWriteBytes = 512;
constexpr std::uint32_t kMaxSeekStep = 0x7FFFFFFF;

StreamModuleBlock* Block() {
    if (g_streamModuleOpenCount <= 0) {
        return nullptr;
    }
    return static_cast<StreamModuleBlock*>(EngineModuleBlock(g_streamModuleOffset));
}

void RaiseCore(std::int32_t code) {
    EngineRaiseError(kEngineCorePluginId, code);
}

// Only records that StreamOpen took from the free list carry engineOwned; others must not be put
// into it. Once the module is closed there is no list to return to.
void ReleaseRecord(EngineStream* stream) {
    StreamModuleBlock* block = Block();
    if (stream->engineOwned && block) {
        FreeListFree(block->freeList, stream);
    }
}

// The modes are binary so that no line-end translation changes the bytes. Null stands for an
// access code that files don't support.
const char* FileMode(std::int32_t access) {
    switch (access) {
        case kStreamRead:
            return "rb";
        case kStreamWrite:
            return "wb";
        case kStreamAppend:
            return "ab";
        default:
            return nullptr;
    }
}

// The type decides what source points to: an open file, a file name, a memory block or a set of
// callbacks. Each path that returns false has already raised its error, so StreamOpen only has to
// release the record.
bool OpenSource(EngineStream* stream, std::int32_t type, std::int32_t access, const void* source) {
    switch (type) {
        case kStreamOpenFile: {
            auto* file = static_cast<EngineFile*>(const_cast<void*>(source));
            // A handle of -1 marks a file that is not open.
            if (!Files() || !file || Files()->handle(file) == -1) {
                EngineRaiseError(kEngineCorePluginId, kErrFileOpen, "open file");
                return false;
            }
            stream->file = file;
            return true;
        }
        case kStreamNamedFile: {
            const char* mode = FileMode(access);
            if (!mode) {
                RaiseCore(kCoreErrStreamAccessMode);
                return false;
            }
            const auto* name = static_cast<const char*>(source);
            // A missing name or function table gives a null file as well, so all these cases share
            // the error below.
            stream->file = name && Files() ? Files()->open(name, mode) : nullptr;
            if (!stream->file) {
                EngineRaiseError(kEngineCorePluginId, kErrFileOpen, name ? name : "");
                return false;
            }
            return true;
        }
        case kStreamMemory: {
            const auto* block = static_cast<const EngineMemoryBlock*>(source);
            // Writing ignores the source and starts without a buffer; MakeRoom allocates one at
            // the first write.
            if (access == kStreamWrite) {
                stream->memory = StreamMemory{0, 0, nullptr};
                return true;
            }
            if (access != kStreamRead && access != kStreamAppend) {
                RaiseCore(kCoreErrStreamAccessMode);
                return false;
            }
            if (!block) {
                EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
                return false;
            }
            // The stream uses the caller's block itself, without a copy. Reading starts at 0,
            // appending behind the existing bytes: a block of 100 gives position 100 and size 100.
            // The first append therefore grows the block through EngineRealloc, so it must come
            // from the engine's memory functions.
            stream->memory =
                StreamMemory{access == kStreamRead ? 0u : block->length, block->length, block->start};
            return true;
        }
        case kStreamCallbacks:
            if (!source) {
                EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
                return false;
            }
            // The callback set is copied, so the caller's struct may go away, but what userData
            // points to must outlive the stream.
            stream->callbacks = *static_cast<const StreamCallbacks*>(source);
            return true;
        default:
            RaiseCore(kCoreErrStreamType);
            return false;
    }
}

// Grows a memory write buffer so `length` more bytes fit at the position.
bool MakeRoom(StreamMemory& memory, std::uint32_t length) {
    if (!memory.buffer) {
        memory.buffer = static_cast<std::uint8_t*>(EngineMalloc(kFirstWriteBytes, kHintStream));
        if (!memory.buffer) {
            EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, kFirstWriteBytes);
            return false;
        }
        memory.size = kFirstWriteBytes;
    }
    // The position never passes the size in a write buffer, so the unsigned difference is the room
    // left.
    if (memory.size - memory.position >= length) {
        return true;
    }
    // Grows by the full length or by 512, whichever is more, and adds in 64 bits so the sum cannot
    // wrap. With size 512 and position 500, writing 20 bytes grows it to 1024, and writing 2000
    // bytes grows it to 2512.
    const std::uint64_t grown =
        static_cast<std::uint64_t>(memory.size) + (length > kFirstWriteBytes ? length : kFirstWriteBytes);
    void* bigger = grown > 0xFFFFFFFFu ? nullptr : EngineRealloc(memory.buffer, grown, kHintStreamGrowth);
    // The stream keeps its old buffer and size on failure, so the bytes written so far can still
    // be taken at the close.
    if (!bigger) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, grown);
        return false;
    }
    memory.buffer = static_cast<std::uint8_t*>(bigger);
    memory.size = static_cast<std::uint32_t>(grown);
    return true;
}

// Moves a file forward, in steps a signed 32-bit seek can take.
bool SkipInFile(EngineFile* file, std::uint32_t length) {
    while (length > 0) {
        // A skip of 3000000000 bytes is done as 2147483647 and then 852516353.
        const std::uint32_t step = length > kMaxSeekStep ? kMaxSeekStep : length;
        // Origin 1 means from the current position, as in fseek, and a result other than 0 is a
        // failure.
        if (Files()->seek(file, static_cast<std::int32_t>(step), 1) != 0) {
            return false;
        }
        length -= step;
    }
    return true;
}

}  // namespace

// Copies the table, so the caller need not keep it. Null removes the functions, after which file
// streams fail to open.
void SetEngineFileFunctions(const EngineFileFunctions* functions) {
    g_haveFileFunctions = functions != nullptr;
    g_fileFunctions = functions ? *functions : EngineFileFunctions{};
}

std::int32_t EngineCoreFileExists(const char* path) {
    // The exists function is optional; without it, as without a path or table, the answer is 0.
    return path && Files() && Files()->exists ? Files()->exists(path) : 0;
}

EngineStream* StreamOpen(std::int32_t type, std::int32_t access, const void* source) {
    StreamModuleBlock* block = Block();
    void* entry = block ? FreeListAlloc(block->freeList, kHintStream) : nullptr;
    // A closed module and an exhausted list are reported alike, as out of memory.
    if (!entry) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, sizeof(EngineStream));
        return nullptr;
    }
    auto* stream = static_cast<EngineStream*>(entry);
    *stream = EngineStream{};
    stream->type = type;
    stream->access = access;
    // Must be set before OpenSource, or ReleaseRecord would not return the entry when opening
    // fails.
    stream->engineOwned = 1;
    if (!OpenSource(stream, type, access, source)) {
        ReleaseRecord(stream);
        return nullptr;
    }
    return stream;
}

std::int32_t StreamClose(EngineStream* stream, EngineMemoryBlock* memoryOut) {
    if (!stream) {
        return 0;
    }
    switch (stream->type) {
        case kStreamNamedFile:
            if (Files()) {
                // The engine opened this file by name, so it closes it too.
                Files()->close(stream->file);
            }
            break;
        case kStreamOpenFile:
            break;  // the caller's file stays open
        case kStreamMemory:
            // A buffer opened for reading stays the caller's and is left alone. An append stream
            // closed without memoryOut frees the block the caller supplied at the open.
            if (stream->access == kStreamWrite || stream->access == kStreamAppend) {
                // The caller takes over the buffer, with the position as its length and not the
                // allocated size: after 20 written bytes the length is 20, though the buffer holds
                // 512.
                if (memoryOut) {
                    *memoryOut = EngineMemoryBlock{stream->memory.buffer, stream->memory.position};
                } else {
                    EngineFree(stream->memory.buffer);  // nobody takes the bytes
                }
            }
            break;
        case kStreamCallbacks:
            if (stream->callbacks.close) {
                stream->callbacks.close(stream->callbacks.userData);
            }
            break;
        default:
            RaiseCore(kCoreErrStreamType);
            return 0;
    }
    ReleaseRecord(stream);
    return 1;
}

// Returns the number of bytes delivered. Memory and file streams also raise an error when that is
// fewer than asked for; callback streams pass on whatever their function returns.
std::uint32_t StreamRead(EngineStream* stream, void* buffer, std::uint32_t length) {
    switch (stream->type) {
        case kStreamMemory: {
            StreamMemory& memory = stream->memory;
            std::uint32_t count = length;
            // A short read still delivers what is left: with size 10 and position 8, a request for
            // 4 raises end of stream and returns 2.
            if (memory.size - memory.position < length) {
                RaiseCore(kCoreErrEndOfStream);
                count = memory.size - memory.position;
            }
            // Nothing is copied for a count of 0, when the pointers may be null.
            if (count > 0) {
                std::memcpy(buffer, memory.buffer + memory.position, count);
            }
            memory.position += count;
            return count;
        }
        case kStreamCallbacks:
            return stream->callbacks.read ? stream->callbacks.read(stream->callbacks.userData, buffer, length)
                                          : 0;
        case kStreamOpenFile:
        case kStreamNamedFile: {
            // With an element size of 1 the result is a count of bytes, which can be compared with
            // length.
            const std::uint32_t count = Files() ? Files()->read(buffer, 1, length, stream->file) : 0;
            if (count < length) {
                // A short count alone does not tell the end of the file from a failed read, so the
                // file is asked.
                if (Files() && Files()->isAtEnd(stream->file)) {
                    RaiseCore(kCoreErrEndOfStream);
                } else {
                    EngineRaiseError(kEngineCorePluginId, kErrRead);
                }
            }
            return count;
        }
        default:
            RaiseCore(kCoreErrStreamType);
            return 0;
    }
}

EngineStream* StreamWrite(EngineStream* stream, const void* data, std::uint32_t length) {
    switch (stream->type) {
        case kStreamMemory: {
            if (stream->access == kStreamRead) {
                RaiseCore(kCoreErrStreamAccessMode);  // the block belongs to the caller
                return nullptr;
            }
            StreamMemory& memory = stream->memory;
            // Has to come before the copy, since growing can move the buffer; memory is a
            // reference, so the copy below sees the new address. On failure the position has not
            // moved.
            if (!MakeRoom(memory, length)) {
                return nullptr;
            }
            if (length > 0) {
                std::memcpy(memory.buffer + memory.position, data, length);
            }
            memory.position += length;
            return stream;
        }
        case kStreamCallbacks:
            return stream->callbacks.write &&
                           stream->callbacks.write(stream->callbacks.userData, data, length)
                       ? stream
                       : nullptr;
        case kStreamOpenFile:
        case kStreamNamedFile:
            // A partial write counts as a failure, even though some bytes may already be in the
            // file.
            if (!Files() || Files()->write(data, 1, length, stream->file) != length) {
                EngineRaiseError(kEngineCorePluginId, kErrWrite);
                return nullptr;
            }
            return stream;
        default:
            RaiseCore(kCoreErrStreamType);
            return nullptr;
    }
}

EngineStream* StreamSkip(EngineStream* stream, std::uint32_t length) {
    // Skipping nothing succeeds for every stream type, before the type is even looked at.
    if (length == 0) {
        return stream;
    }
    switch (stream->type) {
        case kStreamMemory: {
            StreamMemory& memory = stream->memory;
            if (memory.size - memory.position < length) {
                // A skip that is too long stops at the end, so later reads find no bytes left.
                memory.position = memory.size;
                RaiseCore(kCoreErrEndOfStream);
                return nullptr;
            }
            memory.position += length;
            return stream;
        }
        case kStreamCallbacks:
            return stream->callbacks.skip && stream->callbacks.skip(stream->callbacks.userData, length)
                       ? stream
                       : nullptr;
        case kStreamOpenFile:
        case kStreamNamedFile:
            if (!Files() || !SkipInFile(stream->file, length)) {
                // A file that cannot skip for another reason returns null without a stream error
                // raised here.
                if (Files() && Files()->isAtEnd(stream->file)) {
                    RaiseCore(kCoreErrEndOfStream);
                }
                return nullptr;
            }
            return stream;
        default:
            RaiseCore(kCoreErrStreamType);
            return nullptr;
    }
}

std::int32_t PathIsAbsolute(const char* path) {
    if (!path) {
        return 0;
    }
    // One leading backslash is enough, so network paths with two are covered. A leading forward
    // slash is not: "/data" gives 0.
    if (path[0] == '\\') {
        return 1;
    }
    const char c = path[0];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // The second character is read only after a letter, so an empty string is not read past its
    // end. "C:" alone suffices, and "C:file" counts as absolute too.
    return letter && path[1] == ':' ? 1 : 0;
}

void* StreamModuleOpen(void* instance, std::int32_t offset, std::int32_t /*size*/) {
    auto* block = static_cast<StreamModuleBlock*>(PluginData(instance, offset));
    // Stream records have a fixed size and carry no plug-in data, so the plain struct size is
    // used.
    block->freeList = FreeListCreatePreallocated(sizeof(EngineStream), kStreamsPerBlock, 0, 1,
                                                 &g_streamFreeListSpace, kHintStreamFreeList);
    if (!block->freeList) {
        return nullptr;
    }
    // Counted only once the list exists, so Block() stays null after a failed open.
    ++g_streamModuleOpenCount;
    return instance;
}

void* StreamModuleClose(void* instance, std::int32_t offset, std::int32_t /*size*/) {
    auto* block = static_cast<StreamModuleBlock*>(PluginData(instance, offset));
    if (block->freeList) {
        // The records of open streams live in this list, so streams have to be closed before the
        // module is.
        FreeListDestroy(block->freeList);
        block->freeList = nullptr;
    }
    --g_streamModuleOpenCount;
    return instance;
}

// Only a memory block opened for reading has a known end. For the rest the largest 32-bit value
// means "unknown", so a caller that checks a length against the result lets it through.
std::uint32_t StreamBytesLeft(const EngineStream* stream) {
    if (stream->type == kStreamMemory && stream->access == kStreamRead) {
        return stream->memory.size - stream->memory.position;
    }
    return 0xFFFFFFFFu;
}

}  // namespace varnok::engine
