// The user log's 148-byte record.

#include "world/logged_user.h"

#include <gtest/gtest.h>

#include <cstring>

namespace varnok {
namespace {

// The record is an 18-byte head followed by two 65-byte names, so the first name starts at 18, the
// surname at 18 + 65 = 83, and the record ends at 83 + 65 = 148.
TEST(LoggedUser, RecordFieldsSitAtTheirOffsets) {
    LoggedUser logged;
    logged.flag = 1;
    logged.userRef = ObjectRef(1, 23);
    logged.countryRef = ObjectRef(29, 18);
    logged.clubRef = ObjectRef(513, 15);
    logged.SetFirstName("Ann");
    logged.SetSurname("Lee");
    std::uint8_t bytes[LoggedUser::kRecordSize] = {};
    logged.WriteRecord(bytes);
    // Numbers are stored low byte first: club index 513 is 0x0201 and appears as 1, 2, followed by
    // its type 15 as 15, 0.
    const std::uint8_t head[18] = {1, 0, 1, 0, 23, 0, 29, 0, 18, 0, 0, 0, 0, 0, 1, 2, 15, 0};
    EXPECT_EQ(std::memcmp(bytes, head, sizeof(head)), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[18]), "Ann");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[83]), "Lee");
    // Everything after each terminator is zero.
    for (std::size_t i = 18 + 3; i < 83; ++i) EXPECT_EQ(bytes[i], 0) << i;
    for (std::size_t i = 83 + 3; i < 148; ++i) EXPECT_EQ(bytes[i], 0) << i;

    LoggedUser back;
    back.ReadRecord(bytes);
    EXPECT_EQ(back.clubRef, ObjectRef(513, 15));
    EXPECT_EQ(back.countryRef, ObjectRef(29, 18));
    EXPECT_STREQ(back.surname, "Lee");
}

// Names read from a record stay inside their 65-byte fields.
TEST(LoggedUser, UnterminatedNamesStayInsideTheirFields) {
    std::uint8_t bytes[LoggedUser::kRecordSize];
    // No byte of the input is zero, so a length of 64 can only come from a terminator that
    // ReadRecord puts in the last byte of each field.
    std::memset(bytes, 'Z', sizeof(bytes));
    LoggedUser logged;
    logged.ReadRecord(bytes);
    EXPECT_EQ(std::strlen(logged.firstName), 64u);
    EXPECT_EQ(std::strlen(logged.surname), 64u);
    EXPECT_EQ(logged.flag, 0);  // only bit 0 of 'Z' (0x5A)
}

TEST(LoggedUser, ResetKeepsTheNames) {
    LoggedUser logged;
    logged.SetFirstName("Ann");
    logged.clubRef = ObjectRef(1, 15);
    logged.trailingWord = 7;
    logged.Reset();
    // Reset clears the club but leaves trailingWord alone; ResetForNewGame clears that as well.
    EXPECT_TRUE(logged.clubRef.IsNull());
    EXPECT_EQ(logged.trailingWord, 7u);
    EXPECT_STREQ(logged.firstName, "Ann");
    logged.ResetForNewGame();
    EXPECT_EQ(logged.trailingWord, 0u);
}

}  // namespace
}  // namespace varnok
