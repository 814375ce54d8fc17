/*
 * Checks how the settings panel and the frequency band move between the image bytes and the
 * program's state. Loading turns each byte into a list position, with a fallback for bytes out of
 * range, and storing writes the chosen positions back. The band has its own path: loadBandLimits
 * takes the limits from the image, and loadSettings then picks the selector entry that matches
 * them. Choosing another band takes two steps, selectBand and finishBandChange, and clears the
 * channels only after a yes. The last tests cover the default image and the clearing of channels.
 */
#include "model/settings.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/frequency.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rv47 {
namespace {

// Used in both directions. The decode test reads it as named; the encode test passes the second
// field as the position and expects the third as the byte.
struct ByteCase {
    int index;
    std::uint8_t stored;
    int position;
};

// Three lists don't map one to one. In list 2 bytes 1 and 2 swap places. List 3 stores a count, so
// byte 1 is position 0, byte 0 selects nothing (-1) and bytes of 100 and up give position 15, a
// count of 16. In list 6 byte 1 is the last entry, and bytes 2 to 11 are positions 1 to 10.
TEST(SettingBytes, DecodeWithFallbacks) {
    const ByteCase cases[] = {
        {0, 0, 0},    {0, 40, 40},  {0, 41, 0},  {1, 9, 9},   {1, 10, 0}, {2, 0, 0},
        {2, 1, 2},    {2, 2, 1},    {2, 3, 0},   {3, 0, -1},  {3, 1, 0},  {3, 99, 98},
        {3, 100, 15}, {3, 255, 15}, {5, 15, 15}, {5, 16, 0},  {6, 0, 0},  {6, 1, 11},
        {6, 2, 1},    {6, 11, 10},  {6, 12, 0},  {6, 255, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeSettingByte(c.index, c.stored), c.position)
            << "Combo1(" << c.index << ") byte " << int(c.stored);
}

TEST(SettingBytes, Encode) {
    // The fields change roles here: {6, 10, 11} means that position 10 of list 6 stores byte 11,
    // and {6, 11, 1} that the last entry stores 1.
    const ByteCase cases[] = {
        {0, 40, 40}, {1, 9, 9},   {2, 0, 0}, {2, 1, 2}, {2, 2, 1},   {3, 0, 1},
        {3, 98, 99}, {5, 15, 15}, {6, 0, 0}, {6, 1, 2}, {6, 10, 11}, {6, 11, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeSettingPosition(c.index, c.stored), c.position)
            << "Combo1(" << c.index << ") position " << int(c.stored);
}

// Having no result is distinct from storing 0, which is a valid byte for several lists. Most cases
// are one past the last entry; list 4 has no fixed entries, and 7 is no list at all.
TEST(SettingBytes, APositionWithoutAnEntryStoresNothing) {
    const struct {
        int index;
        int position;
    } cases[] = {{0, -1}, {0, 41}, {1, 10}, {2, 3}, {3, 99}, {4, 0}, {5, 16}, {6, 12}, {7, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(encodeSettingPosition(c.index, c.position), std::nullopt)
            << "Combo1(" << c.index << ") position " << c.position;
}

// The round trip holds from position to byte and back. The other way it can't hold for each byte,
// since bytes out of range share a fallback position.
TEST(SettingBytes, EveryEntryDecodesFromTheByteItStores) {
    for (const SettingComboInfo& combo : settingCombos()) {
        const int entries = static_cast<int>(settingComboEntries(combo.index, 0).size());
        for (int p = 0; p < entries; ++p) {
            const auto stored = encodeSettingPosition(combo.index, p);
            // Must stop the test, as the next check dereferences the result.
            ASSERT_TRUE(stored) << "Combo1(" << combo.index << ") position " << p;
            EXPECT_EQ(decodeSettingByte(combo.index, *stored), p)
                << "Combo1(" << combo.index << ") position " << p;
        }
    }
}

TEST(SettingEntries, CountsAndTexts) {
    const auto timeout = settingComboEntries(0, 0);
    ASSERT_EQ(timeout.size(), 41u);
    EXPECT_EQ(timeout.front(), "Off");
    EXPECT_EQ(timeout.back(), "600");
    const auto battery = settingComboEntries(6, 1);
    ASSERT_EQ(battery.size(), 12u);
    EXPECT_EQ(battery[1], "1:1");
    EXPECT_EQ(battery[10], "1:10");
    EXPECT_EQ(battery.back(), "自动");
    EXPECT_EQ(settingComboEntries(2, 0), (std::vector<std::string>{"Off", "English", "Chinese"}));
    EXPECT_EQ(settingComboEntries(3, 0).size(), 99u);
    EXPECT_EQ(settingComboEntries(5, 0).back(), "16");
    EXPECT_TRUE(settingComboEntries(4, 0).empty());
    EXPECT_EQ(settingComboLabel(kChannelCountCombo, 0), "CHT");
    EXPECT_EQ(settingCheckLabel(2, 1), "扰频");
    EXPECT_EQ(settingCheckLabel(0, 0), "Beep");
    EXPECT_EQ(bandSelectorEntries(1).back(), "自定义");
    EXPECT_EQ(bandSelectorEntries(0).front(), "136 - 174 MHz");
    // The sizes are checked in the second language because positions are what gets stored: a list
    // of another length there would give the same byte a different meaning.
    const std::array<std::size_t, 7> counts = {41, 10, 3, 99, 0, 16, 12};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(settingComboEntries(i, 1).size(), counts[static_cast<std::size_t>(i)]) << i;
}

class SettingsPanelCodec : public ::testing::Test {
protected:
    AppState s = test::startedState(0);
};

// Covers each valid byte of five settings, so that loading an image and storing it again leaves
// these values as they were.
TEST_F(SettingsPanelCodec, EveryValidByteSurvivesRefreshAndStore) {
    const struct {
        std::size_t address;
        int last;
    } fields[] = {{layout::kTimeOut, 40},
                  {layout::kSquelch, 9},
                  {layout::kVoice, 2},
                  {layout::kVolume, 15},
                  {layout::kBatterySave, 11}};
    for (const auto& f : fields) {
        for (int v = 0; v <= f.last; ++v) {
            s.image.at(f.address) = static_cast<std::uint8_t>(v);
            loadSettings(s);
            // Overwrites the byte between load and store. Without this the check would pass even
            // if storeSettings wrote nothing, since the old value would still be there.
            s.image.at(f.address) = 0xEE;
            storeSettings(s);
            EXPECT_EQ(s.image.at(f.address), v) << std::hex << f.address;
        }
    }
}

TEST_F(SettingsPanelCodec, OutOfRangeBytesFallBack) {
    s.image.at(layout::kTimeOut) = 41;
    s.image.at(layout::kSquelch) = 10;
    s.image.at(layout::kVolume) = 16;
    s.image.at(layout::kVoice) = 7;
    s.image.at(layout::kBatterySave) = 12;
    loadSettings(s);
    // Leaves out 3 and 4, the channel count and working channel, which have fallbacks of their own
    // and are tested below.
    for (int i : {0, 1, 2, 5, 6})
        EXPECT_EQ(s.panel.combos[static_cast<std::size_t>(i)], 0) << i;
    // Storing makes the fallback permanent: the invalid 41 and 12 are replaced by 0 and not kept.
    storeSettings(s);
    EXPECT_EQ(s.image.at(layout::kTimeOut), 0);
    EXPECT_EQ(s.image.at(layout::kBatterySave), 0);
}

// A box keeps only whether the byte was zero, so 0x80 and 2 both come back as 1 after a load and a
// store.
TEST_F(SettingsPanelCodec, CheckBoxesReadAnyNonZeroAndWriteOneOrZero) {
    s.image.at(layout::kBeep) = 0x80;
    s.image.at(layout::kScramblerSwitch) = 0;
    s.image.at(layout::kCompanderSwitch) = 2;
    loadSettings(s);
    EXPECT_TRUE(s.panel.checks[0]);
    EXPECT_FALSE(s.panel.checks[2]);
    EXPECT_TRUE(s.panel.checks[3]);
    storeSettings(s);
    EXPECT_EQ(s.image.at(layout::kBeep), 1);
    EXPECT_EQ(s.image.at(layout::kScramblerSwitch), 0);
    EXPECT_EQ(s.image.at(layout::kCompanderSwitch), 1);
}

// The grid has one row more than there are channels, because row 0 isn't a channel. The fallback
// of 16 channels is position 15 with 17 rows, and 99 channels are position 98 with 100 rows.
TEST_F(SettingsPanelCodec, ChannelCountAboveNinetyNineSelectsSixteen) {
    s.image.at(layout::kChannelCount) = 0xFF;
    loadSettings(s);
    EXPECT_EQ(s.panel.combos[kChannelCountCombo], 15);
    EXPECT_EQ(s.gridRows, 17);
    s.image.at(layout::kChannelCount) = 99;
    loadSettings(s);
    EXPECT_EQ(s.panel.combos[kChannelCountCombo], 98);
    EXPECT_EQ(s.gridRows, 100);
    EXPECT_EQ(s.panel.workingChannels.size(), 99u);
    storeSettings(s);
    EXPECT_EQ(s.image.at(layout::kChannelCount), 99);
}

TEST_F(SettingsPanelCodec, ChannelCountZeroKeepsTheGridAndStoresItsCount) {
    // 33 rows are 32 channels, which is position 31. A stored count of 0 selects no entry, so the
    // count comes from the grid, and the next store writes 32 in place of the 0.
    s.gridRows = 33;
    applyChannelCount(s);
    s.image.at(layout::kChannelCount) = 0;
    loadSettings(s);
    EXPECT_EQ(s.gridRows, 33);
    EXPECT_EQ(s.panel.combos[kChannelCountCombo], 31);
    EXPECT_EQ(s.panel.workingChannels.size(), 32u);
    storeSettings(s);
    EXPECT_EQ(s.image.at(layout::kChannelCount), 32);
    // A panel with no count chosen at all stores the grid's count as well.
    s.panel.combos[kChannelCountCombo] = -1;
    storeSettings(s);
    EXPECT_EQ(s.image.at(layout::kChannelCount), 32);
    EXPECT_EQ(s.gridRows, 33);
}

// The byte counts from 0, so 4 is channel 5. The list has 16 entries here, which makes 15 the last
// usable value; 16 and 0x40 select the first channel, and storing then writes 0.
TEST_F(SettingsPanelCodec, WorkingChannelSelection) {
    const struct {
        std::uint8_t stored;
        int position;
        std::uint8_t restored;
    } cases[] = {{0, 0, 0}, {4, 4, 4}, {15, 15, 15}, {0x40, 0, 0}, {16, 0, 0}};
    for (const auto& c : cases) {
        s.image.at(layout::kWorkingChannel) = c.stored;
        loadSettings(s);
        EXPECT_EQ(s.panel.combos[kWorkingChannelCombo], c.position) << int(c.stored);
        storeSettings(s);
        EXPECT_EQ(s.image.at(layout::kWorkingChannel), c.restored) << int(c.stored);
    }
    s.panel.workingChannels.clear(); // an empty text stores channel 1
    // A value other than the expected 0, so that the check proves the byte was written.
    s.image.at(layout::kWorkingChannel) = 9;
    storeSettings(s);
    EXPECT_EQ(s.image.at(layout::kWorkingChannel), 0);
}

// Storing changes gridRows but not the table: 33 rows are announced while the grid still has 17.
// Code that runs in between must not use gridRows as a limit for the table.
TEST_F(SettingsPanelCodec, StoreDataSetsTheGridRowsFromTheCount) {
    loadSettings(s);
    s.panel.combos[kChannelCountCombo] = 31;
    storeSettings(s);
    EXPECT_EQ(s.image.at(layout::kChannelCount), 32);
    EXPECT_EQ(s.gridRows, 33);
    EXPECT_EQ(s.channels.rows(), 17); // the grid is rebuilt elsewhere
}

// Four stored bytes, low limit first, and the state they must lead to. For unusable bytes the
// expected band is the one already in force, at position 3.
struct BandBytesCase {
    std::array<std::uint8_t, 4> bytes;
    double low, high; // the band in force afterwards; the started state's is 400 - 480
    int position;
    bool loaded = true; // false: the bytes give no usable band
};

class BandBytes : public ::testing::TestWithParam<BandBytesCase> {};

TEST_P(BandBytes, LoadAndSelect) {
    const auto& c = GetParam();
    AppState s = test::startedState(0);
    for (std::size_t i = 0; i < 4; ++i)
        s.image.at(layout::kBandLow + i) = c.bytes[i];
    // Has to come before loadSettings, which picks the selector entry from the limits in the
    // state: with unusable bytes in the image it still selects position 3.
    EXPECT_EQ(loadBandLimits(s), c.loaded);
    EXPECT_DOUBLE_EQ(s.bandLow, c.low);
    EXPECT_DOUBLE_EQ(s.bandHigh, c.high);
    // Taken after the limits are read, to show that loading settings never repairs the image.
    // Unusable band bytes stay in it as they are.
    const RadioImage before = s.image;
    loadSettings(s);
    EXPECT_EQ(s.panel.bandSelector, c.position);
    EXPECT_EQ(s.bandInForce, c.position);
    EXPECT_EQ(s.bandChoice, c.position);
    EXPECT_EQ(s.image, before);
    EXPECT_TRUE(s.settingsLoaded);
}

// 0x13 0x60 reads as 1360 tenths, or 136.0 MHz. Limits of exactly 130 and 490 are accepted, while
// 129.9 and 490.1 are refused, as are a low limit above the high one and two equal limits. A pair
// that matches no preset, such as 400 - 450, selects the custom entry.
INSTANTIATE_TEST_SUITE_P(
    Row102, BandBytes,
    ::testing::Values(BandBytesCase{{0x13, 0x60, 0x17, 0x40}, 136.0, 174.0, 0},
                      BandBytesCase{{0x20, 0x00, 0x26, 0x00}, 200.0, 260.0, 1},
                      BandBytesCase{{0x40, 0x00, 0x48, 0x00}, 400.0, 480.0, 3},
                      BandBytesCase{{0x40, 0x00, 0x45, 0x00}, 400.0, 450.0, kCustomBand},
                      BandBytesCase{{0x13, 0x62, 0x17, 0x45}, 136.2, 174.5, kCustomBand},
                      BandBytesCase{{0x13, 0x00, 0x49, 0x00}, 130.0, 490.0, kCustomBand},
                      // Bytes that give no usable band keep the band in force.
                      BandBytesCase{{0x00, 0x00, 0x00, 0x00}, 400.0, 480.0, 3, false},
                      BandBytesCase{{0x17, 0x40, 0x13, 0x60}, 400.0, 480.0, 3, false},
                      BandBytesCase{{0x40, 0x00, 0x40, 0x00}, 400.0, 480.0, 3, false},
                      BandBytesCase{{0x12, 0x99, 0x17, 0x40}, 400.0, 480.0, 3, false},
                      BandBytesCase{{0x40, 0x00, 0x49, 0x01}, 400.0, 480.0, 3, false},
                      // Nibbles above 9 end the decimal reading of a byte: 10 - 0.5.
                      BandBytesCase{{0x1A, 0xA0, 0xFF, 0x05}, 400.0, 480.0, 3, false}));

// 136.25 is 1362.5 tenths and is cut to 1362, bytes 0x13 0x62. 433.3 has no exact double, so the
// cut must still arrive at 4333 and not at 4332.
TEST(BandLimits, StoreAsBcdOfTenthsCuttingFinerFractions) {
    const struct {
        double mhz;
        std::uint8_t hi, lo;
    } cases[] = {{136.0, 0x13, 0x60},  {400.0, 0x40, 0x00}, {480.0, 0x48, 0x00},
                 {136.25, 0x13, 0x62}, {433.3, 0x43, 0x33}, {999.9, 0x99, 0x99}};
    for (const auto& c : cases) {
        AppState s;
        s.bandLow = c.mhz;
        s.bandHigh = c.mhz;
        storeBandLimits(s);
        EXPECT_EQ(s.image.at(layout::kBandLow), c.hi) << c.mhz;
        EXPECT_EQ(s.image.at(layout::kBandLow + 1), c.lo) << c.mhz;
        EXPECT_EQ(s.image.at(layout::kBandHigh), c.hi) << c.mhz;
        EXPECT_EQ(s.image.at(layout::kBandHigh + 1), c.lo) << c.mhz;
    }
}

class BandChange : public ::testing::Test {
protected:
    AppState s = test::startedState(0);
    test::WindowAnswers log;
    // Order matters: the settings put the band in force before the channels are entered, and
    // commitEdits writes those edits to the image before the copy is taken. The tests compare with
    // that copy to see what a band change touched.
    void SetUp() override {
        loadSettings(s); // band 400-480 in force
        loadChannels(s);
        setChannelRx(s, 1, "410");
        setChannelRx(s, 2, "420");
        s.panel.checks[0] = false;
        commitEdits(s);
        committed = s.image;
    }
    void choose(int position) { test::chooseBand(s, position, log); }
    RadioImage committed;
};

TEST_F(BandChange, ConfirmedClearsChannelsKeepsMapsAndSettings) {
    log.answerBandChange = true;
    choose(0);
    EXPECT_EQ(log.bandQuestions, 1);
    EXPECT_EQ(s.bandLow, 136.0);
    EXPECT_EQ(s.bandHigh, 174.0);
    EXPECT_EQ(s.bandInForce, 0);
    // Stops at the first wrong byte, because a channel area left uncleared would otherwise report
    // a failure for each of its bytes.
    for (int r = 0; r < layout::kChannelRows; ++r)
        for (int c = 0; c < kRowSize; ++c)
            ASSERT_EQ(s.image.at(r, c), 0xFF) << r << "," << c;
    // The map rows stay as they were although the channel rows are now 0xFF, so after a band
    // change the map can't tell on its own which channels hold data.
    for (int r = layout::kSettingsRow; r <= layout::kScanSkipMapRow; ++r)
        for (int c = 0; c < kRowSize; ++c)
            EXPECT_EQ(s.image.at(r, c), committed.at(r, c)) << r << "," << c;
    EXPECT_EQ(s.image.at(layout::kBandLow), 0x13);
    EXPECT_EQ(s.image.at(layout::kBandLow + 1), 0x60);
    EXPECT_EQ(s.image.at(layout::kBandHigh), 0x17);
    EXPECT_EQ(s.image.at(layout::kBandHigh + 1), 0x40);
    EXPECT_TRUE(isModified(s));           // the file it came from still holds the old band
    EXPECT_EQ(s.channels.cell(1, 1), ""); // the grid shows the cleared rows
    EXPECT_EQ(s.statusBandText, " [136 - 174 MHz]");
    EXPECT_EQ(s.caption, "RV47 Programming Software [136 - 174 MHz]  [FileName:Untitled]");
}

// The selector already shows the new band when the question comes up, so a no has to put it back
// to 3 along with bandChoice.
TEST_F(BandChange, CancelledChangesNothing) {
    log.answerBandChange = false;
    const ChannelTable grid = s.channels;
    choose(0);
    EXPECT_EQ(log.bandQuestions, 1);
    EXPECT_EQ(s.panel.bandSelector, 3);
    EXPECT_EQ(s.bandChoice, 3);
    EXPECT_EQ(s.bandInForce, 3);
    EXPECT_EQ(s.bandLow, 400.0);
    EXPECT_EQ(s.image, committed);
    EXPECT_EQ(s.channels, grid);
}

TEST_F(BandChange, NothingChangesBeforeTheQuestionIsAnswered) {
    s.panel.bandSelector = 1;
    // While the question is open, bandChoice holds the new band and bandInForce the old one. The
    // image and limits must not move yet, or a no would have something to undo.
    ASSERT_EQ(selectBand(s), BandStep::NeedsConfirmation);
    EXPECT_EQ(s.image, committed);
    EXPECT_EQ(s.bandLow, 400.0);
    EXPECT_EQ(s.bandInForce, 3);
    EXPECT_EQ(s.bandChoice, 1);
    finishBandChange(s, true);
    EXPECT_EQ(s.bandLow, 200.0);
    // A second answer finds no change waiting.
    const RadioImage changed = s.image;
    // Passing false would be the answer that goes back; with no change pending it must neither
    // restore the old band nor touch the image.
    finishBandChange(s, false);
    EXPECT_EQ(s.image, changed);
    EXPECT_EQ(s.bandInForce, 1);
}

TEST_F(BandChange, TheBandInForceAsksNothing) {
    choose(3);
    EXPECT_EQ(log.bandQuestions, 0);
    EXPECT_EQ(s.image, committed);
}

TEST_F(BandChange, CustomOpensTheDialogOnlyOnceLoaded) {
    choose(kCustomBand);
    EXPECT_EQ(log.customRange, 1);
    EXPECT_EQ(log.bandQuestions, 0);
    EXPECT_EQ(s.bandChoice, kCustomBand);
    EXPECT_EQ(s.bandInForce, 3); // the dialog decides; here it was cancelled
    EXPECT_EQ(s.image, committed);
    // Before the settings are loaded, choosing the custom entry must not open the dialog, so the
    // counter stays at 1.
    s.settingsLoaded = false;
    choose(kCustomBand);
    EXPECT_EQ(log.customRange, 1);
}

TEST_F(BandChange, CancelWhileACustomBandIsInForceDoesNotReopenTheDialog) {
    // Sets the limits in the state alone. No preset is 410 - 470, so loadSettings puts the custom
    // band in force.
    s.bandLow = 410;
    s.bandHigh = 470;
    loadSettings(s);
    ASSERT_EQ(s.bandInForce, kCustomBand);
    log.answerBandChange = false;
    choose(0);
    EXPECT_EQ(s.panel.bandSelector, kCustomBand);
    // Going back to the custom entry looks like a fresh choice of it, which would normally ask for
    // the dialog.
    EXPECT_EQ(log.customRange, 0);
}

TEST(ImageDefaults, KeepCountAndBandBytes) {
    AppState s;
    // A filler that matches none of the expected values, so any byte the defaults fail to set
    // shows up in the comparison.
    s.image.fill(0x11);
    s.image.at(layout::kChannelCount) = 40;
    const std::array<std::uint8_t, 4> band = {0x13, 0x60, 0x17, 0x40};
    for (std::size_t i = 0; i < 4; ++i)
        s.image.at(layout::kBandLow + i) = band[i];
    setImageDefaults(s);

    // Everything not listed below must be 0xFF, channel rows and maps included. The count of 40
    // and the four band bytes are the values put in above, which the defaults have to carry over.
    RadioImage expected;
    expected.fill(0xFF);
    // The addresses are written out, so the test also fails if the count or band constants used
    // above move to another place.
    const std::pair<std::size_t, std::uint8_t> values[] = {
        {0x630, 15},  {0x631, 0},    {0x632, 40},   {0x633, 0},    {0x634, 0},
        {0x635, 1},   {0x636, 4},    {0x637, 5},    {0x638, 1},    {0x639, 5},
        {0x660, 'Q'}, {0x661, 'P'},  {0x662, '-'},  {0x663, 'V'},  {0x664, '4'},
        {0x665, '7'}, {0x666, 0x13}, {0x667, 0x60}, {0x668, 0x17}, {0x669, 0x40}};
    for (const auto& [a, v] : values)
        expected.at(a) = v;
    for (std::size_t a = 0x670; a <= 0x695; ++a)
        expected.at(a) = 0x28;
    for (std::size_t a = 0x696; a <= 0x6BA; ++a)
        expected.at(a) = 0x50;
    EXPECT_EQ(s.image, expected);
    // The defaults become the saved image too, so a new image doesn't count as modified.
    EXPECT_EQ(s.savedImage, expected);
}

TEST(ImageDefaults, ClearChannelsLeavesEverythingElse) {
    AppState s;
    s.image.fill(0x22);
    clearChannels(s);
    // 0x630 is 99 rows of 16 bytes, the end of the channel area. Settings, maps, band and tuning
    // values behind it keep the filler.
    for (std::size_t a = 0; a < kImageSize; ++a)
        ASSERT_EQ(s.image.at(a), a < 0x630 ? 0xFF : 0x22) << a;
    // Unlike setting the defaults, clearing leaves the saved image alone, so the change still
    // counts as unsaved.
    EXPECT_TRUE(isModified(s));
}

} // namespace
} // namespace rv47
