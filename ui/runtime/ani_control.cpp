// Control and flow actions: jumps and stops of event clocks, UI messages,
// re-parenting, showing and hiding elements, and the moves through the flow
// chart of menus (leave through an output, go back, close an exception).

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/element_id.h"
#include "ui/runtime/ani_kinds.h"
#include "ui/runtime/ani_text.h"
#include "ui/runtime/event.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/sound_manager.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_message.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// "On Re-Entry" from the user to every element.

cUI_Element* FindInScene(std::uint32_t word) {
    // Word 0 stands for no element and gives null at once. A missing system or scene also gives
    // null, so callers test the result before using it.
    cUI_System* system = cUI_System::Instance();
    cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    return scene && word != 0 ? scene->FindElementById(word) : nullptr;
}

// Time_Stop calls this after it has switched an event off, so that messages with the same code and
// receiver are released along with it.
void WithdrawMessages(std::int32_t code, std::uint32_t word) {
    cUI_System* system = cUI_System::Instance();
    if (system && system->CurrentScene()) system->CurrentScene()->Messages().Release(code, word);
}

// The exception entry whose menu shows the current scene, lowered; 3 without
// a flow system, 1 otherwise.
std::int32_t LowerCurrentException() {
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    if (flow == nullptr) return kAniEnd;
    cUI_System* system = cUI_System::Instance();
    cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    // Callers return this value straight from their Update, so a scene that is not live lets them
    // carry on without an exception being touched.
    if (scene == nullptr || scene->mode != cUI_Scene::kModeLive) return kAniContinue;
    cUI_MenuManager& menus = flow->Menus();
    for (PtrListNode<cUI_RTException>* n = menus.Exceptions().First(); n; n = n->next) {
        cFR_Menu* menu = n->item->menu.get();
        if (menu && menu->Scene() == scene) {
            menus.LowerException(n->item, true);
            // Leaving the loop here means n->next is not read after LowerException has worked on
            // the list.
            break;
        }
    }
    return kAniContinue;
}

// Shared by Log_Send (sendForm true) and ExtSetTime (false). The two forms differ in the name of
// the time key, in its place before or after "mess", in how the scope is stored, and in whether
// "imm" is written.
void WriteMessageKeys(R2Tree& w, const AniMessageData& d, const char* timeKey, bool sendForm) {
    R2NodeBuffer& n = w.Nodes();
    WriteIdKey(w, "receiver", d.receiver);
    if (!sendForm) n.AddInt(timeKey, d.time, -1);
    n.AddInt("mess", d.Message(), 0);
    if (sendForm) {
        n.AddInt(timeKey, d.time, -1);
        // The scope as its word in file form: the code in the top byte, 1 below.
        n.AddInt("dir", static_cast<std::int32_t>(IdWordToFile(d.ScopeWord())), 0);
        n.AddInt("imm", d.Imm() ? 1 : 0, 0);
    } else {
        n.AddInt("dir", static_cast<std::int32_t>(d.Dir()), 0);
    }
    n.AddInt("grouping", d.grouping, -1);
}

void ReadMessageKeys(R2Block& b, AniMessageData& d, const char* timeKey, bool sendForm) {
    d.receiver = ReadIdKey(b, "receiver");
    d.time = static_cast<std::int16_t>(R2Int(b, timeKey, -1));
    // Ten bits are kept so that a larger code cannot spill into the imm and scope bits: 1025
    // becomes 1.
    const std::uint32_t message = static_cast<std::uint32_t>(R2Int(b, "mess", 0)) & 0x3FFu;
    const std::uint32_t dirValue = static_cast<std::uint32_t>(R2Int(b, "dir", 0));
    // The send form holds the scope code in the top byte, the other form holds it plain. In send
    // form 0x05010000 gives 5; in the other form the value 5 gives 5.
    const std::uint32_t dir = sendForm ? (dirValue >> 24) & 0xFFu : dirValue & 0xFFu;
    const std::uint32_t imm = sendForm ? static_cast<std::uint32_t>(R2Int(b, "imm", 0)) & 1u : 0u;
    // Packs the three parts the way the AniMessageData accessors unpack them. Message 0x12 with
    // imm 1 and scope 3 gives 0x12 | 0x400 | 0x1800 = 0x1C12.
    d.bits = message | (imm << 10) | (dir << 11);
    d.grouping = static_cast<std::int16_t>(R2Int(b, "grouping", -1));
}

// The order of the fields here must stay the same as in ReadMessageData, because the binary form
// carries no key names.
void WriteMessageData(ByteWriter& out, const AniMessageData& d, bool sendForm) {
    out.u32(IdWordToFile(d.receiver));
    out.i16(d.grouping);
    out.i16(d.time);
    // 0x7FFFF keeps bits 0 to 18, which are code, imm and scope. 0x7FBFF is the same mask without
    // bit 10, since imm has no meaning for the set-time kind.
    out.u32(sendForm ? (d.bits & 0x7FFFFu) : (d.bits & 0x7FBFFu));
}

void ReadMessageData(ByteReader& in, AniMessageData& d, bool sendForm) {
    d.receiver = IdWordFromFile(in.u32());
    d.grouping = in.i16();
    d.time = in.i16();
    // The same masks as on writing, so stray bits above 18 are dropped and a set-time record
    // cannot come in with imm set.
    d.bits = in.u32() & (sendForm ? 0x7FFFFu : 0x7FBFFu);
}

}  // namespace

// ---- re-parenting ----

std::int32_t cUI_Ani_Set_Parent::Update(float, float) {
    cUI_Element* parent = FindInScene(data.parent);
    cUI_Element* element = Element();
    // Both ends must exist. Otherwise nothing is re-parented and the clock is left where it is, so
    // the action is not marked as done.
    if (parent && element) {
        element->SetParent(parent, nullptr, false);
        // The one-off actions here finish by moving the clock to their own end, so that the work
        // is not repeated within their window.
        SetClock(GetEnd());
    }
    return kAniContinue;
}
// Logs the action and returns 1 if it refers to the given element, else returns 0 and logs
// nothing.
std::int32_t cUI_Ani_Set_Parent::LogIfTargets(std::uint32_t word) const {
    if (word != data.parent) return 0;
    LogLine("Set_Parent", nullptr);
    return 1;
}
void cUI_Ani_Set_Parent::WriteKeys(R2Tree& w) const {
    WriteIdKey(w, "parent", data.parent);
}
void cUI_Ani_Set_Parent::ReadKeys(R2Block& b) {
    data.parent = ReadIdKey(b, "parent");
}
void cUI_Ani_Set_Parent::WriteData(ByteWriter& out) const {
    // Id words are held in memory form and converted on the way out. ReadData makes the opposite
    // conversion, so the two must change together.
    out.u32(IdWordToFile(data.parent));
}
void cUI_Ani_Set_Parent::ReadData(ByteReader& in) {
    data.parent = IdWordFromFile(in.u32());
}

std::int32_t cUI_Ani_Set_Child::Update(float, float) {
    cUI_Element* child = FindInScene(data.child);
    // With no child to move, the clock is not advanced either, in contrast to the finished case
    // below.
    if (child == nullptr) return kAniContinue;
    // SetParent refuses a parent that would make a cycle in the tree.
    child->SetParent(Element(), nullptr, false);
    // Set after the re-parenting, so the stored position is the last one given to the child,
    // whatever SetParent did to it. It is applied even when SetParent refused the parent.
    child->SetPosition(data.position);
    SetClock(GetEnd());
    return kAniContinue;
}
// Lets the action follow an element whose id word changes. A word that does not match leaves the
// action as it was.
void cUI_Ani_Set_Child::ReplaceTarget(std::uint32_t oldWord, std::uint32_t newWord) {
    if (data.child == oldWord) data.child = newWord;
}
std::int32_t cUI_Ani_Set_Child::LogIfTargets(std::uint32_t word) const {
    if (word != data.child) return 0;
    LogLine("Set_Child", nullptr);
    return 1;
}
void cUI_Ani_Set_Child::WriteKeys(R2Tree& w) const {
    WriteIdKey(w, "child", data.child);
    w.Nodes().AddFloat("x", data.position.x, 0);
    w.Nodes().AddFloat("y", data.position.y, 0);
    w.Nodes().AddFloat("z", data.position.z, 0);
}
void cUI_Ani_Set_Child::ReadKeys(R2Block& b) {
    data.child = ReadIdKey(b, "child");
    data.position = Float3{R2Float(b, "x", 0), R2Float(b, "y", 0), R2Float(b, "z", 0)};
}
void cUI_Ani_Set_Child::WriteData(ByteWriter& out) const {
    out.u32(IdWordToFile(data.child));
    WriteFloat3(out, data.position);
}
void cUI_Ani_Set_Child::ReadData(ByteReader& in) {
    data.child = IdWordFromFile(in.u32());
    data.position = ReadFloat3(in);
}

// ---- clocks ----

std::int32_t cUI_Ani_Time_Goto::Update(float, float) {
    // The jump is itself the clock change, so there is no move to the end as in the other one-off
    // actions; that would overwrite the target time.
    if (SceneIsLive()) SetClock(data.time);
    return kAniContinue;
}
void cUI_Ani_Time_Goto::WriteKeys(R2Tree& w) const {
    w.Nodes().AddInt("time", data.time, 0);
}
void cUI_Ani_Time_Goto::ReadKeys(R2Block& b) {
    data.time = static_cast<std::int16_t>(R2Int(b, "time", 0));
}
void cUI_Ani_Time_Goto::WriteData(ByteWriter& out) const {
    out.i32(data.time);
}
void cUI_Ani_Time_Goto::ReadData(ByteReader& in) {
    // The 16-bit time is stored as 32 bits and cut back here with its sign intact: -1 is written
    // as 0xFFFFFFFF, its low half is 0xFFFF, and that reads as -1.
    data.time = static_cast<std::int16_t>(in.u32() & 0xFFFFu);
}

std::int32_t cUI_Ani_Time_Stop::Update(float, float) {
    if (!SceneIsLive()) return kAniContinue;
    // Without a usable receiver there is no event to look for, so the action finishes and reports
    // kAniEnd instead of kAniContinue.
    if (!IsValidElementRef(data.receiver)) {
        SetClock(GetEnd());
        return kAniEnd;
    }
    // The event is identified by receiver and message code together. It is rewound before being
    // switched off, so a later start begins from time 0, and its recorded starter is passed back
    // unchanged.
    if (cUI_Event* event = CurrentScene()->FindEvent(data.receiver, data.message)) {
        event->timeline.SetTime(0);
        event->SetActive(false, event->starter);
        WithdrawMessages(data.message, data.receiver);
    }
    // Reached whether or not an event was found: a stop with nothing to stop still counts as done.
    SetClock(GetEnd());
    return kAniContinue;
}
std::int32_t cUI_Ani_Time_Stop::LogIfTargets(std::uint32_t word) const {
    if (word != data.receiver) return 0;
    // LogLine takes the address of a 32-bit value, so the 16-bit message is widened into a local
    // first.
    const std::int32_t message = data.message;
    LogLine("STOP", &message);
    return 1;
}
void cUI_Ani_Time_Stop::WriteKeys(R2Tree& w) const {
    WriteIdKey(w, "receiver", data.receiver);
    w.Nodes().AddInt("mess", data.message, 0);
}
void cUI_Ani_Time_Stop::ReadKeys(R2Block& b) {
    data.receiver = ReadIdKey(b, "receiver");
    data.message = static_cast<std::int16_t>(R2Int(b, "mess", 0));
    // The same category the constructor already gave this kind.
    SetCategory(kAniCatFlow);
}
void cUI_Ani_Time_Stop::WriteData(ByteWriter& out) const {
    out.u32(IdWordToFile(data.receiver));
    out.i32(data.message);
}
void cUI_Ani_Time_Stop::ReadData(ByteReader& in) {
    data.receiver = IdWordFromFile(in.u32());
    data.message = static_cast<std::int16_t>(in.u32() & 0xFFFFu);
}

std::int32_t cUI_Ani_Log_NOP::Update(float, float) {
    // Leaves the clock alone and acts through its return code, the one cUI_Ani_Exit also uses when
    // its output leads nowhere.
    return SceneIsLive() ? kAniRewindEnd : kAniContinue;
}

// ---- messages ----

std::int32_t cUI_Ani_Log_Send::Update(float, float) {
    if (!SceneIsLive()) return kAniContinue;
    const std::int32_t code = data.Message();
    // Code 0 or a receiver without a kind means there is nothing to send. The clock is not moved
    // to the end in that case.
    if (code == 0 || IdWordKind(data.receiver) == 0) return kAniContinue;
    cUI_Scene* scene = CurrentScene();
    // A time of 0 or more first sets the clock of the event that the message is meant for; the
    // default -1 leaves that clock alone. This comes before the sending, so the event already has
    // its new time when the message goes out.
    if (data.time >= 0) {
        if (cUI_Event* event = scene->FindEvent(data.receiver, code)) event->timeline.SetTime(data.time);
    }
    const cUI_Element* element = Element();
    // Sender 0 stands for an action that has no element.
    const std::uint32_t sender = element ? element->IdWord() : 0;
    // Both branches carry the same message. Imm hands it to the message object's Send directly,
    // otherwise it goes through PostUIMessage.
    if (data.Imm())
        scene->Messages().Send(code, sender, data.receiver, data.ScopeWord(), 0, 0, 0, 0);
    else
        PostUIMessage(scene->Messages(), code, sender, data.receiver, data.ScopeWord(), 0, 0, 0, 0);
    SetClock(GetEnd());
    return kAniContinue;
}
void cUI_Ani_Log_Send::ReplaceTarget(std::uint32_t oldWord, std::uint32_t newWord) {
    if (data.receiver == oldWord) data.receiver = newWord;
}
std::int32_t cUI_Ani_Log_Send::LogIfTargets(std::uint32_t word) const {
    if (word != data.receiver) return 0;
    LogLine("Send_Message", nullptr);
    return 1;
}
void cUI_Ani_Log_Send::WriteKeys(R2Tree& w) const {
    WriteMessageKeys(w, data, "s_time", true);
}
void cUI_Ani_Log_Send::ReadKeys(R2Block& b) {
    ReadMessageKeys(b, data, "s_time", true);
}
void cUI_Ani_Log_Send::WriteData(ByteWriter& out) const {
    WriteMessageData(out, data, true);
}
void cUI_Ani_Log_Send::ReadData(ByteReader& in) {
    ReadMessageData(in, data, true);
}

// Builds a message as a pattern to match events against; it is not sent. Events of the scene that
// match get the stored time.
std::int32_t ANI_ExtSetTime::Update(float, float) {
    if (!SceneIsLive()) return kAniContinue;
    const cUI_Element* element = Element();
    const std::uint32_t own = element ? element->IdWord() : 0;
    cUI_Message message;
    message.code = data.Message();
    message.sender = own;
    // The own element stands in when receiver and grouping are both 0. With the default grouping
    // of -1 a receiver of 0 stays 0.
    message.receiver = data.receiver == 0 && data.grouping == 0 ? own : data.receiver;
    message.direction = data.ScopeWord();
    message.valueC = 0;
    CurrentScene()->SetEventTimeOnMatching(static_cast<float>(data.time), message);
    SetClock(GetEnd());
    return kAniContinue;
}
void ANI_ExtSetTime::ReplaceTarget(std::uint32_t oldWord, std::uint32_t newWord) {
    if (data.receiver == oldWord) data.receiver = newWord;
}
std::int32_t ANI_ExtSetTime::LogIfTargets(std::uint32_t word) const {
    if (word != data.receiver) return 0;
    LogLine("Ext Set Time", nullptr);
    return 1;
}
void ANI_ExtSetTime::WriteKeys(R2Tree& w) const {
    WriteMessageKeys(w, data, "rec_time", false);
}
void ANI_ExtSetTime::ReadKeys(R2Block& b) {
    ReadMessageKeys(b, data, "rec_time", false);
}
void ANI_ExtSetTime::WriteData(ByteWriter& out) const {
    WriteMessageData(out, data, false);
}
void ANI_ExtSetTime::ReadData(ByteReader& in) {
    ReadMessageData(in, data, false);
}

// ---- showing and hiding ----

std::int32_t ANI_Activate::Update(float, float) {
    if (!SceneIsLive()) return kAniContinue;
    cUI_Element* own = Element();
    if (IsValidElementRef(data.receiver)) {
        cUI_Element* target = CurrentScene()->FindElementById(data.receiver);
        // The clock is moved before the null test, so a receiver that is not in the scene finishes
        // the action instead of being looked up again.
        SetClock(GetEnd());
        if (target == nullptr) return kAniContinue;
        target->SetShown(data.state != 0);
        // When the action has shown or hidden its own element it reports kAniEnd; changing another
        // element lets the update carry on.
        return target == own ? kAniEnd : kAniContinue;
    }
    // Reached when the receiver is not a valid reference: the action then applies to its own
    // element.
    if (own) own->SetShown(data.state != 0);
    SetClock(GetEnd());
    return kAniContinue;
}
void ANI_Activate::ReplaceTarget(std::uint32_t oldWord, std::uint32_t newWord) {
    if (data.receiver == oldWord) data.receiver = newWord;
}
std::int32_t ANI_Activate::LogIfTargets(std::uint32_t word) const {
    if (word != data.receiver) return 0;
    LogLine("Activate", nullptr);
    return 1;
}
void ANI_Activate::WriteKeys(R2Tree& w) const {
    WriteIdKey(w, "receiver", data.receiver);
    w.Nodes().AddInt("state", data.state, 0);
}
void ANI_Activate::ReadKeys(R2Block& b) {
    data.receiver = ReadIdKey(b, "receiver");
    data.state = R2Int(b, "state", 0);
    // Replaces the element category from the constructor with the flow category.
    SetCategory(kAniCatFlow);
}
void ANI_Activate::WriteData(ByteWriter& out) const {
    out.u32(IdWordToFile(data.receiver));
    // Writes the low 16 bits, sign-extended, so a state has to fit in 16 bits to read back
    // unchanged.
    out.i32(static_cast<std::int16_t>(data.state & 0xFFFF));
}
void ANI_Activate::ReadData(ByteReader& in) {
    data.receiver = IdWordFromFile(in.u32());
    data.state = in.i32();
}

// ---- flow chart ----

std::int32_t cUI_Ani_Exit::Update(float, float) {
    // Leaves the current menu through one output: finds the connection, then its target, walks
    // through If nodes to the node really meant, and enters that. A menu shown as an exception
    // takes the same path, but its branches end by lowering the exception.
    if (!SceneIsLive()) return kAniContinue;
    cUI_Scene* scene = CurrentScene();
    cFR_Menu* node = scene->flowNode;
    // A scene outside the flow chart has nowhere to go, so the action just finishes.
    if (node == nullptr) {
        SetClock(GetEnd());
        return kAniContinue;
    }
    if (node->Kind() == kFlowIf) return kAniHold;
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    if (flow == nullptr) return LowerCurrentException();
    cUI_MenuManager& menus = flow->Menus();
    const bool exception = menus.IsExceptionMenu(node->Id(), node->Kind());

    // An output that is not connected means plain leaving: an exception is lowered, a dialog is
    // marked for exit, and another menu stays open while the event ends.
    cFR_Connection* output = node->FindOutputByIndex(data.outIndex);
    if (output == nullptr) {
        if (exception) return LowerCurrentException();
        if (node->IsDialog()) node->SetExit(true);
        EndOwnEvent();
        return kAniContinue;
    }
    // Id and kind are both needed to name a node.
    PtrListNode<cFR_Node>* found = flow->FindNode(output->targetId, output->targetKind);
    cFR_Node* target = found ? found->item : nullptr;
    if (target == nullptr) {
        if (exception) return LowerCurrentException();
        SetClock(GetEnd());
        return kAniRewindEnd;
    }
    const cUI_Element* element = Element();
    // The selection of the action's element takes priority as context. Type 0 means nothing is
    // selected, and the context of the node being left is passed on.
    const ObjectRef selected = element ? element->GetSelectedRef() : ObjectRef{};
    const ObjectRef context = selected.type != 0 ? selected : node->context;
    // Set before the If evaluation below, so the node already has its context when it is asked.
    target->context = context;

    if ((data.pending == 0 || pendingNode) && target->Kind() == kFlowIf) {
        cFR_Node* from = pendingNode ? pendingNode : target;
        // A question still waiting resumes at the node where it stopped, not at the start of the
        // chain. The cast below relies on that node being an If; a fresh start is covered by the
        // kind test above.
        cFR_Node* reached = nullptr;
        const std::int32_t answer = static_cast<cFR_If*>(from)->Evaluate(&reached);
        if (answer == kAnswerPending) {
            pendingNode = reached;
            if (exception) return LowerCurrentException();
            // Asked again on the next pass.
            SetClock(GetStart());
            return kAniContinue;
        }
        // Cleared before the answer is judged, so a failed chain does not leave an old node to
        // resume from.
        pendingNode = nullptr;
        if (answer != kRunMovedOn || reached == nullptr) {
            // The chain could not move on: the event ends as for a missing target.
            SetClock(GetEnd());
            return kAniRewindEnd;
        }
        target = reached;
    }

    if (exception) {
        bool seen = false;
        // Looks for the target among the nodes already open. If it is found, it is activated and
        // run again, and the nodes after it in the list are closed: with A, B, C open and A as
        // target, A runs while B and C are marked for exit.
        for (PtrListNode<cFR_Node>* n = menus.OpenNodes().First(); n; n = n->next) {
            if (seen) {
                n->item->SetExit(true);
                n->item->SetRet(false);
            } else if (n->item->IsMenu() && n->item->HasId(target->Id(), target->Kind())) {
                seen = true;
                n->item->SetActive(true);
                n->item->Run(nullptr);
            }
        }
        // The target was already open, so it must not be entered a second time. If it was not
        // found, the normal entry below is used.
        if (seen) return LowerCurrentException();
    }

    // An output that leads back to its own menu does not enter it anew; the elements get the
    // re-entry trigger instead.
    if (target->HasId(node->Id(), node->Kind())) {
        if (!exception) {
            PostUIMessage(scene->Messages(), kTriggerReEntry, kUserSender, kAllReceiver, 0, 0, 0, 0, -1);
            TriggerEventOnTree(scene->Elements(), kTriggerReEntry, false, false);
        }
        data.pending = 0;
    } else {
        if (node->Flag(cFR_Node::kCanPurge)) {
            if (cUI_System* system = cUI_System::Instance()) system->SoundManager().CloseAllStreams();
            menus.ResetMenuFlags();
        }
        // A menu marked for return is not closed: it stays active under a dialog and is made
        // inactive behind a full menu. Without the mark it is closed, unless the target is a
        // dialog or this is an exception.
        if (node->GetRet() && !node->IsDialog()) {
            node->SetActive(target->IsDialog());
        } else if (!exception && !target->IsDialog()) {
            node->SetExit(true);
        }
        cUI_Element* caller = Element();
        menus.EnterNodeWith(target, caller, context, selected.type != 0, node);
        // The exception is lowered after the new node has been entered, and the event is not ended
        // separately.
        if (exception) return LowerCurrentException();
    }
    EndOwnEvent();
    return kAniContinue;
}
void cUI_Ani_Exit::WriteKeys(R2Tree& w) const {
    w.Nodes().AddInt("out_index", data.outIndex, 0);
}
void cUI_Ani_Exit::ReadKeys(R2Block& b) {
    data.outIndex = R2Int(b, "out_index", 0);
}
void cUI_Ani_Exit::WriteData(ByteWriter& out) const {
    out.i32(data.outIndex);
}
void cUI_Ani_Exit::ReadData(ByteReader& in) {
    data.outIndex = in.i32();
}

std::int32_t cUI_Ani_Nav_Back::Update(float, float) {
    if (!SceneIsLive()) return kAniContinue;
    const cUI_Element* element = Element();
    // The scene of the element comes first; the current scene is the fallback when the element or
    // its scene is missing.
    cUI_Scene* own = element && element->scene ? element->scene : CurrentScene();
    cFR_Menu* node = own ? own->flowNode : nullptr;
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    cFR_Node* previous = node && flow ? flow->Menus().GetPreviousActiveMenu() : nullptr;
    if (previous == nullptr) {
        SetClock(GetEnd());
        return kAniContinue;
    }
    // Clearing the return mark together with setting exit keeps this menu from being held open for
    // a later return.
    node->SetExit(true);
    node->SetRet(false);
    previous->SetActive(true);
    // Exit is cleared before Run, so the menu is not run while still marked as leaving.
    previous->SetExit(false);
    // The cast holds because the node comes from GetPreviousActiveMenu.
    auto* menu = static_cast<cFR_Menu*>(previous);
    cUI_Scene* back = menu->Scene();
    // The element focused at the moment of leaving is handed to the focus list of the menu
    // returned to.
    if (back && Input().focused) back->FocusList().SetFocus(Input().focused);
    previous->Run(nullptr);
    if (back) {
        // Re-entry is announced after Run, and the focus is refreshed last, once message and
        // trigger have gone out.
        back->Messages().Send(kTriggerReEntry, kUserSender, kAllReceiver, 0, 0, 0, 0, -1);
        TriggerEventOnTree(back->Elements(), kTriggerReEntry, true, false);
        back->FocusList().RefocusCurrent();
    }
    SetClock(GetEnd());
    return kAniContinue;
}

std::int32_t cUI_Ani_Exit_Exception::Update(float, float) {
    // Tested before the live check, so without a flow system the action ends even in a scene that
    // is not live.
    if (cFR_FlowSystem::Instance() == nullptr) return kAniEnd;
    if (!SceneIsLive()) return kAniContinue;
    // The result can be ignored: the flow system was found above, so it is kAniContinue.
    LowerCurrentException();
    EndOwnEvent();
    return kAniContinue;
}

}  // namespace varnok::ui
