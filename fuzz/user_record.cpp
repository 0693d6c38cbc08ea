// Fuzzes the human user's 19,480-byte save record and the 148-byte user log
// record. Input: the user record's bytes (padded with zeros, or cut, to
// 19,480), then the log record's bytes from offset 19,480 (padded to 148).
// A record that reads must write back to bytes that read to the same
// object: the same bytes again and the same checksum. (A record of random
// bytes may be normalised once by the parts it embeds: the check starts
// from its first write.)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/byte_io.h"
#include "people/user_manager.h"
#include "world/logged_user.h"

using namespace varnok;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> record(UserManager::kSaveRecordSize, 0);
    std::memcpy(record.data(), data, std::min(size, record.size()));
    // A cut record is refused.
    if (size < record.size()) {
        UserManager cut;
        ByteReader in(data, size);
        Check(!cut.ReadSaveRecord(in));
    }
    UserManager user;
    ByteReader in(record.data(), record.size());
    if (user.ReadSaveRecord(in)) {
        Check(std::strlen(user.firstName) < UserManager::kNameSize);
        Check(std::strlen(user.surname) < UserManager::kNameSize);
        ByteWriter out;
        user.WriteSaveRecord(out);
        Check(out.size() == UserManager::kSaveRecordSize);
        UserManager again;
        ByteReader back(out.data().data(), out.size());
        Check(again.ReadSaveRecord(back));
        ByteWriter twice;
        again.WriteSaveRecord(twice);
        UserManager third;
        ByteReader thrice(twice.data().data(), twice.size());
        Check(third.ReadSaveRecord(thrice));
        Check(third.Checksum() == again.Checksum());
        ByteWriter last;
        third.WriteSaveRecord(last);
        Check(last.data() == twice.data());
    }

    std::uint8_t log[LoggedUser::kRecordSize] = {};
    if (size > UserManager::kSaveRecordSize) {
        std::memcpy(log, data + UserManager::kSaveRecordSize,
                    std::min<std::size_t>(size - UserManager::kSaveRecordSize, sizeof(log)));
    }
    LoggedUser logged;
    logged.ReadRecord(log);
    Check(std::strlen(logged.firstName) < kUserNameFieldSize);
    Check(std::strlen(logged.surname) < kUserNameFieldSize);
    std::uint8_t written[LoggedUser::kRecordSize] = {};
    logged.WriteRecord(written);
    LoggedUser again;
    again.ReadRecord(written);
    std::uint8_t twice[LoggedUser::kRecordSize] = {};
    again.WriteRecord(twice);
    Check(std::memcmp(written, twice, sizeof(written)) == 0);
    return 0;
}
