/*
 * Tests how channel records in the radio image become grid texts and go back. loadChannels decodes
 * the records, storeChannels encodes the rows, and most codec tests put raw bytes in, run one or
 * both and compare. Record k is grid row k + 1, since row 0 is the header. The later fixtures
 * cover a change of the channel count, which must not lose rows that drop out of view, and
 * commitEdits, which writes panel and grid to the image and repairs the working channel.
 */
#include "model/channel_table.h"

#include "model/app_state.h"
#include "model/document.h"
#include "model/frequency.h"
#include "model/settings.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace rv47 {
namespace {

using test::putChannel;
using test::rowBytes;

// 145.00625 MHz receive, 145.60000 transmit, 88.5 Hz decode, D023N encode.
void putTypicalChannel(AppState& s, int k, std::uint8_t options, std::uint8_t scrambler,
                       bool scanned = false) {
    // Frequencies are binary-coded decimal, lowest pair first: 25 06 50 14 reads 14500625, so
    // 145.00625. A CTCSS tone is a little-endian number of tenths of a hertz: 75 03 is 0x0375, or
    // 885, so 88.5. No column shows the last two bytes; their pattern reveals a codec that
    // overwrites them.
    putChannel(s, k,
               {0x25, 0x06, 0x50, 0x14, 0x00, 0x00, 0x56, 0x14, 0x75, 0x03, 0x13, 0x28, options,
                scrambler, 0x5A, 0xA5},
               scanned);
}

// Takes bit k % 8 of byte k / 8, lowest bit first: record 12 is bit 4 of byte 1. A set bit means
// empty in one map and skipped by the scan in the other.
bool mapBit(const AppState& s, std::size_t map, int k) {
    return (s.image.at(map + static_cast<std::size_t>(k / 8)) >> (k % 8)) & 1;
}

class ChannelCodec : public ::testing::Test {
protected:
    AppState s = test::startedState(0);
};

TEST_F(ChannelCodec, DecodesAUsedChannel) {
    putTypicalChannel(s, 0, 0x75, 0x03, true);
    loadChannels(s);
    const ChannelTable& t = s.channels;
    const std::array<std::string, 11> expected = {"1",     "145.00625", "145.60000", "88.5",
                                                  "D023N", "High",      "Wide",      "Carrier",
                                                  "Yes",   "Scrambler", "3"};
    for (int c = 0; c < kGridCols; ++c)
        EXPECT_EQ(t.cell(1, c), expected[static_cast<std::size_t>(c)]) << c;
}

TEST_F(ChannelCodec, DecodesInTheCurrentLanguageAndNumberFormat) {
    s.languageIndex = 1;
    s.numberFormat.decimalPoint = ',';
    putTypicalChannel(s, 0, 0x2F, 0x0C);
    loadChannels(s);
    EXPECT_EQ(s.channels.cell(1, 1), "145,00625");
    EXPECT_EQ(s.channels.cell(1, 5), "高");
    EXPECT_EQ(s.channels.cell(1, 6), "窄带");
    EXPECT_EQ(s.channels.cell(1, 8), "无");
    // A decimal-comma text goes back into the same bytes.
    const auto before = rowBytes(s, 0);
    storeChannels(s);
    EXPECT_EQ(rowBytes(s, 0)[3], before[3]);
    EXPECT_EQ(rowBytes(s, 0)[0], before[0]);
    EXPECT_EQ(rowBytes(s, 0)[6], before[6]);
}

struct OptionCase {
    std::uint8_t stored;
    const char* power;
    const char* width;
    const char* bcl;
    const char* scan;
    const char* option;
    std::uint8_t restored; // what the encoder writes back from those texts
};

class OptionBits : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionBits, DecodeAndEncodeBack) {
    const OptionCase& c = GetParam();
    AppState s = test::startedState(0);
    // The channel is put without the scanned flag, yet 0x75 must read Yes: the Scan Add column
    // follows bit 6 of this byte, not the scan map.
    putTypicalChannel(s, 5, c.stored, 0x00);
    loadChannels(s);
    EXPECT_EQ(s.channels.cell(6, 5), c.power);
    EXPECT_EQ(s.channels.cell(6, 6), c.width);
    EXPECT_EQ(s.channels.cell(6, 7), c.bcl);
    EXPECT_EQ(s.channels.cell(6, 8), c.scan);
    EXPECT_EQ(s.channels.cell(6, 9), c.option);
    storeChannels(s);
    EXPECT_EQ(s.image.at(5, layout::kOptions), c.restored);
}

// 0xCA is 1100 1010: bit 7 belongs to no column, bit 6 gives Yes, the clear bits 5 and 4 give Low
// and Narrow, and the two low pairs, both 2, give QT/DQT and Compander.
INSTANTIATE_TEST_SUITE_P(Offset12, OptionBits,
                         ::testing::Values(
                             // Values 3 show as "Off" and come back as 0; bit 7 is kept.
                             OptionCase{0x2F, "High", "Narrow", "Off", "No", "Off", 0x20},
                             OptionCase{0xAF, "High", "Narrow", "Off", "No", "Off", 0xA0},
                             OptionCase{0x75, "High", "Wide", "Carrier", "Yes", "Scrambler", 0x75},
                             OptionCase{0xCA, "Low", "Narrow", "QT/DQT", "Yes", "Compander", 0xCA},
                             OptionCase{0x80, "Low", "Narrow", "Off", "No", "Off", 0x80}));

TEST_F(ChannelCodec, ScramblerNumberShowsWhatTheEditorOffersAndAZeroKeepsANumberAboveIt) {
    // The number sits in the low four bits and the high four are carried over, so 8 typed over
    // 0xA5 gives 0xA8. Stored numbers above 8 show as 0, and a 0 left in the cell must not wipe
    // them; over a stored 5, a 0 is a real change.
    const struct {
        std::uint8_t stored;
        const char* shown;
        const char* typed;
        std::uint8_t restored;
    } cases[] = {
        {0x0C, "0", "0", 0x0C}, // 12 shows as 0: committing the row keeps it
        {0x08, "8", "8", 0x08}, // 8 is offered, so it shows as itself
        {0x0C, "0", "3", 0x03}, {0x05, "5", "0", 0x00},
        {0x05, "5", "5", 0x05}, {0xA5, "5", "8", 0xA8},
        {0xF0, "0", "1", 0xF1}, {0x37, "7", "x", 0x37}, // no number: the bits stay
    };
    for (const auto& c : cases) {
        putTypicalChannel(s, 0, 0x70, c.stored);
        loadChannels(s);
        EXPECT_EQ(s.channels.cell(1, 10), c.shown);
        s.channels.setCell(1, 10, c.typed);
        storeChannels(s);
        EXPECT_EQ(s.image.at(0, layout::kScramblerNo), c.restored) << int(c.stored);
    }
}

TEST_F(ChannelCodec, EmptyMapIsAuthoritative) {
    putTypicalChannel(s, 2, 0x70, 0x01, true);
    s.image.at(layout::kEmptyMap) |= 0x04; // channel 3 marked empty
    loadChannels(s);
    for (int c = 1; c < kGridCols; ++c)
        EXPECT_EQ(s.channels.cell(3, c), "") << c;
    // Storing the empty row replaces the valid bytes with 0xFF and sets the scan-skip bit,
    // although the channel was put as scanned.
    storeChannels(s);
    for (std::uint8_t b : rowBytes(s, 2))
        EXPECT_EQ(b, 0xFF);
    EXPECT_TRUE(mapBit(s, layout::kEmptyMap, 2));
    EXPECT_TRUE(mapBit(s, layout::kScanSkipMap, 2));
}

TEST_F(ChannelCodec, OneAbsentReceiveByteMakesTheChannelEmpty) {
    // The third receive byte is 0xFF, which no pair of decimal digits can give, so the whole row
    // reads as empty despite the other three.
    putChannel(s, 0,
               {0x00, 0x25, 0xFF, 0x40, 0x00, 0x25, 0x01, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x01,
                0xFF, 0xFF});
    loadChannels(s);
    EXPECT_EQ(s.channels.cell(1, 1), "");
    EXPECT_EQ(s.channels.cell(1, 5), "");
}

TEST_F(ChannelCodec, ReceiveOnlyChannelBothWays) {
    putChannel(s, 1,
               {0x00, 0x25, 0x01, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x75, 0x03, 0x13, 0x28, 0x70, 0x02,
                0xFF, 0xFF});
    loadChannels(s);
    EXPECT_EQ(s.channels.cell(2, 1), "400.12500");
    EXPECT_EQ(s.channels.cell(2, 2), "");
    EXPECT_EQ(s.channels.cell(2, 4), "");
    EXPECT_EQ(s.channels.cell(2, 3), "88.5");
    EXPECT_EQ(s.channels.cell(2, 6), "Wide");
    EXPECT_EQ(s.channels.cell(2, 10), "2");
    storeChannels(s);
    const auto row = rowBytes(s, 1);
    // The record came with an encode tone in bytes 10 and 11. Without a transmit frequency it is
    // not shown, and storing sets it to 0xFF.
    for (int c : {4, 5, 6, 7, 10, 11})
        EXPECT_EQ(row[static_cast<std::size_t>(c)], 0xFF) << c;
    EXPECT_EQ(row[8], 0x75);
    EXPECT_EQ(row[0], 0x00);
    EXPECT_EQ(row[3], 0x40);
}

TEST_F(ChannelCodec, NewChannelKeepsTheBitsItDoesNotOwn) {
    // The default image holds 0xFF everywhere; a new channel keeps 1s in
    // bit 7 of offset 12, bits 4-7 of offset 13 and offsets 14-15.
    loadChannels(s);
    setChannelRx(s, 1, "410");
    storeChannels(s);
    const auto row = rowBytes(s, 0);
    // 410 MHz is 00 00 00 41 in both directions, and the 0xFF pairs mean no tone. 0xB0 is the kept
    // bit 7 plus High (0x20) and Wide (0x10); 0xF1 is the kept upper half plus scrambler number 1.
    const std::array<std::uint8_t, 16> expected = {0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x41,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xB0, 0xF1, 0xFF, 0xFF};
    EXPECT_EQ(row, expected);
    EXPECT_FALSE(mapBit(s, layout::kEmptyMap, 0));
    EXPECT_TRUE(mapBit(s, layout::kScanSkipMap, 0)); // "No"
}

TEST_F(ChannelCodec, ScanAddDrivesTheScanSkipMap) {
    putTypicalChannel(s, 9, 0x30, 0x01); // channel 10, not scanned
    loadChannels(s);
    s.channels.setCell(10, 8, "Yes");
    storeChannels(s);
    // Channel 10 is record 9, bit 1 of the map's second byte, so clearing it turns 0xFF into 0xFD.
    EXPECT_EQ(s.image.at(layout::kScanSkipMap + 1), 0xFD); // the empty channels stay skipped
    EXPECT_EQ(s.image.at(9, layout::kOptions) & layout::kScanAddBit, layout::kScanAddBit);
    s.channels.setCell(10, 8, "No");
    storeChannels(s);
    EXPECT_EQ(s.image.at(layout::kScanSkipMap + 1), 0xFF);
    EXPECT_EQ(s.image.at(9, layout::kOptions) & layout::kScanAddBit, 0);
}

TEST_F(ChannelCodec, EmptyRowSetsBothMapBitsAndFillsTheRecord) {
    putTypicalChannel(s, 12, 0x70, 0x01, true);
    loadChannels(s);
    setChannelRx(s, 13, "");
    storeChannels(s);
    for (std::uint8_t b : rowBytes(s, 12))
        EXPECT_EQ(b, 0xFF);
    EXPECT_TRUE(mapBit(s, layout::kEmptyMap, 12));
    EXPECT_TRUE(mapBit(s, layout::kScanSkipMap, 12));
}

TEST_F(ChannelCodec, DecodeThenEncodeKeepsTheImage) {
    // These bytes can survive the round trip: no options field holds 3, which would come back as
    // 0, and the scanned argument agrees with bit 6 of the options byte, from which the map is
    // rewritten.
    putTypicalChannel(s, 0, 0x75, 0x03, true);
    putTypicalChannel(s, 7, 0xCA, 0x47, true);
    putTypicalChannel(s, 15, 0x20, 0x00, false);
    // This receive-only record survives because its encode tone is already 0xFF. Its decode tone
    // 00 00 must stay as it is, though a new channel gets 0xFF 0xFF.
    putChannel(s, 8,
               {0x00, 0x25, 0x01, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x10, 0x05,
                0x00, 0x00});
    const RadioImage before = s.image;
    loadChannels(s);
    storeChannels(s);
    EXPECT_EQ(s.image, before);
}

TEST_F(ChannelCodec, RecordsBeyondTheCountAreLeftAlone) {
    putTypicalChannel(s, 40, 0x75, 0x03);
    const RadioImage before = s.image;
    loadChannels(s); // 16 channels
    storeChannels(s);
    EXPECT_EQ(s.image, before);
    EXPECT_EQ(s.channels.rows(), 17);
}

TEST(GridShape, RefreshChannelOpNumbersRowsAndResetsTheEditCell) {
    AppState s = test::startedState(0);
    s.editRow = 9;
    s.editColumn = 4;
    // gridRows counts the header row, so 33 means 32 channels, and the limit of 100 means 99.
    s.gridRows = 33;
    applyChannelCount(s);
    EXPECT_EQ(s.channels.rows(), 33);
    EXPECT_EQ(s.channels.cell(1, 0), "1");
    EXPECT_EQ(s.channels.cell(32, 0), "32");
    EXPECT_EQ(s.editRow, 1);
    EXPECT_EQ(s.editColumn, 1);
    s.gridRows = 250; // never past the 99 channel records
    applyChannelCount(s);
    EXPECT_EQ(s.gridRows, 100);
    EXPECT_EQ(s.channels.rows(), 100);
}

TEST(GridShape, HeaderTextsInBothLanguages) {
    EXPECT_EQ(gridHeaderText(0, 0), "CH.");
    EXPECT_EQ(gridHeaderText(3, 0), "CTCSS/DCS Dec");
    EXPECT_EQ(gridHeaderText(4, 1), "CTCSS/DCS 编码");
    EXPECT_EQ(gridHeaderText(5, 0), "TX Power");
    EXPECT_EQ(gridHeaderText(10, 1), "扰频组别");
    EXPECT_EQ(optionColumnEntries(8, 0), (std::vector<std::string>{"No", "Yes"}));
    EXPECT_EQ(optionColumnEntries(7, 1), (std::vector<std::string>{"关", "载波", "QT/DQT"}));
    EXPECT_EQ(optionColumnEntries(10, 0).size(), 8u);
    EXPECT_TRUE(optionColumnEntries(3, 0).empty());
}

class ChannelCount : public ::testing::Test {
protected:
    AppState s = test::startedState(0, 21); // 20 channels
    void SetUp() override {
        for (int k = 0; k < 20; ++k)
            putTypicalChannel(s, k, 0x70, static_cast<std::uint8_t>(k % 8));
        loadChannels(s);
    }
    void choose(int channels) {
        // The list index is one less than the count. The selection is set first because
        // chooseSetting takes the new count from the panel.
        s.panel.combos[kChannelCountCombo] = channels - 1;
        chooseSetting(s, kChannelCountCombo);
    }
};

TEST_F(ChannelCount, LoweringAndRaisingKeepsHiddenChannels) {
    setChannelRx(s, 15, "150"); // an edit in a row about to drop out of view
    choose(10);
    EXPECT_EQ(s.gridRows, 11);
    EXPECT_EQ(s.previousGridRows, 11);
    EXPECT_EQ(s.channels.rows(), 11);
    // The table has 11 rows by now, so this text comes from record 14: lowering the count has to
    // store the grid before cutting it.
    EXPECT_EQ(frequencyCellText(s, Side::Rx, 14), "150.00000");
    choose(20);
    EXPECT_EQ(s.channels.rows(), 21);
    EXPECT_EQ(s.channels.cell(15, 1), "150.00000");
    EXPECT_EQ(s.channels.cell(20, 1), "145.00625");
    EXPECT_EQ(s.channels.cell(20, 0), "20");
}

TEST_F(ChannelCount, TheCountByteWaitsForTheCommit) {
    // The image takes the new count with commitEdits; until then it is held by the panel and
    // gridRows.
    const std::uint8_t before = s.image.at(layout::kChannelCount);
    choose(10);
    EXPECT_EQ(s.image.at(layout::kChannelCount), before);
}

TEST_F(ChannelCount, RefillsTheWorkingChannelListEveryTime) {
    choose(20);
    s.panel.combos[kWorkingChannelCombo] = 7;
    // Choosing the same count is not skipped: the selection of 7 made above still goes back to the
    // first entry.
    choose(20); // the same count again
    EXPECT_EQ(s.panel.combos[kWorkingChannelCombo], 0);
    ASSERT_EQ(s.panel.workingChannels.size(), 20u);
    EXPECT_EQ(s.panel.workingChannels.front(), "1");
    EXPECT_EQ(s.panel.workingChannels.back(), "20");
}

TEST_F(ChannelCount, OnlyIndexThreeActs) {
    const AppState before = s;
    s.panel.combos[0] = 4;
    chooseSetting(s, 0);
    EXPECT_EQ(s.gridRows, before.gridRows);
    EXPECT_EQ(s.panel.workingChannels, before.panel.workingChannels);
}

class CommitRepair : public ::testing::Test {
protected:
    AppState s = test::startedState(0);
    void SetUp() override {
        loadSettings(s); // panel filled: 16 channels, working channel 1
        loadChannels(s);
    }
};

TEST_F(CommitRepair, EmptyWorkingChannelMovesToTheFirstUsedOneAndThePanelShowsIt) {
    setChannelRx(s, 6, "410");
    s.panel.combos[kWorkingChannelCombo] = 0; // channel 1, empty
    // The commit replaces an empty working channel with the first used one, in the image and the
    // panel alike, so that the two agree. Channel 6 is stored as 5.
    commitEdits(s);
    EXPECT_EQ(s.image.at(layout::kWorkingChannel), 5);
    EXPECT_EQ(s.panel.combos[kWorkingChannelCombo], 5);
    EXPECT_EQ(settingComboText(s, kWorkingChannelCombo), "6");
}

TEST_F(CommitRepair, AllChannelsEmptyGivesChannelOne) {
    // With no used channel to move to, index 9 falls back to 0.
    s.panel.combos[kWorkingChannelCombo] = 9;
    commitEdits(s);
    EXPECT_EQ(s.image.at(layout::kWorkingChannel), 0);
}

TEST_F(CommitRepair, UsedWorkingChannelStays) {
    // Channel 3 is the first used one, so a repair made without need would show as 2 in the image.
    setChannelRx(s, 3, "410");
    setChannelRx(s, 10, "420");
    s.panel.combos[kWorkingChannelCombo] = 9; // channel 10
    commitEdits(s);
    EXPECT_EQ(s.image.at(layout::kWorkingChannel), 9);
}

TEST_F(CommitRepair, CommitWritesTheImageButTakesNoSnapshot) {
    const RadioImage saved = s.savedImage;
    setChannelRx(s, 2, "410");
    // isModified does not see edits that are still in the grid, while hasUnsavedChanges does and
    // must leave the image as it was.
    ASSERT_FALSE(isModified(s));       // grid edits are not in the image yet
    EXPECT_TRUE(hasUnsavedChanges(s)); // but they are unsaved all the same
    EXPECT_EQ(s.image, saved);         // and looking did not commit them
    commitEdits(s);
    EXPECT_EQ(s.image.at(layout::kChannelCount), 16);
    EXPECT_EQ(frequencyCellText(s, Side::Rx, 1), "410.00000");
    // Only a save that succeeded takes the snapshot.
    EXPECT_EQ(s.savedImage, saved);
    EXPECT_TRUE(isModified(s));
    EXPECT_TRUE(hasUnsavedChanges(s));
}

} // namespace
} // namespace rv47
