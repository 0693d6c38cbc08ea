/*
 * Stores data-field callbacks in one flat array indexed by context and field, beside two tables of
 * name records. Start reads the name files first and runs the installed registrar only if that
 * worked, so SetRegistrar has to come before Start for any callbacks to arrive this way. Lookups
 * check their indices and answer null, zero or an empty entry when out of range. The most recently
 * constructed registry is the one Instance returns.
 */
#include "ui/runtime/data_registry.h"

#include <algorithm>
#include <memory>

#include "base/byte_io.h"
#include "base/wad_archive.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

cUI_DataRegistry* g_registry = nullptr;
cUI_DataRegistry::Registrar g_registrar = nullptr;
const DataNameEntry kEmptyEntry{};

// Row-major position: context 2, field 5 gives 2 * 706 + 5 = 1417. It does no range check, so
// callers test InTables first.
std::size_t Slot(std::int32_t context, std::int32_t index) {
    return static_cast<std::size_t>(context) * cUI_DataRegistry::kFields + static_cast<std::size_t>(index);
}

// Context 0 is refused here, so the first row of the callback array stays empty.
bool InTables(std::int32_t context, std::int32_t index) {
    return context > 0 && context < cUI_DataRegistry::kContexts && index >= 0 &&
           index < cUI_DataRegistry::kFields;
}

// The whole file, or false when it is missing or empty.
// Through the UI's archive (a loose file first), or loose files only when
// the UI has no archive.
bool LoadFile(const char* path, std::vector<std::uint8_t>* out) {
    cUI_System* system = cUI_System::Instance();
    WadArchive looseFiles;  // closed: serves loose files only
    WadArchive* archive = system && system->Archive() ? system->Archive() : &looseFiles;
    std::int32_t size = 0;
    // The array form of unique_ptr frees the loaded buffer on every return; on failure *out keeps
    // its old contents.
    std::unique_ptr<std::uint8_t[]> data(archive->LoadFile(path, size));
    if (!data) return false;
    out->assign(data.get(), data.get() + size);
    return true;
}

}  // namespace

cUI_DataRegistry::cUI_DataRegistry()
    : callbacks_(static_cast<std::size_t>(kContexts) * kFields, nullptr),
      userData_(static_cast<std::size_t>(kContexts) * kFields, 0) {
    Clear();
    g_registry = this;
}

cUI_DataRegistry::~cUI_DataRegistry() {
    Clear();
    // A newer registry may have replaced this one, and its pointer must survive this destructor.
    if (g_registry == this) g_registry = nullptr;
}

cUI_DataRegistry* cUI_DataRegistry::Instance() {
    return g_registry;
}

void cUI_DataRegistry::SetRegistrar(Registrar registrar) {
    g_registrar = registrar;
}

std::int32_t cUI_DataRegistry::RegisterField(std::int32_t context, std::int32_t index,
                                             DataFieldCallback callback, std::uint32_t userData) {
    // The range test comes first because the occupied-slot test indexes the array.
    if (!InTables(context, index) || !callback || callbacks_[Slot(context, index)]) return 0;
    callbacks_[Slot(context, index)] = callback;
    userData_[Slot(context, index)] = userData;
    return 1;
}

DataFieldCallback cUI_DataRegistry::GetCallback(std::int32_t context, std::int32_t index) const {
    return InTables(context, index) ? callbacks_[Slot(context, index)] : nullptr;
}

std::uint32_t cUI_DataRegistry::UserData(std::int32_t context, std::int32_t index) const {
    return InTables(context, index) ? userData_[Slot(context, index)] : 0;
}

const DataNameEntry& cUI_DataRegistry::FieldEntry(std::uint32_t fieldId) const {
    // Field id 0x142 has context 2 in its low six bits and field 5 above them. Ten bits can hold
    // up to 1023, so Field answers 706..1023 with the empty entry.
    return Field(static_cast<std::int32_t>((fieldId >> 6) & 0x3FFu));
}

const DataNameEntry& cUI_DataRegistry::Context(std::int32_t index) const {
    return index >= 0 && index < kContexts ? contexts_[static_cast<std::size_t>(index)] : kEmptyEntry;
}

const DataNameEntry& cUI_DataRegistry::Field(std::int32_t index) const {
    return index >= 0 && index < kFields ? fields_[static_cast<std::size_t>(index)] : kEmptyEntry;
}

std::int32_t cUI_DataRegistry::ConsumeBudget(std::int32_t n) {
    // All or nothing: with 20 of 25 used, a request for 6 is refused and leaves 20, while a later
    // request for 5 still fits.
    if (used_ + n > budget_) return 0;
    used_ += n;
    return 1;
}

std::int32_t cUI_DataRegistry::ReadNameRecords(std::span<const std::uint8_t> bytes, bool contexts) {
    ByteReader in(bytes);
    in.skip(8);
    std::int32_t count = in.i32();
    in.skip(4);
    if (!in.ok()) return 0;
    // The count is held to the records the bytes hold.
    const auto present = static_cast<std::int64_t>(in.remaining() / kNameRecordBytes);
    // A 36-byte file leaves 20 bytes after the header, so at most two records are read. A negative
    // count reads none and still returns 1.
    if (count > present) count = static_cast<std::int32_t>(present);
    for (std::int32_t i = 0; i < count; ++i) {
        DataNameEntry entry;
        entry.nameWord = in.u32();
        entry.idWord = in.u32();
        // Indices beyond the 34 contexts or 706 fields name no entry.
        if (contexts) {
            const std::uint32_t index = entry.idWord & 0x3Fu;
            // When two records carry the same index, the later one replaces the earlier.
            if (index < static_cast<std::uint32_t>(kContexts)) contexts_[index] = entry;
        } else {
            const std::uint32_t index = entry.idWord & 0x3FFu;
            if (index < static_cast<std::uint32_t>(kFields)) fields_[index] = entry;
        }
    }
    return 1;
}

// Stops at the first failure and keeps what was read before it, so a result of 0 can leave the
// context table filled. With 13 the field string files are not tried.
std::int32_t cUI_DataRegistry::LoadNames() {
    std::vector<std::uint8_t> bytes;
    if (!LoadFile(kContextNames, &bytes) || !ReadNameRecords(bytes, true)) return 0;
    if (!LoadFile(kContextStrings, &contextStrings_) || !LoadFile(kContextOffsets, &contextOffsets_))
        return 0;
    if (!LoadFile(kFieldNames, &bytes)) return 13;
    if (!ReadNameRecords(bytes, false)) return 0;
    if (!LoadFile(kFieldStrings, &fieldStrings_) || !LoadFile(kFieldOffsets, &fieldOffsets_)) return 0;
    return 1;
}

std::int32_t cUI_DataRegistry::RegisterAll() {
    if (g_registrar) g_registrar(*this);
    return 1;
}

std::int32_t cUI_DataRegistry::Start() {
    if (LoadNames() == 0) return 0;
    return RegisterAll();
}

void cUI_DataRegistry::Clear() {
    contexts_.fill(DataNameEntry{});
    fields_.fill(DataNameEntry{});
    contextStrings_.clear();
    contextOffsets_.clear();
    fieldStrings_.clear();
    fieldOffsets_.clear();
    currentObject = ObjectRef{};
    ResetFrameBudget();
    // RegisterField refuses occupied slots, so they must be nulled before callbacks can be
    // registered again.
    std::fill(callbacks_.begin(), callbacks_.end(), nullptr);
    navStore_.Reset();
}

}  // namespace varnok::ui
