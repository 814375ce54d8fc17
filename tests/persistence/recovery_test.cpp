// The recovery file and the slots of the state folder: what a file holds,
// which program may take which slot, and what a crash leaves for the next.

#include "persistence/recovery.h"

#include "persistence/data_file.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

RecoveredDocument sampleDocument(const std::string& name = "/home/u/radio.tw") {
    RecoveredDocument d;
    d.fileName = name;
    d.snapshot.fill(0xFF);
    d.image.fill(0xFF);
    d.image.at(0, 0) = 0x00; // a channel typed since
    d.image.at(0, 3) = 0x43;
    d.image.at(layout::kEmptyMap) = 0xFE;
    return d;
}

TEST(RecoveryFile, GivesBackWhatWasWrittenAndNothingElse) {
    for (const std::string& name :
         {std::string("Untitled"), std::string("/tmp/文件.tw"), std::string()}) {
        const RecoveredDocument d = sampleDocument(name);
        const auto back = decodeRecovery(encodeRecovery(d));
        ASSERT_TRUE(back) << name;
        EXPECT_EQ(*back, d);
    }
    const Bytes good = encodeRecovery(sampleDocument());
    std::vector<Bytes> damaged;
    damaged.push_back({});
    damaged.push_back(Bytes(good.begin(), good.begin() + 8)); // the signature alone
    damaged.push_back(Bytes(good.begin(), good.end() - 1));   // cut short
    Bytes longer = good;
    longer.push_back(0);
    damaged.push_back(longer);
    Bytes signature = good;
    signature[7] = '2';
    damaged.push_back(signature);
    Bytes length = good;
    length[11] = 0x7F; // a name "longer" than the file
    damaged.push_back(length);
    for (std::size_t at : {std::size_t{9}, good.size() / 2, good.size() - 10, good.size() - 1}) {
        Bytes flipped = good;
        flipped[at] ^= 0x01; // one bit changed anywhere
        damaged.push_back(flipped);
    }
    for (std::size_t i = 0; i < damaged.size(); ++i)
        EXPECT_FALSE(decodeRecovery(damaged[i])) << i;
}

TEST(RecoveryFolder, FollowsXdgStateHome) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string before = saved ? saved : "";
    setenv("XDG_STATE_HOME", "/x/state", 1);
    EXPECT_EQ(defaultRecoveryFolder(), fs::path("/x/state/rv47"));
    setenv("XDG_STATE_HOME", "relative", 1); // not absolute: ignored, as XDG says
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(defaultRecoveryFolder(), fs::path("/home/u/.local/state/rv47"));
    if (saved)
        setenv("XDG_STATE_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

class RecoverySlots : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path folder() const { return dir / "state" / "rv47"; }
};

TEST_F(RecoverySlots, ASecondProgramNeverTakesTheFirstOnesFile) {
    RecoveryStore first(folder());
    ASSERT_TRUE(first.acquire());
    EXPECT_EQ(first.slot(), 0);
    EXPECT_EQ(fs::status(folder()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(RecoveryStore::recordedOwner(first.lockFile()), getpid());
    ASSERT_TRUE(first.save(sampleDocument()).ok);

    RecoveryStore second(folder());
    ASSERT_TRUE(second.acquire());
    EXPECT_EQ(second.slot(), 1);
    EXPECT_FALSE(second.leftOver());
    ASSERT_TRUE(second.save(sampleDocument("/other.tw")).ok);
    second.release(); // a clean exit removes only its own file
    EXPECT_TRUE(fs::exists(first.recoveryFile()));
    EXPECT_EQ(*first.leftOver(), sampleDocument());
}

TEST_F(RecoverySlots, AProgramThatDiedLeavesItsFileToTheNextOne) {
    // A separate process takes the slot, writes, and dies without a word.
    const pid_t child = fork();
    if (child == 0) {
        RecoveryStore store(folder());
        if (!store.acquire() || !store.save(sampleDocument()).ok)
            _exit(1);
        std::abort(); // no destructor, no release: as a crash ends it
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Its lock file still names it, but it is gone: the slot is free.
    EXPECT_EQ(RecoveryStore::recordedOwner(folder() / "recovery-0.lock"), child);

    RecoveryStore next(folder());
    ASSERT_TRUE(next.acquire());
    EXPECT_EQ(next.slot(), 0);
    ASSERT_TRUE(next.leftOver());
    EXPECT_EQ(*next.leftOver(), sampleDocument());
    EXPECT_EQ(RecoveryStore::recordedOwner(next.lockFile()), getpid());
    next.discard();
    EXPECT_FALSE(next.leftOver());
}

TEST_F(RecoverySlots, AFreeSlotWithAFileIsPreferredToALowerEmptyOne) {
    {
        RecoveryStore a(folder());
        RecoveryStore b(folder());
        ASSERT_TRUE(a.acquire() && b.acquire());
        ASSERT_EQ(b.slot(), 1);
        ASSERT_TRUE(b.save(sampleDocument()).ok);
        a.release();
        // b ends without release, as a crash would: its file stays.
    }
    RecoveryStore next(folder());
    ASSERT_TRUE(next.acquire());
    EXPECT_EQ(next.slot(), 1);
    EXPECT_TRUE(next.leftOver());
}

TEST_F(RecoverySlots, AllSlotsTakenMeansNoRecoveryAndADamagedFileGivesNothing) {
    std::vector<std::unique_ptr<RecoveryStore>> running;
    for (int k = 0; k < RecoveryStore::kSlots; ++k) {
        running.push_back(std::make_unique<RecoveryStore>(folder()));
        ASSERT_TRUE(running.back()->acquire());
    }
    RecoveryStore extra(folder());
    EXPECT_FALSE(extra.acquire());
    EXPECT_FALSE(extra.save(sampleDocument()).ok);
    running.clear();

    test::writeBytes(folder() / "recovery-0.rv47", {'R', 'V', '4', '7'});
    RecoveryStore next(folder());
    ASSERT_TRUE(next.acquire());
    EXPECT_EQ(next.slot(), 0);
    EXPECT_FALSE(next.leftOver());
}

TEST_F(RecoverySlots, AStateFolderThatCannotBeMadeMeansNoRecovery) {
    test::writeBytes(dir / "state", {1}); // a file where the folder should be
    RecoveryStore store(folder());
    EXPECT_FALSE(store.acquire());
    EXPECT_FALSE(store.holdsSlot());
}

} // namespace
} // namespace rv47
