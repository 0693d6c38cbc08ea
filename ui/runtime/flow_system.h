#pragma once
// cFR_FlowSystem: the flow chart that decides which menu the player sees.
// It loads the template nodes from the project file "varnok.prj" in
// ASSETS\WORLD, holds the question table the If nodes ask, and owns the menu
// manager that runs the open nodes.

#include <cstdint>
#include <span>
#include <vector>

#include "base/ptr_list.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/menu_manager.h"

namespace varnok {
class R2Tree;
}

namespace varnok::ui {

// A question handler: a scratch word and the asking node; 31299 means the
// answer is pending.
using FlowQuestion = std::int32_t (*)(std::int32_t* scratch, cFR_If* node);

class cFR_QuestionTable {
public:
    // `count` empty slots (any earlier ones dropped).
    void Init(std::int32_t count);
    // Stores the handler in slot n; 0 for a slot outside the table.
    std::int32_t Set(std::int32_t n, FlowQuestion handler);
    // Registers a question: 0 for a slot outside the table, a taken slot or
    // a null handler (nothing changes); else 1.
    std::int32_t RegisterQuestion(std::int32_t n, FlowQuestion handler);
    // The handler of slot n; null for an empty slot or one outside the table.
    FlowQuestion Get(std::int32_t n) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(slots_.size()); }
    void Clear() { slots_.clear(); }

private:
    std::vector<FlowQuestion> slots_;
};

class cFR_FlowSystem {
public:
    static constexpr const char* kProjectFolder = "ASSETS\\WORLD\\";

    cFR_FlowSystem();
    ~cFR_FlowSystem();
    cFR_FlowSystem(const cFR_FlowSystem&) = delete;
    cFR_FlowSystem& operator=(const cFR_FlowSystem&) = delete;

    // The live instance, or null.
    static cFR_FlowSystem* Instance();

    // Templates deleted, question table emptied, menu manager reset, flags cleared.
    void Reset();
    // Loads the project and enters the node its start node leads to: 1; 0
    // for an empty name, a project that cannot be loaded, or no start target.
    std::int32_t Start(const char* project);
    // The part of Start after the project is loaded: exceptions registered,
    // the start node's target entered. 1; 0 without a start target.
    std::int32_t StartLoaded();
    // Reads ASSETS\WORLD\<file-name part of project> through the archive (a
    // loose file first). 1; 0 when it cannot be read or parsed or lacks the
    // "general" or "objects" block.
    std::int32_t LoadProject(const char* project);
    // The same from a file image.
    std::int32_t LoadProjectImage(std::span<const std::uint8_t> image);
    // Kind 1, 4, 5 or 6 -> a new node; null otherwise. With register the node
    // gets the identifier (9999, kind) and joins the template list.
    cFR_Node* CreateNode(std::int32_t kind, bool registerNode);
    PtrListNode<cFR_Node>* FindNode(std::uint16_t id, std::int32_t kind) const;
    // A template, else the menu of an exception with that identifier, else null.
    cFR_Node* FindTarget(std::uint16_t id, std::int32_t kind) const;
    PtrListNode<cFR_Node>* FindStartTarget() const;
    // Turns every exception node into an exception entry; stops with 0 at the
    // first one whose first output leads to no menu template.
    std::int32_t RegisterExceptions();

    const PtrList<cFR_Node>& Templates() const { return nodes_; }
    // Takes the template out of the list without deleting it.
    void DetachTemplate(const cFR_Node* node);
    cFR_QuestionTable& Questions() { return questions_; }
    cUI_MenuManager& Menus() { return menus_; }

    std::int32_t noControl = 0;
    std::int32_t systemMenuDrawn = 0;

private:
    std::int32_t ReadProject(R2Tree& tree);

    PtrList<cFR_Node> nodes_;
    cFR_QuestionTable questions_;
    cUI_MenuManager menus_;
};

}  // namespace varnok::ui
