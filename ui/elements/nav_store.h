#pragma once
// The navigation data store every element carries: which data field of the
// data-binding registry the element shows (context and field), which world
// object it works on, and its navigation settings (flow output, back flag,
// focus link, dirty-action group, refresh triggers).
//
// It is stored in the first 36 bytes of the element's binary record and as
// the "m_nds_" keys of the element's text section.

#include <cstdint>

#include "base/byte_io.h"
#include "base/object_ref.h"

namespace varnok {
class R2Block;
class R2Tree;
}  // namespace varnok

namespace varnok::ui {

class cUI_Element;
class cUI_SheetSource;
struct cUI_FieldRequest;
struct DataNameEntry;
struct FieldCallerState;

// The reference of the current user's manager (the world's users table).
using CurrentUserRefSource = ObjectRef (*)();
void SetCurrentUserRefSource(CurrentUserRefSource source);
ObjectRef CurrentUserRef();
// The current user's club reference (type 15 when he manages a club).
void SetCurrentUserClubRefSource(CurrentUserRefSource source);
ObjectRef CurrentUserClubRef();

class cUI_NavStore {
public:
    static constexpr std::int32_t kMaxField = 705;
    static constexpr std::int32_t kMaxExit = 25;
    static constexpr std::size_t kRecordBytes = 36;

    cUI_NavStore() { Reset(); }
    virtual ~cUI_NavStore() = default;
    cUI_NavStore(const cUI_NavStore&) = default;
    cUI_NavStore& operator=(const cUI_NavStore&) = default;

    // All keys 0 except the dirty action group (-1); refreshed bit, stored
    // context, data-parent cache and auto-dirty counter cleared.
    virtual void Reset();
    // Reset of the destination, then every member except the focus link, the
    // parent selection and the auto-dirty counter.
    static void CopyFrom(const cUI_NavStore& source, cUI_NavStore& destination);

    std::int32_t GetContext() const { return static_cast<std::int32_t>(word_ & 0x3Fu); }
    void SetContext(std::int32_t v) { word_ = (word_ & ~0x3Fu) | (static_cast<std::uint32_t>(v) & 0x3Fu); }
    std::int32_t GetField() const { return static_cast<std::int32_t>((word_ >> 6) & 0x3FFu); }
    void SetField(std::int32_t v) {
        word_ = (word_ & ~(0x3FFu << 6)) | ((static_cast<std::uint32_t>(v) & 0x3FFu) << 6);
    }
    std::int32_t GetExit() const { return static_cast<std::int32_t>((word_ >> 16) & 0x7Fu); }
    void SetExit(std::int32_t v) {
        word_ = (word_ & ~(0x7Fu << 16)) | ((static_cast<std::uint32_t>(v) & 0x7Fu) << 16);
    }
    bool GetNavBack() const { return (word_ >> 23) & 1u; }
    void SetNavBack(bool v) { SetBit(23, v); }
    bool GetStoreContext() const { return (word_ >> 24) & 1u; }
    void SetStoreContext(bool v) { SetBit(24, v); }
    bool IsRefreshed() const { return (word_ >> 25) & 1u; }
    void SetRefreshed(bool v) { SetBit(25, v); }

    std::int32_t index = 0;
    ObjectRef storedContext{};
    std::int32_t monitor = 0;
    std::uint32_t dataParent = 0;  // id word, memory form
    std::uint32_t focusLink = 0;   // id word, memory form
    void* dataParentCache = nullptr;
    std::int32_t parentSelection = 0;
    std::int32_t dirtyActionGroup = -1;
    std::int32_t autoDirty = 0;
    std::int32_t autoDirtyCounter = 0;

    // The data-parent element in the current scene, or null; the cache is
    // used while the cached element still carries the data parent's id word.
    cUI_Element* GetDataParent();
    // The world object the store's callback works on: a data parent's row
    // (or marked row, or selected object), else the stored context; type 65
    // passes unchanged; an empty result falls back to the owning flow node's
    // context, and without a flow node (and no data parent) to the current user.
    ObjectRef ResolveContext();
    // The element's selected object when it has the wanted type, else the
    // same question asked of its data parent; else the empty reference.
    static ObjectRef FindRefOfType(std::uint8_t type, cUI_Element* element);
    // Runs the registry's callback of (context, field); 0 when there is none.
    // With useOwnRequest a fresh request (no row source) is asked and its row
    // copied back; otherwise the caller's request is filled and asked.
    std::int32_t RunFieldCallback(cUI_FieldRequest& request, bool useOwnRequest);
    // A selection box's request (the request's owner is the box): the box's
    // holder, the context reference, the selected item as the row, mode 1
    // and the queued step. The callback's answer, 0 without a callback.
    std::int32_t RunSelectionBoxCallback(cUI_FieldRequest& request, std::int32_t selectedItem,
                                         std::int32_t queuedStep);
    // Empties the rows, then asks the callback to fill them; 0 without one.
    std::int32_t RunFieldCallbackForSheet(cUI_Element* element, cUI_SheetSource* source);
    // The registry's name record of the store's field.
    const DataNameEntry& GetFieldInfo() const;
    // Gives the focus to the linked element (or its menu's candidate); 0
    // when the link is unset or names no element of the current scene.
    std::int32_t ApplyFocusLink();
    // Counts a check; true on every auto-dirty-th one (never when 0).
    bool CheckAutoDirty();

    // The 36-byte block at the start of the element record.
    void ReadRecord(ByteReader& in);
    void WriteRecord(ByteWriter& out) const;
    // The twelve "m_nds_" keys among the block's direct values.
    void ReadText(R2Block& block);
    void WriteText(R2Tree& writer);

private:
    // The request's owner, its holder, the store's context and index: what
    // every caller of the request cases tells them.
    FieldCallerState CallerState(const cUI_FieldRequest& request);
    void SetBit(int bit, bool v) { word_ = v ? (word_ | (1u << bit)) : (word_ & ~(1u << bit)); }
    std::uint32_t word_ = 0;
};

}  // namespace varnok::ui
