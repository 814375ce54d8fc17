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
    putChannel(s, k,
               {0x25, 0x06, 0x50, 0x14, 0x00, 0x00, 0x56, 0x14, 0x75, 0x03, 0x13, 0x28, options,
                scrambler, 0x5A, 0xA5},
               scanned);
}

bool mapBit(const AppState& s, std::size_t map, int k) {
    return (s.Image.at(map + static_cast<std::size_t>(k / 8)) >> (k % 8)) & 1;
}

class ChannelCodec : public ::testing::Test {
protected:
    AppState s = test::startedState(0);
};

TEST_F(ChannelCodec, DecodesAUsedChannel) {
    putTypicalChannel(s, 0, 0x75, 0x03, true);
    RefreshChData(s);
    const ChannelTable& t = s.Channels;
    const std::array<std::string, 11> expected = {"1",     "145.00625", "145.60000", "88.5",
                                                  "D023N", "High",      "Wide",      "Carrier",
                                                  "Yes",   "Scrambler", "3"};
    for (int c = 0; c < kGridCols; ++c)
        EXPECT_EQ(t.cell(1, c), expected[static_cast<std::size_t>(c)]) << c;
}

TEST_F(ChannelCodec, DecodesInTheCurrentLanguageAndNumberFormat) {
    s.LanguageIndex = 1;
    s.UserNumberFormat.decimalPoint = ',';
    putTypicalChannel(s, 0, 0x2F, 0x0C);
    RefreshChData(s);
    EXPECT_EQ(s.Channels.cell(1, 1), "145,00625");
    EXPECT_EQ(s.Channels.cell(1, 5), "高");
    EXPECT_EQ(s.Channels.cell(1, 6), "窄带");
    EXPECT_EQ(s.Channels.cell(1, 8), "无");
    // A decimal-comma text goes back into the same bytes.
    const auto before = rowBytes(s, 0);
    StoreChData(s);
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
    putTypicalChannel(s, 5, c.stored, 0x00);
    RefreshChData(s);
    EXPECT_EQ(s.Channels.cell(6, 5), c.power);
    EXPECT_EQ(s.Channels.cell(6, 6), c.width);
    EXPECT_EQ(s.Channels.cell(6, 7), c.bcl);
    EXPECT_EQ(s.Channels.cell(6, 8), c.scan);
    EXPECT_EQ(s.Channels.cell(6, 9), c.option);
    StoreChData(s);
    EXPECT_EQ(s.Image.at(5, layout::kOptions), c.restored);
}

INSTANTIATE_TEST_SUITE_P(Offset12, OptionBits,
                         ::testing::Values(
                             // Values 3 show as "Off" and come back as 0; bit 7 is kept.
                             OptionCase{0x2F, "High", "Narrow", "Off", "No", "Off", 0x20},
                             OptionCase{0xAF, "High", "Narrow", "Off", "No", "Off", 0xA0},
                             OptionCase{0x75, "High", "Wide", "Carrier", "Yes", "Scrambler", 0x75},
                             OptionCase{0xCA, "Low", "Narrow", "QT/DQT", "Yes", "Compander", 0xCA},
                             OptionCase{0x80, "Low", "Narrow", "Off", "No", "Off", 0x80}));

TEST_F(ChannelCodec, ScramblerNumberShowsWhatTheEditorOffersAndAZeroKeepsANumberAboveIt) {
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
        RefreshChData(s);
        EXPECT_EQ(s.Channels.cell(1, 10), c.shown);
        s.Channels.setCell(1, 10, c.typed);
        StoreChData(s);
        EXPECT_EQ(s.Image.at(0, layout::kScramblerNo), c.restored) << int(c.stored);
    }
}

TEST_F(ChannelCodec, EmptyMapIsAuthoritative) {
    putTypicalChannel(s, 2, 0x70, 0x01, true);
    s.Image.at(layout::kEmptyMap) |= 0x04; // channel 3 marked empty
    RefreshChData(s);
    for (int c = 1; c < kGridCols; ++c)
        EXPECT_EQ(s.Channels.cell(3, c), "") << c;
    StoreChData(s);
    for (std::uint8_t b : rowBytes(s, 2))
        EXPECT_EQ(b, 0xFF);
    EXPECT_TRUE(mapBit(s, layout::kEmptyMap, 2));
    EXPECT_TRUE(mapBit(s, layout::kScanSkipMap, 2));
}

TEST_F(ChannelCodec, OneAbsentReceiveByteMakesTheChannelEmpty) {
    putChannel(s, 0,
               {0x00, 0x25, 0xFF, 0x40, 0x00, 0x25, 0x01, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x01,
                0xFF, 0xFF});
    RefreshChData(s);
    EXPECT_EQ(s.Channels.cell(1, 1), "");
    EXPECT_EQ(s.Channels.cell(1, 5), "");
}

TEST_F(ChannelCodec, ReceiveOnlyChannelBothWays) {
    putChannel(s, 1,
               {0x00, 0x25, 0x01, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x75, 0x03, 0x13, 0x28, 0x70, 0x02,
                0xFF, 0xFF});
    RefreshChData(s);
    EXPECT_EQ(s.Channels.cell(2, 1), "400.12500");
    EXPECT_EQ(s.Channels.cell(2, 2), "");
    EXPECT_EQ(s.Channels.cell(2, 4), "");
    EXPECT_EQ(s.Channels.cell(2, 3), "88.5");
    EXPECT_EQ(s.Channels.cell(2, 6), "Wide");
    EXPECT_EQ(s.Channels.cell(2, 10), "2");
    StoreChData(s);
    const auto row = rowBytes(s, 1);
    for (int c : {4, 5, 6, 7, 10, 11})
        EXPECT_EQ(row[static_cast<std::size_t>(c)], 0xFF) << c;
    EXPECT_EQ(row[8], 0x75);
    EXPECT_EQ(row[0], 0x00);
    EXPECT_EQ(row[3], 0x40);
}

TEST_F(ChannelCodec, NewChannelKeepsTheBitsItDoesNotOwn) {
    // The default image holds 0xFF everywhere; a new channel keeps 1s in
    // bit 7 of offset 12, bits 4-7 of offset 13 and offsets 14-15.
    RefreshChData(s);
    setChannelRx(s, 1, "410");
    StoreChData(s);
    const auto row = rowBytes(s, 0);
    const std::array<std::uint8_t, 16> expected = {0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x41,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xB0, 0xF1, 0xFF, 0xFF};
    EXPECT_EQ(row, expected);
    EXPECT_FALSE(mapBit(s, layout::kEmptyMap, 0));
    EXPECT_TRUE(mapBit(s, layout::kScanSkipMap, 0)); // "No"
}

TEST_F(ChannelCodec, ScanAddDrivesTheScanSkipMap) {
    putTypicalChannel(s, 9, 0x30, 0x01); // channel 10, not scanned
    RefreshChData(s);
    s.Channels.setCell(10, 8, "Yes");
    StoreChData(s);
    EXPECT_EQ(s.Image.at(layout::kScanSkipMap + 1), 0xFD); // the empty channels stay skipped
    EXPECT_EQ(s.Image.at(9, layout::kOptions) & layout::kScanAddBit, layout::kScanAddBit);
    s.Channels.setCell(10, 8, "No");
    StoreChData(s);
    EXPECT_EQ(s.Image.at(layout::kScanSkipMap + 1), 0xFF);
    EXPECT_EQ(s.Image.at(9, layout::kOptions) & layout::kScanAddBit, 0);
}

TEST_F(ChannelCodec, EmptyRowSetsBothMapBitsAndFillsTheRecord) {
    putTypicalChannel(s, 12, 0x70, 0x01, true);
    RefreshChData(s);
    setChannelRx(s, 13, "");
    StoreChData(s);
    for (std::uint8_t b : rowBytes(s, 12))
        EXPECT_EQ(b, 0xFF);
    EXPECT_TRUE(mapBit(s, layout::kEmptyMap, 12));
    EXPECT_TRUE(mapBit(s, layout::kScanSkipMap, 12));
}

TEST_F(ChannelCodec, DecodeThenEncodeKeepsTheImage) {
    putTypicalChannel(s, 0, 0x75, 0x03, true);
    putTypicalChannel(s, 7, 0xCA, 0x47, true);
    putTypicalChannel(s, 15, 0x20, 0x00, false);
    putChannel(s, 8,
               {0x00, 0x25, 0x01, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x10, 0x05,
                0x00, 0x00});
    const RadioImage before = s.Image;
    RefreshChData(s);
    StoreChData(s);
    EXPECT_EQ(s.Image, before);
}

TEST_F(ChannelCodec, RecordsBeyondTheCountAreLeftAlone) {
    putTypicalChannel(s, 40, 0x75, 0x03);
    const RadioImage before = s.Image;
    RefreshChData(s); // 16 channels
    StoreChData(s);
    EXPECT_EQ(s.Image, before);
    EXPECT_EQ(s.Channels.rows(), 17);
}

TEST(GridShape, RefreshChannelOpNumbersRowsAndResetsTheEditCell) {
    AppState s = test::startedState(0);
    s.EditRow = 9;
    s.EditColumn = 4;
    s.GridRows = 33;
    RefreshChannelOP(s);
    EXPECT_EQ(s.Channels.rows(), 33);
    EXPECT_EQ(s.Channels.cell(1, 0), "1");
    EXPECT_EQ(s.Channels.cell(32, 0), "32");
    EXPECT_EQ(s.EditRow, 1);
    EXPECT_EQ(s.EditColumn, 1);
    s.GridRows = 250; // never past the 99 channel records
    RefreshChannelOP(s);
    EXPECT_EQ(s.GridRows, 100);
    EXPECT_EQ(s.Channels.rows(), 100);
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
        RefreshChData(s);
    }
    void choose(int channels) {
        s.Panel.Combo1[3] = channels - 1;
        Combo1_Click(s, 3);
    }
};

TEST_F(ChannelCount, LoweringAndRaisingKeepsHiddenChannels) {
    setChannelRx(s, 15, "150"); // an edit in a row about to drop out of view
    choose(10);
    EXPECT_EQ(s.GridRows, 11);
    EXPECT_EQ(s.PreviousRows, 11);
    EXPECT_EQ(s.Channels.rows(), 11);
    EXPECT_EQ(DecodeFreq(s, Side::Rx, 14), "150.00000");
    choose(20);
    EXPECT_EQ(s.Channels.rows(), 21);
    EXPECT_EQ(s.Channels.cell(15, 1), "150.00000");
    EXPECT_EQ(s.Channels.cell(20, 1), "145.00625");
    EXPECT_EQ(s.Channels.cell(20, 0), "20");
}

TEST_F(ChannelCount, TheCountByteWaitsForTheCommit) {
    const std::uint8_t before = s.Image.at(layout::kChannelCount);
    choose(10);
    EXPECT_EQ(s.Image.at(layout::kChannelCount), before);
}

TEST_F(ChannelCount, RefillsTheWorkingChannelListEveryTime) {
    choose(20);
    s.Panel.Combo1[4] = 7;
    choose(20); // the same count again
    EXPECT_EQ(s.Panel.Combo1[4], 0);
    ASSERT_EQ(s.Panel.WorkingChannels.size(), 20u);
    EXPECT_EQ(s.Panel.WorkingChannels.front(), "1");
    EXPECT_EQ(s.Panel.WorkingChannels.back(), "20");
}

TEST_F(ChannelCount, OnlyIndexThreeActs) {
    const AppState before = s;
    s.Panel.Combo1[0] = 4;
    Combo1_Click(s, 0);
    EXPECT_EQ(s.GridRows, before.GridRows);
    EXPECT_EQ(s.Panel.WorkingChannels, before.Panel.WorkingChannels);
}

class CommitRepair : public ::testing::Test {
protected:
    AppState s = test::startedState(0);
    void SetUp() override {
        RefreshData(s); // panel filled: 16 channels, working channel 1
        RefreshChData(s);
    }
};

TEST_F(CommitRepair, EmptyWorkingChannelMovesToTheFirstUsedOneAndThePanelShowsIt) {
    setChannelRx(s, 6, "410");
    s.Panel.Combo1[4] = 0; // channel 1, empty
    CommitEdits(s);
    EXPECT_EQ(s.Image.at(layout::kWorkingChannel), 5);
    EXPECT_EQ(s.Panel.Combo1[4], 5);
    EXPECT_EQ(Combo1Text(s, 4), "6");
}

TEST_F(CommitRepair, AllChannelsEmptyGivesChannelOne) {
    s.Panel.Combo1[4] = 9;
    CommitEdits(s);
    EXPECT_EQ(s.Image.at(layout::kWorkingChannel), 0);
}

TEST_F(CommitRepair, UsedWorkingChannelStays) {
    setChannelRx(s, 3, "410");
    setChannelRx(s, 10, "420");
    s.Panel.Combo1[4] = 9; // channel 10
    CommitEdits(s);
    EXPECT_EQ(s.Image.at(layout::kWorkingChannel), 9);
}

TEST_F(CommitRepair, CommitWritesTheImageButTakesNoSnapshot) {
    const RadioImage saved = s.SavedImage;
    setChannelRx(s, 2, "410");
    ASSERT_FALSE(IsModified(s));       // grid edits are not in the image yet
    EXPECT_TRUE(HasUnsavedChanges(s)); // but they are unsaved all the same
    EXPECT_EQ(s.Image, saved);         // and looking did not commit them
    CommitEdits(s);
    EXPECT_EQ(s.Image.at(layout::kChannelCount), 16);
    EXPECT_EQ(DecodeFreq(s, Side::Rx, 1), "410.00000");
    // Only a save that succeeded takes the snapshot.
    EXPECT_EQ(s.SavedImage, saved);
    EXPECT_TRUE(IsModified(s));
    EXPECT_TRUE(HasUnsavedChanges(s));
}

} // namespace
} // namespace rv47
