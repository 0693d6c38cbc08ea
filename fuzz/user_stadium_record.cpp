// Fuzzes the user stadium's "USERSTAD" loader on the sample world (whose
// user manages club 1). Input: a byte whose value modulo 3 is the chunk's
// record count, then the records' bytes. A refused chunk changes nothing;
// a loaded record keeps the contractor and design in range and writes back
// 76 bytes that load to the same project.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/byte_io.h"
#include "economy/user_stadium.h"
#include "fuzz/sample_world.h"
#include "world/game_world.h"
#include "world/stadium.h"

using namespace varnok;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::uint8_t> Bytes(const UserStadium& project) {
    ByteWriter out;
    project.WriteRecord(out);
    return out.take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    GameWorld& world = fuzz::SampleWorld();
    UserStadium& project = world.GetUserStadium();
    project.Reset();
    project.Attach(ObjectRef(1, Stadium::kType));
    // Stadium records the load may overwrite are put back afterwards.
    std::vector<std::uint8_t> grounds;
    ByteWriter saved;
    for (std::int32_t i = 1; i < world.Stadiums().SlotCount(); ++i) {
        if (const Stadium* s = world.Stadiums().GetItem(i)) s->WriteRecord(saved);
    }
    grounds = saved.take();

    const std::vector<std::uint8_t> before = Bytes(project);
    ByteReader in(data + 1, size - 1);
    const std::int32_t result = project.LoadRecords(data[0] % 3u, in);
    if (result != 0) {
        Check(result == UserStadium::kBadRecordCount);
        Check(Bytes(project) == before);
    } else {
        Check(project.contractor <= 3);
        Check(project.design >= 0 && project.design <= 8);
        const std::vector<std::uint8_t> first = Bytes(project);
        Check(first.size() == UserStadium::kRecordSize);
        ByteReader back(first.data(), first.size());
        Check(project.LoadRecords(1, back) == 0);
        Check(Bytes(project) == first);
    }
    ByteReader restore(grounds.data(), grounds.size());
    for (std::int32_t i = 1; i < world.Stadiums().SlotCount(); ++i) {
        if (Stadium* s = world.Stadiums().GetItem(i)) {
            const ObjectRef ref = s->ref;
            s->ReadRecord(restore);
            s->ref = ref;
        }
    }
    return 0;
}
