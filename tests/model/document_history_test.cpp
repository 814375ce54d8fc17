/*
 * Checks undo and redo at two levels. UndoStack is driven with bare images, and the menu texts are
 * built from step labels. The DocumentHistory tests work on an AppState: recordEdit encodes grid
 * and panel into the image and records it, while recordImageChange records the image as it stands.
 * undoStep and redoStep bring an image back and decode it into band, grid and panel. An edit is
 * made first and recorded second, because recording compares the result with the current state.
 */
#include "model/document_history.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/frequency.h"
#include "model/settings.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace rv47 {
namespace {

RadioImage marked(std::uint8_t value) {
    RadioImage image;
    image.at(0x100) = value;
    return image;
}

TEST(UndoStack, RecordsOnlyChangesAndDropsTheRedoneBranch) {
    UndoStack h;
    h.reset(marked(0));
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.record(marked(0), {StepKind::Sort})); // nothing changed
    EXPECT_TRUE(h.record(marked(1), {StepKind::Clear, 1}));
    EXPECT_TRUE(h.record(marked(2), {StepKind::Clear, 2}));
    // From states 0, 1, 2 this goes back to 1. The label belongs to the step that led to 2, so it
    // is now the redo label; recording 3 leaves 0, 1, 3.
    ASSERT_NE(h.undo(), nullptr);
    EXPECT_EQ(h.redoLabel()->channel, 2);
    EXPECT_TRUE(h.record(marked(3), {StepKind::Clear, 3}));
    EXPECT_FALSE(h.canRedo()); // the step to 2 cannot come back now
    EXPECT_EQ(*h.undo(), marked(1));
    EXPECT_EQ(*h.undo(), marked(0));
    EXPECT_EQ(h.undo(), nullptr);
}

TEST(UndoStack, KeepsAThousandStepsAndDropsTheOldest) {
    UndoStack h;
    ASSERT_GE(h.limit(), 1000u);
    h.reset(RadioImage());
    // Five steps more than fit: with a limit of 1000 the states run from 0 to 1005, and 1000 undos
    // lead back to 5.
    const std::size_t steps = h.limit() + 5;
    for (std::size_t i = 1; i <= steps; ++i) {
        RadioImage image;
        // Two bytes hold the step number, since one byte could not tell state 5 from state 261.
        image.at(0) = static_cast<std::uint8_t>(i);
        image.at(1) = static_cast<std::uint8_t>(i >> 8);
        ASSERT_TRUE(h.record(image, {StepKind::CellEdit, static_cast<int>(i)}));
    }
    EXPECT_EQ(h.undoCount(), h.limit());
    const RadioImage* oldest = nullptr;
    // The last image is read after undo() has returned null, so its pointer has to outlast that
    // call.
    while (const RadioImage* back = h.undo())
        oldest = back;
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->at(0) + 256 * oldest->at(1), 5); // states 0..4 went
}

TEST(UndoStack, AmendChangesTheCurrentStateOnly) {
    UndoStack h;
    h.reset(marked(0));
    h.record(marked(1), {StepKind::MemoryMap});
    // Amending swaps the current image and adds no step: one undo still reaches 0, and redo gives
    // 7 instead of 1.
    h.amend(marked(7));
    EXPECT_EQ(h.current(), marked(7));
    EXPECT_EQ(*h.undo(), marked(0));
    EXPECT_EQ(*h.redo(), marked(7));
}

// A label holds kind, channel, count, then column or setting number. Deleting 5 channels from 3
// names 3 to 3 + 5 - 1 = 7.
struct NameCase {
    StepLabel label;
    const char* english;
    const char* chinese;
};

class StepNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(StepNames, InBothLanguages) {
    const NameCase& c = GetParam();
    EXPECT_EQ(undoMenuText(&c.label, 0), std::string("&Undo: ") + c.english);
    EXPECT_EQ(redoMenuText(&c.label, 1), std::string("重做(&R)：") + c.chinese);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepNames,
    ::testing::Values(
        NameCase{{StepKind::CellEdit, 5, 0, col::kRxFreq}, "channel 5 Rx Freq", "信道 5 接收频率"},
        NameCase{{StepKind::CellEdit, 12, 0, col::kEncTone},
                 "channel 12 CTCSS/DCS Enc",
                 "信道 12 CTCSS/DCS 编码"},
        NameCase{{StepKind::Delete, 3, 5}, "Delete channels 3-7", "删除信道 3-7"},
        NameCase{{StepKind::Insert, 4, 1}, "Insert channel 4", "插入信道 4"},
        NameCase{{StepKind::Setting, 0, 0, 1}, "Squelch Level", "静噪等级"},
        NameCase{{StepKind::Setting, 0, 0, 3, true}, "Compander", "压扩"},
        NameCase{{StepKind::ReadFromRadio}, "Read from radio", "从对讲机读取"}));

TEST(StepNames, MenuWithoutAStepHasTheBareEntry) {
    EXPECT_EQ(undoMenuText(nullptr, 0), "&Undo");
    EXPECT_EQ(redoMenuText(nullptr, 1), "重做(&R)");
}

// ---- The document: edits encoded at once, undo decoded again ------------------

class DocumentHistory : public ::testing::Test {
protected:
    AppState s = test::startedState(0);
    test::WindowAnswers answers;
    // Recording an edit encodes the grid and the panel, so both must first be decoded from the
    // start image.
    void SetUp() override {
        loadSettings(s);
        loadChannels(s);
    }
};

TEST_F(DocumentHistory, StartsAtTheStartImageUnmodified) {
    EXPECT_EQ(s.history.current(), s.image);
    EXPECT_FALSE(s.history.canUndo());
    EXPECT_FALSE(isModified(s));
}

TEST_F(DocumentHistory, ACellEditIsEncodedAtOnceAndUndoneToTheSavedState) {
    const RadioImage start = s.image;
    setChannelRx(s, 5, "433.5");
    ASSERT_TRUE(recordEdit(s, {StepKind::CellEdit, 5, 0, col::kRxFreq}));
    EXPECT_TRUE(isModified(s));
    // This index counts channels from 0, so 4 is channel 5; grid rows count from 1, below the
    // heading in row 0.
    EXPECT_EQ(frequencyCellText(s, Side::Rx, 4), "433.50000");
    EXPECT_EQ(*s.history.undoLabel(), (StepLabel{StepKind::CellEdit, 5, 0, col::kRxFreq}));

    ASSERT_TRUE(undoStep(s));
    EXPECT_EQ(s.image, start);
    EXPECT_FALSE(isModified(s)); // back to what was saved
    EXPECT_EQ(s.channels.cell(5, col::kRxFreq), "");
    ASSERT_TRUE(redoStep(s));
    EXPECT_EQ(s.channels.cell(5, col::kRxFreq), "433.50000");
    EXPECT_EQ(s.channels.cell(5, col::kTxFreq), "433.50000");
    EXPECT_TRUE(isModified(s));
}

TEST_F(DocumentHistory, RecordingTheSameTextAgainMakesNoStep) {
    setChannelRx(s, 2, "410");
    ASSERT_TRUE(recordEdit(s, {StepKind::CellEdit, 2, 0, 1}));
    setChannelRx(s, 2, "410"); // the focus-loss commit after Enter
    EXPECT_FALSE(recordEdit(s, {StepKind::CellEdit, 2, 0, 1}));
    EXPECT_EQ(s.history.undoCount(), 1u);
}

TEST_F(DocumentHistory, UndoOfABandChangeBringsTheChannelsAndTheBandBack) {
    setChannelRx(s, 1, "440");
    setChannelRx(s, 2, "450");
    // Both typed channels go into this one step, since the whole grid is encoded and not just the
    // cell the label names.
    recordEdit(s, {StepKind::CellEdit, 2, 0, 1});
    const RadioImage before = s.image;
    test::chooseBand(s, 0, answers); // 136 - 174 MHz, confirmed: the channels are cleared
    ASSERT_TRUE(recordImageChange(s, {StepKind::Band}));
    ASSERT_EQ(s.bandLow, 136.0);
    ASSERT_EQ(s.channels.cell(1, col::kRxFreq), "");
    EXPECT_TRUE(isModified(s)); // nothing was saved with the new band

    ASSERT_TRUE(undoStep(s));
    EXPECT_EQ(s.image, before);
    EXPECT_EQ(s.bandLow, 400.0);
    EXPECT_EQ(s.bandHigh, 480.0);
    EXPECT_EQ(s.panel.bandSelector, 3);
    EXPECT_EQ(s.channels.cell(1, col::kRxFreq), "440.00000");
    EXPECT_EQ(s.channels.cell(2, col::kRxFreq), "450.00000");
    EXPECT_TRUE(isModified(s));          // the typed channels were never saved
    EXPECT_EQ(answers.bandQuestions, 1); // the undo asked nothing
}

TEST_F(DocumentHistory, UndoOfTheChannelCountReshapesTheGrid) {
    setChannelRx(s, 16, "470");
    recordEdit(s, {StepKind::CellEdit, 16, 0, 1});
    s.panel.combos[kChannelCountCombo] = 7; // 8 channels: channel 16 drops out of view
    chooseSetting(s, kChannelCountCombo);
    ASSERT_TRUE(recordEdit(s, {StepKind::ChannelCount}));
    // The combo holds the count less one, and the grid has a heading row: index 7 means 8 channels
    // and 9 rows, index 15 means 16 and 17.
    ASSERT_EQ(s.channels.rows(), 9);
    ASSERT_TRUE(undoStep(s));
    EXPECT_EQ(s.gridRows, 17);
    EXPECT_EQ(s.channels.rows(), 17);
    EXPECT_EQ(s.panel.combos[kChannelCountCombo], 15);
    EXPECT_EQ(s.channels.cell(16, col::kRxFreq), "470.00000");
}

TEST_F(DocumentHistory, ASettingIsAStepOfItsOwn) {
    const int squelch = s.panel.combos[1];
    s.panel.combos[1] = 9;
    // The label's 1 is the same index as combos[1]. Recording itself writes the panel value into
    // the image.
    ASSERT_TRUE(recordEdit(s, {StepKind::Setting, 0, 0, 1}));
    EXPECT_EQ(s.image.at(layout::kSquelch), 9);
    ASSERT_TRUE(undoStep(s));
    EXPECT_EQ(s.panel.combos[1], squelch);
    EXPECT_FALSE(isModified(s));
}

TEST_F(DocumentHistory, AnImageChangeIsTakenAsItStands) {
    // A read can bring bytes the grid would encode otherwise (a scan-skip bit
    // that disagrees with the record): the step keeps them as read.
    s.image.at(0, 0) = 0x00;
    // Low digits come first: 00 00 10 44 reads as 44 10 00 00, which is 441.00000 MHz.
    s.image.at(0, 1) = 0x00;
    s.image.at(0, 2) = 0x10;
    s.image.at(0, 3) = 0x44;
    // A clear bit marks a channel as used; bit 0 belongs to channel 1.
    s.image.at(layout::kEmptyMap) &= 0xFE;
    const RadioImage read = s.image;
    loadImage(s);
    ASSERT_TRUE(recordImageChange(s, {StepKind::ReadFromRadio}));
    EXPECT_EQ(s.image, read);
    EXPECT_EQ(s.history.current(), read);
}

} // namespace
} // namespace rv47
