/*
 * Checks the report that compares two radio images and describes the difference as channels and
 * settings instead of bytes. diffImages compares the texts a user would see, which is why it takes
 * the language and number format, and diffLines turns its result into lines. Bytes that differ
 * without changing a shown text are counted, and their 16-byte rows are noted. The table cases
 * each change a copy of the sample image and check lines, rows and the equality flag together.
 */
#include "model/image_diff.h"

#include "model/radio_image.h"
#include "sample_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rv47 {
namespace {

using test::clearChannel;
using test::putChannel;
using test::sampleImage;

// The lines are expected in report order. otherRows holds image rows counted from 0, so row 0 is
// channel 1, and lists only rows with bytes that no line explains by name.
struct DiffCase {
    const char* name;
    std::function<void(RadioImage&)> change;
    std::vector<std::string> lines; // English
    std::vector<int> otherRows;
};

// 401 MHz simplex, no tones, wide, high power, scanned.
constexpr std::uint8_t kChannel401[16] = {0x00, 0x00, 0x10, 0x40, 0x00, 0x00, 0x10, 0x40,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x00, 0xFF, 0xFF};

TEST(ImageDiff, ListsExactlyWhatChangesByMeaning) {
    // The last case shows how the count arises: the record has ten bytes that are not 0xFF, which
    // differ from an empty row 40, and clearing the channel's bit in the map of row 100 changes
    // one more, making 11.
    const DiffCase cases[] = {
        {"nothing", [](RadioImage&) {}, {}, {}},
        {"decode tone",
         [](RadioImage& i) {
             // Tones count tenths of a hertz: 88.5 is 885 or 0x0375 and 100.0 is 1000 or 0x03E8.
             // The high byte is the same, so changing the low one is enough.
             i.at(0, layout::kRxTone) = 0xE8; // 100.0 Hz
         },
         {"CH. 1: CTCSS/DCS Dec 88.5 → 100.0"},
         {}},
        {"both tones and the transmit frequency",
         [](RadioImage& i) {
             // Both tone bytes at 0xFF mean no tone, shown as None.
             i.at(0, layout::kRxTone) = 0xFF;
             i.at(0, layout::kRxTone + 1) = 0xFF;
             // DCS codes are octal: 024 is 20, or 0x14, one above 023.
             i.at(0, layout::kTxTone) = 0x14; // D024N
             // The digits 40 02 50 00 become 40 02 75 00, which turns 400.25000 into 400.27500.
             i.at(0, layout::kTxFreq + 1) = 0x75;
         },
         {"CH. 1: Tx Freq 400.25000 → 400.27500, CTCSS/DCS Dec 88.5 → None, "
          "CTCSS/DCS Enc D023N → D024N"},
         {}},
        {"transmit frequency emptied",
         [](RadioImage& i) {
             // Only the frequency bytes change, yet the encode tone is reported as emptied too,
             // because a channel without transmit shows no encode tone.
             for (int b = 0; b < 4; ++b)
                 i.at(0, layout::kTxFreq + b) = 0xFF;
         },
         {"CH. 1: Tx Freq 400.25000 → (empty), CTCSS/DCS Enc D023N → (empty)"},
         {}},
        {"a hidden column: transmit power",
         [](RadioImage& i) { i.at(0, layout::kOptions) &= ~layout::kHighPowerBit; },
         {"CH. 1: TX Power High → Low"},
         {}},
        {"channel added",
         [](RadioImage& i) { putChannel(i, 1, kChannel401); },
         {"CH. 2 added: Rx Freq 401.00000, Tx Freq 401.00000, CTCSS/DCS Dec None, "
          "CTCSS/DCS Enc None, TX Power High, W/N Wide, BCL Off, Scan Add Yes, Option Off, "
          "Scrambler No. 0"},
         {}},
        {"channel cleared",
         [](RadioImage& i) { clearChannel(i, 2); },
         {"CH. 3 cleared: Rx Freq 144.56250"},
         {}},
        {"channel emptied by its map bit alone",
         [](RadioImage& i) { i.at(layout::kEmptyMap) |= 0x01; },
         {"CH. 1 cleared: Rx Freq 400.12500"},
         {}},
        {"channel count up over empty channels",
         [](RadioImage& i) { i.at(layout::kChannelCount) = 5; },
         {"CHT: 3 → 5"},
         {}},
        {"channel count down past a used channel",
         [](RadioImage& i) { i.at(layout::kChannelCount) = 2; },
         {"CHT: 3 → 2", "Working CH: 3 → 1",
          "CH. 3 no longer shown (channel count), kept in memory: Rx Freq 144.56250"},
         {}},
        {"band",
         [](RadioImage& i) {
             // Each limit is two bytes of decimal digits counting tenths of a megahertz: 0x40 0x00
             // is 4000, or 400 MHz.
             i.at(layout::kBandLow) = 0x40;
             i.at(layout::kBandLow + 1) = 0x00;
             i.at(layout::kBandHigh) = 0x48;
             i.at(layout::kBandHigh + 1) = 0x00;
         },
         {"Frequency: 136 - 174 MHz → 400 - 480 MHz"},
         {}},
        {"settings of the panel",
         [](RadioImage& i) {
             i.at(layout::kSquelch) = 3;
             i.at(layout::kBeep) = 1;
             // Battery save stores 1 for Auto, the last entry of its list, so the byte is not the
             // position.
             i.at(layout::kBatterySave) = 1;
         },
         {"Squelch Level: 7 → 3", "Battery Save: 1:4 → Auto", "Beep: Off → On"},
         {}},
        {"a service byte",
         [](RadioImage& i) { i.at(layout::kSquelchTuning + 20) = 0x30; },
         {"1 other byte (service values) changes"},
         {104}},
        {"bytes that change no text",
         [](RadioImage& i) {
             i.at(0, layout::kScramblerNo) = 0x15;   // bits 4-7 are not ours
             i.at(2, layout::kOptions) = 0x0C;       // BCL 3 -> 0: "Off" both
             i.at(layout::kChannelCountCopy) = 0x03; // the copy a write makes
             i.at(110, 0) = 0x00;                    // spare row
         },
         {"4 other bytes (service values) change"},
         {0, 2, 102, 110}},
        {"a channel beyond the count",
         [](RadioImage& i) { putChannel(i, 40, kChannel401); },
         {"11 other bytes (service values) change"},
         {40, 100}},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RadioImage before = sampleImage();
        // A fresh copy for each case keeps one change from leaking into the next.
        RadioImage after = before;
        c.change(after);
        const ImageDiff diff = diffImages(before, after, 0);
        EXPECT_EQ(diffLines(diff, 0), c.lines);
        EXPECT_EQ(diff.otherRows, c.otherRows);
        // Bytes without a text of their own still make the images unequal, since they produce the
        // line with the count.
        EXPECT_EQ(diff.same(), c.lines.empty());
    }
}

// Rows below 99 are channels and are named by their number, row + 1. Rows of one kind are named
// once, so 103, 105 and 107 give a single "the tuning values". The separator follows the language
// as well.
TEST(ImageDiff, RowsAreNamedByWhatTheyHold) {
    const struct {
        std::vector<int> rows;
        int lang;
        const char* names;
    } cases[] = {
        {{0, 2, 102, 110}, 0, "CH. 1, CH. 3, the model and band, the spare bytes"},
        {{4, 99, 100, 101}, 0, "CH. 5, the settings, the list of used channels, the scan list"},
        {{103, 105, 107}, 0, "the tuning values"},
        {{4, 99, 104}, 1, "信道 5，功能设置，调谐数值"},
        {{}, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowNames(c.rows, c.lang), c.names);
}

TEST(ImageDiff, EveryDifferingByteIsEitherReportedOrCounted) {
    // A whole different image: every change shows up, nothing is lost.
    RadioImage before = sampleImage();
    RadioImage after;
    // Zeros also change bytes that have no shown text, so both kinds of result must turn up.
    after.fill(0x00);
    const ImageDiff diff = diffImages(before, after, 0);
    EXPECT_FALSE(diff.same());
    EXPECT_FALSE(diff.settings.empty());
    EXPECT_GT(diff.otherBytes, 0);

    // Swapped direction: added becomes cleared, old and new swap.
    RadioImage more = before;
    putChannel(more, 1, kChannel401);
    const ImageDiff forward = diffImages(before, more, 0);
    const ImageDiff backward = diffImages(more, before, 0);
    // Stops the test here if the list is empty; the lines below index its first element.
    ASSERT_EQ(forward.channels.size(), 1u);
    ASSERT_EQ(backward.channels.size(), 1u);
    EXPECT_EQ(forward.channels[0].kind, ChannelChangeKind::Added);
    EXPECT_EQ(backward.channels[0].kind, ChannelChangeKind::Cleared);
    // The first field is the receive frequency in both directions: 401.00000 is the new text when
    // the channel is added and the old one when it is cleared.
    EXPECT_EQ(forward.channels[0].fields[0].after, backward.channels[0].fields[0].before);
}

TEST(ImageDiff, TextsAreTheGridsInEitherLanguage) {
    const RadioImage before = sampleImage();
    RadioImage after = before;
    after.at(2, layout::kOptions) |= layout::kWideBit;
    after.at(layout::kVoice) = 1;
    after.at(layout::kTuningMarker) = 0x55;
    // The language goes to both calls, because the values are made into texts by diffImages and
    // the labels are added by diffLines.
    EXPECT_EQ(diffLines(diffImages(before, after, 1), 1),
              (std::vector<std::string>{"操作语音提示：英文 → 中文", "信道 3：宽/窄 窄带 → 宽带",
                                        "另有 1 个字节（维修数值）改变"}));

    // Frequencies in the user's own number format, as the grid shows them.
    RadioImage moved = before;
    // 40 01 25 00 becomes 40 01 50 00. The number format goes to diffImages alone, which has
    // already written the frequencies when diffLines runs.
    moved.at(0, 1) = 0x50;
    EXPECT_EQ(diffLines(diffImages(before, moved, 0, NumberFormat{','}), 0),
              (std::vector<std::string>{"CH. 1: Rx Freq 400,12500 → 400,15000"}));
}

} // namespace
} // namespace rv47
