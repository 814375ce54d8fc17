/*
 * Checks how a channel frequency passes between the radio's four stored bytes, the text in a grid
 * cell and what the user types. The stored bytes hold decimal digits, two per byte with the lowest
 * pair first, counting units of 10 Hz, and are shown as megahertz with five decimals. Typed text
 * is read in the user's number format, compared with the band for the warning, snapped down to a
 * channel step and held within 130 - 490 MHz. The channel tests run on a started state and look at
 * how a receive or transmit entry affects the other cells of its row.
 */
#include "model/frequency.h"

#include "model/app_state.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace rv47 {
namespace {

using Bytes = std::array<std::uint8_t, 4>;

// The digits read from the last byte to the first: {0x00, 0x25, 0x01, 0x40} gives 40 01 25 00,
// which is 40012500 units of 10 Hz, or 400.12500. In the last case 14 5A 00 12 stops at the A, so
// 145 units remain: 1450 Hz, or 0.00145.
TEST(FrequencyBytes, Decode) {
    const struct {
        Bytes bytes;
        char point;
        const char* text;
    } cases[] = {
        {{0x00, 0x25, 0x01, 0x40}, '.', "400.12500"},
        {{0x00, 0x25, 0x01, 0x40}, ',', "400,12500"},
        {{0x25, 0x06, 0x50, 0x14}, '.', "145.00625"},
        {{0x00, 0x25, 0xFF, 0x40}, '.', ""}, // one 0xFF: absent
        {{0xFF, 0xFF, 0xFF, 0xFF}, '.', ""},
        {{0x00, 0x00, 0x50, 0x09}, '.', "95.00000"}, // below 100 MHz
        {{0x00, 0x00, 0x00, 0x00}, '.', "0.00000"},
        {{0x12, 0x00, 0x5A, 0x14}, '.', "0.00145"}, // a nibble above 9 ends the number
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeFreqBytes(c.bytes, NumberFormat{c.point}), c.text) << c.text;
}

// Decoding covers more than encoding does: 95.00000 comes out of valid bytes but is one character
// short of the form accepted here, so it can't be turned back into bytes.
TEST(FrequencyBytes, EncodeOnlyTheNineCharacterForm) {
    const struct {
        const char* text;
        bool ok;
        Bytes bytes;
    } cases[] = {
        {"400.12500", true, {0x00, 0x25, 0x01, 0x40}},
        {"145,00625", true, {0x25, 0x06, 0x50, 0x14}}, // the separator is skipped
        {"490.00000", true, {0x00, 0x00, 0x00, 0x49}},
        {"95.00000", false, {0xAA, 0xAA, 0xAA, 0xAA}},
        {"1000.00000", false, {0xAA, 0xAA, 0xAA, 0xAA}},
        {"", false, {0xAA, 0xAA, 0xAA, 0xAA}},
        {"14a.00000", false, {0xAA, 0xAA, 0xAA, 0xAA}},
    };
    for (const auto& c : cases) {
        // The 0xAA filler shows whether the output was written. A refused text must leave all four
        // bytes as they were, even when the bad character comes after good digits, as in
        // 14a.00000.
        Bytes b{0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(encodeFreqBytes(c.text, b), c.ok) << c.text;
        EXPECT_EQ(b, c.bytes) << c.text;
    }
}

// The find reads a cell's frequency back in hertz: every text frequencyText
// writes, in the user's number format, and nothing else.
TEST(FrequencyText, ShownTextReadsBackInHertz) {
    // This reading is strict where typed input is lenient: with a decimal point, 145,00625 gives
    // no value here, while checkFrequency takes a single comma as the point.
    const struct {
        const char* text;
        char point;
        std::optional<long long> hz;
    } cases[] = {
        {"145.00625", '.', 145006250},    {"145,00625", ',', 145006250},
        {"145,00625", '.', std::nullopt}, {"0.00145", '.', 1450},
        {"95.00000", '.', 95000000},      {"999.99999", '.', 999999990},
        {"145.0062", '.', std::nullopt},  {".00625", '.', std::nullopt},
        {"14a.00625", '.', std::nullopt}, {"", '.', std::nullopt},
    };
    for (const auto& c : cases) {
        const NumberFormat format{c.point};
        EXPECT_EQ(shownFrequencyHz(c.text, format), c.hz) << c.text;
        // Only a readable text has a way back. 0.00145 reads as 1450 Hz and must be written as
        // 0.00145 again, so that a value found by its hertz matches the text in the cell.
        if (c.hz) {
            EXPECT_EQ(frequencyText(*c.hz, format), c.text);
        }
    }
}

TEST(ChannelFrequencies, OddStoredFrequencyKeepsItsBytes) {
    AppState s = test::startedState(0);
    // Receive holds 95.00000 and transmit 400.12500, so one side has a text that can't be encoded
    // and the other an ordinary one.
    test::putChannel(s, 2,
                     {0x00, 0x00, 0x50, 0x09, 0x00, 0x25, 0x01, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x70,
                      0x01, 0xFF, 0xFF});
    const std::string rx = frequencyCellText(s, Side::Rx, 2);
    EXPECT_EQ(rx, "95.00000");
    // Storing the cell's own text must not damage the channel. The eight characters can't be
    // encoded, so the receive bytes have to stay as they are.
    storeFrequencyText(s, Side::Rx, 2, rx);
    // An empty text is different from one that can't be encoded: it clears the side, filling its
    // four bytes with 0xFF.
    storeFrequencyText(s, Side::Tx, 2, "");
    const auto row = test::rowBytes(s, 2);
    EXPECT_EQ(row[0], 0x00);
    EXPECT_EQ(row[2], 0x50);
    EXPECT_EQ(row[3], 0x09);
    EXPECT_EQ(row[4], 0xFF);
    EXPECT_EQ(row[7], 0xFF);
}

// One typed text and the band it is checked against. The flag is separate from the correction: in
// a 136 - 174 band 135 keeps its value and still warns.
struct CheckCase {
    double low, high;
    char point;
    const char* typed;
    const char* result;
    bool warned;
};

class CheckFreqTest : public ::testing::TestWithParam<CheckCase> {};

// The warning judges the typed value before it is snapped: 480.003 is above 480 and warns,
// although its corrected text 480.00000 would not. A second check can therefore lose the warning,
// and only its text is compared.
TEST_P(CheckFreqTest, CorrectsAndWarns) {
    const CheckCase& c = GetParam();
    AppState s = test::startedState(0);
    s.bandLow = c.low;
    s.bandHigh = c.high;
    s.numberFormat.decimalPoint = c.point;
    const CheckedFreq checked = checkFrequency(s, c.typed);
    EXPECT_EQ(checked.text, c.result);
    EXPECT_EQ(checked.outOfRange, c.warned);
    // The grid editor warns on the typed text and then stores the corrected
    // one, which must come through a second check unchanged.
    EXPECT_EQ(checkFrequency(s, checked.text).text, checked.text);
}

// The upper limit belongs to the band, so 174 doesn't warn. Values outside the band are kept as
// long as they lie within 130 - 490, as 135 and 175 do, while 120 is raised to 130. With a decimal
// point, an unreadable or empty text ends at 130 with a warning.
INSTANTIATE_TEST_SUITE_P(Band136to174, CheckFreqTest,
                         ::testing::Values(CheckCase{136, 174, '.', "145", "145.00000", false},
                                           CheckCase{136, 174, '.', "145.0063", "145.00625", false},
                                           CheckCase{136, 174, '.', "145.0099", "145.00625", false},
                                           CheckCase{136, 174, '.', "146.0125", "146.01250", false},
                                           CheckCase{136, 174, '.', "145.00624", "145.00500",
                                                     false},
                                           CheckCase{136, 174, '.', "174", "174.00000", false},
                                           CheckCase{136, 174, '.', "135", "135.00000", true},
                                           CheckCase{136, 174, '.', "120", "130.00000", true},
                                           CheckCase{136, 174, '.', "abc", "130.00000", true},
                                           CheckCase{136, 174, '.', "", "130.00000", true},
                                           CheckCase{136, 174, '.', "175", "175.00000", true}));

// A value that is too high is cut to the hard limit and not to the band: 500 becomes 490, although
// the band ends at 480.
INSTANTIATE_TEST_SUITE_P(Band400to480, CheckFreqTest,
                         ::testing::Values(CheckCase{400, 480, '.', "400.0049", "400.00000", false},
                                           CheckCase{400, 480, '.', "480", "480.00000", false},
                                           CheckCase{400, 480, '.', "480.003", "480.00000", true},
                                           CheckCase{400, 480, '.', "500", "490.00000", true},
                                           CheckCase{400, 480, '.', "462.5625", "462.56250",
                                                     false}));

// A comma that groups simply drops out: 14,5,5 becomes 1455, which is cut to 490, and 145.5,5
// becomes 145.55. A lone leading comma makes ,5 into 0.5, which is raised to 130.
INSTANTIATE_TEST_SUITE_P(NumberFormats, CheckFreqTest,
                         ::testing::Values(
                             // A decimal-comma format reads the comma and writes it back.
                             CheckCase{136, 174, ',', "145,0063", "145,00625", false},
                             CheckCase{136, 174, ',', "145.0063", "145,00625", false},
                             CheckCase{136, 174, ',', "120", "130,00000", true},
                             // Unreadable with a comma: the band's lower limit, silently.
                             CheckCase{136, 174, ',', "145,5,5", "136,00000", false},
                             // In a decimal-point format a single comma is the point the
                             // user meant (it once grouped digits: 1455 MHz, 490 and a warning).
                             CheckCase{136, 174, '.', "145,5", "145.50000", false},
                             CheckCase{136, 174, '.', "145,", "145.00000", false},
                             CheckCase{400, 480, '.', ",5", "130.00000", true},
                             // With a point beside it, or a second one, a comma still groups.
                             CheckCase{136, 174, '.', "14,5,5", "490.00000", true},
                             CheckCase{136, 174, '.', "145.5,5", "145.55000", false}));

// With such a band, correction and warning come apart. 495 lies inside 100 - 600, so it is cut to
// 490 without a warning; 145 lies outside 0 - 0, so it warns but stays.
INSTANTIATE_TEST_SUITE_P(BandPastTheHardLimits, CheckFreqTest,
                         ::testing::Values(CheckCase{100, 600, '.', "495", "490.00000", false},
                                           CheckCase{100, 600, '.', "120", "130.00000", false},
                                           CheckCase{0, 0, '.', "145", "145.00000", true},
                                           // An unreadable text falls back to the band's lower
                                           // limit, but never past the hard limits either.
                                           CheckCase{0, 0, ',', "145,5,5", "130,00000", false},
                                           CheckCase{999.9, 999.9, ',', "x,", "490,00000", false}));

TEST(Snap, NeverMovesUpAndPrefersFiveKilohertzOnATie) {
    const struct {
        double in, out;
    } cases[] = {{145.0099, 145.00625}, {145.0063, 145.00625}, {145.0049, 145.0},
                 {400.0049, 400.0},     {146.0125, 146.0125},  {433.00625, 433.00625}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Snap(c.in), c.out) << c.in;
        // The small allowance covers rounding in double arithmetic: an input already on a step may
        // come back larger in its last bits.
        EXPECT_LE(Snap(c.in), c.in + 1e-9);
    }
}

// Runs each test once per language, because the option cells hold translated texts and a
// comparison with fixed English would fail in the other one.
class SetChannelTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        s = test::startedState(GetParam());
        // The started state has a 400 - 480 band; this one puts the 145 to 150 MHz entries of the
        // tests in range.
        s.bandLow = 136;
        s.bandHigh = 174;
    }
    // Shares its name with the namespace of the text numbers. In str(str::kHigh) the name before
    // :: is looked up among namespaces and types only, so the method doesn't hide it.
    std::string str(int n) const { return resString(n, s.languageIndex); }
    AppState s;
};

TEST_P(SetChannelTest, NewChannelGetsDefaults) {
    // The first receive frequency in an empty row creates the channel: transmit takes the same
    // frequency and the remaining columns get their defaults in the state's language.
    setChannelRx(s, 3, "145");
    const ChannelTable& t = s.channels;
    EXPECT_EQ(t.cell(3, 0), "3");
    EXPECT_EQ(t.cell(3, 1), "145.00000");
    EXPECT_EQ(t.cell(3, 2), "145.00000");
    EXPECT_EQ(t.cell(3, 3), str(str::kNoTone));
    EXPECT_EQ(t.cell(3, 4), str(str::kNoTone));
    EXPECT_EQ(t.cell(3, 5), str(str::kHigh));
    EXPECT_EQ(t.cell(3, 6), str(str::kWide));
    EXPECT_EQ(t.cell(3, 7), str(str::kOff));
    EXPECT_EQ(t.cell(3, 8), str(str::kNo));
    EXPECT_EQ(t.cell(3, 9), str(str::kOff));
    EXPECT_EQ(t.cell(3, 10), "1");
}

TEST_P(SetChannelTest, ExistingChannelChangesOnlyItsReceiveFrequency) {
    setChannelRx(s, 3, "145");
    s.channels.setCell(3, 6, str(str::kNarrow));
    s.channels.setCell(3, 4, "D023N");
    // Transmit copies receive only when the channel is created. Here it must stay at 145.00000, or
    // retuning receive would wipe out a split pair.
    setChannelRx(s, 3, "150");
    EXPECT_EQ(s.channels.cell(3, 1), "150.00000");
    EXPECT_EQ(s.channels.cell(3, 2), "145.00000");
    EXPECT_EQ(s.channels.cell(3, 4), "D023N");
    EXPECT_EQ(s.channels.cell(3, 6), str(str::kNarrow));
}

TEST_P(SetChannelTest, ReceiveOnlyChannelKeepsItsCellsWhenItsReceiveFrequencyChanges) {
    setChannelRx(s, 3, "145");
    s.channels.setCell(3, 3, "88.5");
    s.channels.setCell(3, 6, str(str::kNarrow));
    s.channels.setCell(3, 8, str(str::kYes));
    // Emptying transmit also empties the encode tone in column 4, while the decode tone in column
    // 3 stays.
    setChannelTx(s, 3, "");
    EXPECT_EQ(s.channels.cell(3, 2), "");
    EXPECT_EQ(s.channels.cell(3, 4), "");
    EXPECT_EQ(s.channels.cell(3, 6), str(str::kNarrow)); // columns 5..10 stay
    // Its encode tone is empty like a new channel's, but the channel is not new.
    setChannelRx(s, 3, "150");
    EXPECT_EQ(s.channels.cell(3, 1), "150.00000");
    EXPECT_EQ(s.channels.cell(3, 2), "");
    EXPECT_EQ(s.channels.cell(3, 3), "88.5");
    EXPECT_EQ(s.channels.cell(3, 4), "");
    EXPECT_EQ(s.channels.cell(3, 6), str(str::kNarrow));
    EXPECT_EQ(s.channels.cell(3, 8), str(str::kYes));
}

TEST_P(SetChannelTest, EmptyReceiveTextEmptiesTheRowButItsNumber) {
    setChannelRx(s, 3, "145");
    setChannelRx(s, 3, "");
    EXPECT_EQ(s.channels.cell(3, 0), "3");
    // Starts at 1 because column 0 holds the channel number, which belongs to the row and not to
    // its content.
    for (int c = 1; c < kGridCols; ++c)
        EXPECT_EQ(s.channels.cell(3, c), "") << c;
}

TEST_P(SetChannelTest, TransmitFrequencyRestoresTheEncodeTone) {
    setChannelRx(s, 3, "145");
    setChannelTx(s, 3, "");
    // Emptying transmit cleared the tone, so a new transmit frequency has to fill it with the
    // no-tone text. The later change to 147 finds a tone present and must leave it alone.
    setChannelTx(s, 3, "146.5");
    EXPECT_EQ(s.channels.cell(3, 2), "146.50000");
    EXPECT_EQ(s.channels.cell(3, 4), str(str::kNoTone));
    s.channels.setCell(3, 4, "D023N");
    setChannelTx(s, 3, "147");
    EXPECT_EQ(s.channels.cell(3, 4), "D023N");
}

// Valid rows run from 1 to gridRows - 1. The rows tried are 0, the first one past the end and a
// negative one; the whole table is compared, so a write to a neighbouring row would show too.
TEST_P(SetChannelTest, RowsOutsideTheGridAreIgnored) {
    const ChannelTable before = s.channels;
    setChannelRx(s, 0, "145");
    setChannelRx(s, s.gridRows, "145");
    setChannelTx(s, -1, "145");
    EXPECT_EQ(s.channels, before);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SetChannelTest, ::testing::Values(0, 1));

} // namespace
} // namespace rv47
