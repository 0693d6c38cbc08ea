/*
 * Gives the timed UI actions their numeric codes, categories and stored records, and supplies
 * cloning, copying and resetting once, through a base template that each kind derives from with
 * itself as parameter. An action is made by its code, filled from a text tree or a binary stream,
 * and then driven through Update with the clock value. The template reaches into the derived class
 * for its record and run-state reset, so a kind must provide a Data type, a member named data and
 * a default constructor. Records can be shared by several kinds, so a changed default or field may
 * affect more than one.
 */
#pragma once
// The thirty kinds of timed actions. Transform kinds place, turn and scale
// the action's element (ani_transform.cpp); appearance kinds change its
// colours, layer, picture and text (ani_appearance.cpp); control kinds jump
// and stop clocks, send messages, re-parent elements and move through the
// flow chart (ani_control.cpp); sound kinds play samples and streams
// (ani_sound.cpp).
//
// Every kind keeps its stored fields in one `Data` record (copied whole by
// CopyTo and restored by Reset); run-time state lives beside it.

#include <array>
#include <cstdint>
#include <string>

#include "ui/elements/element.h"
#include "ui/runtime/ani.h"

namespace varnok {
// Declared without a definition, because a pointer to it is all this header stores; no sound
// library header is needed here.
struct FSOUND_SAMPLE;
}

namespace varnok::ui {

// A declaration is enough, as cUI_Ani_Exit keeps only a pointer to a node.
class cFR_Node;

// Categories of the kinds.
inline constexpr std::int32_t kAniCatPosition = 1;
// A category groups several kinds. It is given as the last template argument of cUI_AniKind, apart
// from the kind code, so two kinds may share a category but not a code.
inline constexpr std::int32_t kAniCatRotation = 2;
inline constexpr std::int32_t kAniCatScale = 3;
inline constexpr std::int32_t kAniCatColour = 4;
inline constexpr std::int32_t kAniCatElement = 5;
inline constexpr std::int32_t kAniCatBitmap = 6;
inline constexpr std::int32_t kAniCatSound = 7;
inline constexpr std::int32_t kAniCatMessage = 8;
inline constexpr std::int32_t kAniCatFlow = 9;

// The eased motion profile between s and e for clock value `now` over the
// window [start, end]: an ease-in phase ending at in/255 of the duration, a
// cruise at constant speed and an ease-out phase from out/255. Before the
// window s; after it (at its end too when endInclusive) e; a window of no
// length gives e.
float MotionProfile(float s, float e, float now, std::int32_t start, std::int32_t end, std::uint8_t in,
                    std::uint8_t out, bool endInclusive = false);
// One colour channel through the profile on fractions of 255, back to a
// byte as (fraction x 255 + 0.5) truncated, low 8 bits kept.
std::uint8_t ProfileChannel(std::uint8_t s, std::uint8_t e, float now, std::int32_t start, std::int32_t end,
                            std::uint8_t in, std::uint8_t out);

// The shared machinery of a kind: its code and category, Clone, Reset and
// CopyTo over the kind's Data record.
template <class Self, std::int32_t KindCode, std::int32_t CategoryCode>
class cUI_AniKind : public cUI_Ani {
public:
    // Makes the code available from the type alone, without an object.
    static constexpr std::int32_t kKind = KindCode;
    // Runs while the base is being built, so code and category are in place before the constructor
    // of a kind adds anything.
    cUI_AniKind() { SetKind(KindCode, CategoryCode); }
    // Makes a default-built object of the same kind and fills it through CopyTo. Run-time state
    // therefore starts fresh in the copy, and the caller receives a plain pointer that it has to
    // own.
    cUI_Ani* Clone() const override {
        auto* copy = new Self();
        CopyTo(*this, *copy);
        return copy;
    }
    // Puts the base back first, then the record to its defaults, then the run state. Data{} uses
    // the initialisers in each record, so those are the values after a reset as well as after
    // construction.
    void Reset() override {
        cUI_Ani::Reset();
        static_cast<Self*>(this)->data = typename Self::Data{};
        // The call goes through Self, so a ResetRunState declared in the kind hides the empty one
        // below. It is not virtual: calling it through the template type would run the empty
        // version.
        static_cast<Self*>(this)->ResetRunState();
    }
    // Works on its two arguments, not on the object it is called on. Both must be of kind Self;
    // otherwise nothing is copied and nothing is reported.
    void CopyTo(const cUI_Ani& source, cUI_Ani& destination) const override {
        const auto* from = dynamic_cast<const Self*>(&source);
        auto* to = dynamic_cast<Self*>(&destination);
        // The last test also makes copying an action onto itself do nothing.
        if (from == nullptr || to == nullptr || from == to) return;
        // Base fields first, then the record. Members beside data, such as a sound channel, are
        // left as they are in the destination.
        CopyBase(source, destination);
        to->data = from->data;
    }
    // Run-time state back to its start (kinds that have some hide this).
    void ResetRunState() {}
};

// An empty record for the kinds without fields.
struct NoAniData {};

// ---- transforms ----

struct AniMotionData {
    // Shared by Move and Rotate_To, so a change of field or default here reaches both.
    Float3 start{};
    Float3 dest{};
    // The easing limits are parts of 255 of the duration. With easeIn 51 and easeOut 204 over a
    // window of 100, the ease-in ends at 20 and the ease-out begins at 80. The defaults 0 and 255
    // leave no easing phases, so the motion runs at constant speed.
    std::uint8_t easeIn = 0;
    std::uint8_t easeOut = 255;
};

class cUI_Ani_Move : public cUI_AniKind<cUI_Ani_Move, 1, kAniCatPosition> {
public:
    using Data = AniMotionData;
    std::int32_t Update(float now, float dt) override;
    Data data;

protected:
    // The first pair handles the keyed text form, the second the binary form. A new field has to
    // be added to all four functions to survive both, and the binary pair must agree on order and
    // width.
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// The same record as Move under another code and category; only the functions declared here tell
// them apart.
class cUI_Ani_Rotate_To : public cUI_AniKind<cUI_Ani_Rotate_To, 6, kAniCatRotation> {
public:
    using Data = AniMotionData;
    std::int32_t Update(float now, float dt) override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// Shared by Set_Pos and Set_Rotation. There is one value and no easing, since these kinds set
// instead of moving between two ends.
struct AniVectorData {
    Float3 value{};
};
struct AniScaleVectorData {
    // A separate record because of this default: a scale left unset must be 1 on each axis, where
    // the zeros of AniVectorData would shrink the element to nothing.
    Float3 value{1, 1, 1};
};

class cUI_Ani_Set_Pos : public cUI_AniKind<cUI_Ani_Set_Pos, 2, kAniCatPosition> {
public:
    using Data = AniVectorData;
    std::int32_t Update(float now, float dt) override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class cUI_Ani_Set_Rotation : public cUI_AniKind<cUI_Ani_Set_Rotation, 4, kAniCatRotation> {
public:
    using Data = AniVectorData;
    std::int32_t Update(float now, float dt) override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// Uses the record that starts at 1, so a reset action sets the neutral scale.
class cUI_Ani_Set_Scale : public cUI_AniKind<cUI_Ani_Set_Scale, 7, kAniCatScale> {
public:
    using Data = AniScaleVectorData;
    std::int32_t Update(float now, float dt) override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class ANI_Add_Delta_Pos : public cUI_AniKind<ANI_Add_Delta_Pos, 3, kAniCatPosition> {
public:
    // Holds a base and a difference, where AniMotionData holds two end points. The easing bytes
    // have the same meaning and defaults as there.
    struct Data {
        Float3 basePos{};
        Float3 delta{};
        std::uint8_t easeIn = 0;
        std::uint8_t easeOut = 255;
    };
    std::int32_t Update(float now, float dt) override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class ANI_Add_Delta_Angle : public cUI_AniKind<ANI_Add_Delta_Angle, 5, kAniCatRotation> {
public:
    using Data = NoAniData;
    // Empty, but still required: Reset and CopyTo in the template assign to this member for every
    // kind. This kind declares no Update or read and write functions, so those of cUI_Ani apply.
    Data data;
};

class cUI_Ani_Scale_To : public cUI_AniKind<cUI_Ani_Scale_To, 8, kAniCatScale> {
public:
    struct Data {
        // Start and target have equal defaults, so an action with nothing filled in describes no
        // change of size.
        Float3 start{1, 1, 1};
        Float3 target{1, 1, 1};
        std::uint8_t easeIn = 0;
        std::uint8_t easeOut = 255;
        std::uint8_t flags = 0;  // bit 0: set_start_to_end
        float targetXFactor = 1.0f;
    };
    std::int32_t Update(float now, float dt) override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// ---- appearance ----

inline constexpr Colour4 kAniWhite{255, 255, 255, 255};
// Differs from kAniWhite in the fourth component only. A default ANI_Colour therefore runs that
// channel from 255 to 0, while the other three stay at 255.
inline constexpr Colour4 kAniClearWhite{255, 255, 255, 0};

class cUI_Ani_Set_Colour : public cUI_AniKind<cUI_Ani_Set_Colour, 9, kAniCatColour> {
public:
    struct Data {
        // The four defaults are equal, so an untouched action already meets the condition for the
        // single-colour record below.
        std::array<Colour4, 4> colours{kAniWhite, kAniWhite, kAniWhite, kAniWhite};
    };
    std::int32_t Update(float now, float dt) override;
    // Four equal colours are written as a single-colour record (kind 29).
    void WriteBinary(ByteWriter& out) const override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// The compact partner of kind 9. An action with four equal colours carries code 29 once saved in
// binary, so code that looks for set-colour actions has to expect both kinds.
class cUI_Ani_Set_Colour_Single : public cUI_AniKind<cUI_Ani_Set_Colour_Single, 29, kAniCatColour> {
public:
    struct Data {
        Colour4 colour = kAniWhite;
    };
    std::int32_t Update(float now, float dt) override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class ANI_Colour : public cUI_AniKind<ANI_Colour, 10, kAniCatColour> {
public:
    struct Data {
        // Start and end are each uniform by default, though different from one another. That is
        // enough for the kind-30 form, which needs one colour per end.
        std::array<Colour4, 4> start{kAniWhite, kAniWhite, kAniWhite, kAniWhite};
        std::array<Colour4, 4> end{kAniClearWhite, kAniClearWhite, kAniClearWhite, kAniClearWhite};
        std::uint8_t easeIn = 0;
        std::uint8_t easeOut = 255;
    };
    std::int32_t Update(float now, float dt) override;
    // Uniform start and end colours are written as a kind-30 record.
    void WriteBinary(ByteWriter& out) const override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// The compact partner of kind 10, with one colour at each end and the same easing bytes.
class ANI_Colour_Single : public cUI_AniKind<ANI_Colour_Single, 30, kAniCatColour> {
public:
    struct Data {
        Colour4 start = kAniWhite;
        Colour4 end = kAniClearWhite;
        std::uint8_t easeIn = 0;
        std::uint8_t easeOut = 255;
    };
    std::int32_t Update(float now, float dt) override;
    // The colour at clock value now.
    Colour4 ColourAt(float now) const;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// Counts as a position kind, although its record is a single layer number.
class cUI_Ani_Set_Layer : public cUI_AniKind<cUI_Ani_Set_Layer, 19, kAniCatPosition> {
public:
    struct Data {
        std::uint8_t layer = 5;
    };
    std::int32_t Update(float now, float dt) override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// Keeps the name as stored and derives the reduced picture name on request. PictureName is const,
// so asking for it does not alter what is saved.
class cUI_Ani_Set_BMP : public cUI_AniKind<cUI_Ani_Set_BMP, 12, kAniCatBitmap> {
public:
    static constexpr std::size_t kNameChars = 13;
    struct Data {
        std::string name;  // at most 13 characters
    };
    std::int32_t Update(float now, float dt) override;
    // The picture name the element is given: lower case, without folder and
    // without extension.
    std::string PictureName() const;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class cUI_Ani_Set_Char : public cUI_AniKind<cUI_Ani_Set_Char, 15, kAniCatElement> {
public:
    static constexpr std::size_t kStringChars = 127;
    static constexpr std::size_t kStringBytes = 68;
    struct Data {
        std::string string = "Not Def";
        // The default 20 sets only the speed part: 20 / 100 = 0.2, with style 0, justification 0
        // and capitals off.
        std::uint32_t packed = 20;  // bits 0-25 speed x 100, 26-28 style, 29-30 justification, 31 capitals
        std::uint8_t fontIndex = 0;
    };
    std::int32_t Update(float now, float dt) override;
    // The low 26 bits count hundredths. In 0xA8000096 they are 150, so the speed is 1.5; the same
    // word gives style 2, justification 1 and capitals on.
    float Speed() const { return static_cast<float>(data.packed & 0x3FFFFFFu) / 100.0f; }
    // Three bits, so the result lies between 0 and 7.
    std::int32_t DrawStyle() const { return static_cast<std::int32_t>((data.packed >> 26) & 7u); }
    // Two bits, so the result lies between 0 and 3.
    std::int32_t Justification() const { return static_cast<std::int32_t>((data.packed >> 29) & 3u); }
    bool Capitals() const { return (data.packed >> 31) != 0; }
    // Takes all four parts at once; to change one of them, pass the present values of the others.
    void SetPacked(float speed, std::int32_t style, std::int32_t justification, bool capitals);
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class cUI_Ani_Text_Set : public cUI_AniKind<cUI_Ani_Text_Set, 26, kAniCatElement> {
public:
    static constexpr std::size_t kTextBytes = 32;
    static constexpr std::size_t kAppendLimit = 8;
    struct Data {
        std::uint32_t item = 0;  // memory form
        std::string text;
        std::uint8_t flags = 0;  // bit 0 deleteprev, bit 1 deleteall
    };
    std::int32_t Update(float now, float dt) override;
    // Needed because item is an id word in memory form, which must follow its element when that
    // element's word changes.
    void ReplaceTarget(std::uint32_t oldWord, std::uint32_t newWord) override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// ---- control and flow ----

class cUI_Ani_Set_Parent : public cUI_AniKind<cUI_Ani_Set_Parent, 11, kAniCatElement> {
public:
    struct Data {
        // Word 0 finds no element, so an action left at its default re-parents nothing.
        std::uint32_t parent = 0;
    };
    std::int32_t Update(float now, float dt) override;
    std::int32_t LogIfTargets(std::uint32_t word) const override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class cUI_Ani_Time_Goto : public cUI_AniKind<cUI_Ani_Time_Goto, 13, kAniCatFlow> {
public:
    struct Data {
        // Held in 16 bits in memory but written as 32 in the binary form; reading takes the low
        // half.
        std::int16_t time = 0;
    };
    std::int32_t Update(float now, float dt) override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class cUI_Ani_Time_Stop : public cUI_AniKind<cUI_Ani_Time_Stop, 14, kAniCatFlow> {
public:
    // The two fields together name the event to stop: the element that receives, and the message
    // code that the event answers to.
    struct Data {
        std::uint32_t receiver = 0;
        std::int16_t message = 0;
    };
    std::int32_t Update(float now, float dt) override;
    std::int32_t LogIfTargets(std::uint32_t word) const override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class cUI_Ani_Log_NOP : public cUI_AniKind<cUI_Ani_Log_NOP, 16, kAniCatFlow> {
public:
    using Data = NoAniData;
    std::int32_t Update(float now, float dt) override;
    Data data;
};

// The message fields shared by the send-message and set-time kinds: bits
// 0-9 the message code, bit 10 imm (sending only), bits 11-18 the scope.
struct AniMessageData {
    std::uint32_t receiver = 0;
    std::int16_t grouping = -1;
    // A negative time means that the receiving event's clock is not to be set; 0 is a real time
    // and rewinds it.
    std::int16_t time = -1;
    std::uint32_t bits = 0;
    // For bits 0x1C12 the message is 0x12, Imm is true and Dir is 3.
    std::int32_t Message() const { return static_cast<std::int32_t>(bits & 0x3FFu); }
    bool Imm() const { return (bits >> 10) & 1u; }
    std::uint32_t Dir() const { return (bits >> 11) & 0xFFu; }
    // Bit 8 is set beside the scope byte, so the word is not 0 even for scope 0: scope 3 gives
    // 0x103.
    std::uint32_t ScopeWord() const { return Dir() | 0x100u; }
};

class cUI_Ani_Log_Send : public cUI_AniKind<cUI_Ani_Log_Send, 17, kAniCatMessage> {
public:
    using Data = AniMessageData;  // time: s_time
    std::int32_t Update(float now, float dt) override;
    void ReplaceTarget(std::uint32_t oldWord, std::uint32_t newWord) override;
    std::int32_t LogIfTargets(std::uint32_t word) const override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class ANI_ExtSetTime : public cUI_AniKind<ANI_ExtSetTime, 18, kAniCatFlow> {
public:
    // Derives from the shared record just to start time at 0 instead of -1. The common read and
    // write helpers take the base type, so they serve both kinds.
    struct Data : AniMessageData {
        Data() { time = 0; }  // rec_time
    };
    std::int32_t Update(float now, float dt) override;
    void ReplaceTarget(std::uint32_t oldWord, std::uint32_t newWord) override;
    std::int32_t LogIfTargets(std::uint32_t word) const override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class cUI_Ani_Exit : public cUI_AniKind<cUI_Ani_Exit, 20, kAniCatFlow> {
public:
    struct Data {
        std::int32_t outIndex = 0;
        // Not part of either saved form, which hold outIndex alone. At 0 it lets an If node be
        // evaluated afresh.
        std::int16_t pending = 0;
    };
    std::int32_t Update(float now, float dt) override;
    // Hides the empty version of the template and is called by its Reset, so a reset action
    // forgets a question that was still waiting.
    void ResetRunState() { pendingNode = nullptr; }
    Data data;
    // The If node whose question answered "pending" (not owned, not copied).
    cFR_Node* pendingNode = nullptr;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// The reverse of Set_Parent: the action's own element becomes the parent of the element named
// here, which is also given a position.
class cUI_Ani_Set_Child : public cUI_AniKind<cUI_Ani_Set_Child, 23, kAniCatElement> {
public:
    struct Data {
        std::uint32_t child = 0;
        Float3 position{};
    };
    std::int32_t Update(float now, float dt) override;
    void ReplaceTarget(std::uint32_t oldWord, std::uint32_t newWord) override;
    std::int32_t LogIfTargets(std::uint32_t word) const override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class ANI_Activate : public cUI_AniKind<ANI_Activate, 24, kAniCatElement> {
public:
    struct Data {
        // If this is not a valid element reference, the action applies to its own element.
        std::uint32_t receiver = 0;
        // Any value other than 0 shows the element, so the default hides it.
        std::int32_t state = 0;
    };
    std::int32_t Update(float now, float dt) override;
    void ReplaceTarget(std::uint32_t oldWord, std::uint32_t newWord) override;
    std::int32_t LogIfTargets(std::uint32_t word) const override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// Needs no fields, because the menu manager supplies the menu to return to.
class cUI_Ani_Nav_Back : public cUI_AniKind<cUI_Ani_Nav_Back, 27, kAniCatFlow> {
public:
    using Data = NoAniData;
    std::int32_t Update(float now, float dt) override;
    Data data;
};

// Needs no fields, because the exception to close is found by comparing menu scenes with the
// current one.
class cUI_Ani_Exit_Exception : public cUI_AniKind<cUI_Ani_Exit_Exception, 28, kAniCatFlow> {
public:
    using Data = NoAniData;
    std::int32_t Update(float now, float dt) override;
    Data data;
};

// ---- sound ----

class cUI_Ani_Sound : public cUI_AniKind<cUI_Ani_Sound, 32, kAniCatSound> {
public:
    struct Data {
        std::int16_t index = -1;
        // Copied as a pointer together with the record, so clones refer to the same sample and
        // none of them may free it.
        FSOUND_SAMPLE* sample = nullptr;  // the bank's, resolved on reading
        // Start and end are equal by default for volume and for pan, so neither changes over the
        // window. Pan 127 lies in the middle of the byte range.
        std::uint8_t startVol = 255;
        std::uint8_t endVol = 255;
        std::uint8_t startPan = 127;
        std::uint8_t endPan = 127;
        bool looping = false;
    };
    std::int32_t Update(float now, float dt) override;
    // This is the one kind in the header that overrides PostUpdate and StopSound, matching the
    // playing channel it keeps as run-time state.
    std::int32_t PostUpdate(float now) override;
    void StopSound() override;
    // Forgets the channel number without stopping the channel; stopping is the job of StopSound,
    // which needs that number.
    void ResetRunState() {
        channel = -1;
        started = false;
    }
    Data data;
    // -1 means that no channel is held. A clone starts this way, so it does not take over the
    // channel of its source.
    std::int32_t channel = -1;
    bool started = false;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

class cUI_Ani_StreamSound : public cUI_AniKind<cUI_Ani_StreamSound, 33, kAniCatSound> {
public:
    static constexpr std::size_t kNameChars = 8;
    struct Data {
        std::string fileName;  // at most 8 characters
        std::uint8_t vol = 255;
        // Looping is on by default here, while cUI_Ani_Sound starts with it off.
        std::uint8_t loop = 1;
    };
    std::int32_t Update(float now, float dt) override;
    Data data;

protected:
    void WriteKeys(R2Tree& w) const override;
    void ReadKeys(R2Block& b) override;
    void WriteData(ByteWriter& out) const override;
    void ReadData(ByteReader& in) override;
};

// Carries no fields, so the action itself does not name a particular sound to stop.
class cUI_Ani_StopSound : public cUI_AniKind<cUI_Ani_StopSound, 34, kAniCatSound> {
public:
    using Data = NoAniData;
    std::int32_t Update(float now, float dt) override;
    Data data;
};

// The factories: a new action of the kind with its constructor's defaults,
// or null for a code that names no kind (0, 21, 22, 25, 31, 35 and above).
cUI_Ani* CreateAniOfKind(std::int32_t kind);

}  // namespace varnok::ui
