#pragma once
// The human user's stadium project: his club can rebuild its ground to one
// of six size levels. The project runs day by day once the user asks the
// board: the board's answer, planning and design, the start of works with a
// risk of cancellation, building time with random delays, completion and
// the opening, each step announced to the user by his chairman. His answers
// to messages 1018, 1042 and 1045 move it on or end it.
//
// One project lives in the world; it is saved as the one 76-byte record of
// the chunk "USERSTAD".

#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"
#include "inbox/message_ids.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class GameClock;
class SaveImage;
class Stadium;

// The figures of the six levels: seats (levels 7 and 8 are the two extra
// ground models), the cost quoted to the user (110 % of the building cost)
// and the building weeks quoted (110 %, truncated). 0 for any other level.
std::int32_t StadiumLevelCapacity(std::int32_t level);
std::int32_t StadiumLevelCost(std::int32_t level);
std::int32_t StadiumLevelWeeks(std::int32_t level);

class UserStadium {
public:
    static constexpr const char* kChunkName = "USERSTAD";
    static constexpr std::size_t kRecordSize = 76;
    // A chunk that does not hold exactly one record.
    static constexpr std::int32_t kBadRecordCount = 20;

    enum State : std::uint8_t {
        kIdle = 0,
        kAwaitingBoard = 1,
        kPlanning = 8,
        kDesign = 14,
        kAwaitingStart = 30,
        kWorksStarting = 31,
        kBuilding = 99,
        kAwaitingOpening = 101,
    };

    // The messages of the project.
    static constexpr std::int32_t kPlansReady = 1018;
    static constexpr std::int32_t kBoardRefuses = 1021;
    static constexpr std::int32_t kDesignChosen = 1024;
    static constexpr std::int32_t kDesignDone = 1027;
    static constexpr std::int32_t kWorksStart = 1030;
    static constexpr std::int32_t kBuildingStarts = 1033;
    static constexpr std::int32_t kDelay = 1036;
    static constexpr std::int32_t kValuation = 1039;
    static constexpr std::int32_t kPermissionGranted = 1042;
    static constexpr std::int32_t kStartDelayed = 1045;
    static constexpr std::int32_t kCompleted = 703;
    static constexpr std::int32_t kBuildingNews = msgid::kNewsStadiumWorkBegins;
    static constexpr std::int32_t kOpeningNews = msgid::kNewsNewStadiumOpens;
    // The string naming a delay's reason.
    static constexpr std::uint16_t kDelayReason = 306;

    UserStadium() = default;

    // Everything cleared: state 0, no levels, no flags, no stadium, dates 0.
    void Reset();
    // The user takes a club whose stadium is `stadium`: the record (none for
    // index 0 or beyond the stadium table) and its size class as the current
    // level (cleared without a stadium).
    void Attach(ObjectRef stadium);
    // The user asks the board for a ground of level `target` (-1: level 1):
    // the capacity of the current level recorded, a contractor drawn, the
    // project active and waiting for the board's answer the next day. 1.
    std::int32_t StartProject(std::int32_t target);
    // Ends the project: target level, state, flags, risk, delay, design and
    // dates cleared; the current level stays.
    void ClearProject();
    // Start date + (building weeks of the target level + delay weeks + 12) weeks.
    std::uint32_t GetCompletionDate() const;
    // The project's day: runs on new-day steps while there is a current user
    // and a stadium. Always 0.
    std::int32_t DailyUpdate(const GameClock& clock);
    // The user's answers: yes to 1018 plans the ground, to 1042 and 1045
    // starts the works' countdown; no to any of them ends the project.
    // Other ids change nothing.
    void FirstAnswer(std::int32_t messageId);
    void SecondAnswer(std::int32_t messageId);

    // The 76-byte record.
    void WriteRecord(ByteWriter& out) const;
    // Reads a record: false (nothing changed) when fewer than 76 bytes
    // remain, or a contractor index above 3 or a design above 8 makes the
    // record unusable. A record whose stadium reference is not a stadium's
    // leaves the project unchanged (true); otherwise the stadium named at
    // offset 44 takes its own record back from the first bytes and the
    // project its fields.
    bool ReadRecord(ByteReader& in);
    // A loaded chunk of `count` records: 0, or 20 (nothing changed) unless
    // it holds exactly one usable record.
    std::int32_t LoadRecords(std::uint32_t count, ByteReader& in);

    std::uint8_t state = kIdle;
    std::uint8_t currentLevel = 0;
    std::uint8_t targetLevel = 0;
    bool valuationDue = false;
    bool active = false;
    std::uint16_t risk = 0;
    std::uint8_t completedContractor = 0;
    std::uint8_t contractor = 0;
    std::uint16_t delayReason = 0;
    std::uint8_t delayWeeks = 0;
    ObjectRef stadium;
    std::int32_t capacity = 0;
    std::uint32_t nextDate = 0;
    std::int32_t design = 0;
    std::int32_t price = 0;
    std::uint32_t spare = 0;
    std::uint32_t startDate = 0;

private:
    Stadium* GetStadium() const;
    void Step(std::uint32_t now);
    // The works are about to start: false when the drawn risk cancels them.
    bool RiskCheckPasses();
    std::int32_t DrawPrice() const;
    std::uint32_t OpeningDate(std::uint32_t now, bool withClub) const;
};

// The chunk pair on the current world's project; 4 without a world.
std::int32_t SaveUserStadiumChunk(SaveImage& image);
std::int32_t LoadUserStadiumChunk(SaveImage& image);

}  // namespace varnok
