#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "tests/support/temp_dir.h"

namespace varnok::platform {
namespace {

constexpr const char* kName = "Varnok-test-instance";

TEST(SingleInstance, TheSecondCopyFindsTheLockTakenAndTheFirstAnswersItsQuery) {
    test::TempDir dir;
    const std::string folder = (dir.path() / "run").string();
    SingleInstanceLock first(folder, kName);
    ASSERT_EQ(first.Acquire(), SingleInstanceLock::Result::kFirst);
    std::atomic<int> asked{0};
    ASSERT_TRUE(first.StartResponder([&](std::uint32_t query) -> std::uint32_t {
        ++asked;
        return query == kAreYouMeMessage ? kAreYouMeMessage : 0;
    }));
    SingleInstanceLock second(folder, kName);
    EXPECT_EQ(second.Acquire(), SingleInstanceLock::Result::kTaken);
    EXPECT_EQ(SingleInstanceLock::Query(folder, kName, kAreYouMeMessage, std::chrono::milliseconds(2000)),
              kAreYouMeMessage);
    // Another word gets no answer.
    EXPECT_EQ(SingleInstanceLock::Query(folder, kName, 0x1234, std::chrono::milliseconds(2000)), 0u);
    EXPECT_EQ(asked.load(), 2);
}

TEST(SingleInstance, TheLockIsFreeAgainOnceTheFirstCopyEnds) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    {
        SingleInstanceLock first(folder, kName);
        ASSERT_EQ(first.Acquire(), SingleInstanceLock::Result::kFirst);
        ASSERT_TRUE(first.StartResponder([](std::uint32_t) { return kAreYouMeMessage; }));
    }
    // Nobody listens now: the query answers 0 at once.
    EXPECT_EQ(SingleInstanceLock::Query(folder, kName, kAreYouMeMessage, std::chrono::milliseconds(200)), 0u);
    SingleInstanceLock again(folder, kName);
    EXPECT_EQ(again.Acquire(), SingleInstanceLock::Result::kFirst);
}

// A lock that cannot be opened or is no file tells nothing of another copy:
// it is an error naming the lock's path and why, never "taken". (Another
// user's lock is the same refusal; as root every file opens, so the tests
// that run the game as an unprivileged user show that one.)
TEST(SingleInstance, ALockThatCannotBeOpenedIsAnErrorNamingItNeverTaken) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    const std::string lock = folder + "/" + kName + ".lock";
    const std::string underFile = folder + "/plain/run";
    const struct {
        const char* name;
        std::string folder;
        std::function<void()> make;
        std::string said;
    } cases[] = {
        {"a folder at the lock", folder, [&] { std::filesystem::create_directory(lock); },
         "the lock " + lock + " cannot be opened (Is a directory)"},
        {"a fifo at the lock", folder, [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         "the lock " + lock + " is not a regular file"},
        {"a file in the folder's path", underFile, [&] { dir.write("plain", "x"); },
         "the lock's folder " + underFile + " cannot be made (Not a directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(lock);
        c.make();
        SingleInstanceLock refused(c.folder, kName);
        EXPECT_EQ(refused.Acquire(), SingleInstanceLock::Result::kError);
        EXPECT_EQ(refused.Problem(), c.said);
    }
    std::filesystem::remove_all(lock);
    SingleInstanceLock first(folder, kName);
    EXPECT_EQ(first.Acquire(), SingleInstanceLock::Result::kFirst);
    EXPECT_EQ(first.Problem(), "");
}

// Under a lock no copy can take, the copy that starts alone still answers,
// so a second one under the same lock finds it: the second cannot take the
// socket from the first, a dead copy's socket is taken over, and once the
// first ends the socket is gone with it.
TEST(SingleInstance, UnderALockNoCopyCanTakeTheLoneCopyAnswersAndTheSecondFindsIt) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    std::filesystem::create_directory(folder + "/" + kName + ".lock");
    const auto answers = [](std::uint32_t query) { return query; };
    {
        SingleInstanceLock lone(folder, kName);
        ASSERT_EQ(lone.Acquire(), SingleInstanceLock::Result::kError);
        ASSERT_TRUE(lone.StartResponder(answers));
        SingleInstanceLock second(folder, kName);
        ASSERT_EQ(second.Acquire(), SingleInstanceLock::Result::kError);
        EXPECT_EQ(SingleInstanceLock::Query(folder, kName, kAreYouMeMessage, std::chrono::seconds(2)),
                  kAreYouMeMessage);
        EXPECT_FALSE(second.StartResponder(answers));
        // The first still answers.
        EXPECT_EQ(SingleInstanceLock::Query(folder, kName, kAreYouMeMessage, std::chrono::seconds(2)),
                  kAreYouMeMessage);
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + kName + ".sock"));
    // A socket nobody listens on (its copy died without removing it).
    const int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder + "/" + kName + ".sock";
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(dead);
    SingleInstanceLock next(folder, kName);
    ASSERT_EQ(next.Acquire(), SingleInstanceLock::Result::kError);
    ASSERT_TRUE(next.StartResponder(answers));
    EXPECT_EQ(SingleInstanceLock::Query(folder, kName, kAreYouMeMessage, std::chrono::seconds(2)),
              kAreYouMeMessage);
    // A lock never taken (nor refused) never listens.
    SingleInstanceLock never(folder, kName);
    EXPECT_FALSE(never.StartResponder(answers));
}

// A second copy asks the first for as long as the first holds the lock: a
// first copy still starting (no socket yet) is answered once it listens,
// and one that ends before it ever answers leaves the lock to the asker.
TEST(SingleInstance, TheSecondCopyAsksUntilTheHolderAnswersOrEnds) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    constexpr auto kPatience = std::chrono::seconds(60);
    {
        SingleInstanceLock first(folder, kName);
        ASSERT_EQ(first.Acquire(), SingleInstanceLock::Result::kFirst);
        SingleInstanceLock second(folder, kName);
        ASSERT_EQ(second.Acquire(), SingleInstanceLock::Result::kTaken);
        std::uint32_t answer = 0;
        SingleInstanceLock::Result asked = SingleInstanceLock::Result::kError;
        std::thread asking([&] { asked = second.AskTheHolder(kAreYouMeMessage, kPatience, &answer); });
        std::atomic<int> queries{0};
        ASSERT_TRUE(first.StartResponder([&](std::uint32_t query) {
            ++queries;
            return query;
        }));
        asking.join();
        EXPECT_EQ(asked, SingleInstanceLock::Result::kTaken);
        EXPECT_EQ(answer, kAreYouMeMessage);
        EXPECT_EQ(queries.load(), 1);
        EXPECT_FALSE(second.StartResponder([](std::uint32_t query) { return query; }));
    }
    auto first = std::make_unique<SingleInstanceLock>(folder, kName);
    ASSERT_EQ(first->Acquire(), SingleInstanceLock::Result::kFirst);
    SingleInstanceLock second(folder, kName);
    ASSERT_EQ(second.Acquire(), SingleInstanceLock::Result::kTaken);
    std::uint32_t answer = 1;
    SingleInstanceLock::Result asked = SingleInstanceLock::Result::kError;
    std::thread asking([&] { asked = second.AskTheHolder(kAreYouMeMessage, kPatience, &answer); });
    first.reset();
    asking.join();
    EXPECT_EQ(asked, SingleInstanceLock::Result::kFirst);
    EXPECT_EQ(answer, 0u);
    EXPECT_TRUE(second.StartResponder([](std::uint32_t query) { return query; }));
}

// Under a lock no copy can take, the user folder decides: locked itself, it
// lets one copy run and finds it taken for every other, until that copy
// ends. The lock's problem is still told. Only when the folder cannot be
// locked either is the answer an error, naming both.
TEST(SingleInstance, UnderALockNoCopyCanTakeTheClaimFolderDecides) {
    test::TempDir dir;
    const std::string folder = (dir.path() / "run").string();
    const std::string user = (dir.path() / "user").string();
    const std::string lock = folder + "/" + kName + ".lock";
    std::filesystem::create_directories(lock);
    std::filesystem::create_directories(user);
    {
        SingleInstanceLock first(folder, kName, user);
        ASSERT_EQ(first.Acquire(), SingleInstanceLock::Result::kFirst);
        EXPECT_EQ(first.Problem(), "the lock " + lock + " cannot be opened (Is a directory)");
        ASSERT_TRUE(first.StartResponder([](std::uint32_t query) { return query; }));
        for (int copy = 0; copy < 2; ++copy) {
            SingleInstanceLock later(folder, kName, user);
            EXPECT_EQ(later.Acquire(), SingleInstanceLock::Result::kTaken);
            EXPECT_FALSE(later.StartResponder([](std::uint32_t query) { return query; }));
            std::uint32_t answer = 0;
            EXPECT_EQ(later.AskTheHolder(kAreYouMeMessage, std::chrono::seconds(60), &answer),
                      SingleInstanceLock::Result::kTaken);
            EXPECT_EQ(answer, kAreYouMeMessage);
        }
    }
    SingleInstanceLock next(folder, kName, user);
    EXPECT_EQ(next.Acquire(), SingleInstanceLock::Result::kFirst);
    const std::string gone = (dir.path() / "gone").string();
    SingleInstanceLock neither(folder, kName, gone);
    EXPECT_EQ(neither.Acquire(), SingleInstanceLock::Result::kError);
    EXPECT_EQ(neither.Problem(), "the lock " + lock +
                                     " cannot be opened (Is a directory), nor can the folder " + gone +
                                     " be locked (No such file or directory)");
}

TEST(SingleInstance, AHungCopyCostsTheQueryNoMoreThanItsTimeout) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    // A listener that takes connections into its backlog but never answers.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder + "/" + kName + ".sock";
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SingleInstanceLock::Query(folder, kName, kAreYouMeMessage, std::chrono::milliseconds(200)), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The holder of the lock asked the same way: the asker gives up after
    // its patience, and the lock stays the holder's.
    SingleInstanceLock holder(folder, kName);
    ASSERT_EQ(holder.Acquire(), SingleInstanceLock::Result::kFirst);
    SingleInstanceLock asker(folder, kName);
    ASSERT_EQ(asker.Acquire(), SingleInstanceLock::Result::kTaken);
    std::uint32_t answer = 1;
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(asker.AskTheHolder(kAreYouMeMessage, std::chrono::milliseconds(200), &answer),
              SingleInstanceLock::Result::kTaken);
    EXPECT_EQ(answer, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    ::close(fd);
}

}  // namespace
}  // namespace varnok::platform
