#pragma once
// The binary menu scene loader. A scene file "menus\<name>.mnb" holds a
// 116-byte header (entry count and three value tables), then the element
// entries back to back: each a 188-byte common record, a kind block of fixed
// size by kind, the kind's further data and the element's events.
//
// Every read is bounds-checked. A missing file, a short header or record, a
// negative count, or an entry of a kind this program cannot read stops the
// load: LoadScene then answers 0 and leaves the scene empty.

#include <cstdint>
#include <span>
#include <string>

#include "base/byte_io.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {

inline constexpr std::size_t kSceneHeaderBytes = 116;

// Size of the kind block stored after the common record, or -1 for a kind
// that cannot be stored in a scene file.
std::int32_t SceneKindBlockBytes(std::uint32_t kind);

// "menus\" + the file-name part of `name` with its extension replaced by
// "mnb" (a name without '.' keeps none).
std::string SceneFilePath(const char* name);

// Loads the scene named `name` through the UI system's archive (a loose file
// first). 1 when loaded; 0 for a null or empty name (scene untouched) or a
// failed load (scene empty).
std::int32_t LoadScene(cUI_Scene* scene, const char* name);
// The same from a file image in memory.
std::int32_t LoadSceneImage(cUI_Scene& scene, std::span<const std::uint8_t> image);

enum class EntryResult { kRead, kSkipped, kStop };

// Reads one element entry at the reader's position and appends the new
// element to `list`. kSkipped: a kind that creates nothing (only its record
// was consumed); kStop: a short entry or a kind that cannot be read.
EntryResult ReadSceneElement(cUI_Scene& scene, ByteReader& in, ElementList& list);

// Writes a scene file: the header with the scene's value tables and the
// binary form of every element in tree order (parents before children).
std::vector<std::uint8_t> WriteSceneImage(const cUI_Scene& scene);

}  // namespace varnok::ui
