/*
 * Checks two navigation rules of the channel grid on a small hand-built table: which column opens
 * when a cell cannot be edited yet, and which cell follows Enter. The answers can depend on which
 * cells hold text, so the table has a full, a receive-only and an empty channel.
 */
#include "model/channel_grid_rules.h"

#include "model/channel_table.h"

#include <gtest/gtest.h>

#include <optional>

namespace rv47 {
namespace {

// Three channels: 1 full, 2 receive only, 3 empty.
ChannelTable threeChannels() {
    // Row 0 is the heading row, so four rows make three channels.
    ChannelTable t(4);
    for (int c = col::kRxFreq; c < kGridCols; ++c)
        t.setCell(1, c, "x");
    t.setCell(2, col::kRxFreq, "434.00000");
    t.setCell(2, col::kDecTone, "None");
    return t;
}

TEST(ChannelGridRules, AnEmptyChannelOrAMissingTransmitFrequencyIsEditedElsewhere) {
    const ChannelTable t = threeChannels();
    const struct {
        int row, column;
        // nullopt leaves the edit in the requested cell; a column can also be the requested one
        // itself, as for the receive frequency of row 3.
        std::optional<int> instead;
    } cases[] = {
        {1, col::kEncTone, std::nullopt}, {1, col::kRxFreq, std::nullopt},
        {2, col::kEncTone, col::kTxFreq}, {2, col::kDecTone, std::nullopt},
        {3, col::kBcl, col::kRxFreq},     {3, col::kRxFreq, col::kRxFreq},
        {3, col::kEncTone, col::kRxFreq},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editedInstead(t, c.row, c.column), c.instead) << c.row << "," << c.column;
}

TEST(ChannelGridRules, EnterAfterAChoiceSkipsHiddenColumnsAndWraps) {
    const ChannelTable t = threeChannels();
    const struct {
        GridCell from, to;
    } cases[] = {
        {{1, col::kDecTone}, {1, col::kEncTone}},
        {{2, col::kDecTone}, {2, col::kBandwidth}}, // no encode tone, power hidden
        {{1, col::kEncTone}, {1, col::kBandwidth}},
        {{1, col::kScanAdd}, {2, col::kRxFreq}}, // option and scrambler number hidden
        {{3, col::kScanAdd}, {1, col::kRxFreq}}, // the last channel goes back to the first
        {{1, col::kScramblerNo}, {2, col::kRxFreq}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellAfterChoiceEnter(t, c.from), c.to) << c.from.row << "," << c.from.column;
    // This call gets no table, so the transmit cell follows even in row 2, where it is empty.
    EXPECT_EQ(cellAfterFrequencyEnter({2, col::kRxFreq}), (GridCell{2, col::kTxFreq}));
}

TEST(ChannelGridRules, EnterTakesTheHiddenColumnsWhileAllAreShown) {
    const ChannelTable t = threeChannels();
    EXPECT_EQ(cellAfterChoiceEnter(t, {1, col::kEncTone}, true), (GridCell{1, col::kPower}));
    // Showing all columns brings power back but not the encode tone, which needs a transmit
    // frequency.
    EXPECT_EQ(cellAfterChoiceEnter(t, {2, col::kDecTone}, true), (GridCell{2, col::kPower}));
    EXPECT_EQ(cellAfterChoiceEnter(t, {1, col::kScanAdd}, true), (GridCell{1, col::kOption}));
    // With the last column shown, the wrap to channel 1 starts here instead of at scan add.
    EXPECT_EQ(cellAfterChoiceEnter(t, {3, col::kScramblerNo}, true), (GridCell{1, col::kRxFreq}));
}

} // namespace
} // namespace rv47
