/*
 * Checks how a document's state is built, shown and compared. startupState turns preferences into
 * an AppState with an image and a first snapshot, and buildCaption derives the window texts.
 * loadImage takes band, channel count and channels from the image and replaces a band or count it
 * cannot use, in the state and in the image. The tests therefore set image bytes first, call
 * loadImage, and then look at both sides.
 */
#include "model/document.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/settings.h"
#include "persistence/preferences.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace rv47 {
namespace {

TEST(Caption, TitleAndStatusInBothLanguages) {
    const struct {
        int lang;
        double low, high;
        const char* name;
        const char* title;
        const char* status;
    } cases[] = {
        {0, 400, 480, "Untitled", "RV47 Programming Software [400 - 480 MHz]  [FileName:Untitled]",
         " [400 - 480 MHz]"},
        {0, 136, 174, "Untitled", "RV47 Programming Software [136 - 174 MHz]  [FileName:Untitled]",
         " [136 - 174 MHz]"},
        {1, 136, 174, "D:\\radio\\shop.tw",
         "RV47 编程软件 [136 - 174 MHz]  [文件名: D:\\radio\\shop.tw]", " [136 - 174 MHz]"},
        {1, 433.5, 480, "/home/u/a.tw", "RV47 编程软件 [433.5 - 480 MHz]  [文件名: /home/u/a.tw]",
         " [433.5 - 480 MHz]"},
    };
    for (const auto& c : cases) {
        AppState s;
        s.languageIndex = c.lang;
        s.bandLow = c.low;
        s.bandHigh = c.high;
        s.fileName = c.name;
        // The call returns the title and also leaves it in the state with the status text, so all
        // three are compared. Limits print without needless zeros: 400, but 433.5.
        EXPECT_EQ(buildCaption(s), c.title);
        EXPECT_EQ(s.caption, c.title);
        EXPECT_EQ(s.statusBandText, c.status);
    }
}

TEST(Caption, DropsATrailingBackslashFromTheNameItself) {
    AppState s;
    s.languageIndex = 0;
    s.fileName = "C:\\radio\\";
    EXPECT_EQ(buildCaption(s), "RV47 Programming Software [400 - 480 MHz]  [FileName:C:\\radio]");
    EXPECT_EQ(s.fileName, "C:\\radio");
}

TEST(Snapshot, AnyByteCounts) {
    AppState s;
    takeSnapshot(s);
    EXPECT_FALSE(isModified(s));
    // Flipping bit 0 twice restores the byte, and the state must then count as unmodified again:
    // the answer comes from comparing with the snapshot, not from a flag that stays set.
    for (std::size_t a : {std::size_t{0}, std::size_t{0x632}, kImageSize - 1}) {
        s.image.at(a) ^= 0x01;
        EXPECT_TRUE(isModified(s)) << a;
        s.image.at(a) ^= 0x01;
        EXPECT_FALSE(isModified(s)) << a;
    }
}

TEST(Startup, FromDefaultPreferences) {
    AppState s;
    startupState(s, AppSettings{});
    // Row 0 is the heading, so 17 rows hold 16 channels, and 16 is what the image's count byte
    // stores.
    EXPECT_EQ(s.gridRows, 17);
    EXPECT_EQ(s.previousGridRows, 17);
    EXPECT_EQ(s.channels.rows(), 17);
    EXPECT_EQ(s.channels.cell(16, 0), "16");
    EXPECT_EQ(s.languageIndex, 1);
    ASSERT_EQ(s.toneTexts.size(), 261u);
    EXPECT_EQ(s.toneTexts[0], "无");
    EXPECT_EQ(s.fileName, "Untitled");
    EXPECT_EQ(s.image.at(layout::kChannelCount), 16);
    EXPECT_EQ(s.image.at(layout::kVoice), 1);
    // The band in force is in the image before the first snapshot (it once
    // stayed 00 00 00 00, and a save at once stored band 0 - 0).
    EXPECT_EQ(s.image.at(layout::kBandLow), 0x40);
    // A limit is four BCD digits in tenths of a MHz, high byte first: 40 00 is 400.0. Channel
    // frequencies are stored low byte first.
    EXPECT_EQ(s.image.at(layout::kBandLow + 1), 0x00);
    EXPECT_EQ(s.image.at(layout::kBandHigh), 0x48);
    EXPECT_EQ(s.image.at(layout::kBandHigh + 1), 0x00);
    EXPECT_FALSE(isModified(s));
    // Decoded into the grid and the panel (as the window's refreshWindow does),
    // the new document gives back exactly its own image.
    loadChannels(s);
    loadSettings(s);
    EXPECT_EQ(committedImage(s), s.image);
    EXPECT_FALSE(hasUnsavedChanges(s));
}

TEST(Startup, TakesTheRememberedValues) {
    AppState s;
    // Low limit, high limit, language, port and grid rows. 136 is stored as 13 60 and 174 as 17
    // 40; 33 rows give a count of 32.
    startupState(s, AppSettings{136, 174, 0, 3, 33});
    EXPECT_EQ(s.bandLow, 136);
    EXPECT_EQ(s.image.at(layout::kBandLow), 0x13);
    EXPECT_EQ(s.image.at(layout::kBandHigh + 1), 0x40);
    EXPECT_EQ(s.portNumber, 3);
    EXPECT_EQ(s.image.at(layout::kChannelCount), 32);
    EXPECT_EQ(s.toneTexts[0], "None");
    // After a run the same values go back to the store.
    MemoryKeyValueStore store;
    writeAppSettings(store, settingsFromState(s));
    EXPECT_EQ(store.readValue(kPreferencesKeyPath, "language"), "0");
    EXPECT_EQ(store.readValue(kPreferencesKeyPath, "gbPort"), "3");
    EXPECT_EQ(store.readValue(kPreferencesKeyPath, "gbRows"), "33");
}

// Starts with 400 - 480 MHz, English and 16 channels, so another band or count taken from the
// image shows as a change.
class RefreshFromImageTest : public ::testing::Test {
protected:
    AppState s;
    void SetUp() override {
        startupState(s, AppSettings{400, 480, 0, 1, 17});
        loadSettings(s);
        loadChannels(s);
    }
    // a and b are the low limit, c and d the high one: 13 60 17 40 means 136.0 - 174.0.
    void setBand(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        s.image.at(0x666) = a;
        s.image.at(0x667) = b;
        s.image.at(0x668) = c;
        s.image.at(0x669) = d;
    }
};

TEST_F(RefreshFromImageTest, TakesBandAndCountFromTheImage) {
    setBand(0x13, 0x60, 0x17, 0x40);
    s.image.at(layout::kChannelCount) = 32;
    s.image.at(0, 0) = 0x00; // channel 1 at 145.00000
    s.image.at(0, 1) = 0x00;
    s.image.at(0, 2) = 0x50;
    s.image.at(0, 3) = 0x14;
    s.image.at(layout::kEmptyMap) &= 0xFE;
    loadImage(s);
    EXPECT_EQ(s.bandLow, 136);
    EXPECT_EQ(s.bandHigh, 174);
    EXPECT_EQ(s.gridRows, 33);
    EXPECT_EQ(s.previousGridRows, 33);
    EXPECT_EQ(s.channels.rows(), 33);
    EXPECT_EQ(s.channels.cell(32, 0), "32");
    EXPECT_EQ(s.channels.cell(1, 1), "145.00000");
    EXPECT_EQ(s.panel.bandSelector, 0);
    EXPECT_EQ(s.panel.combos[kChannelCountCombo], 31);
    EXPECT_EQ(s.caption, "RV47 Programming Software [136 - 174 MHz]  [FileName:Untitled]");
}

TEST_F(RefreshFromImageTest, UnusableBandBytesKeepTheBandInForceAndTakeIt) {
    const struct {
        std::array<std::uint8_t, 4> bytes;
    } cases[] = {{{0x00, 0x00, 0x00, 0x00}},  // what files saved at once after start hold
                 {{0x17, 0x40, 0x13, 0x60}},  // inverted
                 {{0x12, 0x00, 0x17, 0x40}},  // 120 - 174
                 {{0x40, 0x00, 0x50, 0x00}}}; // 400 - 500
    for (const auto& c : cases) {
        // Set anew for each case and unlike the fixture's 400 - 480, so falling back to the start
        // band would be noticed.
        s.bandLow = 136;
        s.bandHigh = 174;
        setBand(c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]);
        s.image.at(0, 0) = 0x00; // channel 1 at 145.00000 still loads
        s.image.at(0, 1) = 0x00;
        s.image.at(0, 2) = 0x50;
        s.image.at(0, 3) = 0x14;
        s.image.at(layout::kEmptyMap) &= 0xFE;
        loadImage(s);
        EXPECT_EQ(s.bandLow, 136);
        EXPECT_EQ(s.bandHigh, 174);
        // The band in force replaces the unusable bytes, so image and window agree again.
        EXPECT_EQ(s.image.at(0x666), 0x13);
        EXPECT_EQ(s.image.at(0x667), 0x60);
        EXPECT_EQ(s.image.at(0x668), 0x17);
        EXPECT_EQ(s.image.at(0x669), 0x40);
        EXPECT_EQ(s.panel.bandSelector, 0);
        EXPECT_EQ(s.bandInForce, 0);
        EXPECT_EQ(s.channels.cell(1, 1), "145.00000");
        EXPECT_EQ(s.statusBandText, " [136 - 174 MHz]");
    }
}

TEST_F(RefreshFromImageTest, ACountByteOfZeroKeepsTheGridAndTakesItsCount) {
    // Zero leaves the grid at 17 rows; the count is taken from it, 17 - 1 = 16, and written over
    // the zero.
    s.image.at(layout::kChannelCount) = 0;
    loadImage(s);
    EXPECT_EQ(s.gridRows, 17);
    EXPECT_EQ(s.panel.combos[kChannelCountCombo], 15);
    EXPECT_EQ(s.panel.workingChannels.size(), 16u);
    EXPECT_EQ(s.image.at(layout::kChannelCount), 16);
}

TEST_F(RefreshFromImageTest, ACountByteAboveNinetyNineShowsSixteenAndReencodesNothing) {
    // Loaded with 40 first so that the grid has a row 30; the image is then changed beneath that
    // larger grid.
    s.image.at(layout::kChannelCount) = 40;
    loadImage(s);
    ASSERT_EQ(s.gridRows, 41);
    // A channel in row 30 that a re-encode of the 40-row grid would touch:
    // its odd option bits do not survive a decode and encode.
    s.image.at(29, 0) = 0x00;
    s.image.at(29, 1) = 0x00;
    s.image.at(29, 2) = 0x50;
    s.image.at(29, 3) = 0x14;
    s.image.at(29, 12) = 0x03; // BCL bits 11: no known lockout, shown as "Off"
    // Channel 30 is record 29, and 29 = 3 * 8 + 5, so its bit is bit 5 of the fourth map byte,
    // mask 0x20.
    s.image.at(layout::kEmptyMap + 3) &= static_cast<std::uint8_t>(~0x20);
    // Above 99 the grid falls back to 16 channels, where a zero count would keep the rows it has.
    s.image.at(layout::kChannelCount) = 150;
    const RadioImage opened = s.image;
    loadImage(s);
    EXPECT_EQ(s.gridRows, 17);
    EXPECT_EQ(s.channels.rows(), 17);
    EXPECT_EQ(s.panel.combos[kChannelCountCombo], 15);
    // Only the count byte changed, to what the grid shows; nothing was re-encoded.
    RadioImage expected = opened;
    expected.at(layout::kChannelCount) = 16;
    EXPECT_EQ(s.image, expected);
    // Channel 30 now lies outside the 16 shown channels but keeps its bytes in the image; the
    // smaller grid must not count as an unsaved change.
    takeSnapshot(s);
    EXPECT_FALSE(hasUnsavedChanges(s));
}

} // namespace
} // namespace rv47
