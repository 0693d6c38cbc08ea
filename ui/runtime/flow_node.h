#pragma once
// The nodes of the flow chart and their outputs. Templates come from the
// flow project file; the menu manager clones a template when it is entered
// and runs the clone once per frame.

#include <cstdint>
#include <memory>
#include <string>

#include "base/object_ref.h"
#include "base/ptr_list.h"

namespace varnok {
class R2Block;
}

namespace varnok::ui {

class cUI_Camera;
class cUI_Element;
class cUI_Scene;

inline constexpr std::int32_t kFlowMenu = 1;
inline constexpr std::int32_t kFlowIf = 4;
inline constexpr std::int32_t kFlowStart = 5;
inline constexpr std::int32_t kFlowException = 6;

// Run results.
inline constexpr std::int32_t kRunRunning = 1;
inline constexpr std::int32_t kRunExit = 2;
inline constexpr std::int32_t kRunStuck = 3;
inline constexpr std::int32_t kRunInactive = 6;
inline constexpr std::int32_t kRunMovedOn = 7;
inline constexpr std::int32_t kAnswerPending = 31299;

// Line logged when an answer names no output and output 0 is taken.
inline constexpr const char* kIfFallbackLine =
    "Question has returned a result which is not supported by an IF statement - taking OK route";

// Line logged when a menu's scene names a texture or picture that cannot be loaded.
inline constexpr const char* kMissingResourceLine =
    "UI: a texture or picture of the menu could not be loaded";

// A node identifier word: kind in the top byte, id in the low 16 bits.
constexpr std::uint16_t FlowWordId(std::uint32_t word) {
    return static_cast<std::uint16_t>(word & 0xFFFFu);
}
constexpr std::int32_t FlowWordKind(std::uint32_t word) {
    return static_cast<std::int32_t>(word >> 24);
}
constexpr std::uint32_t MakeFlowWord(std::int32_t kind, std::uint16_t id) {
    return (static_cast<std::uint32_t>(kind & 0xFF) << 24) | id;
}

// What a flow node keeps of the element whose action entered it, taken
// when the node is entered: by the time the node runs the element may be
// gone (a pop-up menu closed by the next input of the same frame, or the
// screen it stood on left), so the node never calls through it.
struct FlowCaller {
    FlowCaller() = default;
    // Taken from the element now; an empty record for null. Every move made
    // from an element hands the element itself, which this takes.
    FlowCaller(const cUI_Element* from);

    // Which element it was, for telling it apart (null for none).
    const cUI_Element* element = nullptr;
    // An element entered the node (it stays set once the element is gone).
    bool present = false;
    // The element's selected object then.
    ObjectRef selected;
    // The flow node whose scene held the element (its flow word; 0 for none)
    // and the object that node worked on then.
    std::uint32_t screen = 0;
    ObjectRef screenContext;
};

// Clears every flow node's calling element that is `element` (called by the
// element as it is deleted), so that no node keeps a pointer to it.
void ForgetFlowCaller(const cUI_Element* element);

class cFR_Connection {
public:
    cFR_Connection() = default;
    virtual ~cFR_Connection() = default;
    cFR_Connection(const cFR_Connection&) = delete;
    cFR_Connection& operator=(const cFR_Connection&) = delete;

    static void CopyFrom(const cFR_Connection& source, cFR_Connection& destination);
    // Reads an "out_%d" block: 0 when it has no "plug" block.
    std::int32_t Load(R2Block& block);

    std::int32_t index = 0;
    std::uint16_t targetId = 0;
    std::int32_t targetKind = 0;
    std::int32_t resultValue = -99999;
};

class cFR_Node {
public:
    static constexpr std::uint32_t kFade = 1u << 0;
    static constexpr std::uint32_t kRet = 1u << 1;
    static constexpr std::uint32_t kActive = 1u << 2;
    static constexpr std::uint32_t kExit = 1u << 3;
    static constexpr std::uint32_t kSceneNotLoaded = 1u << 4;
    static constexpr std::uint32_t kDialog = 1u << 5;
    static constexpr std::uint32_t kCanPurge = 1u << 6;
    static constexpr std::uint32_t kDisNonSys = 1u << 26;
    static constexpr std::uint32_t kSystemMenu = 1u << 27;

    cFR_Node() { cFR_Node::Reset(); }
    virtual ~cFR_Node();
    cFR_Node(const cFR_Node&) = delete;
    cFR_Node& operator=(const cFR_Node&) = delete;

    // Flags (but the destination's scene-not-loaded bit), identifier,
    // caller and a copy of every output; never the context.
    static void CopyFrom(const cFR_Node& source, cFR_Node& destination);
    // A new node of the same kind equal to this one; null for the base.
    virtual cFR_Node* Clone() const { return nullptr; }
    // ret, active and scene-not-loaded set, everything else cleared.
    virtual void Reset();
    virtual bool IsMenu() const { return false; }
    // Draws the node through the camera; 1 (menus draw their scene).
    virtual std::int32_t Render(cUI_Camera* /*camera*/) { return 1; }
    // One frame of the node: 2 when its exit was requested, else 1 when
    // active, else 6. `out` receives a node the run entered.
    virtual std::int32_t Run(cFR_Node** out);
    // Reads the node from its "object_%d" block.
    virtual std::int32_t Load(R2Block& block);

    std::uint16_t Id() const { return id_; }
    std::int32_t Kind() const { return kind_; }
    void SetId(std::uint16_t id, std::int32_t kind) {
        id_ = id;
        kind_ = kind;
    }
    bool HasId(std::uint16_t id, std::int32_t kind) const { return id_ == id && kind_ == kind; }
    std::uint32_t Word() const { return MakeFlowWord(kind_, id_); }

    bool Flag(std::uint32_t bit) const { return (flags & bit) != 0; }
    void SetFlag(std::uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    bool GetRet() const { return Flag(kRet); }
    void SetRet(bool v) { SetFlag(kRet, v); }
    bool GetExit() const { return Flag(kExit); }
    void SetExit(bool v) { SetFlag(kExit, v); }
    bool IsActive() const { return Flag(kActive); }
    void SetActive(bool v) { SetFlag(kActive, v); }
    bool IsDialog() const { return Flag(kDialog); }
    bool GetDisNonSys() const { return Flag(kDisNonSys); }
    bool IsSystemMenu() const { return Flag(kSystemMenu); }

    // First output with that index / result value, or null.
    cFR_Connection* FindOutputByIndex(std::int32_t index) const;
    cFR_Connection* FindOutputByResult(std::int32_t value) const;
    // 0 for null or an index already present (the connection is then not
    // taken); else appends it and returns 1.
    std::int32_t AddOutput(cFR_Connection* connection);
    const PtrList<cFR_Connection>& Outputs() const { return outputs_; }

    // Sets the caller: the element it names (tracked: cleared when that
    // element is deleted) and what it gave.
    void SetCaller(const FlowCaller& from);
    // The caller as entered: what the element gave, and the element while
    // it exists.
    FlowCaller Caller() const;

    std::uint32_t flags = 0;
    ObjectRef context;
    // The element whose action entered the node, while it exists (null
    // for none, and once that element is deleted); set by SetCaller. Only
    // for telling which element it was: what the node needs of it is read
    // from the caller record taken when the node was entered.
    const cUI_Element* caller = nullptr;
    // Where the node was entered from, as flow words (0 for none): the
    // screen whose move entered it, and the screen that move leads back to.
    // A menu leads back to the screen it was entered from; an If node moves
    // on behalf of the screen that entered it and leads back where that
    // screen does. Set by cUI_MenuManager::EnterNodeWith; never copied.
    std::uint32_t origin = 0;
    std::uint32_t returnTo = 0;

protected:
    // The common keys of the "object" child block; 0 when it is missing.
    std::int32_t LoadBase(R2Block& block);
    // The "outputs" child block; 0 when it is missing.
    std::int32_t LoadOutputs(R2Block& block);

private:
    std::uint16_t id_ = 0;
    std::int32_t kind_ = 0;
    PtrList<cFR_Connection> outputs_;
    // What the calling element gave when it entered the node (its element
    // pointer is `caller`).
    FlowCaller entry_;
};

class cFR_Start : public cFR_Node {
public:
    cFR_Node* Clone() const override;
    std::int32_t Load(R2Block& block) override;
};

class cFR_Exception : public cFR_Node {
public:
    cFR_Node* Clone() const override;
    void Reset() override;
    std::int32_t Load(R2Block& block) override;
    std::string title;
};

class cFR_If : public cFR_Node {
public:
    cFR_Node* Clone() const override;
    void Reset() override;
    std::int32_t Load(R2Block& block) override;
    // Asks the question (every frame while open) and enters the chosen target.
    std::int32_t Run(cFR_Node** out) override;
    // Walks a chain of If nodes at once; `out` receives the final target
    // (or the If node whose question is pending).
    std::int32_t Evaluate(cFR_Node** out);
    std::int32_t question = 0;

private:
    // Steps shared by Run and Evaluate: asks the question and finds the
    // target template; a run result when the chart cannot move on.
    std::int32_t Ask(cFR_Node** target);
};

class cFR_Menu : public cFR_Node {
public:
    cFR_Menu();
    ~cFR_Menu() override;
    cFR_Node* Clone() const override;
    void Reset() override;
    bool IsMenu() const override { return true; }
    // Draws the scene through the camera when the UI has a current scene,
    // the scene is loaded, the node is active and no other menu is being
    // drawn; the scene stays current. 1 when drawn, else 0.
    std::int32_t Render(cUI_Camera* camera) override;
    // The first run loads the scene, starts the screen's fade-in (not for a
    // dialog), primes the scene and acquires its textures and pictures;
    // later runs acquire them again after they were released and give the
    // focus back when no scene is current.
    std::int32_t Run(cFR_Node** out) override;
    std::int32_t Load(R2Block& block) override;

    // A new empty live scene owned by this node; scene-not-loaded set. 1.
    std::int32_t CreateScene();
    // Makes the scene live; with prime, restarts the clock, rewinds and
    // stops every event, triggers "On Create" and posts it to every element.
    std::int32_t ActivateScene(bool prime);
    cUI_Scene* Scene() const { return scene_.get(); }
    // Acquires the textures and pictures of the scene's elements and clears
    // scene-stopped; 0 (logged) when one is missing.
    std::int32_t AcquireResources();

    std::string fileName;
    bool sceneStopped = true;
    // The last load of the scene failed (the menu runs empty).
    bool sceneLoadFailed = false;
    // The last acquisition of the scene's resources missed one.
    bool resourcesMissing = false;

private:
    std::unique_ptr<cUI_Scene> scene_;
};

}  // namespace varnok::ui
