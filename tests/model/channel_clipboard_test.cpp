/*
 * Tests copying, pasting and finding channels. Pasted text goes through parseChannelText, then
 * checkPastedText, which judges each row, then applyPastedRows, which writes the usable rows into
 * the image. The ChannelText fixture supplies an English state with settings and channels loaded.
 * Grid edits stay in the channel table until encodeControls stores them, so tests that compare
 * records call it first. Grid rows count from 1 and records from 0: channel 10 is record 9.
 */
#include "model/channel_clipboard.h"

#include "model/app_state.h"
#include "model/channel_find.h"
#include "model/document_history.h"
#include "model/frequency.h"
#include "model/settings.h"
#include "model/tx_offset.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rv47 {
namespace {

// ---- Own form ----------------------------------------------------------------

TEST(ChannelBlock, CarriesEveryByteAndBit) {
    ChannelSlot a;
    // 15 * 17 is 255, so the bytes run 0x00, 0x11 up to 0xFF without a repeat, and a lost or
    // swapped byte shows.
    for (int i = 0; i < kRowSize; ++i)
        a.record[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 17);
    // The two flags get opposite values, so a codec that exchanged their bits would fail.
    a.empty = false;
    a.skipped = true;
    ChannelSlot b = emptySlot();
    b.skipped = false;
    const std::vector<ChannelSlot> slots = {a, b, emptySlot()};
    const auto back = decodeChannelBlock(encodeChannelBlock(slots));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, slots);
}

TEST(ChannelBlock, RefusesAnythingElse) {
    // In this block byte 6 must be 1, byte 7 holds the number of slots and the last byte holds
    // flags; the spoiled copies rely on these positions.
    const std::string good = encodeChannelBlock({emptySlot(), emptySlot()});
    std::string flags = good;
    flags.back() = '\x04'; // a flag bit of no meaning
    std::string counted = good;
    counted[7] = '\x03'; // says three, holds two
    // The length has to match the count exactly, so one byte less or more is refused. The last
    // case is a bare header with a count of zero; its length is passed explicitly because the
    // constructor would otherwise stop at the zero byte.
    for (const std::string& bad :
         {std::string(), std::string("RV47CH"), good.substr(0, good.size() - 1), good + "x", flags,
          counted, std::string("RV47CH\x02") + good.substr(7), std::string("RV47CH\x01\x00", 8)})
        EXPECT_FALSE(decodeChannelBlock(bad)) << bad.size();
}

// ---- Text out ----------------------------------------------------------------

class ChannelText : public ::testing::Test {
protected:
    AppState s = test::startedState(0);
    void SetUp() override {
        loadSettings(s);
        loadChannels(s);
    }
    CheckedPaste check(const std::string& text) {
        return checkPastedText(s, parseChannelText(text));
    }
    // The cells a single pasted line gives, or the problem it was refused for.
    std::vector<std::string> cellsOf(const std::string& text) {
        const CheckedPaste p = check(text);
        EXPECT_EQ(p.rows.size(), 1u);
        // ASSERT_EQ cannot be used in a function that returns a value, so this check keeps rows[0]
        // from being read when there is no row.
        if (p.rows.empty())
            return {};
        if (!p.rows[0].usable)
            return {"refused: " + p.rows[0].problem};
        // Cell 0 is the channel number; without it element 0 is the Rx Freq.
        return {p.rows[0].cells.begin() + 1, p.rows[0].cells.end()};
    }
};

TEST_F(ChannelText, HeaderOfTheCurrentLanguageThenOneLinePerRow) {
    setChannelRx(s, 2, "433.5");
    s.channels.setCell(2, col::kEncTone, "D023N");
    EXPECT_EQ(channelsAsText(s.channels, {2, 3}, 0),
              "CH.\tRx Freq\tTx Freq\tCTCSS/DCS Dec\tCTCSS/DCS Enc\tTX Power\tW/N\tBCL\tScan "
              "Add\tOption\tScrambler No.\n"
              "2\t433.50000\t433.50000\tNone\tD023N\tHigh\tWide\tOff\tNo\tOff\t1\n"
              "3\t\t\t\t\t\t\t\t\t\t\n");
    EXPECT_TRUE(channelsAsText(s.channels, {}, 1).starts_with("信道\t接收频率\t发射频率\t"));
}

TEST_F(ChannelText, CopiedTextPastesBackToTheSameChannels) {
    setChannelRx(s, 1, "433.5");
    setChannelTx(s, 1, "438.5");
    s.channels.setCell(1, col::kDecTone, "D754I");
    s.channels.setCell(1, col::kPower, "Low");
    s.channels.setCell(1, col::kBcl, "QT/DQT");
    s.channels.setCell(1, col::kScanAdd, "Yes");
    s.channels.setCell(1, col::kOption, "Compander");
    s.channels.setCell(1, col::kScramblerNo, "6");
    setChannelRx(s, 3, "401.00625");
    setChannelTx(s, 3, "");
    // copyChannels reads the image, so the grid edits must be encoded before the records are
    // taken.
    encodeControls(s);
    const std::string copied = channelsAsText(s.channels, {1, 2, 3}, 0);
    const std::vector<ChannelSlot> before = copyChannels(s.image, {0, 1, 2});

    // Into the Chinese program, at channel 10.
    AppState other = test::startedState(1);
    loadSettings(other);
    loadChannels(other);
    const CheckedPaste p = checkPastedText(other, parseChannelText(copied));
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_FALSE(p.outOfRange);
    // Channel 2 is empty and is still written, as an empty channel, hence three indices.
    EXPECT_EQ(applyPastedRows(other, p, 9, 16), (std::vector<int>{9, 10, 11}));
    EXPECT_EQ(copyChannels(other.image, {9, 10, 11}), before);
    EXPECT_EQ(other.channels.cell(10, col::kPower), "低");
}

TEST_F(ChannelText, ColumnsByHeaderInEitherLanguageInAnyOrder) {
    // Headers match despite case, language, order and a doubled space, and the unknown column
    // Notes is ignored.
    const CheckedPaste p = check("扫描添加,Rx Freq,Notes,ctcss/dcs  enc\n"
                                 "有,145.5,repeater,D023N\n");
    ASSERT_EQ(p.rows.size(), 1u);
    ASSERT_TRUE(p.rows[0].usable) << p.rows[0].problem;
    EXPECT_EQ(p.rows[0].cells[col::kScanAdd], "Yes");
    EXPECT_EQ(p.rows[0].cells[col::kRxFreq], "145.50000");
    EXPECT_EQ(p.rows[0].cells[col::kEncTone], "D023N");
    EXPECT_TRUE(p.outOfRange); // 145.5 lies outside 400 - 480
}

struct PositionCase {
    const char* name;
    const char* text;
    std::vector<std::string> cells; // columns 1..10
};

class PastedByPosition : public ChannelText, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PastedByPosition, FollowsTheGridsOrder) {
    EXPECT_EQ(cellsOf(GetParam().text), GetParam().cells);
}

const std::vector<std::string> kDefault435 = {"435.00000", "435.00000", "None", "None", "High",
                                              "Wide",      "Off",       "No",   "Off",  "1"};

// Without a header, fields follow the grid's order, with an optional channel number in front. In
// the Semicolons row the blank Tx Freq means receive only, so the encode tone None becomes an
// empty cell, while the blank decode tone and power take the defaults None and High. In
// QuotedCommaDecimal the quotes protect the comma of 435,5, and a doubled quote stands for one, so
// the second field reads 44"0 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, PastedByPosition,
    ::testing::Values(
        PositionCase{
            "WithChannelNumber",
            "7\t435\t440.0\t67\td23",
            {"435.00000", "440.00000", "67.0", "D023N", "High", "Wide", "Off", "No", "Off", "1"}},
        PositionCase{"WithoutChannelNumber", "435", kDefault435},
        PositionCase{"Semicolons",
                     "435;;;None;;Narrow",
                     {"435.00000", "", "None", "", "High", "Narrow", "Off", "No", "Off", "1"}},
        PositionCase{"QuotedCommaDecimal", "\"435,5\",\"44\"\"0\"", {"refused: Tx Freq \"44\"0\""}},
        PositionCase{"QuotesInsideAField",
                     "Repeater \"North\"",
                     {"refused: Rx Freq \"Repeater \"North\"\""}},
        PositionCase{"QuoteAfterTheTxFreq", "438.5\t439\"", {"refused: Tx Freq \"439\"\""}},
        PositionCase{"CrLfAndByteOrderMark",
                     "\xEF\xBB\xBF"
                     "435\r\n\r\n",
                     kDefault435}),
    [](const auto& info) { return std::string(info.param.name); });

struct ValueCase {
    int column;
    const char* value;
    const char* cell; // nullptr: the row is refused
};

class PastedValue : public ChannelText, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(PastedValue, IsCheckedAsTypingIt) {
    const ValueCase& c = GetParam();
    std::string header = "Rx Freq";
    std::string line = "435";
    // A row without a receive frequency would paste as an empty channel, so the other columns are
    // tested beside 435, which is also the base of the offset cases.
    if (c.column != col::kRxFreq) {
        header += "\t" + gridHeaderText(c.column, 0);
        line += "\t" + std::string(c.value);
    } else {
        line = c.value;
    }
    const CheckedPaste p = check(header + "\n" + line + "\n");
    ASSERT_EQ(p.rows.size(), 1u);
    if (!c.cell) {
        EXPECT_FALSE(p.rows[0].usable);
        EXPECT_EQ(p.rows[0].problem, gridHeaderText(c.column, 0) + " \"" + c.value + "\"");
        return;
    }
    ASSERT_TRUE(p.rows[0].usable) << p.rows[0].problem;
    EXPECT_EQ(p.rows[0].cells[static_cast<std::size_t>(c.column)], c.cell);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PastedValue,
    ::testing::Values(
        ValueCase{col::kRxFreq, "435.0063", "435.00625"}, // on the raster, as typed
        ValueCase{col::kRxFreq, " 435.5 ", "435.50000"},
        ValueCase{col::kRxFreq, "435.5 MHz", nullptr},  // keys the editor refuses
        ValueCase{col::kRxFreq, "435.500000", nullptr}, // ten characters
        ValueCase{col::kRxFreq, "-435", nullptr},       // no offset for a receive frequency
        ValueCase{col::kTxFreq, "+5", "440.00000"}, ValueCase{col::kTxFreq, "-0.6", "434.40000"},
        ValueCase{col::kTxFreq, "-0,6", "434.40000"}, ValueCase{col::kTxFreq, "+", nullptr},
        ValueCase{col::kTxFreq, "4+5", nullptr}, ValueCase{col::kTxFreq, "", ""}, // receive only
        ValueCase{col::kDecTone, "59", "60.0"}, ValueCase{col::kDecTone, "123.4", "123.4"},
        ValueCase{col::kDecTone, "d754i", "D754I"}, ValueCase{col::kDecTone, "D89", "D077N"},
        ValueCase{col::kDecTone, "无", "None"}, // the list's first entry, either language
        ValueCase{col::kDecTone, "D023X", nullptr}, ValueCase{col::kDecTone, "67.0Hz", nullptr},
        ValueCase{col::kDecTone, "123456", nullptr}, // five characters at most
        ValueCase{col::kPower, "low", "Low"}, ValueCase{col::kBandwidth, "窄带", "Narrow"},
        ValueCase{col::kBcl, "QT/DQT", "QT/DQT"}, ValueCase{col::kBcl, "On", nullptr},
        ValueCase{col::kScanAdd, "有", "Yes"}, ValueCase{col::kOption, "Scrambler", "Scrambler"},
        ValueCase{col::kScramblerNo, "0", "0"}, ValueCase{col::kScramblerNo, "8", "8"},
        ValueCase{col::kScramblerNo, "9", nullptr}));

TEST_F(ChannelText, TheEncodeToneOfAReceiveOnlyChannelStaysEmpty) {
    // The tone 67 is dropped without refusing the row.
    EXPECT_EQ(cellsOf("Rx Freq\tTx Freq\tCTCSS/DCS Enc\n435\t\t67\n"),
              (std::vector<std::string>{"435.00000", "", "None", "", "High", "Wide", "Off", "No",
                                        "Off", "1"}));
}

TEST_F(ChannelText, AnEmptyReceiveFrequencyPastesAnEmptyChannel) {
    // The leading 5 is the channel number and the field after it, the Rx Freq, is blank, so the
    // 435 and D023N behind it are discarded.
    EXPECT_EQ(cellsOf("5\t\t435\tD023N"), std::vector<std::string>(10));
}

TEST_F(ChannelText, WithoutAReceiveFrequencyColumnEveryRowIsRefused) {
    const CheckedPaste p = check("Tx Freq\tW/N\n435\tWide\n440\tWide\n");
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_FALSE(p.rows[0].usable);
    EXPECT_EQ(p.rows[1].problem, "no Rx Freq column");
}

TEST_F(ChannelText, BadRowsAreNamedInOneMessageAndTheOthersPasted) {
    setChannelRx(s, 4, "420"); // a channel a refused row must leave alone
    encodeControls(s);
    const CheckedPaste p = check("CH.\tRx Freq\tW/N\n"
                                 "1\t435\tWide\n"
                                 "2\t43x\tWide\n"
                                 "3\t300\tWide\n"
                                 "4\t436\tMedium\n"
                                 "5\t437\tNarrow\n");
    ASSERT_EQ(p.rows.size(), 5u);
    EXPECT_TRUE(p.outOfRange); // 300 MHz, corrected as a typed one would be
    const std::vector<int> written = applyPastedRows(s, p, 2, 16); // from channel 3
    // A refused row keeps its place instead of pulling later rows up: the five rows map to records
    // 2 to 6, and 3 and 5 are skipped. The CH. numbers do not choose the target.
    EXPECT_EQ(written, (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(frequencyCellText(s, Side::Rx, 2), "435.00000");
    EXPECT_EQ(frequencyCellText(s, Side::Rx, 3), "420.00000"); // refused: channel 4 as it was
    EXPECT_EQ(frequencyCellText(s, Side::Rx, 4),
              "300.00000"); // outside the band, kept on the raster
    EXPECT_EQ(frequencyCellText(s, Side::Rx, 6), "437.00000");
    EXPECT_EQ(s.image.at(6, layout::kOptions) & layout::kWideBit, 0);
    // Row numbers count the header as row 1, so 43x on the second data line is row 3. Its channel
    // is start record 2, plus data index 1, plus 1, which is 4.
    EXPECT_EQ(pasteProblemText(p, 2, 0), "These rows could not be pasted:\n"
                                         "row 3 (channel 4): Rx Freq \"43x\"\n"
                                         "row 5 (channel 6): W/N \"Medium\"");
}

TEST_F(ChannelText, APastedChannelStartsFromAnEmptyRecord) {
    for (int c = 0; c < kRowSize; ++c)
        s.image.at(0, c) = 0x00; // a used channel with bytes 14, 15 and bit 7 set to 0
    s.image.at(layout::kEmptyMap) &= 0xFE;
    loadChannels(s);
    applyPastedRows(s, check("435"), 0, 16);
    // Pasting builds the record from 0xFF bytes, whereas storeChannels keeps the bits of a used
    // record that the grid does not show.
    EXPECT_EQ(s.image.at(0, 14), 0xFF);
    EXPECT_EQ(s.image.at(0, 15), 0xFF);
    EXPECT_EQ(s.image.at(0, layout::kOptions) & 0x80, 0x80);
}

TEST_F(ChannelText, RowsPastChannel99AreNamed) {
    const CheckedPaste p = check("435\n436\n437\n");
    // From record 97, two rows fill channels 98 and 99; the third would need channel 100.
    EXPECT_EQ(pasteProblemText(p, 97, 1), "以下行无法粘贴：\n第 3 行：超出信道 99");
}

TEST_F(ChannelText, AHugePasteGivesAShortMessage) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += i % 2 ? "bad\n" : "435\n";
    const CheckedPaste p = check(text);
    ASSERT_EQ(p.rows.size(), 5000u);
    // The even rows are bad. Of rows 1 to 99, which fit, that makes 49, from 2 to 98: twenty are
    // listed, ending with row 40, and 29 are counted. Rows from 100 on are given as one range,
    // readable or not.
    const std::string message = pasteProblemText(p, 0, 0);
    EXPECT_TRUE(message.ends_with("row 40 (channel 40): Rx Freq \"bad\"\n"
                                  "and 29 more rows\n"
                                  "rows 100-5000: past channel 99"))
        << message;
    // The heading, twenty rows and the line counting the rest each end in a newline; the closing
    // range has none.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 22);
}

TEST_F(ChannelText, RaisingTheCountKeepsTheWorkingChannel) {
    s.panel.combos[kWorkingChannelCombo] = 5; // channel 6
    // Choosing a count in the panel resets the working channel; this call keeps it and writes both
    // the count and the working channel into the image at once. gridRows includes the header row,
    // hence 31.
    raiseChannelCount(s, 30);
    EXPECT_EQ(s.gridRows, 31);
    EXPECT_EQ(s.channels.rows(), 31);
    EXPECT_EQ(s.image.at(layout::kChannelCount), 30);
    EXPECT_EQ(s.panel.combos[kWorkingChannelCombo], 5);
    EXPECT_EQ(s.image.at(layout::kWorkingChannel), 5);
}

// ---- Offsets -------------------------------------------------------------------

TEST(TxOffset, SumsInWholeStepsInTheUsersFormat) {
    const NumberFormat dot;
    NumberFormat comma;
    comma.decimalPoint = ',';
    EXPECT_EQ(txOffsetSum("145.50000", "+0.6", dot), "146.10000");
    // The comma is read by the number format, but the sum comes back with a point.
    EXPECT_EQ(txOffsetSum("145,50000", "-0,6", comma), "144.90000");
    EXPECT_EQ(txOffsetSum("433.00625", "+5", dot), "438.00625");
    EXPECT_FALSE(txOffsetSum("", "+5", dot));
    EXPECT_FALSE(txOffsetSum("145.5", "+.", dot));
    EXPECT_FALSE(txOffsetSum("145.5", "145", dot));
}

TEST(TxOffset, SignsOnlyFirstAndOnlyInTheTransmitCell) {
    // The second argument marks the transmit cell, the last that the key would stand first. So a
    // minus is accepted over the full text 433.00000 but refused behind a 4.
    EXPECT_TRUE(acceptFrequencyKeyAt('+', true, "", true));
    EXPECT_TRUE(acceptFrequencyKeyAt('-', true, "433.00000", true));
    EXPECT_FALSE(acceptFrequencyKeyAt('-', true, "4", false));
    EXPECT_FALSE(acceptFrequencyKeyAt('+', false, "", true));
    EXPECT_TRUE(acceptFrequencyKeyAt(',', true, "+0", false));
    EXPECT_FALSE(acceptFrequencyKeyAt('x', true, "", true));
}

// ---- Find ------------------------------------------------------------------------

TEST_F(ChannelText, FindByFrequencyOrToneFromTheRowAfter) {
    setChannelRx(s, 2, "145.5");
    setChannelRx(s, 5, "433.5");
    s.channels.setCell(5, col::kDecTone, "67.0");
    setChannelRx(s, 9, "433.5");
    setChannelTx(s, 9, "438.5");
    s.channels.setCell(9, col::kEncTone, "D023I");
    const NumberFormat f;
    // The search starts in the row after the given one and wraps around; it returns a channel
    // number, or 0 for nothing found.
    EXPECT_EQ(findChannel(s.channels, "433.5", 0, f, 0), 5);
    EXPECT_EQ(findChannel(s.channels, "433.5", 5, f, 0), 9);
    EXPECT_EQ(findChannel(s.channels, "433.5", 9, f, 0), 5); // round again
    EXPECT_EQ(findChannel(s.channels, "438,5", 0, f, 0), 9);
    EXPECT_EQ(findChannel(s.channels, "67", 0, f, 0), 5);
    EXPECT_EQ(findChannel(s.channels, "d023", 0, f, 0), 9);
    EXPECT_EQ(findChannel(s.channels, "D23I", 0, f, 0), 9);
    EXPECT_EQ(findChannel(s.channels, "145", 0, f, 0), 2);
    // Channels 3 and 4 are empty and hold no text, so the first None after row 2 is the encode
    // tone of channel 5.
    EXPECT_EQ(findChannel(s.channels, "none", 2, f, 0), 5);
    EXPECT_EQ(findChannel(s.channels, "146", 0, f, 0), 0);
    EXPECT_EQ(findChannel(s.channels, " ", 0, f, 0), 0);
}

} // namespace
} // namespace rv47
