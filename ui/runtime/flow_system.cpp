/*
 * Builds the flow chart's template nodes from a project file, resolves the links between them by
 * identifier and kind, and hands the first node to the menu manager. Start goes through
 * LoadProject and LoadProjectImage, which parse the bytes into an R2 tree, and ReadProject turns
 * the numbered objects into nodes. StartLoaded then follows the start node's output, registers the
 * exceptions and enters the target. Each load begins with Reset, so the nodes and question slots
 * of an earlier project are gone by then.
 */
#include "ui/runtime/flow_system.h"

#include <cstdio>
#include <memory>
#include <string>

#include "base/file_util.h"
#include "base/output_hooks.h"
#include "base/r2_cursor.h"
#include "base/r2_scratch_tree.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "base/wad_archive.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

cFR_FlowSystem* g_flow = nullptr;

}  // namespace

void cFR_QuestionTable::Init(std::int32_t count) {
    // A negative count gives an empty table. Init(4) gives slots 0 to 3, so a later Set on slot 4
    // returns 0.
    slots_.assign(count > 0 ? static_cast<std::size_t>(count) : 0u, nullptr);
}

std::int32_t cFR_QuestionTable::Set(std::int32_t n, FlowQuestion handler) {
    if (n < 0 || n >= Count()) return 0;
    // Unlike RegisterQuestion, this overwrites a taken slot and accepts null, which empties the
    // slot.
    slots_[static_cast<std::size_t>(n)] = handler;
    return 1;
}

std::int32_t cFR_QuestionTable::RegisterQuestion(std::int32_t n, FlowQuestion handler) {
    if (n < 0 || n >= Count() || handler == nullptr || slots_[static_cast<std::size_t>(n)] != nullptr)
        return 0;
    slots_[static_cast<std::size_t>(n)] = handler;
    return 1;
}

FlowQuestion cFR_QuestionTable::Get(std::int32_t n) const {
    if (n < 0 || n >= Count()) return nullptr;
    return slots_[static_cast<std::size_t>(n)];
}

cFR_FlowSystem::cFR_FlowSystem() {
    Reset();
    // The newest instance becomes the one Instance returns.
    g_flow = this;
}

cFR_FlowSystem::~cFR_FlowSystem() {
    Reset();
    // Cleared only while it still points here, so destroying an older instance leaves a newer one
    // reachable.
    if (g_flow == this) g_flow = nullptr;
}

cFR_FlowSystem* cFR_FlowSystem::Instance() {
    return g_flow;
}

void cFR_FlowSystem::Reset() {
    menus_.Reset();
    nodes_.Clear();
    // This brings Count down to 0, so Set and RegisterQuestion return 0 until Init runs again.
    questions_.Clear();
    noControl = 0;
    systemMenuDrawn = 0;
}

cFR_Node* cFR_FlowSystem::CreateNode(std::int32_t kind, bool registerNode) {
    cFR_Node* node = nullptr;
    switch (kind) {
        case kFlowMenu:
            node = new cFR_Menu();
            break;
        case kFlowIf:
            node = new cFR_If();
            break;
        case kFlowStart:
            node = new cFR_Start();
            break;
        case kFlowException:
            node = new cFR_Exception();
            break;
        default:
            return nullptr;
    }
    // Without registration the node is in no list, and the caller has to keep the returned
    // pointer.
    if (registerNode) {
        node->SetId(9999, kind);
        nodes_.Append(node);
    }
    return node;
}

std::int32_t cFR_FlowSystem::LoadProject(const char* project) {
    Reset();
    if (!project) return 0;
    // Only the file-name part is used; a folder given with the project is replaced by
    // kProjectFolder.
    const std::string path = std::string(kProjectFolder) + FileNamePart(project);
    cUI_System* system = cUI_System::Instance();
    WadArchive looseFiles;  // closed: serves loose files only
    WadArchive* archive = system && system->Archive() ? system->Archive() : &looseFiles;
    std::int32_t size = 0;
    std::unique_ptr<std::uint8_t[]> data(archive->LoadFile(path.c_str(), size));
    if (!data) return 0;
    return LoadProjectImage(std::span<const std::uint8_t>(data.get(), static_cast<std::size_t>(size)));
}

std::int32_t cFR_FlowSystem::LoadProjectImage(std::span<const std::uint8_t> image) {
    Reset();
    R2Tree& shared = ScratchR2Tree();
    std::unique_ptr<R2Tree> own;
    R2Tree* tree = &shared;
    // A shared tree with capacity 0 has no room to parse into, so a private one is set up instead;
    // own keeps it alive until the function returns.
    if (shared.Nodes().Capacity() == 0) {
        own = std::make_unique<R2Tree>();
        own->Init(0x80000, 0x20000, 0x20000);
        tree = own.get();
    }
    tree->Reset();
    if (image.empty() || !tree->LoadFromMemory(image.data(), image.size(), "varnok.prj")) return 0;
    const std::int32_t result = ReadProject(*tree);
    // Emptied once the nodes are built, so the shared tree does not carry project data on to its
    // next user.
    tree->Reset();
    return result;
}

std::int32_t cFR_FlowSystem::ReadProject(R2Tree& tree) {
    R2Block root;
    root.SetToRoot(tree);
    if (!root.found) return 0;
    // The root is either the "general" block itself or holds it.
    R2Block general;
    if (root.NameEquals("general")) {
        general = root;
    } else {
        root.FindBlock(2, general, "general");
    }
    if (!general.found) return 0;
    R2Block objects;
    general.FindBlock(2, objects, "objects");
    if (!objects.found) return 0;
    // Objects 1 .. obj_amount in number order, a missing one skipped; the
    // count costs no more than the blocks present.
    const std::int32_t amount = R2Int(objects, "obj_amount", 0);
    for (R2NumberedBlock& numbered : objects.NumberedBlocks("object_", 1, amount)) {
        R2Block& object = numbered.block;
        // An unknown kind creates no node; the object is skipped.
        cFR_Node* node = CreateNode(R2Int(object, "o_type", 0), true);
        if (node) node->Load(object);
    }
    // Finding the "objects" block is enough for success: a project with no objects also gives 1.
    return 1;
}

PtrListNode<cFR_Node>* cFR_FlowSystem::FindNode(std::uint16_t id, std::int32_t kind) const {
    for (PtrListNode<cFR_Node>* n = nodes_.First(); n; n = n->next) {
        if (n->item->HasId(id, kind)) return n;
    }
    return nullptr;
}

cFR_Node* cFR_FlowSystem::FindTarget(std::uint16_t id, std::int32_t kind) const {
    if (PtrListNode<cFR_Node>* n = FindNode(id, kind)) return n->item;
    return menus_.FindExceptionMenu(id, kind);
}

// The first start node in the list decides, by its first output; without an output the search ends
// with null. The lookup covers templates only, so this has to run before RegisterExceptions takes
// menus out of the list.
PtrListNode<cFR_Node>* cFR_FlowSystem::FindStartTarget() const {
    for (PtrListNode<cFR_Node>* n = nodes_.First(); n; n = n->next) {
        if (n->item->Kind() != kFlowStart) continue;
        PtrListNode<cFR_Connection>* out = n->item->Outputs().First();
        if (!out) return nullptr;
        return FindNode(out->item->targetId, out->item->targetKind);
    }
    return nullptr;
}

void cFR_FlowSystem::DetachTemplate(const cFR_Node* node) {
    for (PtrListNode<cFR_Node>* n = nodes_.First(); n; n = n->next) {
        if (n->item == node) {
            nodes_.RemoveNode(n);
            return;
        }
    }
}

std::int32_t cFR_FlowSystem::RegisterExceptions() {
    PtrListNode<cFR_Node>* n = nodes_.First();
    while (n) {
        PtrListNode<cFR_Node>* next = n->next;
        if (n->item->Kind() == kFlowException) {
            auto* exception = static_cast<cFR_Exception*>(n->item);
            PtrListNode<cFR_Connection>* out = exception->Outputs().First();
            // A failure here ends the walk, but exceptions registered before it stay registered.
            if (!out) return 0;
            PtrListNode<cFR_Node>* target = FindNode(out->item->targetId, out->item->targetKind);
            if (!target || target->item->Kind() != kFlowMenu) return 0;
            auto* menu = static_cast<cFR_Menu*>(target->item);
            if (next == target) next = target->next;  // the menu leaves the list
            const std::string file = menu->fileName;
            char line[300];
            std::snprintf(line, sizeof(line), "Found Exception %s\n", file.c_str());
            WriteDebugLine(line);
            menus_.AddException(exception->title.c_str(), file.c_str(), menu);
        }
        n = next;
    }
    return 1;
}

std::int32_t cFR_FlowSystem::Start(const char* project) {
    if (!project || project[0] == '\0') return 0;
    Reset();
    if (!LoadProject(project)) return 0;
    return StartLoaded();
}

std::int32_t cFR_FlowSystem::StartLoaded() {
    PtrListNode<cFR_Node>* target = FindStartTarget();
    if (!target) return 0;
    // Copied out because the node may have left the template list, or no longer exist, after
    // RegisterExceptions. If the start target is also the menu of an exception, FindTarget then
    // finds it by the same pair among the exception menus.
    const std::uint16_t id = target->item->Id();
    const std::int32_t kind = target->item->Kind();
    RegisterExceptions();
    // Registering may move the start target to an exception entry (or drop
    // it when that entry fails); look it up again.
    cFR_Node* first = FindTarget(id, kind);
    if (!first) return 0;
    menus_.EnterNode(first, nullptr);
    return 1;
}

}  // namespace varnok::ui
