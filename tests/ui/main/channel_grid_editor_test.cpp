// Editing the channel grid in place, by keys and clicks on the real window:
// which editor opens where, what each editor lets through, how a text is
// committed, and where Enter goes next.

#include "main_window_fixture.h"

#include "model/document.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QScrollBar>

#include <optional>

namespace rv47::test {
namespace {

// Drives the main window's in-place editors with simulated clicks and keys, then checks the result
// at up to three levels: the editor widget, the text the grid shows, and the bytes of state.image.
// A commit from an editor reaches the grid text first; the image follows when the window commits
// its edits, so tests that read image bytes call commitEdits or trigger a command first. Grid rows
// count channels from 1 while image rows count from 0, so channel 3 is image row 2. Message boxes
// are answered from prompts.answers, which has to be filled before the key or focus change that
// raises the box.
class GridEditorTest : public MainWindowTest {
protected:
    // The expected cell texts and box texts below are the English ones, so a derived fixture that
    // overrides SetUp has to call this one first.
    void SetUp() override { startEnglish(); }

    // Channel 1 in use, the tone editor open on its decode tone.
    void openToneEditor() {
        // The channel needs a frequency first: a click on an empty channel opens the frequency
        // editor at the receive column, whichever column was hit.
        typeChannel(1, "433");
        click(1, col::kDecTone);
        ASSERT_FALSE(tone().isHidden());
    }
};

// ---- The frequency editor -----------------------------------------------------

TEST_F(GridEditorTest, FrequencyTypedIntoAnEmptyRowFillsTheChannelDefaults) {
    click(3, col::kBandwidth); // an empty channel is edited at its receive frequency
    ASSERT_FALSE(txt().isHidden());
    EXPECT_EQ(currentRow(), 3);
    EXPECT_EQ(currentColumn(), col::kRxFreq);
    EXPECT_EQ(state.editColumn, col::kRxFreq);

    QTest::keyClicks(&txt(), "433.5");
    QTest::keyClick(&txt(), Qt::Key_Return);

    EXPECT_TRUE(txt().isHidden());
    EXPECT_TRUE(grid().hasFocus());
    // One entry per column from receive frequency to scrambler number. Only the first was typed;
    // the transmit frequency copies it and the others are defaults.
    const std::vector<std::string> expected = {"433.50000", "433.50000", "None", "None", "High",
                                               "Wide",      "Off",       "No",   "Off",  "1"};
    // Column 0 is the channel number, so column c is found at index c - 1.
    for (int c = col::kRxFreq; c <= col::kScramblerNo; ++c)
        EXPECT_EQ(shown(3, c), expected[static_cast<std::size_t>(c - 1)]) << "column " << c;
    EXPECT_EQ(currentColumn(), col::kTxFreq); // Enter moves on, the next editor stays closed
    EXPECT_EQ(currentRow(), 3);

    // Brings the grid's text into the image, which the byte checks below read.
    window->commitEdits();
    // Frequencies are stored as packed decimal digits, lowest pair first: 433.50000 is 43 35 00 00
    // and lies in the row as 00 00 35 43. Bytes 0 to 3 hold the receive frequency, bytes 4 to 7
    // the transmit frequency.
    EXPECT_EQ(state.image.at(2, 0), 0x00);
    EXPECT_EQ(state.image.at(2, 1), 0x00);
    EXPECT_EQ(state.image.at(2, 2), 0x35);
    EXPECT_EQ(state.image.at(2, 3), 0x43);
    EXPECT_EQ(state.image.at(2, 4), 0x00);
    EXPECT_EQ(state.image.at(2, 7), 0x43);
    EXPECT_EQ(state.image.at(2, 8), 0xFF); // no tone
    // Bit 2 belongs to channel 3 (0x04 is 1 << 2); a clear bit marks the channel as in use.
    EXPECT_EQ(state.image.at(layout::kEmptyMap) & 0x04, 0);
}

// One typed frequency, whether the range box appears, and the text the cell holds afterwards. The
// warning and the correction have separate limits, so a value can be warned about and still be
// kept.
struct RangeCase {
    const char* typed;
    bool warned;
    const char* committed;
};

// GridEditorTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class OutOfRangeTest : public GridEditorTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(OutOfRangeTest, WarnsOnceThenCorrectsAndAccepts) {
    // A single answer is queued because one commit may raise one box at most.
    prompts.answers = {PromptAnswer::Ok};
    click(1, col::kRxFreq);
    QTest::keyClicks(&txt(), GetParam().typed);
    QTest::keyClick(&txt(), Qt::Key_Return);
    if (GetParam().warned) {
        ASSERT_EQ(prompts.asked.size(), 1u); // the focus-loss commit after Enter asks nothing
        const PromptMessage& box = prompts.asked[0];
        EXPECT_EQ(box.text, "Frequency is out of range");
        EXPECT_EQ(box.title, "Caution");
        EXPECT_EQ(box.icon, PromptIcon::Warning);
        EXPECT_EQ(box.buttons, PromptButtons::Ok);
    } else {
        EXPECT_EQ(prompts.asked.size(), 0u);
    }
    EXPECT_EQ(shown(1, col::kRxFreq), GetParam().committed);
    // Channel 1 was empty, so the transmit frequency is filled from the corrected value, not from
    // the typed one.
    EXPECT_EQ(shown(1, col::kTxFreq), GetParam().committed);
}

TEST_F(GridEditorTest, TheWarningComesWhileTheCellShowsItsOldText) {
    typeChannel(1, "433");
    std::string behindTheBox;
    // Samples the cell while the box is open. Seeing 433.00000 there and 490.00000 afterwards
    // shows that the corrected value is written only once the box has been answered.
    prompts.whileAsking = [&](const PromptMessage&) { behindTheBox = shown(1, col::kRxFreq); };
    prompts.answers = {PromptAnswer::Ok};
    click(1, col::kRxFreq);
    QTest::keyClicks(&txt(), "500");
    QTest::keyClick(&txt(), Qt::Key_Return);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(behindTheBox, "433.00000");
    EXPECT_EQ(shown(1, col::kRxFreq), "490.00000");
}

// Values above 480 or below 400 warn, but the correction clamps to 130 and 490: 500 becomes 490,
// 120 becomes 130, and 135 is warned about yet stays. 480.003 warns although it ends as 480.00000,
// so the check looks at the value before it is brought down to a channel step. 400.0049 is in
// range and comes down silently. A lone separator is treated like a value below the lower limit.
INSTANTIATE_TEST_SUITE_P(Band400to480, OutOfRangeTest,
                         ::testing::Values(RangeCase{"500", true, "490.00000"},
                                           RangeCase{"480.003", true, "480.00000"},
                                           RangeCase{"480", false, "480.00000"},
                                           RangeCase{"400.0049", false, "400.00000"},
                                           RangeCase{"135", true, "135.00000"},
                                           RangeCase{"120", true, "130.00000"},
                                           RangeCase{".", true, "130.00000"}));

TEST_F(GridEditorTest, FrequencyEditorRefusesAllButDigitsAndSeparators) {
    click(1, col::kRxFreq);
    // The letters, the dash and the space are dropped one by one and the rest goes through: 4, 3,
    // 3, the point and 1.
    QTest::keyClicks(&txt(), "4a3-3 .x1");
    EXPECT_EQ(txt().text(), "433.1");
    // Five characters are in place, so only 2, 3, 4 and 5 still fit.
    QTest::keyClicks(&txt(), "2345678");
    EXPECT_EQ(txt().text(), "433.12345"); // nine characters at most
    QTest::keyClick(&txt(), Qt::Key_Backspace);
    EXPECT_EQ(txt().text(), "433.1234");
}

// An input method (full-width digits, Chinese characters) would bypass the key
// filters; the editors take keys only.
TEST_F(GridEditorTest, InputMethodTextReachesNeitherEditor) {
    // Sends the commit event straight to the widget, as an input method would deliver it, with no
    // key event for a key filter to see.
    auto compose = [](QWidget& editor, const char* utf8) {
        QInputMethodEvent event;
        event.setCommitString(QString::fromUtf8(utf8));
        QCoreApplication::sendEvent(&editor, &event);
    };
    click(1, col::kRxFreq);
    compose(txt(), "４３３");
    EXPECT_EQ(txt().text(), "");
    // Puts channel 1 in use, without which the click on the decode tone below would not open the
    // tone editor.
    QTest::keyClicks(&txt(), "433");
    QTest::keyClick(&txt(), Qt::Key_Return);

    click(1, col::kDecTone);
    ASSERT_FALSE(tone().isHidden());
    // The event goes to the combo box's inner line edit, the widget that would take composed text.
    compose(*tone().lineEdit(), "无D023N");
    EXPECT_EQ(tone().currentText(), "None");
}

TEST_F(GridEditorTest, EscapeLeavesTheCellAsItWas) {
    typeChannel(1, "433");
    // Committed before the snapshot, so that the second commitEdits below has nothing new to bring
    // in unless Escape let the typed text through.
    window->commitEdits();
    const RadioImage before = state.image;
    click(1, col::kRxFreq);
    ASSERT_EQ(txt().text(), "433.00000");
    // Typing replaces the selected text, so the editor holds 44 when Escape drops it.
    QTest::keyClicks(&txt(), "44");
    QTest::keyClick(&txt(), Qt::Key_Escape);
    EXPECT_TRUE(txt().isHidden());
    EXPECT_TRUE(grid().hasFocus());
    EXPECT_EQ(shown(1, col::kRxFreq), "433.00000");
    window->commitEdits();
    EXPECT_EQ(state.image, before);
    EXPECT_EQ(prompts.asked.size(), 0u);
}

TEST_F(GridEditorTest, DigitOnTheGridOpensTheEditorWithThatDigit) {
    // At start the current column is 0; an empty channel takes keys at its
    // receive frequency.
    ASSERT_EQ(currentColumn(), col::kNumber);
    // The key goes to the grid, not to an editor; the grid has to open the editor and pass the
    // digit on, or the 4 would be lost.
    QTest::keyClick(&grid(), '4');
    ASSERT_FALSE(txt().isHidden());
    EXPECT_EQ(txt().text(), "4");
    EXPECT_EQ(currentColumn(), col::kRxFreq);
    QTest::keyClicks(&txt(), "33");
    QTest::keyClick(&txt(), Qt::Key_Return);
    ASSERT_EQ(shown(1, col::kRxFreq), "433.00000");

    // On a used channel the digit replaces the whole text.
    window->gridEditor().setCurrentCell(1, col::kRxFreq);
    QTest::keyClick(&grid(), '1');
    EXPECT_EQ(txt().text(), "1");

    // Letters never open an editor.
    QTest::keyClick(&txt(), Qt::Key_Escape);
    // Escape has closed the editor, so the letter reaches the grid itself.
    QTest::keyClick(&grid(), 'a');
    EXPECT_TRUE(txt().isHidden());
}

TEST_F(GridEditorTest, EmptyTransmitFrequencyMakesAReceiveOnlyChannel) {
    typeChannel(2, "433");
    click(2, col::kTxFreq);
    QTest::keyClick(&txt(), Qt::Key_Backspace); // the whole text is selected
    QTest::keyClick(&txt(), Qt::Key_Return);
    EXPECT_EQ(shown(2, col::kRxFreq), "433.00000");
    EXPECT_EQ(shown(2, col::kTxFreq), "");
    // Without a transmit frequency there is nothing to send a tone on, so the encode tone goes
    // blank instead of showing None; the receive side keeps its settings.
    EXPECT_EQ(shown(2, col::kEncTone), "");
    EXPECT_EQ(shown(2, col::kBandwidth), "Wide");

    // Its encode tone is edited at the transmit frequency, by click and by key.
    click(2, col::kEncTone);
    EXPECT_FALSE(txt().isHidden());
    EXPECT_EQ(currentColumn(), col::kTxFreq);
    QTest::keyClick(&txt(), Qt::Key_Escape);
    // Setting the current cell opens no editor, so the Return key that follows is what opens it.
    window->gridEditor().setCurrentCell(2, col::kEncTone);
    QTest::keyClick(&grid(), Qt::Key_Return);
    EXPECT_FALSE(txt().isHidden());
    EXPECT_EQ(currentColumn(), col::kTxFreq);
}

// ---- Empty channels ---------------------------------------------------------------

class EmptyChannelClickTest : public GridEditorTest, public ::testing::WithParamInterface<int> {};

// The clicked column does not matter on an empty channel: the receive frequency has to be entered
// before the other cells can be edited, so neither the tone nor the option editor may appear.
TEST_P(EmptyChannelClickTest, ClickLandsOnTheReceiveFrequency) {
    click(5, GetParam());
    EXPECT_FALSE(txt().isHidden());
    EXPECT_TRUE(tone().isHidden());
    EXPECT_TRUE(option().isHidden());
    EXPECT_EQ(currentRow(), 5);
    EXPECT_EQ(currentColumn(), col::kRxFreq);
    EXPECT_EQ(state.editColumn, col::kRxFreq);
}

// (A click on the channel number chooses the row: edit_commands_test.cpp.)
INSTANTIATE_TEST_SUITE_P(Columns, EmptyChannelClickTest,
                         ::testing::Values(col::kRxFreq, col::kTxFreq, col::kDecTone, col::kEncTone,
                                           col::kBandwidth, col::kBcl, col::kScanAdd));

// ---- The tone editor ----------------------------------------------------------------

struct ToneCase {
    // Sent as single key clicks; \b is a Backspace.
    const char* keys;
    const char* inEditor; // the editor's text before the commit; nullptr: not checked
    const char* committed;
};

// Takes the tone cases as parameters on top of the grid fixture, whose helper opens the editor.
class ToneEntryTest : public GridEditorTest, public ::testing::WithParamInterface<ToneCase> {};

// Checks two stages: the key filter decides what the editor holds, and the commit turns that text
// into a valid tone.
TEST_P(ToneEntryTest, FilteredAndNormalisedOnCommit) {
    openToneEditor();
    EXPECT_EQ(tone().currentText(), "None");
    // The first accepted key replaces the None that was there, so the cases need no clearing step.
    QTest::keyClicks(&tone(), GetParam().keys);
    if (GetParam().inEditor) {
        EXPECT_EQ(tone().currentText(), GetParam().inEditor);
    }
    QTest::keyClick(&tone(), Qt::Key_Return);
    EXPECT_TRUE(tone().isHidden());
    EXPECT_EQ(shown(1, col::kDecTone), GetParam().committed);
}

// Plain numbers are clamped to 60.0 to 260.0 and get one decimal, so 59 becomes 60.0. Codes are
// padded to three digits, digits above 7 become 7, and N is added when no suffix was typed: D89
// becomes 089, then D077N. A code takes no fourth digit: in D0235\b7 the 5 is refused, Backspace
// removes the 3 and 7 gives D027. A lone N is refused, which leaves None in place.
INSTANTIATE_TEST_SUITE_P(
    Keys, ToneEntryTest,
    ::testing::Values(ToneCase{"67", "67", "67.0"}, ToneCase{"59", nullptr, "60.0"},
                      ToneCase{"300", nullptr, "260.0"}, ToneCase{"123.4", nullptr, "123.4"},
                      ToneCase{"123456", "12345", "260.0"}, ToneCase{"77..5", "77.5", "77.5"},
                      ToneCase{"D23", nullptr, "D023N"}, ToneCase{"D023I", nullptr, "D023I"},
                      ToneCase{"D89", nullptr, "D077N"}, ToneCase{"D999N", "D999N", "D777N"},
                      ToneCase{"D", "D", "D000N"}, ToneCase{"D023n", "D023N", "D023N"},
                      ToneCase{"d754i", "D754I", "D754I"}, ToneCase{"6D", "6", "60.0"},
                      ToneCase{"D023.", "D023", "D023N"}, ToneCase{"D1234", "D123", "D123N"},
                      ToneCase{"D0235\b7", "D027", "D027N"}, ToneCase{"x5", "5", "60.0"},
                      ToneCase{"N", "None", "None"}));

// Unlike the frequency editor, which closes on Escape, the tone editor only puts its old text
// back.
TEST_F(GridEditorTest, ToneEditorEscapeRestoresAndStaysOpen) {
    openToneEditor();
    QTest::keyClicks(&tone(), "D02");
    QTest::keyClick(&tone(), Qt::Key_Escape);
    EXPECT_FALSE(tone().isHidden());
    EXPECT_EQ(tone().currentText(), "None");

    // A paste goes through the same keys.
    QGuiApplication::clipboard()->setText(QStringLiteral("d023x"));
    QTest::keyClick(&tone(), Qt::Key_V, Qt::ControlModifier);
    // The d is raised to a capital and the x is refused, just as when typed.
    EXPECT_EQ(tone().currentText(), "D023");
}

TEST_F(GridEditorTest, FirstListEntryCommitsTheNoToneTextOfTheCurrentLanguage) {
    openToneEditor();
    // A real tone is committed first, so that going back to None is a visible change.
    QTest::keyClicks(&tone(), "67");
    QTest::keyClick(&tone(), Qt::Key_Return);
    ASSERT_EQ(shown(1, col::kDecTone), "67.0");
    click(1, col::kDecTone);
    // The list was built in Chinese at start; opening rewrites entry 0.
    EXPECT_EQ(tone().itemText(0), "None");
    tone().setCurrentIndex(0);
    QTest::keyClick(&tone(), Qt::Key_Return);
    EXPECT_EQ(shown(1, col::kDecTone), "None");
}

TEST_F(GridEditorTest, OptionEditorOffersTheColumnsEntries) {
    typeChannel(1, "433");
    click(1, col::kBandwidth);
    ASSERT_FALSE(option().isHidden());
    ASSERT_EQ(option().count(), 2);
    EXPECT_EQ(option().itemText(1), "Narrow");
    EXPECT_EQ(option().currentText(), "Wide");
    option().setCurrentIndex(1);
    QTest::keyClick(&option(), Qt::Key_Return);
    EXPECT_EQ(shown(1, col::kBandwidth), "Narrow");
    EXPECT_EQ(currentColumn(), col::kBcl);

    // No commitEdits here: the Print command itself has to bring the grid into the image, where a
    // clear wide bit means Narrow.
    window->toolbarButton("Print")->trigger();
    EXPECT_EQ(state.image.at(0, layout::kOptions) & layout::kWideBit, 0);
}

// ---- Enter ------------------------------------------------------------------------------

struct EnterCase {
    // The cell where Enter is pressed, then the cell that has to be current afterwards.
    int row;
    int column;
    int nextRow;
    int nextColumn;
};

class EnterMoveTest : public GridEditorTest, public ::testing::WithParamInterface<EnterCase> {
protected:
    // The rows used as starting points must be in use, since a click on an empty channel would
    // land on its receive frequency instead of the column under test. Channel 2 loses its transmit
    // frequency and with it the encode tone that Enter has to skip.
    void SetUp() override {
        GridEditorTest::SetUp();
        typeChannel(1, "433");
        typeChannel(2, "434");
        typeChannel(16, "435");
        // Channel 2 receive only.
        click(2, col::kTxFreq);
        QTest::keyClick(&txt(), Qt::Key_Backspace);
        QTest::keyClick(&txt(), Qt::Key_Return);
        ASSERT_EQ(shown(2, col::kEncTone), "");
    }
};

TEST_P(EnterMoveTest, SkipsHiddenColumnsAndAMissingEncodeTone) {
    const EnterCase& c = GetParam();
    click(c.row, c.column);
    // Enter goes to whichever widget has the focus, as it would from a real keyboard. For the tone
    // editor that may be a child of the combo box, hence the isAncestorOf check.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor == &txt() || editor == &tone() || editor == &option() ||
                tone().isAncestorOf(editor));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(currentRow(), c.nextRow);
    EXPECT_EQ(currentColumn(), c.nextColumn);
    // Enter only moves the current cell; the next editor waits for a key or a click.
    EXPECT_FALSE(window->gridEditor().editorOpen());
    EXPECT_TRUE(grid().hasFocus());
}

// On channel 2 the decode tone leads straight to the bandwidth, past the blank encode tone. Scan
// add is the last stop in a row, so Enter goes to the next row's receive frequency, and from row
// 16 it wraps to row 1.
INSTANTIATE_TEST_SUITE_P(Cells, EnterMoveTest,
                         ::testing::Values(EnterCase{1, col::kRxFreq, 1, col::kTxFreq},
                                           EnterCase{1, col::kTxFreq, 1, col::kDecTone},
                                           EnterCase{1, col::kDecTone, 1, col::kEncTone},
                                           EnterCase{2, col::kDecTone, 2, col::kBandwidth},
                                           EnterCase{1, col::kEncTone, 1, col::kBandwidth},
                                           EnterCase{1, col::kBandwidth, 1, col::kBcl},
                                           EnterCase{1, col::kScanAdd, 2, col::kRxFreq},
                                           EnterCase{16, col::kScanAdd, 1, col::kRxFreq}));

// ---- Commits without Enter -----------------------------------------------------------

TEST_F(GridEditorTest, FocusLeavingTheEditorCommitsItOnce) {
    prompts.answers = {PromptAnswer::Ok};
    click(1, col::kRxFreq);
    QTest::keyClicks(&txt(), "500");
    // Moving the focus is the only trigger here. The commit raises the range box, and the focus
    // must still end on the combo box rather than be pulled back to the grid.
    named<QComboBox>(*window, "Combo1_0")->setFocus();
    EXPECT_TRUE(txt().isHidden());
    EXPECT_EQ(shown(1, col::kRxFreq), "490.00000");
    EXPECT_EQ(prompts.asked.size(), 1u);
    window->commitOpenEditor(); // nothing open: changes nothing
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(named<QComboBox>(*window, "Combo1_0")->hasFocus());
}

TEST_F(GridEditorTest, ClickOnAnotherCellCommitsAndOpensThatCell) {
    click(1, col::kRxFreq);
    QTest::keyClicks(&txt(), "433");
    // The click both commits channel 1 and opens channel 2, whose editor must start empty and not
    // carry over the text just typed.
    click(2, col::kRxFreq);
    EXPECT_EQ(shown(1, col::kRxFreq), "433.00000");
    EXPECT_FALSE(txt().isHidden());
    EXPECT_EQ(txt().text(), "");
    EXPECT_EQ(state.editRow, 2);
}

TEST_F(GridEditorTest, WriteShortcutCommitsTheOpenEditorIntoTheImage) {
    click(1, col::kRxFreq);
    QTest::keyClicks(&txt(), "433");
    prompts.answers = {PromptAnswer::Cancel, PromptAnswer::Cancel}; // whatever Write asks
    // The shortcut is pressed inside the editor, so it must reach the window from there, and the
    // open text has to be committed before the write begins.
    QTest::keyClick(&txt(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(txt().isHidden());
    // Byte 3 is the highest digit pair of the receive frequency, the 43 of 433.00000.
    EXPECT_EQ(state.image.at(0, 3), 0x43);
}

TEST_F(GridEditorTest, TransferFocusCommitsTheToneEditor) {
    openToneEditor();
    QTest::keyClicks(&tone(), "67");
    // Commits as Enter would, turning 67 into 67.0, but on a direct call with no key pressed; the
    // focus then returns to the grid.
    window->commitOpenEditor();
    EXPECT_TRUE(tone().isHidden());
    EXPECT_EQ(shown(1, col::kDecTone), "67.0");
    EXPECT_TRUE(grid().hasFocus());
}

TEST_F(GridEditorTest, ScrollingTheGridCommitsTheEditor) {
    // Index 39 stands for 40 channels, as the list starts at one.
    choose(*named<QComboBox>(*window, "Combo1_3"), 39); // 40 channels: the grid scrolls
    click(1, col::kRxFreq);
    QTest::keyClicks(&txt(), "433");
    // Moves the scroll bar directly, without a click or a focus change, so the commit can only
    // come from the scrolling. An editor left open would no longer lie over its cell.
    grid().verticalScrollBar()->setValue(5);
    EXPECT_TRUE(txt().isHidden());
    EXPECT_EQ(shown(1, col::kRxFreq), "433.00000");
}

} // namespace
} // namespace rv47::test
