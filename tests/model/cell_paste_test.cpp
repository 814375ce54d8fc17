#include "model/cell_paste.h"

#include "model/app_state.h"
#include "model/channel_clipboard.h"
#include "model/frequency.h"
#include "model/settings.h"
#include "model/undo_stack.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rv47 {
namespace {

// The grid's columns as shown by default (Power, Option and Scrambler No. hidden).
const std::vector<int> kShown = {col::kNumber,  col::kRxFreq,    col::kTxFreq, col::kDecTone,
                                 col::kEncTone, col::kBandwidth, col::kBcl,    col::kScanAdd};

struct CellPasteCase {
    const char* name;
    GridCell at;
    const char* text;
    std::vector<std::pair<GridCell, const char*>> after; ///< cells and their texts afterwards
    const char* step;                                    ///< the undo step's name, "" for no step
    const char* problems;                                ///< the message, "" for none
};

class CellPaste : public ::testing::TestWithParam<CellPasteCase> {
protected:
    AppState s = test::startedState(0);
    void SetUp() override {
        loadSettings(s);
        loadChannels(s);
        // Channel 2: 416.025 both ways, decode tone 87.0; channel 4 receive only.
        setChannelRx(s, 2, "416.025");
        commitCellText(s, 2, col::kDecTone, "87.0");
        setChannelRx(s, 4, "433");
        setChannelTx(s, 4, "");
    }
};

TEST_P(CellPaste, SetsWhatItIsPastedOn) {
    const CellPasteCase& c = GetParam();
    const AppState before = s;
    const CellPastePlan plan = planCellPaste(s, c.at, splitPastedCells(c.text).rows, kShown);
    EXPECT_EQ(s.channels, before.channels) << "the plan works on a copy";
    applyCellPaste(s, plan);
    for (const auto& [cell, expected] : c.after)
        EXPECT_EQ(s.channels.cell(cell.row, cell.column), expected)
            << "row " << cell.row << " column " << cell.column;
    EXPECT_EQ(plan.changed.empty() ? std::string() : stepName(cellPasteLabel(plan), 0), c.step);
    EXPECT_EQ(cellPasteProblemText(plan, 0), c.problems);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CellPaste,
    ::testing::Values(
        // One value sets one cell; the channel's other cells stay.
        CellPasteCase{"OneValue",
                      {2, col::kTxFreq},
                      "439.1\n",
                      {{{2, col::kRxFreq}, "416.02500"},
                       {{2, col::kTxFreq}, "439.10000"},
                       {{2, col::kDecTone}, "87.0"}},
                      "Paste channel 2 Tx Freq",
                      ""},
        // A block fills to the right and down, an offset from the Rx just typed.
        CellPasteCase{"Block",
                      {6, col::kRxFreq},
                      "435\t+5\t67\n436,5\t-0.6\td23\n",
                      {{{6, col::kTxFreq}, "440.00000"},
                       {{6, col::kDecTone}, "67.0"},
                       {{7, col::kRxFreq}, "436.50000"},
                       {{7, col::kTxFreq}, "435.90000"},
                       {{7, col::kDecTone}, "D023N"},
                       {{7, col::kBandwidth}, "Wide"}},
                      "Paste channels 6-7",
                      ""},
        // To the right over the shown columns: W/N, then BCL, then Scan Add.
        CellPasteCase{"ShownColumnsOnly",
                      {2, col::kBandwidth},
                      "narrow;carrier;Yes",
                      {{{2, col::kBandwidth}, "Narrow"},
                       {{2, col::kBcl}, "Carrier"},
                       {{2, col::kScanAdd}, "Yes"},
                       {{2, col::kPower}, "High"}},
                      "Paste channel 2",
                      ""},
        // A value typing could not give is named; the others go in.
        CellPasteCase{"BadValue",
                      {2, col::kRxFreq},
                      "43x\t417\n",
                      {{{2, col::kRxFreq}, "416.02500"}, {{2, col::kTxFreq}, "417.00000"}},
                      "Paste channel 2 Tx Freq",
                      "These cells could not be pasted:\nchannel 2 Rx Freq \"43x\""},
        // An empty channel takes its Rx Freq first; an offset has nothing to add to.
        CellPasteCase{"EmptyChannel",
                      {5, col::kTxFreq},
                      "+5\n",
                      {{{5, col::kRxFreq}, ""}, {{5, col::kTxFreq}, ""}},
                      "",
                      "These cells could not be pasted:\nchannel 5 Tx Freq \"+5\": the channel "
                      "has no Rx Freq"},
        CellPasteCase{"ReceiveOnlyEncodeTone",
                      {4, col::kEncTone},
                      "67",
                      {{{4, col::kEncTone}, ""}},
                      "",
                      "These cells could not be pasted:\nchannel 4 CTCSS/DCS Enc \"67\": the "
                      "channel has no Tx Freq"},
        // What the paste does not change does not name the step.
        CellPasteCase{"SameValueOnOneCell",
                      {2, col::kRxFreq},
                      "416.025\t440\n",
                      {{{2, col::kTxFreq}, "440.00000"}},
                      "Paste channel 2 Tx Freq",
                      ""},
        // Lines below the last channel are left out and counted.
        CellPasteCase{"PastTheLastChannel",
                      {16, col::kRxFreq},
                      "470\n471\n472\n",
                      {{{16, col::kRxFreq}, "470.00000"}},
                      "Paste channel 16",
                      "Lines past the last channel were left out: 2"}),
    [](const ::testing::TestParamInfo<CellPasteCase>& info) { return info.param.name; });

TEST(CellPasteText, AHeaderMeansChannelsAndABlankLineIsNoRow) {
    const PastedCells cells = splitPastedCells("Rx Freq\tTx Freq\n435\t440\n\n436\t\n");
    EXPECT_TRUE(cells.header);
    ASSERT_EQ(cells.rows.size(), 2u);
    EXPECT_EQ(cells.rows[1], (std::vector<std::string>{"436", ""}));
    EXPECT_FALSE(splitPastedCells("439.1").header);
}

TEST(CellPasteText, AFrequencyOutsideTheBandIsCorrectedAndReported) {
    AppState s = test::startedState(0);
    loadChannels(s);
    const CellPastePlan plan = planCellPaste(s, {1, col::kRxFreq}, {{"500"}}, kShown);
    EXPECT_TRUE(plan.outOfRange);
    applyCellPaste(s, plan);
    EXPECT_EQ(s.channels.cell(1, col::kRxFreq), "490.00000");
}

} // namespace
} // namespace rv47
