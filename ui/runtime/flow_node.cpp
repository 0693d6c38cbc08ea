/*
 * Loads flow chart nodes from project blocks, copies them and runs them. An If node asks its
 * question, matches the answer to an output, finds the template that output names and has the menu
 * manager enter it. A menu node owns a scene, which CreateScene must make before Run can load,
 * prime and later refresh it. All nodes share one list of those that hold a calling element, which
 * lets ForgetFlowCaller clear their pointers when the element goes.
 */
#include "ui/runtime/flow_node.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/output_hooks.h"
#include "base/r2_cursor.h"
#include "base/r2_values.h"
#include "ui/elements/element.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_message.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

bool ChildBlock(R2Block& parent, const char* name, R2Block& out) {
    parent.FindBlock(2, out, name);
    return out.found != 0;
}

// The nodes whose caller names an element, so that the element's deletion
// reaches each. Never freed: an element may go after every static object
// of the program has.
std::vector<cFR_Node*>& CallerHolders() {
    static auto* holders = new std::vector<cFR_Node*>();
    return *holders;
}

void Forget(std::vector<cFR_Node*>& holders, const cFR_Node* node) {
    holders.erase(std::remove(holders.begin(), holders.end(), node), holders.end());
}

}  // namespace

// ---- caller ----

FlowCaller::FlowCaller(const cUI_Element* from) : element(from), present(from != nullptr) {
    // Everything needed later is read now, while the element exists. The screen word stays 0 when
    // the element has no scene or its scene has no flow node, and cFR_If::Run tests for that 0.
    if (!from) return;
    selected = from->GetSelectedRef();
    if (from->scene && from->scene->flowNode) {
        screen = from->scene->flowNode->Word();
        screenContext = from->scene->flowNode->context;
    }
}

void ForgetFlowCaller(const cUI_Element* element) {
    if (!element) return;
    std::vector<cFR_Node*>& holders = CallerHolders();
    for (cFR_Node* node : holders) {
        if (node->caller == element) node->caller = nullptr;
    }
    // Keeps the list's rule that a node is in it exactly while its caller is set. The rest of each
    // node's caller record stays, so `present` remains true.
    holders.erase(
        std::remove_if(holders.begin(), holders.end(), [](const cFR_Node* n) { return !n->caller; }),
        holders.end());
}

void cFR_Node::SetCaller(const FlowCaller& from) {
    std::vector<cFR_Node*>& holders = CallerHolders();
    // Leaving the list before joining it again keeps a node listed once at most, even when the
    // same element is set twice.
    if (caller) Forget(holders, this);
    caller = from.element;
    if (caller) holders.push_back(this);
    entry_ = from;
    // The element pointer lives in `caller` alone, so clearing that one field leaves no second
    // copy behind. Caller() puts the two together again.
    entry_.element = nullptr;
}

FlowCaller cFR_Node::Caller() const {
    FlowCaller from = entry_;
    from.element = caller;
    return from;
}

cFR_Node::~cFR_Node() {
    // Without this the list would keep a pointer to a destroyed node, and ForgetFlowCaller would
    // read through it.
    if (caller) Forget(CallerHolders(), this);
}

// ---- connection ----

void cFR_Connection::CopyFrom(const cFR_Connection& source, cFR_Connection& destination) {
    destination.index = source.index;
    destination.targetId = source.targetId;
    destination.targetKind = source.targetKind;
    destination.resultValue = source.resultValue;
}

std::int32_t cFR_Connection::Load(R2Block& block) {
    R2Block plug;
    if (!ChildBlock(block, "plug", plug)) return 0;
    index = R2Int(plug, "index", 0);
    // The word is unsigned so that the shift for the kind brings in no sign bits. For example
    // 0x04000012 gives kind 4, an If node, and id 18; bits 16 to 23 are ignored.
    const auto word = static_cast<std::uint32_t>(R2Int(plug, "con_id", 0));
    targetId = FlowWordId(word);
    targetKind = FlowWordKind(word);
    resultValue = R2Int(block, "r_index", 0);
    return 1;
}

// ---- base node ----

void cFR_Node::Reset() {
    flags = kRet | kActive | kSceneNotLoaded;
    id_ = 0;
    kind_ = 0;
    outputs_.Clear();
    context = ObjectRef{};
    SetCaller(FlowCaller{});
    origin = 0;
    returnTo = 0;
}

void cFR_Node::CopyFrom(const cFR_Node& source, cFR_Node& destination) {
    // Copying a node onto itself would append to the very list being walked, and the loop would
    // not end.
    if (&source == &destination) return;
    constexpr std::uint32_t kCopied =
        kRet | kExit | kActive | kDialog | kCanPurge | kFade | kDisNonSys | kSystemMenu;
    // Bits outside the mask keep the destination's value. Scene-not-loaded is one of them, because
    // a copied menu has yet to load a scene of its own.
    destination.flags = (destination.flags & ~kCopied) | (source.flags & kCopied);
    destination.id_ = source.id_;
    destination.kind_ = source.kind_;
    destination.SetCaller(source.Caller());
    for (PtrListNode<cFR_Connection>* n = source.outputs_.First(); n; n = n->next) {
        auto* copy = new cFR_Connection();
        cFR_Connection::CopyFrom(*n->item, *copy);
        // Copies are added after whatever outputs the destination has, without AddOutput's check
        // for a repeated index, so the destination should start with none. The Clone methods pass
        // a new node.
        destination.outputs_.Append(copy);
    }
}

std::int32_t cFR_Node::Run(cFR_Node** /*out*/) {
    if (GetExit()) return kRunExit;
    return IsActive() ? kRunRunning : kRunInactive;
}

std::int32_t cFR_Node::LoadBase(R2Block& block) {
    R2Block object;
    if (!ChildBlock(block, "object", object)) return 0;
    // Only the lowest bit of each of these keys counts: a 3 sets the flag, a 2 clears it.
    SetFlag(kFade, (R2Int(object, "fade", 0) & 1) != 0);
    SetFlag(kRet, (R2Int(object, "ret", 1) & 1) != 0);
    const auto word = static_cast<std::uint32_t>(R2Int(object, "id", 0));
    SetId(FlowWordId(word), FlowWordKind(word));
    SetFlag(kDialog, (R2Int(object, "dialog", 0) & 1) != 0);
    SetFlag(kCanPurge, (R2Int(object, "canpurge", 0) & 1) != 0);
    SetFlag(kDisNonSys, (R2Int(object, "DisNonSys", 0) & 1) != 0);
    return 1;
}

std::int32_t cFR_Node::LoadOutputs(R2Block& block) {
    R2Block outputs;
    if (!ChildBlock(block, "outputs", outputs)) return 0;
    // Outputs 1 .. output_amount in number order, a missing one skipped.
    const std::int32_t amount = R2Int(outputs, "output_amount", 0);
    for (R2NumberedBlock& numbered : outputs.NumberedBlocks("out_", 1, amount)) {
        R2Block& out = numbered.block;
        auto connection = std::make_unique<cFR_Connection>();
        // The pointer is released only once the list has taken it. An output without a plug, or
        // with an index already present, is deleted here, so the first of two equal indices wins.
        if (connection->Load(out) && AddOutput(connection.get())) connection.release();
    }
    return 1;
}

std::int32_t cFR_Node::Load(R2Block& block) {
    return LoadBase(block);
}

cFR_Connection* cFR_Node::FindOutputByIndex(std::int32_t index) const {
    for (PtrListNode<cFR_Connection>* n = outputs_.First(); n; n = n->next) {
        if (n->item->index == index) return n->item;
    }
    return nullptr;
}

cFR_Connection* cFR_Node::FindOutputByResult(std::int32_t value) const {
    for (PtrListNode<cFR_Connection>* n = outputs_.First(); n; n = n->next) {
        if (n->item->resultValue == value) return n->item;
    }
    return nullptr;
}

std::int32_t cFR_Node::AddOutput(cFR_Connection* connection) {
    if (!connection || FindOutputByIndex(connection->index)) return 0;
    outputs_.Append(connection);
    return 1;
}

// ---- start and exception ----

cFR_Node* cFR_Start::Clone() const {
    auto* copy = new cFR_Start();
    CopyFrom(*this, *copy);
    return copy;
}

std::int32_t cFR_Start::Load(R2Block& block) {
    // The result is not tested: without an "object" block the base fields keep their values, and
    // the outputs alone decide what is returned. The exception and If nodes load the same way.
    LoadBase(block);
    return LoadOutputs(block);
}

cFR_Node* cFR_Exception::Clone() const {
    auto* copy = new cFR_Exception();
    CopyFrom(*this, *copy);
    copy->title = title;
    return copy;
}

void cFR_Exception::Reset() {
    cFR_Node::Reset();
    title.clear();
}

std::int32_t cFR_Exception::Load(R2Block& block) {
    LoadBase(block);
    title = R2String(block, "title");
    return LoadOutputs(block);
}

// ---- if ----

cFR_Node* cFR_If::Clone() const {
    auto* copy = new cFR_If();
    CopyFrom(*this, *copy);
    copy->question = question;
    return copy;
}

void cFR_If::Reset() {
    cFR_Node::Reset();
    question = 0;
}

std::int32_t cFR_If::Load(R2Block& block) {
    LoadBase(block);
    question = R2Int(block, "q_index", 0);
    return LoadOutputs(block);
}

// Returns 0 with `target` set when the chart can move on. Any other value is for the caller to
// pass up: pending, stuck, inactive or moved on.
std::int32_t cFR_If::Ask(cFR_Node** target) {
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    // An empty question table counts as pending, not stuck, so the node can ask again on a later
    // run.
    if (!flow || flow->Questions().Count() <= 0) return kAnswerPending;
    const std::int32_t r = cFR_Node::Run(nullptr);
    // A requested exit is reported as moved on, so kRunExit does not come out of an If node.
    if (r == kRunExit) return kRunMovedOn;
    if (!IsActive()) return r;
    // A question number from the project that the table does not hold is
    // treated as an empty slot.
    FlowQuestion handler = flow->Questions().Get(question);
    if (question == 0 || !handler) return kRunStuck;
    std::int32_t scratch = 0;
    const std::int32_t answer = handler(&scratch, this);
    if (answer == kAnswerPending) return kAnswerPending;
    // An answer of 2 takes the first output whose result value is 2. If there is none, the output
    // with index 0 is taken, and if that is missing too the node is stuck.
    cFR_Connection* output = FindOutputByResult(answer);
    if (!output) {
        WriteDebugLine(kIfFallbackLine);
        output = FindOutputByIndex(0);
        if (!output) return kRunStuck;
    }
    *target = flow->FindTarget(output->targetId, output->targetKind);
    return *target ? 0 : kRunStuck;
}

std::int32_t cFR_If::Run(cFR_Node** out) {
    cFR_Node* target = nullptr;
    // The object the node was entered with; its question may name another.
    const ObjectRef entry = context;
    const std::int32_t r = Ask(&target);
    if (r != 0) return r;
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    cUI_MenuManager& menus = flow->Menus();
    // What the calling element gave when it entered this node: the element
    // itself may be gone by now.
    const FlowCaller from = Caller();
    const bool selected = from.present && from.selected.type != 0;
    if (from.present) {
        // The element's selected object comes first, then the object its screen worked on. With
        // neither, the target's context is left as it was.
        if (selected) {
            target->context = from.selected;
        } else if (from.screen != 0) {
            target->context = from.screenContext;
        }
    }
    // An exception menu is not entered from here: `out` stays unwritten, yet the run still reports
    // that it moved on.
    if (!menus.IsExceptionMenu(target->Id(), target->Kind())) {
        cFR_Node* entered = menus.EnterNodeWith(target, from, context, selected || !(context == entry), this);
        if (out) *out = entered;
    }
    if (target->IsDialog() && from.present) {
        // The screen the element stood on, when it is still there.
        if (cFR_Node* screen = menus.FindNodeByWord(from.screen)) screen->SetActive(true);
    }
    return kRunMovedOn;
}

// Unlike Run, this enters nothing: it only reports where the chain ends. With If A leading to If B
// and B to a menu, two passes put the menu in `out`; a stuck or inactive node ends the walk with
// `out` unwritten.
std::int32_t cFR_If::Evaluate(cFR_Node** out) {
    cFR_If* node = this;
    // Each step follows one If node; the bound stops a chain that loops.
    for (std::int32_t guard = 0; guard < 4096; ++guard) {
        cFR_Node* target = nullptr;
        const std::int32_t r = node->Ask(&target);
        if (r == kAnswerPending) {
            if (out) *out = node;
            return r;
        }
        if (r != 0) return r;
        // Hands the object on before the next question is asked, so a whole chain works on the
        // same one unless a handler changes it.
        target->context = node->context;
        if (target->Kind() != kFlowIf) {
            if (out) *out = target;
            return kRunMovedOn;
        }
        // The cast relies on kind 4 being given to cFR_If objects only.
        node = static_cast<cFR_If*>(target);
    }
    return kRunStuck;
}

// ---- menu ----

cFR_Menu::cFR_Menu() = default;

cFR_Menu::~cFR_Menu() {
    // The base destructor cannot reach this override, so the scene has to be let go here, while
    // the menu is still whole.
    cFR_Menu::Reset();
}

// The scene is not copied: the new menu has none until CreateScene is called on it.
cFR_Node* cFR_Menu::Clone() const {
    auto* copy = new cFR_Menu();
    CopyFrom(*this, *copy);
    copy->fileName = fileName;
    copy->sceneStopped = sceneStopped;
    return copy;
}

void cFR_Menu::Reset() {
    cUI_System* system = cUI_System::Instance();
    if (scene_) {
        // The input must not keep pointing at an element of the scene that goes.
        InputState& input = Input();
        // A focused element that belongs to no scene is dropped as well; one in another scene
        // keeps the focus.
        if (input.focused && (!input.focused->scene || input.focused->scene == scene_.get()))
            input.focused = nullptr;
        // A stopped scene holds no acquired resources, so they are released only when sceneStopped
        // is false.
        if (!sceneStopped) scene_->ReleaseResources();
    }
    cFR_Node::Reset();
    fileName.clear();
    if (scene_) {
        // The elements are told while the scene still exists; it is freed only after the UI has
        // let go of it.
        NotifyLeaveTree(scene_->Elements());
        // The UI must not keep pointing at a scene that is about to go.
        if (system && system->CurrentScene() == scene_.get()) system->SetCurrentScene(nullptr);
        scene_.reset();
    }
    sceneStopped = true;
}

std::int32_t cFR_Menu::Load(R2Block& block) {
    R2Block object;
    if (!ChildBlock(block, "object", object)) return 0;
    LoadBase(block);
    fileName = R2String(block, "menu_filename");
    return LoadOutputs(block);
}

std::int32_t cFR_Menu::CreateScene() {
    cUI_System* system = cUI_System::Instance();
    // The assignment below destroys the old scene, so the UI must stop pointing at it first.
    if (scene_ && system && system->CurrentScene() == scene_.get()) system->SetCurrentScene(nullptr);
    scene_ = std::make_unique<cUI_Scene>();
    scene_->mode = cUI_Scene::kModeLive;
    SetFlag(kSceneNotLoaded, true);
    scene_->flowNode = this;
    return 1;
}

std::int32_t cFR_Menu::ActivateScene(bool prime) {
    cUI_System* system = cUI_System::Instance();
    if (!scene_ || !system) return 0;
    cUI_Scene* previous = system->CurrentScene();
    system->SetCurrentScene(scene_.get());
    if (prime) {
        system->Clock().Restart();
        // Order matters: events are rewound and stopped before the create trigger, so that
        // whatever it starts is not stopped again.
        SetAllEventTimes(scene_->Elements(), 0);
        StopAllEvents(scene_->Elements());
        TriggerEventOnTree(scene_->Elements(), kTriggerCreate, false, false);
        PostUIMessage(scene_->Messages(), kTriggerCreate, kUserSender, kAllReceiver, 0, 0, 0, 0, -1);
    }
    scene_->mode = cUI_Scene::kModeLive;
    // This scene is current only during the call. On a menu's first run it already was, so it
    // stays so.
    system->SetCurrentScene(previous);
    return 1;
}

std::int32_t cFR_Menu::Render(cUI_Camera* camera) {
    cUI_System* system = cUI_System::Instance();
    if (!system || !system->CurrentScene() || !scene_ || Flag(kSceneNotLoaded) || !IsActive()) return 0;
    // Refuses a menu drawn from within another menu's drawing. The mark must be cleared after the
    // scene is drawn, or no menu would draw again.
    if (system->renderBusy) return 0;
    system->SetCurrentScene(scene_.get());
    system->renderBusy = 1;
    if (IsSystemMenu()) {
        if (cFR_FlowSystem* flow = cFR_FlowSystem::Instance()) flow->systemMenuDrawn = 1;
    }
    scene_->Render(camera);
    system->renderBusy = 0;
    return 1;
}

std::int32_t cFR_Menu::AcquireResources() {
    if (!scene_) return 0;
    const std::int32_t acquired = AcquireTreeResources(scene_->Elements());
    resourcesMissing = acquired == 0;
    if (!acquired) WriteDebugLine(kMissingResourceLine);
    // Cleared even when something is missing, so Run does not try again each frame;
    // resourcesMissing keeps the outcome.
    sceneStopped = false;
    return acquired;
}

std::int32_t cFR_Menu::Run(cFR_Node** out) {
    const std::int32_t r = cFR_Node::Run(out);
    if (r == kRunExit || !IsActive()) return r;
    cUI_System* system = cUI_System::Instance();
    if (!system || !scene_) return r;
    if (Flag(kSceneNotLoaded)) {
        system->SetCurrentScene(scene_.get());
        sceneLoadFailed = !LoadScene(scene_.get(), fileName.c_str());
        if (sceneLoadFailed)
            WriteDebugLine(("Cant Load the scene in menu [" + SceneFilePath(fileName.c_str()) + "]").c_str());
        // Cleared after a failed load too, so the file is not tried again every frame and the menu
        // runs on with what it has.
        SetFlag(kSceneNotLoaded, false);
        sceneStopped = true;
        // A dialog opens over the menu below it without darkening the screen.
        if (!IsDialog()) system->Fader().StartFadeIn();
        ActivateScene(true);
        AcquireResources();
        ResetInputBlocks();
    } else {
        if (sceneStopped) AcquireResources();
        // No scene is current after the menu that owned it was reset, for example. This menu then
        // takes over and gets its focus back.
        if (!system->CurrentScene()) {
            system->SetCurrentScene(scene_.get());
            scene_->FocusList().RefocusCurrent();
        }
    }
    return kRunRunning;
}

}  // namespace varnok::ui
