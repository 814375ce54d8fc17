/*
 * Checks the data file format from the byte level up to opening a document. Helpers build radio
 * images and plain records, alter them, and turn them into file bytes, so a test can name the
 * exact status a given defect must yield. The first tests work in memory on encoding and decoding.
 * The next ones write and read real files in a temporary folder. The last ones load files into an
 * application state and check that a refusal changes nothing and that acceptance replaces the
 * document.
 */
#include "persistence/data_file.h"

#include "model/app_state.h"
#include "model/document.h"
#include "persistence/eliminator.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// A programmed image: two channels, settings, band 136-174 MHz, 40 channels.
RadioImage sampleImage() {
    // The image starts as all 0xFF, so whatever is not set below reads as 0xFF. Later tests depend
    // on particular values here, above all the channel count and the band limits, so a change to
    // them must be carried into their expected numbers.
    RadioImage image;
    image.fill(0xFF);
    const std::uint8_t channel1[16] = {0x00, 0x25, 0x01, 0x40, 0x00, 0x25, 0x01, 0x40,
                                       0x75, 0x03, 0x13, 0x28, 0x70, 0x05, 0xFF, 0xFF};
    std::copy(std::begin(channel1), std::end(channel1), image.row(0).begin());
    const std::uint8_t channel2[16] = {0x50, 0x62, 0x45, 0x14, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0x21, 0x01, 0x12, 0x34};
    std::copy(std::begin(channel2), std::end(channel2), image.row(1).begin());
    // The 40 is the channel count, which the load tests expect to come out as 41 grid rows.
    const std::uint8_t settings[10] = {15, 0, 40, 0, 1, 1, 4, 5, 1, 5};
    std::copy(std::begin(settings), std::end(settings), image.row(layout::kSettingsRow).begin());
    // 0xFC has its two lowest bits clear, in step with the two channel rows filled above.
    image.at(layout::kEmptyMap) = 0xFC;
    image.at(layout::kScanSkipMap) = 0xFE;
    // The band limits are stored as decimal digits, two to a byte, in tenths of a MHz: 0x13 0x60
    // reads as 1360, or 136.0, and 0x17 0x40 as 1740, or 174.0.
    image.at(layout::kBandLow) = 0x13;
    image.at(layout::kBandLow + 1) = 0x60;
    image.at(layout::kBandHigh) = 0x17;
    image.at(layout::kBandHigh + 1) = 0x40;
    // The product wraps at 256, and since 7 shares no factor with 256 the 80 bytes all differ. A
    // block that is shifted or partly lost on the way through a file therefore shows up in a
    // comparison.
    for (std::size_t a = layout::kTuningBlock; a < layout::kTuningBlock + 80; ++a) {
        image.at(a) = static_cast<std::uint8_t>(a * 7);
    }
    image.at(0x6F0) = 0x42; // spare rows travel in files too
    return image;
}

// The same seed gives the same image on every run of a build, so a failure can be repeated. The
// distribution uses int because the standard does not allow it for 8-bit types.
RadioImage randomImage(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> value(0, 255);
    RadioImage image;
    for (auto& b : image.bytes()) {
        b = static_cast<std::uint8_t>(value(rng));
    }
    return image;
}

// The bytes of a file whose plain record is the given bytes.
Bytes compressed(Bytes record) {
    // The encoder works in place on the by-value parameter, so the caller's record stays plain.
    eliminatorEncode(record);
    return record;
}

// Fixes the layout that the other tests build on: letters at 0 to 5, filler at 6 to 15, image from
// 16, which leaves 1808 - 16 = 1792 image bytes. The last check shows that a file is just the
// encoded record, which is why altered records passed through compressed() can stand for files
// later on.
TEST(DataRecord, IsSignatureReservedBytesAndImage) {
    const RadioImage image = sampleImage();
    const Bytes record = buildDataRecord(image);
    ASSERT_EQ(record.size(), 1808u);
    EXPECT_EQ(std::string(record.begin(), record.begin() + 6), "RIDIZI");
    EXPECT_TRUE(std::all_of(record.begin() + 6, record.begin() + 16,
                            [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(std::equal(image.bytes().begin(), image.bytes().end(), record.begin() + 16));
    EXPECT_EQ(encodeDataFile(image), compressed(record));
}

// The images range from one long run of equal bytes to random data with little to compress, so the
// round trip covers both extremes of the encoder.
TEST(DataFileDecode, GivesBackEveryImage) {
    RadioImage blank;
    blank.fill(0xFF);
    RadioImage zero; // a fresh program's image before its defaults
    for (const RadioImage& image : {sampleImage(), blank, zero, randomImage(1), randomImage(2)}) {
        const DataFileContent content = decodeDataFile(encodeDataFile(image));
        ASSERT_EQ(content.status, DataFileStatus::Ok);
        EXPECT_EQ(content.image, image);
    }
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits
// only.
struct RecordCase {
    std::string name;
    Bytes fileBytes;
    DataFileStatus expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordCase. Without it a failure would dump the raw bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes sampleRecord() {
    return buildDataRecord(sampleImage());
}

// Changes a copy. The index is not checked, so it must lie inside the record.
Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
}

// Cuts or pads at the end: 1807 drops the last image byte, 1809 adds one 0xFF after it.
Bytes resized(Bytes bytes, std::size_t size) {
    bytes.resize(size, 0xFF);
    return bytes;
}

// Cuts out the second half but keeps the final byte, which tells the decoder how many passes to
// undo. A file of 100 bytes would keep its first 50 and its last, 51 in all. The decoder thus
// starts on a plausible pass count and has to notice the loss in the data itself.
Bytes truncatedFile() {
    Bytes file = encodeDataFile(sampleImage());
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2), file.end() - 1);
    return file;
}

Bytes randomFile() {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> value(0, 255);
    Bytes bytes(900);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(value(rng));
    }
    bytes.back() = 1; // one pass, so the decoder looks at the rest
    return bytes;
}

class DataFileChecks : public ::testing::TestWithParam<RecordCase> {};

// The image is compared only for accepted files, and from offset 16 on, so that the case with an
// altered reserved byte can pass as well.
TEST_P(DataFileChecks, ClassifiesTheFile) {
    const DataFileContent content = decodeDataFile(GetParam().fileBytes);
    EXPECT_EQ(content.status, GetParam().expected);
    if (content.status == DataFileStatus::Ok) {
        EXPECT_TRUE(std::equal(content.image.bytes().begin(), content.image.bytes().end(),
                               sampleRecord().begin() + 16));
    }
}

// Damaged stands for bytes that cannot be decoded, WrongType for those that decode to something
// other than a data record. That is why the wrong sizes and letters are put into the plain record
// before compression. The four plain bytes end in a pass count of 0, so nothing is undone and the
// result is merely far too short. The oversized case is one byte above the limit, the smallest
// size that must be refused for its length.
INSTANTIATE_TEST_SUITE_P(
    Records, DataFileChecks,
    ::testing::Values(RecordCase{"Written", encodeDataFile(sampleImage()), DataFileStatus::Ok},
                      RecordCase{"ReservedBytesNotExamined",
                                 compressed(withByte(sampleRecord(), 9, 0x00)), DataFileStatus::Ok},
                      RecordCase{"OneByteLonger", compressed(resized(sampleRecord(), 1809)),
                                 DataFileStatus::WrongType},
                      RecordCase{"OneByteShorter", compressed(resized(sampleRecord(), 1807)),
                                 DataFileStatus::WrongType},
                      RecordCase{"FirstLetterChanged", compressed(withByte(sampleRecord(), 0, 'B')),
                                 DataFileStatus::WrongType},
                      RecordCase{"LastLetterChanged", compressed(withByte(sampleRecord(), 5, 'J')),
                                 DataFileStatus::WrongType},
                      RecordCase{"LowerCaseLetter", compressed(withByte(sampleRecord(), 2, 'd')),
                                 DataFileStatus::WrongType},
                      RecordCase{"Uncompressed", sampleRecord(), DataFileStatus::Damaged},
                      RecordCase{"Empty", {}, DataFileStatus::Damaged},
                      RecordCase{"Truncated", truncatedFile(), DataFileStatus::Damaged},
                      RecordCase{"RandomBytes", randomFile(), DataFileStatus::Damaged},
                      RecordCase{"PlainBytesWithoutPasses", Bytes{0x52, 0x49, 0x44, 0x00},
                                 DataFileStatus::WrongType},
                      RecordCase{"Oversized", Bytes(kMaxDataFileSize + 1, 0x00),
                                 DataFileStatus::WrongType}),
    [](const auto& info) { return info.param.name; });

// Both refusals share one text in each language, so the title alone tells them apart. A status
// that needs no message gives an empty optional.
TEST(DataFileMessages, TextAndTitleOfEachRefusal) {
    struct Case {
        DataFileStatus status;
        int language;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {DataFileStatus::WrongType, 0, "Incorrect File Type.", "RV47"},
        {DataFileStatus::WrongType, 1, "文件类型不正确。", "RV47"},
        {DataFileStatus::Damaged, 0, "Incorrect File Type.", "Error"},
        {DataFileStatus::Damaged, 1, "文件类型不正确。", "错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.status)) + "/" + std::to_string(c.language));
        const auto message = dataFileReadMessage(c.status, c.language);
        // Must be an ASSERT, because the lines below dereference the optional.
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->text, c.text);
        EXPECT_EQ(message->title, c.title);
    }
    EXPECT_FALSE(dataFileReadMessage(DataFileStatus::Ok, 0).has_value());
    EXPECT_FALSE(dataFileReadMessage(DataFileStatus::Unreadable, 1).has_value()); // silent
}

// GoogleTest builds a new fixture object for each test, so tests share no directory object and can
// reuse file names.
class DataFileOnDisk : public ::testing::Test {
protected:
    test::TempDir dir;

    // Everything in the folder but the named files: leftovers of a write.
    std::vector<std::string> strayFiles(std::initializer_list<std::string> expected) const {
        // Looks only at the top level of the folder; what lies inside a subfolder has to be
        // checked separately.
        std::vector<std::string> stray;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
                stray.push_back(name);
            }
        }
        return stray;
    }
};

TEST_F(DataFileOnDisk, WrittenFileReadsBack) {
    const fs::path file = dir / "radio.tw";
    const WriteResult result = writeDataFile(file, sampleImage());
    ASSERT_TRUE(result.ok) << result.error;
    // Comparing the raw bytes first keeps an error made alike in writing and reading from
    // cancelling out in the read-back below.
    EXPECT_EQ(readBytes(file), encodeDataFile(sampleImage()));
    const DataFileContent content = readDataFile(file);
    ASSERT_EQ(content.status, DataFileStatus::Ok);
    EXPECT_EQ(content.image, sampleImage());
    EXPECT_TRUE(strayFiles({"radio.tw"}).empty());
}

// If the old file were overwritten in place without being truncated, its 0xAB tail would survive.
// The comparison covers the whole file, so any such tail fails it.
TEST_F(DataFileOnDisk, ShorterContentLeavesNothingOfTheOldFile) {
    const fs::path file = dir / "radio.tw";
    writeBytes(file, Bytes(5000, 0xAB)); // longer than any data file
    RadioImage blank;
    blank.fill(0xFF);
    ASSERT_TRUE(writeDataFile(file, blank).ok);
    EXPECT_EQ(readBytes(file), encodeDataFile(blank));
}

TEST_F(DataFileOnDisk, ReplacingKeepsThePermissions) {
    const fs::path file = dir / "radio.tw";
    writeBytes(file, Bytes{1, 2, 3});
    // This is 0640, which differs from the 0644 a new file gets under the common umask of 022, so
    // a replacement with default permissions would be caught.
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(file, mode);
    ASSERT_TRUE(writeDataFile(file, sampleImage()).ok);
    EXPECT_EQ(fs::status(file).permissions(), mode);
}

TEST_F(DataFileOnDisk, WritingThroughALinkReplacesItsTarget) {
    const fs::path real = dir / "real.tw";
    const fs::path link = dir / "link.tw";
    writeBytes(real, Bytes{1, 2, 3});
    fs::create_symlink(real, link);
    ASSERT_TRUE(writeDataFile(link, sampleImage()).ok);
    // symlink_status looks at the link itself, where status would follow it. A writer that renamed
    // a new file onto the link's own path would leave a regular file here and the target
    // unchanged.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(readBytes(real), encodeDataFile(sampleImage()));
}

TEST_F(DataFileOnDisk, FailedWriteKeepsTheOldFileAndSaysWhy) {
    // Targets that cannot be written even by the superuser.
    const fs::path plainFile = dir / "plain.tw";
    writeBytes(plainFile, Bytes{9, 9, 9});
    const fs::path folder = dir / "folder.tw";
    fs::create_directory(folder);
    writeBytes(folder / "inside", Bytes{7});

    // The three targets fail in different ways: the parent folder does not exist, the parent is a
    // regular file, and the target is itself a folder that is not empty.
    for (const fs::path& target : {dir / "missing" / "radio.tw", plainFile / "radio.tw", folder}) {
        SCOPED_TRACE(target.string());
        const WriteResult result = writeDataFile(target, sampleImage());
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_EQ(readBytes(plainFile), (Bytes{9, 9, 9}));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(readBytes(folder / "inside"), Bytes{7});
    // A failed write must also clear up after itself, so nothing new may appear beside the two
    // entries made above.
    EXPECT_TRUE(strayFiles({"plain.tw", "folder.tw"}).empty());
}

TEST_F(DataFileOnDisk, WhatCannotBeReadIsUnreadable) {
    EXPECT_EQ(readDataFile(dir / "missing.tw").status, DataFileStatus::Unreadable);
    // On POSIX systems a directory can be opened for reading and fail only at the read, so this is
    // a different path from the missing file.
    EXPECT_EQ(readDataFile(dir.path()).status, DataFileStatus::Unreadable);
}

TEST_F(DataFileOnDisk, OversizedFileIsRefusedUnread) {
    const fs::path file = dir / "big.tw";
    Bytes big = encodeDataFile(sampleImage());
    // The zeros go in front, so the file still ends in a real encoding with a real pass count.
    // What sets it apart is its size, more than twice the limit.
    big.insert(big.begin(), 2 * kMaxDataFileSize, 0x00);
    writeBytes(file, big);
    EXPECT_EQ(readDataFile(file).status, DataFileStatus::WrongType);
}

// The state parts that opening a file may change.
void expectSameState(const AppState& a, const AppState& b) {
    // EXPECT rather than ASSERT, so one run reports every part that differs. A part that loading
    // newly touches must be added here, or a refused file could change it unnoticed.
    EXPECT_EQ(a.image, b.image);
    EXPECT_EQ(a.savedImage, b.savedImage);
    EXPECT_EQ(a.gridRows, b.gridRows);
    EXPECT_EQ(a.previousGridRows, b.previousGridRows);
    EXPECT_EQ(a.bandLow, b.bandLow);
    EXPECT_EQ(a.bandHigh, b.bandHigh);
    EXPECT_EQ(a.bandInForce, b.bandInForce);
    EXPECT_EQ(a.channels, b.channels);
    EXPECT_EQ(a.panel, b.panel);
    EXPECT_EQ(a.caption, b.caption);
    EXPECT_EQ(a.fileName, b.fileName);
}

class OpenDataFileSteps : public DataFileOnDisk {
protected:
    // A program that has been edited since its last snapshot.
    AppState editedState() const {
        AppState state;
        state.languageIndex = 0;
        startupState(state, AppSettings{});
        // Set again so that the language is 0 whatever the startup did with it.
        state.languageIndex = 0;
        // Changes the image after startup without a new snapshot, which is what makes isModified()
        // true.
        state.image.at(0x6C5) = 0x11;
        return state;
    }
};

TEST_F(OpenDataFileSteps, RefusedFileLeavesTheStateAsItWas) {
    const fs::path longer = dir / "longer.tw";
    writeBytes(longer, compressed(resized(sampleRecord(), 1809)));
    const fs::path signature = dir / "signature.tw";
    writeBytes(signature, compressed(withByte(sampleRecord(), 3, 'X')));
    const fs::path damaged = dir / "damaged.tw";
    writeBytes(damaged, truncatedFile());

    struct Case {
        fs::path file;
        DataFileStatus expected;
    };
    for (const Case& c :
         {Case{longer, DataFileStatus::WrongType}, Case{signature, DataFileStatus::WrongType},
          Case{damaged, DataFileStatus::Damaged},
          Case{dir / "missing.tw", DataFileStatus::Unreadable}}) {
        SCOPED_TRACE(c.file.string());
        // Each case gets its own state, so a change made by one refusal cannot carry over into the
        // next.
        AppState state = editedState();
        const AppState before = state;
        EXPECT_EQ(loadDataFile(c.file, state), c.expected);
        expectSameState(state, before);
        // A refusal must not take a snapshot either, since that would make the user's unsaved edit
        // look saved.
        EXPECT_TRUE(isModified(state));
    }
}

TEST_F(OpenDataFileSteps, AcceptedFileBecomesTheUnmodifiedDocument) {
    const fs::path file = dir / "radio.tw";
    ASSERT_TRUE(writeDataFile(file, sampleImage()).ok);
    AppState state = editedState();
    ASSERT_EQ(loadDataFile(file, state), DataFileStatus::Ok);
    EXPECT_EQ(state.image, sampleImage());
    // The state was modified before the load, so this holds only if loading also renews the
    // snapshot.
    EXPECT_FALSE(isModified(state));
    // The state now follows the image: its band and its channel count.
    EXPECT_EQ(state.bandLow, 136.0);
    EXPECT_EQ(state.bandHigh, 174.0);
    // The grid has one row more than the channel count: 40 gives 41. The channel table must have
    // the same number of rows as the grid.
    EXPECT_EQ(state.gridRows, 41);
    EXPECT_EQ(state.channels.rows(), 41);
}

TEST_F(OpenDataFileSteps, ChannelCountByteDecidesTheGridRows) {
    struct Case {
        std::uint8_t countByte;
        // Where the count is out of range the grid starts at 33 rows, not 17, so that keeping the
        // old rows and falling back to 16 channels give different results.
        int rowsBefore;
        int rowsAfter;
    };
    // A count of 0 keeps the rows the grid had; one above 99 shows 16 channels.
    for (const Case c : {Case{40, 17, 41}, Case{1, 17, 2}, Case{99, 17, 100}, Case{0, 33, 33},
                         Case{100, 33, 17}, Case{0xFF, 33, 17}}) {
        // Cast to int because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.countByte));
        RadioImage image = sampleImage();
        image.at(layout::kChannelCount) = c.countByte;
        const fs::path file = dir / "count.tw";
        ASSERT_TRUE(writeDataFile(file, image).ok);

        AppState state;
        AppSettings settings;
        // Sets the rows the grid has before the load, which is what a count of 0 falls back on.
        settings.gridRows = static_cast<std::uint8_t>(c.rowsBefore);
        startupState(state, settings);
        ASSERT_EQ(loadDataFile(file, state), DataFileStatus::Ok);
        EXPECT_EQ(state.gridRows, c.rowsAfter);
        // The image holds the count the grid shows, and the document counts
        // as unmodified (a count above 99 once marked it modified at once).
        EXPECT_EQ(state.image.at(layout::kChannelCount), c.rowsAfter - 1);
        // Loading may correct the count byte: 0 with 33 rows becomes 32, and 0xFF becomes 16. The
        // snapshot has to include that correction, or the image would differ from it right after
        // opening.
        EXPECT_FALSE(isModified(state));
        EXPECT_FALSE(hasUnsavedChanges(state));
    }
}

} // namespace
} // namespace rv47
