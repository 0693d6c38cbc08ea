/*
 * Turns a binary scene image into the elements of a cUI_Scene and writes such an image back.
 * LoadScene gets the bytes through the archive and LoadSceneImage takes them from memory; both
 * clear the scene, run ReadImage and clear it again when that fails, so no half-loaded scene
 * remains. ReadImage reads the header, has ReadSceneElement append one element per entry to the
 * flat top-level list, and only then links parents and builds the scene's tables. WriteSceneImage
 * lays out the same header and entries.
 */
#include "ui/runtime/scene_loader.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/output_hooks.h"
#include "base/wad_archive.h"
#include "ui/elements/background.h"
#include "ui/elements/light.h"
#include "ui/elements/list_view.h"
#include "ui/elements/menu.h"
#include "ui/elements/object.h"
#include "ui/elements/particle_emitter.h"
#include "ui/elements/poly.h"
#include "ui/elements/text.h"
#include "ui/elements/texture.h"
#include "ui/elements/widget_kinds.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

struct KindBlock {
    std::uint32_t kind;
    std::int32_t bytes;
};

// A size of 0 is a real answer: kinds 17 and 89 are stored with no block at all, while a kind
// absent from this table is passed over by ReadSceneElement.
constexpr KindBlock kKindBlocks[] = {
    {2, 52},  {4, 16},  {5, 8},   {8, 24}, {12, 156}, {17, 0},   {79, 20}, {85, 92},
    {86, 32}, {87, 24}, {88, 28}, {89, 0}, {91, 100}, {92, 156}, {93, 28},
};

// A null name marks an image loaded from memory. Text beyond 319 characters is cut off.
void Log(const char* what, const char* name) {
    char line[320];
    std::snprintf(line, sizeof line, "UI: scene %s: %s", name ? name : "(memory)", what);
    WriteDebugLine(line);
}

template <typename Kind>
cUI_Element* ReadKind(ByteReader& in, const ElementRecord& record) {
    auto element = std::make_unique<Kind>();
    // The reader's own state is tested too, so an entry that ran short is refused even if
    // ReadBinary reported success. The unique_ptr then frees the half-read element.
    if (!element->ReadBinary(in, record) || !in.ok()) return nullptr;
    return element.release();
}

// Creates the element of a kind and has it read its data; null when this
// program has no reader for the kind or the reader refuses the entry.
// `in` stands on the kind block that follows the record.
cUI_Element* CreateAndRead(std::uint32_t kind, ByteReader& in, const ElementRecord& record) {
    switch (kind) {
        case kKindObject:
            return ReadKind<cUI_Object>(in, record);
        case kKindLight:
            return ReadKind<cUI_Light>(in, record);
        case kKindMenu:
            return ReadKind<cUI_Menu>(in, record);
        case kKindPoly:
            return ReadKind<cUI_Poly>(in, record);
        case kKindParticleEmitter:
            return ReadKind<cUI_ParticleEmitter>(in, record);
        case kKindTexture:
            return ReadKind<cUI_Texture>(in, record);
        case kKindText:
            return ReadKind<cUI_Text>(in, record);
        case kKindBackground:
            return ReadKind<cUI_BG>(in, record);
        case kKindSpreadSheet:
            return ReadKind<UIP_LISTVIEW>(in, record);
        default:
            return ReadWidgetKind(kind, in, record);
    }
}

// Scene loading proper; false when the load stopped.
bool ReadImage(cUI_Scene& scene, std::span<const std::uint8_t> image, const char* name) {
    ByteReader in(image);
    if (!in.has(kSceneHeaderBytes)) {
        Log("shorter than its header", name);
        return false;
    }
    // The first word is ignored here; WriteSceneImage stores 0 in it. With the count and 27 floats
    // the header comes to 4 + 4 + 40 + 40 + 28 = 116 bytes.
    in.skip(4);
    const std::int32_t count = in.i32();
    // The tables wait in locals and reach the scene only after the last entry has been read.
    std::array<float, 10> t1{};
    std::array<float, 10> t2{};
    std::array<float, 7> g3{};
    for (float& v : t1) v = in.f32();
    for (float& v : t2) v = in.f32();
    for (float& v : g3) v = in.f32();
    // Without this test the loop below would run zero times and a negative count would pass as an
    // empty scene.
    if (count < 0) {
        Log("negative element count", name);
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // A skipped entry still uses up one of the count, and reading goes on right behind its
        // common record.
        if (ReadSceneElement(scene, in, scene.Elements()) == EntryResult::kStop) {
            char what[96];
            std::snprintf(what, sizeof what, "entry %d of %d cannot be read", static_cast<int>(i + 1),
                          static_cast<int>(count));
            Log(what, name);
            return false;
        }
    }
    scene.valueTable1 = t1;
    scene.valueTable2 = t2;
    scene.valueGroup3 = g3;

    // Link the tree: a parent may stand before or after its children.
    std::vector<cUI_Element*> topLevel;
    // The list is copied first because SetParent may move elements out of it, which would upset a
    // walk along n->next.
    for (ElementNode* n = scene.Elements().First(); n; n = n->next) topLevel.push_back(n->item);
    for (cUI_Element* e : topLevel) {
        // A parent word of 0 means top level. An element whose parent id is not found, or is its
        // own, also stays at top level and does not fail the load.
        const std::uint32_t parentWord = e->GetParentIdWord();
        if (parentWord == 0) continue;
        cUI_Element* parent = scene.FindElementById(parentWord);
        if (parent && parent != e) e->SetParent(parent, &scene, true);
    }

    // Without a UI system or resource manager this step is left out, so an image can still be
    // loaded on its own.
    if (cUI_System* system = cUI_System::Instance(); system && system->Resources()) {
        system->Resources()->NextUniqueSerial();
        system->Resources()->RaiseSerial(MaxElementId(scene.Elements()));
    }
    // A scene with no elements is a successful load; it just gets no tables.
    if (!scene.Elements().IsEmpty()) scene.BuildTables();
    return true;
}

}  // namespace

// Callers must tell 0 from -1: kind 2 gives 52, kind 17 gives 0, and kind 3, which is not listed,
// gives -1.
std::int32_t SceneKindBlockBytes(std::uint32_t kind) {
    for (const KindBlock& k : kKindBlocks) {
        if (k.kind == kind) return k.bytes;
    }
    return -1;
}

// The folder part is cut before the dot is searched, so a dot in a folder name is not taken for an
// extension. Only the last dot counts: "a.b/main.old.txt" becomes "main.old.txt", then "main.old."
// plus "mnb", giving "menus\main.old.mnb".
std::string SceneFilePath(const char* name) {
    std::string file = name ? name : "";
    const std::size_t slash = file.find_last_of("\\/");
    if (slash != std::string::npos) file = file.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string::npos) file = file.substr(0, dot + 1) + "mnb";
    return "menus\\" + file;
}

EntryResult ReadSceneElement(cUI_Scene& scene, ByteReader& in, ElementList& list) {
    ElementRecord record;
    if (!ReadElementRecord(in, record)) return EntryResult::kStop;
    const std::uint32_t kind = record.Kind();
    const std::int32_t blockBytes = SceneKindBlockBytes(kind);
    if (blockBytes < 0) return EntryResult::kSkipped;
    // This covers the fixed block only; a shortage in the data of variable length behind it is
    // caught in ReadKind.
    if (!in.has(static_cast<std::size_t>(blockBytes))) return EntryResult::kStop;
    cUI_Element* element = CreateAndRead(kind, in, record);
    if (element == nullptr) return EntryResult::kStop;
    // The element's reader has already run by now, so ReadBinary cannot rely on the scene pointer
    // or the id word being set. Appending comes last, so a refused entry leaves nothing in the
    // list.
    element->scene = &scene;
    element->SetIdWord(IdWordFromFile(record.id));
    list.Append(element);
    return EntryResult::kRead;
}

// Unlike LoadScene, this leaves the input blocks as they are.
std::int32_t LoadSceneImage(cUI_Scene& scene, std::span<const std::uint8_t> image) {
    scene.Clear();
    if (!ReadImage(scene, image, nullptr)) {
        scene.Clear();
        return 0;
    }
    return 1;
}

std::int32_t LoadScene(cUI_Scene* scene, const char* name) {
    if (scene == nullptr || name == nullptr || name[0] == '\0') return 0;
    // Clearing comes after the argument check but before the file is looked up, so a bad name
    // keeps the old scene and a missing file leaves an empty one.
    scene->Clear();
    const std::string path = SceneFilePath(name);
    cUI_System* system = cUI_System::Instance();
    WadArchive looseFiles;  // closed: serves loose files only
    WadArchive* archive = system && system->Archive() ? system->Archive() : &looseFiles;
    std::int32_t loaded = 0;
    // The span given to ReadImage points into this buffer, which must therefore live until that
    // call returns.
    std::unique_ptr<std::uint8_t[]> data(archive->LoadFile(path.c_str(), loaded));
    if (!data) {
        Log("file missing", path.c_str());
        return 0;
    }
    const std::size_t size = static_cast<std::size_t>(loaded);
    if (!ReadImage(*scene, std::span<const std::uint8_t>(data.get(), size), path.c_str())) {
        scene->Clear();
        return 0;
    }
    // A freshly loaded menu starts with no action held.
    ResetInputBlocks();
    return 1;
}

// The entries go into a separate buffer first, because the count in the header is known only after
// each element has had its chance to write. With 12 elements of which 2 write nothing, the header
// says 10.
std::vector<std::uint8_t> WriteSceneImage(const cUI_Scene& scene) {
    ByteWriter body;
    std::int32_t count = 0;
    for (cUI_Element* e : scene.TreeOrder()) {
        const std::size_t before = body.size();
        e->WriteBinary(body);
        if (body.size() > before) ++count;  // elements without a binary form write nothing
    }
    ByteWriter out;
    out.u32(0);
    out.i32(count);
    for (float v : scene.valueTable1) out.f32(v);
    for (float v : scene.valueTable2) out.f32(v);
    for (float v : scene.valueGroup3) out.f32(v);
    out.bytes(body.data().data(), body.size());
    return out.take();
}

}  // namespace varnok::ui
