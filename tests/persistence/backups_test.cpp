/*
 * Checks the backup files on disk, the folder they go to and the safety settings that govern them.
 * A backup's name holds its time, band and sequence number; saving writes the name, and listing
 * and pruning read it back, so much here rests on names that survive a round trip. The Backups
 * fixture pins the time zone and gives each test its own temporary folder. Tests that change
 * environment variables put the old values back, since the whole process shares them.
 */
#include "persistence/backups.h"

#include "persistence/data_file.h"
#include "persistence/preferences.h"
#include "persistence/safety_settings.h"
#include "sample_image.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using test::sampleImage;

constexpr std::time_t kDay = 24 * 60 * 60;

// Names carry local time; the tests pin it to UTC.
class Backups : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer hold it afterwards. An absent TZ is kept apart from an empty one, so TearDown can
        // unset it again.
        oldTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        // The C library keeps its own copy of the zone; tzset makes it read the changed TZ.
        // TearDown does the same after restoring the variable.
        tzset();
    }
    void TearDown() override {
        if (oldTz_)
            setenv("TZ", oldTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // 2026-12-18 18:15:30 UTC
    static constexpr std::time_t kWhen = 1797617730;
    test::TempDir dir;

private:
    std::optional<std::string> oldTz_;
};

TEST_F(Backups, NamesCarryDateTimeAndBandAndReadBack) {
    EXPECT_EQ(backupFileName(kWhen, "400-480"), "2026-12-18_181530_400-480.tw");
    // A sequence number of 2 is appended to the name, while the first backup of a second carries
    // none. For that reason the "_1" name further down is refused: each backup has a single
    // spelling.
    EXPECT_EQ(backupFileName(kWhen, "136.5-174", 2), "2026-12-18_181530_136.5-174_2.tw");

    const auto name = parseBackupName("2026-12-18_181530_136.5-174_2.tw");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->time, kWhen);
    EXPECT_EQ(name->stamp, "2026-12-18 18:15:30");
    EXPECT_EQ(name->band, "136.5-174");
    EXPECT_EQ(name->sequence, 2);

    // Nearly right names, most with one thing wrong: month 13, hour 25, a band with only one edge,
    // a second sequence number, or the name of a temporary file.
    for (const char* other :
         {"notes.tw", "2026-12-18_181530_400-480.txt", "2026-12-18_181530_400-480.tw.tmp",
          "2026-13-18_181530_400-480.tw", "2026-12-18_251530_400-480.tw",
          "2026-12-18_181530_400-480_1.tw", "2026-12-18_181530_abc.tw",
          "2026-12-18_181530_400-480_2_3.tw", "2026-12-18-181530_400-480.tw",
          ".2026-12-18_181530_400-480.tw.123.tmp", "2026-12-18_181530_400.tw"})
        EXPECT_FALSE(parseBackupName(other)) << other;
}

TEST_F(Backups, EachBackupIsANewDataFileThatReadsBackExactly) {
    const fs::path folder = dir / "data" / "rv47" / "backups"; // made on first use
    RadioImage other = sampleImage();
    // One differing byte is enough to show below that the second save neither overwrote the first
    // nor wrote its content.
    other.at(0, 0) = 0x10;

    const BackupResult first = saveBackup(folder, sampleImage(), {}, kWhen);
    // Same second and same band as the first save, so the name is taken and this one gets "_2".
    // The third save is a second later and needs no number.
    const BackupResult second = saveBackup(folder, other, {}, kWhen);
    const BackupResult third = saveBackup(folder, other, {}, kWhen + 1);
    ASSERT_TRUE(first.ok && second.ok && third.ok) << first.error << second.error << third.error;
    EXPECT_EQ(first.path.filename(), "2026-12-18_181530_136-174.tw");
    EXPECT_EQ(second.path.filename(), "2026-12-18_181530_136-174_2.tw");
    EXPECT_EQ(third.path.filename(), "2026-12-18_181531_136-174.tw");

    const DataFileContent read = readDataFile(first.path);
    ASSERT_EQ(read.status, DataFileStatus::Ok);
    EXPECT_EQ(read.image, sampleImage());
    EXPECT_EQ(readDataFile(second.path).image, other);

    // Newest first; other files in the folder are not backups.
    std::ofstream(folder / "notes.tw") << "x";
    // A folder with a perfectly valid backup name, dated a day later than the rest. It would head
    // the list if listing went by name alone.
    fs::create_directory(folder / "2026-12-19_000000_400-480.tw");
    const std::vector<BackupEntry> list = listBackups(folder);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].path, third.path);
    EXPECT_EQ(list[1].path, second.path);
    EXPECT_EQ(list[2].path, first.path);
    EXPECT_TRUE(listBackups(dir / "none").empty());
}

TEST_F(Backups, RetentionKeepsTheLastCountOrTheLastDaysWhicheverKeepsMore) {
    // A backup stays if either limit covers it. With {2, 365} the count covers ages 0 and 10 and
    // the days cover 0, 10 and 300, so three stay; with {4, 365} the count reaches on to 400. With
    // {1, 0} only the newest is left.
    const int ages[] = {0, 10, 300, 400, 500, 600}; // days before now, one backup each
    const struct {
        int keepCount;
        int keepDays;
        std::set<int> kept; // ages
    } cases[] = {
        {200, 365, {0, 10, 300, 400, 500, 600}}, // the count keeps all
        {2, 365, {0, 10, 300}},                  // the days keep more
        {4, 365, {0, 10, 300, 400}},             // the count keeps more
        {1, 0, {0}},
        {1, 450, {0, 10, 300, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keepCount << " / " << c.keepDays);
        test::TempDir folder;
        // The files are all written now, and their age lies in the time passed for the name. The
        // retention of {1000, 1000} covers all six, so they all reach pruneBackups.
        for (const int age : ages)
            ASSERT_TRUE(
                saveBackup(folder.path(), sampleImage(), {1000, 1000}, kWhen - age * kDay).ok);
        std::ofstream(folder / "my-radio.tw") << "not a backup";

        const int removed = pruneBackups(folder.path(), {c.keepCount, c.keepDays}, kWhen);
        EXPECT_EQ(removed, static_cast<int>(std::size(ages) - c.kept.size()));
        std::set<int> kept;
        for (const BackupEntry& e : listBackups(folder.path()))
            kept.insert(static_cast<int>((kWhen - e.name.time) / kDay));
        EXPECT_EQ(kept, c.kept);
        EXPECT_TRUE(fs::exists(folder / "my-radio.tw"));
    }
}

TEST_F(Backups, ABackupThatCannotBeWrittenSaysWhy) {
    std::ofstream(dir / "file") << "x";
    // A plain file stands where a parent folder is needed, so the backup folder cannot be created.
    // The empty path below is what defaultBackupFolder gives when neither variable is set.
    const BackupResult r = saveBackup(dir / "file" / "backups", sampleImage(), {}, kWhen);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(saveBackup({}, sampleImage(), {}, kWhen).ok);
}

TEST_F(Backups, SummaryShowsCountBandAndFirstFrequencies) {
    const BackupSummary s = summarizeImage(sampleImage());
    EXPECT_EQ(s.channelCount, 3);
    EXPECT_EQ(s.bandText, "136 - 174 MHz");
    EXPECT_EQ(s.firstChannels, (std::vector<std::string>{"400.12500", "144.56250"}));
}

// Sets an environment variable for the length of a scope, or unsets it when value is null, and the
// destructor restores what was there, including its absence. The name is kept as a pointer, so it
// must outlive the object.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(BackupFolder, FollowsXdgDataHomeAndFallsBackToHome) {
    const struct {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/srv/data", "/home/u", "/srv/data/rv47/backups"},
        {"relative/data", "/home/u", "/home/u/.local/share/rv47/backups"},
        {nullptr, "/home/u", "/home/u/.local/share/rv47/backups"},
        {"", "/home/u", "/home/u/.local/share/rv47/backups"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        EnvironmentVariable xdg("XDG_DATA_HOME", c.xdg);
        EnvironmentVariable home("HOME", c.home);
        EXPECT_EQ(defaultBackupFolder().string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(SafetySettings, DefaultsRoundTripAndRefuseNonsense) {
    MemoryKeyValueStore store;
    EXPECT_EQ(readSafetySettings(store), SafetySettings{});
    EXPECT_TRUE(SafetySettings{}.verifyAfterWrite);
    EXPECT_TRUE(SafetySettings{}.showChangesBeforeWrite);
    EXPECT_EQ(SafetySettings{}.retention, (BackupRetention{200, 365}));

    // Every field differs from its default, so one that was not stored or not read back would
    // show.
    const SafetySettings changed{false, false, {20, 0}};
    EXPECT_TRUE(writeSafetySettings(store, changed));
    EXPECT_EQ(readSafetySettings(store), changed);

    // The store still holds false from the write above, so the true read here comes from the
    // default and not from an earlier value.
    for (const char* bad : {"", "2", "-1", "yes", "1 "}) {
        store.writeValue(kSafetyKeyPath, "VerifyAfterWrite", bad);
        EXPECT_TRUE(readSafetySettings(store).verifyAfterWrite) << bad;
    }
    // The key is written in another case than the settings use. The stored count was 20, so
    // getting 200 back shows that this 0 was found and refused. Zero days, by contrast, is a valid
    // value and made the round trip above.
    store.writeValue(kSafetyKeyPath, "backupkeepcount", "0");
    store.writeValue(kSafetyKeyPath, "BackupKeepDays", "99999");
    EXPECT_EQ(readSafetySettings(store).retention, (BackupRetention{200, 365}));

    store.readOnly = true;
    EXPECT_FALSE(writeSafetySettings(store, SafetySettings{}));
}

} // namespace
} // namespace rv47
