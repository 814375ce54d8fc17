// The safe write and the recovery slots in their Windows forms: the
// read-only attribute, device names, the replace in one step, LockFileEx.

#include "persistence/recovery.h"
#include "persistence/safe_file.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The whole listing is compared with a one-name list, so an empty folder, a second file or a
// subfolder all give false.
bool onlyFile(const fs::path& folder, const std::string& name) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names == std::vector<std::string>{name};
}

TEST(WindowsSafeWrite, ReplacesTheContentAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    // The old content is longer than the new, 100 bytes against 3, so an overwrite in place that
    // left the old tail would fail the comparison below.
    test::writeBytes(dir / "a.tw", Bytes(100, 0x11));
    const WriteResult r = replaceFileContent(dir / "a.tw", Bytes{1, 2, 3});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(test::readBytes(dir / "a.tw"), (Bytes{1, 2, 3}));
    EXPECT_TRUE(onlyFile(dir.path(), "a.tw"));
    ASSERT_TRUE(replaceFileContent(dir / "new.tw", Bytes{4}).ok) << "a new file too";
    EXPECT_EQ(test::readBytes(dir / "new.tw"), Bytes{4});
}

TEST(WindowsSafeWrite, RefusesReadOnlyFilesAndFoldersAndLeavesThem) {
    test::TempDir dir;
    const fs::path file = dir / "shop.tw";
    test::writeBytes(file, Bytes(10, 0x22));
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const WriteResult r = replaceFileContent(file, Bytes{9});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.refusal, WriteRefusal::ReadOnly);
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(test::readBytes(file), Bytes(10, 0x22));

    const fs::path folder = dir / "kept";
    fs::create_directory(folder);
    ASSERT_TRUE(::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));
    // The attribute is read back because the call that sets it can succeed on a system that does
    // not keep it, and the refusal below depends on it.
    if (!(::GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_READONLY)) {
        ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system keeps no read-only attribute on folders (Wine)";
    }
    // The result is kept and checked only after the attribute is off again, so a failed check
    // cannot leave the folder read-only.
    const WriteResult inFolder = replaceFileContent(folder / "x.tw", Bytes{9});
    ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(inFolder.ok);
    EXPECT_EQ(inFolder.refusal, WriteRefusal::ReadOnly);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(WindowsSafeWrite, RefusesDeviceNamesInAnyFolder) {
    test::TempDir dir;
    for (const char* name : {"NUL", "con.tw", "COM1", "com9.csv", "LPT1", "aux"}) {
        const WriteResult r = replaceFileContent(dir / name, Bytes{1});
        EXPECT_FALSE(r.ok) << name;
        EXPECT_EQ(r.refusal, WriteRefusal::NotRegular) << name;
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // Only a single digit after COM makes a device name, so this one must pass although it begins
    // with COM1.
    EXPECT_TRUE(replaceFileContent(dir / "COM10x.tw", Bytes{1}).ok) << "an ordinary name";
}

TEST(WindowsSafeWrite, RemovesTemporariesOnlyOfProcessesThatAreGone) {
    test::TempDir dir;
    // 0x7FFFFFF0 is 2147483632: it still fits the 32-bit long of Windows, and is far above the ids
    // processes normally get, so its owner counts as gone.
    const std::string gone = temporaryFileName(0x7FFFFFF0, 1);
    const std::string ours = temporaryFileName(static_cast<long>(::GetCurrentProcessId()), 2);
    test::writeBytes(dir / gone, Bytes{1});
    test::writeBytes(dir / ours, Bytes{1});
    EXPECT_EQ(removeStaleTemporaries(dir.path()), 1);
    EXPECT_TRUE(onlyFile(dir.path(), ours));
}

TEST(WindowsRecovery, EachStoreHoldsItsOwnSlotUntilItLetsGo) {
    test::TempDir dir;
    // Both stores live in one process, so the process id cannot tell them apart; LockFileEx locks
    // belong to the file handle, which does.
    RecoveryStore first(dir.path());
    RecoveryStore second(dir.path());
    ASSERT_TRUE(first.acquire());
    ASSERT_TRUE(second.acquire());
    EXPECT_NE(first.slot(), second.slot()) << "LockFileEx keeps a held slot from a second store";
    EXPECT_EQ(RecoveryStore::recordedOwner(first.lockFile()),
              static_cast<long>(::GetCurrentProcessId()));

    // Noted before the release, so the check does not depend on what slot() returns afterwards.
    // With second still holding its own, say first had 0 and second 1: third must get 0, not 2.
    const int slot = first.slot();
    first.release();
    RecoveryStore third(dir.path());
    ASSERT_TRUE(third.acquire());
    EXPECT_EQ(third.slot(), slot) << "a slot let go is free again";
}

} // namespace
} // namespace rv47
