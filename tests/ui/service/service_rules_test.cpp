// The service windows' rules, without widgets.
#include "model/tuning.h"
#include "ui/service/freq_range_rules.h"
#include "ui/service/memory_map_rules.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace rv47 {
namespace {

// One band with the layout expected for it. A header list may stop early, since padded() fills the
// remaining columns as hidden.
struct LayoutCase {
    double low, high;
    // These follow from the limits alone and are not cut to the segments that have bytes, so the
    // first may be negative and the count may be below zero.
    int firstSegment, columnCount;
    std::vector<std::string> headers; // of grid columns 1..16, "" = hidden
};

// Turns a layout into one text per column, so a single comparison covers both which columns are
// shown and what they say.
std::vector<std::string> headersOf(const TuningLayout& layout) {
    std::vector<std::string> result;
    // Layout columns count from 1, so entry 0 of the result belongs to column 1.
    for (int c = 1; c <= tuning::kMaxColumns; ++c)
        result.push_back(layout.shown(c) ? layout.header[c] : "");
    return result;
}

std::vector<std::string> padded(std::vector<std::string> headers) {
    // The added strings are empty, which is how headersOf() reports a hidden column.
    headers.resize(tuning::kMaxColumns);
    return headers;
}

// Each entry of the Bands list below runs as a test of its own, so one wrong band does not hide
// the others.
class TuningLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TuningLayoutTest, ShowsTheSegmentsOfTheBandThatHaveBytes) {
    const LayoutCase& t = GetParam();
    const TuningLayout layout = tuningLayout(t.low, t.high);
    EXPECT_EQ(layout.firstSegment, t.firstSegment);
    EXPECT_EQ(layout.columnCount, t.columnCount);
    EXPECT_EQ(headersOf(layout), padded(t.headers));
    for (int c = 1; c <= tuning::kMaxColumns; ++c)
        if (layout.shown(c)) {
            // The segment is an optional and is read for shown columns alone. For 125 to 150 MHz
            // the first segment is -1, so column 2 must hold segment 0.
            EXPECT_EQ(*layout.segment[c], t.firstSegment + c - 1) << "column " << c;
            // A shown column has to point at a tuning byte that exists, whatever the limits were.
            EXPECT_GE(*layout.segment[c], 0);
            EXPECT_LT(*layout.segment[c], layout::kTuningSegments);
        }
}

// Segments are 10 MHz wide, start at 130 MHz and are named after their middle. For 400 to 480 the
// first is (400 - 130) / 10 = 27 and the last 35, which makes 9 columns. 479.6 rounds up to 480
// and also counts 9, but the ninth stays hidden. An upside-down 480 to 400 gives 27 - 35 + 1 = -7.
// The huge limits check that the sum stays within an int: 9987 is the segment of 100000 MHz.
INSTANTIATE_TEST_SUITE_P(
    Bands, TuningLayoutTest,
    ::testing::Values(
        LayoutCase{400,
                   480,
                   27,
                   9,
                   {"405M", "415M", "425M", "435M", "445M", "455M", "465M", "475M", "485M"}},
        LayoutCase{136, 174, 0, 5, {"135M", "145M", "155M", "165M", "175M"}},
        LayoutCase{130,
                   230,
                   0,
                   11,
                   {"135M", "145M", "155M", "165M", "175M", "185M", "195M", "205M", "215M", "225M",
                    "235M"}},
        // Wider than the grid: the first 16 segments.
        LayoutCase{130,
                   490,
                   0,
                   16,
                   {"135M", "145M", "155M", "165M", "175M", "185M", "195M", "205M", "215M", "225M",
                    "235M", "245M", "255M", "265M", "275M", "285M"}},
        // A fractional lower limit that rounds into the next segment starts there.
        LayoutCase{129.6, 150, 0, 3, {"", "145M", "155M"}},
        LayoutCase{
            400, 479.6, 27, 9, {"405M", "415M", "425M", "435M", "445M", "455M", "465M", "475M"}},
        // Segments without tuning bytes stay hidden: below 130 MHz, from 500 MHz on,
        // the band bytes of a file saved before any band was chosen (0 - 0), and an
        // upside-down band.
        LayoutCase{125, 150, -1, 4, {"", "135M", "145M", "155M"}},
        LayoutCase{480, 520, 35, 5, {"485M", "495M"}}, LayoutCase{0, 0, -13, 1, {}},
        LayoutCase{480, 400, 35, -7, {}}, LayoutCase{1e300, 2e300, 9987, 1, {}}));

TEST(TuningLayout, SharesTheGridWidthBetweenTheColumns) {
    EXPECT_EQ(tuningLayout(400, 480).columnWidthTwips, 1222); // 11000 / 9
    // 136 to 174 MHz has five columns, and 11000 / 5 leaves no remainder.
    EXPECT_EQ(tuningLayout(136, 174).columnWidthTwips, 2200);
    // The division uses the 16 columns of the grid and not the 37 segments the band covers.
    EXPECT_EQ(tuningLayout(130, 490).columnWidthTwips, 688); // 687.5, half to even
}

TEST(TuningBuffer, IsTheTuningBlockByteForByte) {
    RadioImage image;
    // Neighbouring bytes differ by 7, and a value comes back only after 256 bytes, so a block read
    // from a slightly wrong place is noticed.
    for (std::size_t a = 0; a < kImageSize; ++a)
        image.at(a) = static_cast<std::uint8_t>(a * 7 + 3);
    const TuningBuffer buffer = readTuningBuffer(image);
    // The buffer holds 80 bytes, from 0x670 to 0x6BF.
    EXPECT_EQ(buffer[0], image.at(0x670));
    EXPECT_EQ(buffer[79], image.at(0x6BF));
    // The index counts from 0x670, but the squelch row begins one byte later, at 0x671. Segment 35
    // is therefore index 36.
    EXPECT_EQ(tuningIndex(tuning::kSquelchRow, 35), 0x694 - 0x670); // 485M
    EXPECT_EQ(tuningIndex(tuning::kNoiseRow, 35), 0x6B9 - 0x670);
    // Segment 36 is the last of the squelch row, and the noise row follows directly at 0x696. An
    // index one too high would land in the other row.
    EXPECT_EQ(tuningIndex(tuning::kSquelchRow, 36), 0x695 - 0x670); // 495M
    EXPECT_EQ(tuningIndex(tuning::kNoiseRow, 0), 0x696 - 0x670);

    RadioImage copy = image;
    TuningBuffer changed = buffer;
    changed[tuningIndex(tuning::kSquelchRow, 35)] = 0xAB;
    writeTuningBuffer(copy, changed);
    // Walks the whole image, so a write outside the block would show as well as a wrong byte
    // inside it. The pattern has 0x0F at 0x694, so 0xAB is a real change.
    for (std::size_t a = 0; a < kImageSize; ++a)
        EXPECT_EQ(copy.at(a), a == 0x671 + 35 ? 0xAB : image.at(a)) << std::hex << a;
}

TEST(TuningEditor, CommitClampsAndMarksZero) {
    struct Case {
        const char* typed;
        const char* text;
        bool marked;
    };
    // The text is read as a number and written anew, so 007 becomes 7 and values above 255 become
    // 255. Zero is marked however it was typed, and an empty editor counts as zero.
    for (const Case& t :
         {Case{"300", "255", false}, Case{"256", "255", false}, Case{"255", "255", false},
          Case{"0", "0", true}, Case{"000", "0", true}, Case{"", "0", true},
          Case{"007", "7", false}, Case{"42", "42", false}, Case{"1", "1", false}}) {
        const TuningCommit result = commitTuningText(t.typed);
        EXPECT_EQ(result.text, t.text) << t.typed;
        EXPECT_EQ(result.markedZero, t.marked) << t.typed;
    }
}

TEST(TuningEditor, TakesAThirdDigitButNotAFourthUnlessSomethingIsSelected) {
    EXPECT_TRUE(tuningDigitAccepted(0, false));
    EXPECT_TRUE(tuningDigitAccepted(2, false));
    EXPECT_FALSE(tuningDigitAccepted(3, false));
    // A full box takes a digit when some text is selected, since the digit replaces that text.
    EXPECT_TRUE(tuningDigitAccepted(3, true));
}

TEST(TuningEditor, CellValuesAreBytes) {
    EXPECT_EQ(tuningCellValue("7"), 7);
    EXPECT_EQ(tuningCellValue("255"), 255);
    // The limit of 255 holds here too, so a cell text that did not pass through the commit still
    // fits into a byte.
    EXPECT_EQ(tuningCellValue("999"), 255);
    EXPECT_EQ(tuningCellValue(""), 0);
}

TEST(TuningEditor, EnterGoesAlongRowOneThenOnToRowTwo) {
    // This band shows columns 1 to 9, so column 9 is the end of either row.
    const TuningLayout band = tuningLayout(400, 480);
    EXPECT_EQ(nextTuningCell({1, 5}, band), (GridCell{1, 6}));
    EXPECT_EQ(nextTuningCell({1, 9}, band), (GridCell{2, 1}));
    EXPECT_EQ(nextTuningCell({2, 3}, band), (GridCell{2, 4}));
    // The last cell has no successor and stays current; Enter does not wrap to the top.
    EXPECT_EQ(nextTuningCell({2, 9}, band), (GridCell{2, 9}));
    // Hidden columns are passed over.
    const TuningLayout low = tuningLayout(125, 150);
    // Column 1 is hidden for this band because 125 MHz lies below the first segment. The step from
    // the end of row one therefore lands on column 2.
    EXPECT_EQ(nextTuningCell({1, 4}, low), (GridCell{2, 2}));
    const TuningLayout none = tuningLayout(0, 0);
    // With no column shown there is nowhere to go. The search has to end and return the cell it
    // was given.
    EXPECT_EQ(nextTuningCell({1, 1}, none), (GridCell{1, 1}));
}

TEST(BandLimitEditor, CommitRoundsAndLimits) {
    struct Case {
        const char* typed;
        const char* remembered;
        const char* text;
    };
    // 60 and 700 are pulled to the ends of 100 to 550, and 099 is read as 99 before it is raised.
    // An empty text brings back the remembered value unchanged, so 433.5 keeps its fraction.
    for (const Case& t :
         {Case{"60", "400", "100"}, Case{"700", "400", "550"}, Case{"100", "400", "100"},
          Case{"550", "400", "550"}, Case{"", "400", "400"}, Case{"400", "400", "400"},
          Case{"136", "400", "136"}, Case{"099", "480", "100"}, Case{"", "433.5", "433.5"}}) {
        EXPECT_EQ(commitBandLimitText(t.typed, t.remembered, 1), t.text) << t.typed;
    }
}

TEST(BandLimitEditor, ApplyNeedsTheLowerLimitBelowTheUpperOne) {
    EXPECT_TRUE(bandLimitsInOrder("400", "480"));
    EXPECT_FALSE(bandLimitsInOrder("480", "400"));
    // Equal limits are refused as well, since they leave no band between them.
    EXPECT_FALSE(bandLimitsInOrder("430", "430"));
    EXPECT_TRUE(bandLimitsInOrder("99", "100")); // numbers, not texts
}

TEST(BandLimitEditor, EnterAlternatesBetweenTheTwoLimits) {
    EXPECT_EQ(nextBandLimitCell({1, 1}, 1), (GridCell{1, 2}));
    // There is no last cell here: from the upper limit Enter goes back to the lower one.
    EXPECT_EQ(nextBandLimitCell({1, 2}, 1), (GridCell{1, 1}));
}

TEST(CustomRange, BoxesAreCorrectedInto130To490) {
    struct Case {
        const char* typed;
        const char* text;
    };
    // An empty box becomes the lower end, 130, unlike the band limit editor, which restores the
    // remembered value. Both ends themselves are allowed.
    for (const Case& t :
         {Case{"100", "130"}, Case{"129", "130"}, Case{"", "130"}, Case{"130", "130"},
          Case{"200", "200"}, Case{"490", "490"}, Case{"491", "490"}, Case{"999", "490"}})
        EXPECT_EQ(correctRangeBox(t.typed), t.text) << t.typed;
}

TEST(CustomRange, SpanIsAboveZeroAndAtMostOneHundred) {
    struct Case {
        int lower, upper;
        bool accepted;
    };
    // The cases sit right at the edges: 230 - 130 = 100 passes and 231 - 130 = 101 does not, a
    // span of 1 passes and 0 does not. 390 to 490 shows that the width counts and not the
    // position.
    for (const Case& t : {Case{130, 230, true}, Case{130, 231, false}, Case{130, 131, true},
                          Case{300, 300, false}, Case{400, 350, false}, Case{390, 490, true}})
        EXPECT_EQ(rangeSpanAccepted(t.lower, t.upper), t.accepted) << t.lower << "-" << t.upper;
}

TEST(MemoryMap, HeadersAndCellsAreUpperCaseHex) {
    EXPECT_EQ(hexByteText(0x0A), "0A");
    EXPECT_EQ(hexByteText(0xFF), "FF");
    EXPECT_EQ(hexByteText(0x00), "00");
    // Headers are not padded as the bytes are: 0 gives one digit and 16 gives 10. The address
    // label depends on this.
    EXPECT_EQ(hexRowHeader(0), "0");
    EXPECT_EQ(hexRowHeader(15), "F");
    EXPECT_EQ(hexRowHeader(16), "10");
    EXPECT_EQ(hexRowHeader(111), "6F");
    EXPECT_EQ(hexColumnHeader(0), "0");
    EXPECT_EQ(hexColumnHeader(15), "F");
}

TEST(MemoryMap, AddressLabelJoinsTheHeaders) {
    EXPECT_EQ(memoryAddressLabel("1A", "3"), "1A3");
    // The texts are joined and not added up, so addresses in the first sixteen rows have two
    // digits and later ones three.
    EXPECT_EQ(memoryAddressLabel("0", "5"), "05");
    EXPECT_EQ(memoryAddressLabel("0", "0"), "00");
    EXPECT_EQ(memoryAddressLabel("6F", "F"), "6FF");
}

TEST(MemoryMap, EditorTakesTwoHexDigits) {
    // The arguments are the character, the present length and whether text is selected. The result
    // is the character in upper case, or nothing if it is refused.
    EXPECT_EQ(acceptedHexChar('a', 0, false), 'A');
    EXPECT_EQ(acceptedHexChar('f', 1, false), 'F');
    EXPECT_EQ(acceptedHexChar('9', 0, false), '9');
    EXPECT_EQ(acceptedHexChar('g', 0, false), std::nullopt);
    EXPECT_EQ(acceptedHexChar('-', 0, false), std::nullopt);
    EXPECT_EQ(acceptedHexChar('3', 2, false), std::nullopt);
    // The length is the same as in the line above; the selection alone makes room.
    EXPECT_EQ(acceptedHexChar('3', 2, true), '3');
}

TEST(MemoryMap, GridKeysThatOpenTheEditor) {
    // Qt's key codes for digits and letters equal their upper-case ASCII codes, so the expected
    // values can be written as characters.
    EXPECT_EQ(hexCharForGridKey('0'), '0');
    EXPECT_EQ(hexCharForGridKey('9'), '9');
    EXPECT_EQ(hexCharForGridKey('A'), 'A');
    EXPECT_EQ(hexCharForGridKey('F'), 'F');
    EXPECT_EQ(hexCharForGridKey('G'), std::nullopt);
    EXPECT_EQ(hexCharForGridKey('`'), std::nullopt);
    EXPECT_EQ(hexCharForGridKey(' '), std::nullopt);
}

TEST(MemoryMap, CommitFillsTheCell) {
    // An empty editor stands for FF, while a single digit is taken as the low half of the byte.
    EXPECT_EQ(commitHexText(""), "FF");
    EXPECT_EQ(commitHexText("5"), "05");
    EXPECT_EQ(commitHexText("3C"), "3C");
}

TEST(MemoryMap, CellBytes) {
    EXPECT_EQ(hexCellByte("3C"), 0x3C);
    EXPECT_EQ(hexCellByte("FF"), 0xFF);
    EXPECT_EQ(hexCellByte("0A"), 0x0A);
    // Only two upper-case hex digits count as a byte. Text of another length or in lower case
    // gives nothing instead of a guessed value.
    EXPECT_EQ(hexCellByte("G0"), std::nullopt);
    EXPECT_EQ(hexCellByte("1"), std::nullopt);
    EXPECT_EQ(hexCellByte("3c"), std::nullopt);
    // What hexByteText() writes must be readable for all 256 values; otherwise an unedited cell
    // could not be turned back into its byte.
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(hexCellByte(hexByteText(static_cast<std::uint8_t>(v))), v);
}

TEST(MemoryMap, EnterGoesAlongTheRowThenToTheNextRow) {
    EXPECT_EQ(nextMemoryCell({1, 1}), (MemoryCell{1, 2}));
    // Rows count from 1, so 0x1F + 1 is the row with the header 1F. From its column 16 the step
    // goes to column 1 of the row headed 20.
    EXPECT_EQ(nextMemoryCell({0x1F + 1, 16}), (MemoryCell{0x20 + 1, 1}));
    EXPECT_EQ(nextMemoryCell({112, 15}), (MemoryCell{112, 16}));
    // Byte 0x6FF is the end of the image, so the cell stays where it is.
    EXPECT_EQ(nextMemoryCell({112, 16}), (MemoryCell{112, 16}));
}

} // namespace
} // namespace rv47
