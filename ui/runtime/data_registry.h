#pragma once
// cUI_DataRegistry: maps each data-field id (bits 0-5 context 1..33, bits
// 6-15 field index 0..705) to the callback that turns world data into what an
// element shows. It also keeps the context and field name tables read from
// "ASSETS\WORLD\N_CONT.*" and "ASSETS\WORLD\N_FIELD.*", the object the user
// last chose in a list, and the per-frame refresh budget.
//
// Name files ("N_CONT.BIN", "N_FIELD.BIN"), little-endian: 8 bytes not read,
// record count (int32), 4 bytes not read, then 8-byte records {name word,
// id word}; the entry index is id & 0x3f (contexts) or id & 0x3ff (fields).

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/object_ref.h"
#include "ui/elements/nav_store.h"

namespace varnok::ui {

struct cUI_FieldRequest;
// A data-field callback: 1 done, 0 no data, 20 not applicable.
using DataFieldCallback = std::int32_t (*)(cUI_FieldRequest* request);

struct DataNameEntry {
    std::uint32_t nameWord = 0;
    std::uint32_t idWord = 0;  // contexts: the id word; fields: the info word
};

class cUI_DataRegistry {
public:
    static constexpr std::int32_t kContexts = 34;
    static constexpr std::int32_t kFields = 706;
    static constexpr std::int32_t kFrameBudget = 25;
    static constexpr std::size_t kNameHeaderBytes = 16;
    static constexpr std::size_t kNameRecordBytes = 8;
    // Field info bits.
    static constexpr std::uint32_t kListField = 1u << 20;
    static constexpr std::uint32_t kIndexField = 1u << 22;

    static constexpr const char* kContextNames = "ASSETS\\WORLD\\N_CONT.BIN";
    static constexpr const char* kContextStrings = "ASSETS\\WORLD\\N_CONT.SIN";
    static constexpr const char* kContextOffsets = "ASSETS\\WORLD\\N_CONT.SOF";
    static constexpr const char* kFieldNames = "ASSETS\\WORLD\\N_FIELD.BIN";
    static constexpr const char* kFieldStrings = "ASSETS\\WORLD\\N_FIELD.SIN";
    static constexpr const char* kFieldOffsets = "ASSETS\\WORLD\\N_FIELD.SOF";

    // Registers every data-field callback of the game through RegisterField.
    using Registrar = void (*)(cUI_DataRegistry& registry);

    cUI_DataRegistry();
    ~cUI_DataRegistry();
    cUI_DataRegistry(const cUI_DataRegistry&) = delete;
    cUI_DataRegistry& operator=(const cUI_DataRegistry&) = delete;

    // The live registry, or null.
    static cUI_DataRegistry* Instance();

    // 0 for a context outside 1..33, an index outside 0..705, a null callback
    // or an occupied slot (the first registration wins); else 1.
    std::int32_t RegisterField(std::int32_t context, std::int32_t index, DataFieldCallback callback,
                               std::uint32_t userData);
    // The callback of a slot, or null (empty slot, indices out of range).
    DataFieldCallback GetCallback(std::int32_t context, std::int32_t index) const;
    DataFieldCallback GetCallbackOfField(std::uint32_t fieldId) const {
        return GetCallback(static_cast<std::int32_t>(fieldId & 0x3Fu),
                           static_cast<std::int32_t>((fieldId >> 6) & 0x3FFu));
    }
    std::uint32_t UserData(std::int32_t context, std::int32_t index) const;

    // The context entry of bits 0-5 and the field entry of bits 6-15 of a
    // field id (an empty entry beyond the tables).
    const DataNameEntry& FieldEntry(std::uint32_t fieldId) const;
    const DataNameEntry& Context(std::int32_t index) const;
    const DataNameEntry& Field(std::int32_t index) const;

    void ResetFrameBudget() {
        budget_ = kFrameBudget;
        used_ = 0;
    }
    // 0 (nothing changes) when used + n would exceed the budget; else 1.
    std::int32_t ConsumeBudget(std::int32_t n);
    std::int32_t BudgetUsed() const { return used_; }

    // Reads the name files: 0 when N_CONT.BIN or one of the four string
    // files is missing or bad, 13 when only N_FIELD.BIN is missing, else 1.
    std::int32_t LoadNames();
    // Copies the records of one name file into the context (contexts set) or
    // field table. Records whose index lies outside the table are skipped and
    // a count beyond the bytes is held to the records present. 0 for bytes
    // shorter than the header, else 1.
    std::int32_t ReadNameRecords(std::span<const std::uint8_t> bytes, bool contexts);
    // Calls the installed registrar. 1.
    std::int32_t RegisterAll();
    // LoadNames, then RegisterAll when names loaded (13 counts as loaded).
    std::int32_t Start();
    // Empties every table, the string blocks, the current object, the
    // callbacks and the navigation data store; budget restored.
    void Clear();

    // The registrar RegisterAll calls (the front end's table of registrars).
    static void SetRegistrar(Registrar registrar);

    ObjectRef currentObject{};
    cUI_NavStore& NavStore() { return navStore_; }

private:
    std::vector<DataFieldCallback> callbacks_;
    std::vector<std::uint32_t> userData_;
    cUI_NavStore navStore_;
    std::array<DataNameEntry, kContexts> contexts_{};
    std::vector<std::uint8_t> contextStrings_, contextOffsets_;
    std::array<DataNameEntry, kFields> fields_{};
    std::vector<std::uint8_t> fieldStrings_, fieldOffsets_;
    std::int32_t budget_ = kFrameBudget;
    std::int32_t used_ = 0;
};

}  // namespace varnok::ui
