#pragma once
// The base of every object of the competition system: competitions ('?'
// nodes) and links ('@' nodes). A node has its own typed reference and
// entries: first the outputs read from the competition system file, which
// route clubs by final table position to other nodes; after the file is
// connected, the input entries that other competitions' outputs made, which
// the draw walks.

#include <cstdint>
#include <vector>

#include "base/object_ref.h"
#include "base/packed_date.h"
#include "base/packed_field.h"

namespace varnok {

class ByteReader;
class R2Block;

// One output or input entry.
//   routing: bits 0-9 question number (inputs only; 0 none), 10-17 first
//   table position, 18-25 last table position, 26-27 command, 28-31 plug index.
struct NodeEntry {
    using QuestionField = PackedField<0, 10>;
    using FirstPositionField = PackedField<10, 8>;
    using LastPositionField = PackedField<18, 8>;
    using CommandField = PackedField<26, 2>;
    using PlugField = PackedField<28, 4>;

    // The target node (output) or the source competition (input).
    std::uint16_t nodeId = 0;
    std::uint8_t typeChar = 0;
    std::uint32_t routing = 0;

    std::uint32_t Question() const { return QuestionField::Get(routing); }
    std::uint32_t FirstPosition() const { return FirstPositionField::Get(routing); }
    std::uint32_t LastPosition() const { return LastPositionField::Get(routing); }
    std::uint32_t Command() const { return CommandField::Get(routing); }
    std::uint32_t Plug() const { return PlugField::Get(routing); }
};

class CompetitionNode {
public:
    // Type numbers of the competition system file.
    static constexpr std::uint32_t kFileTypeCompetition = 1;
    static constexpr std::uint32_t kFileTypeLink = 4;

    CompetitionNode() = default;
    virtual ~CompetitionNode() = default;
    CompetitionNode(const CompetitionNode&) = delete;
    CompetitionNode& operator=(const CompetitionNode&) = delete;

    // Own reference cleared, entries freed (the input list stays).
    virtual void Reset();
    // The node's daily reaction; non-zero stops the competition system's tick.
    virtual std::int32_t DailyTick(PackedDate today);
    ObjectRef GetRef() const { return ref_; }
    void SetRef(ObjectRef ref) { ref_ = ref; }
    bool IsCompetition() const { return ref_.type == ObjectType::kCompetitionNode; }
    bool IsLink() const { return ref_.type == ObjectType::kCompetitionLink; }
    // True for a node that is not a competition (competitions decide by
    // their definition).
    virtual bool IsActive() const { return true; }
    // The node's r2 text block: "object" with "id", and "outputs". False for
    // a null or empty block or one without "object".
    virtual bool ReadText(R2Block* block);
    // The node's record of the competition system file at the reader's
    // position (see competition_system.h); false when the record is
    // malformed or runs past the file. The reader then stands somewhere
    // inside the record.
    virtual bool ReadBinary(ByteReader& in);
    virtual std::uint32_t Checksum() const { return 0; }

    const std::vector<NodeEntry>& GetInputs() const { return entries_; }
    std::int32_t GetInputCount() const { return static_cast<std::int32_t>(entries_.size()); }
    // The inputs gathered while the file is connected, front first.
    const std::vector<NodeEntry>& GetInputList() const { return inputList_; }
    // Puts an entry at the front of the input list.
    void PushInput(const NodeEntry& entry);
    // Makes one input entry in the target of every output (see
    // CompetitionSystem). 1, or 0 at the first output that cannot be
    // connected (the rest are not connected).
    std::int32_t ConnectOutputs();
    // The first entry whose plug index is `plug`, or null.
    const NodeEntry* FindInputByIndex(std::uint32_t plug) const;
    // The input list becomes the entry array (list order kept); the list is emptied.
    void BuildInputArray();
    // Replaces the entries (outputs before connection).
    void SetEntries(std::vector<NodeEntry> entries) { entries_ = std::move(entries); }

    // The type character of a file type number: '?' for 1, '@' for 4, else 0.
    static std::uint8_t TypeCharOf(std::uint32_t typeNumber);
    // The typed id word of the file and text forms: bits 0-15 id, 24-31 type number.
    static ObjectRef RefFromTypedId(std::uint32_t typedId);
    static std::uint32_t TypedIdOf(ObjectRef ref);

protected:
    // The common start of a record: typed id, the block and the outputs are
    // read by the competition and link readers in their order.
    bool ReadOutputs(ByteReader& in, std::int32_t count);

    ObjectRef ref_;
    std::vector<NodeEntry> entries_;
    std::vector<NodeEntry> inputList_;
};

// A link: passes its qualification question on to the entries routed
// through it while the file is connected; deleted after connection.
class CompetitionLink : public CompetitionNode {
public:
    void Reset() override;
    // The node's text form, then "q_index" (default 0).
    bool ReadText(R2Block* block) override;
    bool ReadBinary(ByteReader& in) override;
    std::uint32_t QIndex() const { return qIndex_; }

private:
    std::uint32_t qIndex_ = 0;
};

}  // namespace varnok
