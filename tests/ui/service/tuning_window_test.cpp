// The tuning window: the tuning grid and its editor, OK and Cancel, the
// band-limit grid and Apply.
#include "ui/service/tuning_window.h"

#include "model/app_state.h"
#include "scripted_prompts.h"
#include "service_test_support.h"
#include "ui/service/filtered_edit.h"
#include "ui/service/service_grid.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace rv47 {
namespace {

using test::changedAddresses;

// Exercises the tuning window, which edits two things in different ways. Edits in the tuning grid
// collect in the window's own copy and reach state.image with OK, while the band-limit grid has
// its own Apply button. A test sets the band in the state first, then calls open(), which takes
// the reference image and builds the window from that state. The typing helpers work through real
// key events, so opening, filtering, committing and moving on are all covered. Comparing the image
// with the snapshot then shows exactly which bytes a button wrote.
class TuningWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::fillPattern(state.image);
        state.languageIndex = 0;
        state.bandLow = 400;
        state.bandHigh = 480;
    }

    TuningWindow& open() {
        // Taken before the window exists, so a write made while it is being built or shown would
        // be caught too. Changes a test makes to the state must come before open().
        before = state.image;
        window = std::make_unique<TuningWindow>(state, prompts);
        test::showActive(*window);
        return *window;
    }

    // Opens the tuning editor on a cell with Enter, types, and commits with Enter.
    void typeTuning(int row, int column, const QString& keys) {
        window->tuningGrid->setCurrentGridCell(row, column);
        QTest::keyClick(window->tuningGrid, Qt::Key_Return);
        // A fatal failure here leaves the helper but not the test, so later checks may fail as a
        // consequence.
        ASSERT_TRUE(window->tuningEditor->isVisible());
        QTest::keyClicks(window->tuningEditor, keys);
        QTest::keyClick(window->tuningEditor, Qt::Key_Return);
    }

    // The limits share row 1, the lower in column 1 and the upper in column 2. A commit changes
    // the cell text only, and the order of the two limits is not checked until Apply.
    void typeLimit(int column, const QString& keys) {
        window->bandLimitGrid->setCurrentGridCell(1, column);
        QTest::keyClick(window->bandLimitGrid, Qt::Key_Return);
        ASSERT_TRUE(window->bandLimitEditor->isVisible());
        QTest::keyClicks(window->bandLimitEditor, keys);
        QTest::keyClick(window->bandLimitEditor, Qt::Key_Return);
    }

    // Both readers return what the grid shows, which may be an edit not yet written to the image.
    QString tun(int row, int column) const { return window->tuningGrid->cellText(row, column); }
    QString limit(int column) const { return window->bandLimitGrid->cellText(1, column); }

    AppState state;
    test::ScriptedPrompts prompts;
    RadioImage before;
    // Declared after the state and the prompts it is given, so it is destroyed before them.
    std::unique_ptr<TuningWindow> window;
};

TEST_F(TuningWindowTest, ShowsTheSegmentsOfTheBandInForce) {
    open();
    // The segments are 10 MHz wide and headed by their middle. A band of 400 to 480 gives nine,
    // because the upper limit itself opens the segment headed 485M.
    const QStringList headers = {"405M", "415M", "425M", "435M", "445M",
                                 "455M", "465M", "475M", "485M"};
    // The grid keeps 16 columns whatever the band is, and a column without a segment is hidden by
    // the width 0.
    for (int c = 1; c <= 16; ++c) {
        if (c <= headers.size()) {
            EXPECT_EQ(tun(0, c), headers[c - 1]);
            EXPECT_GT(window->tuningGrid->gridColumnWidth(c), 0);
            // 405M is segment 27, and each column to the right is one more. Column 1 therefore
            // shows the bytes 0x671 + 27 = 0x68C and 0x696 + 27 = 0x6B1.
            const int segment = 27 + c - 1;
            EXPECT_EQ(tun(1, c), QString::number(state.image.at(0x671 + segment)));
            EXPECT_EQ(tun(2, c), QString::number(state.image.at(0x696 + segment)));
        } else {
            EXPECT_EQ(window->tuningGrid->gridColumnWidth(c), 0) << "column " << c;
        }
    }
    EXPECT_EQ(tun(1, 0), "SQ");
    EXPECT_EQ(tun(2, 0), "Noise");
    EXPECT_EQ(window->tuningGrid->cellForeground(0, 1), QColor(19, 58, 149));
    EXPECT_EQ(window->tuningGrid->currentGridRow(), 1);
    EXPECT_EQ(window->tuningGrid->currentGridColumn(), 1);
    EXPECT_EQ(limit(1), "400");
    EXPECT_EQ(limit(2), "480");
    // The band-limit grid lies below the initial client area.
    EXPECT_GT(window->bandLimitGrid->geometry().top(), window->height());
}

TEST_F(TuningWindowTest, TextsFollowTheLanguage) {
    struct Case {
        int language;
        const char *title, *ok, *cancel, *min, *band;
    };
    // The SQ heading and the Apply button keep the same text in both languages, so they are
    // compared with fixed texts and not taken from the table.
    for (const Case& t : {Case{0, "RV47 Tune", "OK", "Cancel", "Min", "Freq Band"},
                          Case{1, "RV47 电调", "确定", "取消", "下限", "频率范围"}}) {
        // The language is set before open() because a new window is built for each case.
        state.languageIndex = t.language;
        open();
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(t.title));
        EXPECT_EQ(window->okButton->text(), QString::fromUtf8(t.ok));
        EXPECT_EQ(window->cancelButton->text(), QString::fromUtf8(t.cancel));
        EXPECT_EQ(window->applyButton->text(), QString::fromUtf8("应用"));
        EXPECT_EQ(window->bandLimitGrid->cellText(0, 1), QString::fromUtf8(t.min));
        EXPECT_EQ(window->bandLimitGrid->cellText(1, 0), QString::fromUtf8(t.band));
        EXPECT_EQ(tun(1, 0), "SQ");
    }
}

TEST_F(TuningWindowTest, EditsUnder485MLandInTheirTwoBytesOnly) {
    open();
    // Column 9 is segment 27 + 8 = 35, so the SQ value belongs at 0x671 + 35 = 0x694 and the Noise
    // value at 0x696 + 35 = 0x6B9.
    typeTuning(1, 9, "7");
    typeTuning(2, 9, "8");
    window->okButton->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(changedAddresses(before, state.image), (std::vector<std::size_t>{0x694, 0x6B9}));
    EXPECT_EQ(state.image.at(0x694), 7);
    EXPECT_EQ(state.image.at(0x6B9), 8);
}

TEST_F(TuningWindowTest, OkWithoutEditsLeavesTheImageAsItWas) {
    open();
    // Loading the bytes into cell texts and writing them back must give the same image, including
    // the bytes of segments that are not shown.
    window->okButton->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(state.image, before);
}

TEST_F(TuningWindowTest, CancelAndTheCloseBoxDropTheEdits) {
    for (bool closeBox : {false, true}) {
        open();
        typeTuning(1, 1, "99");
        typeTuning(2, 3, "0");
        // Makes sure there is an edit to lose, as the unchanged image would otherwise prove
        // nothing.
        ASSERT_EQ(tun(1, 1), "99");
        if (closeBox)
            window->close();
        else
            window->cancelButton->click();
        EXPECT_EQ(window->result(), QDialog::Rejected);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(state.image, before) << (closeBox ? "close box" : "Cancel");
    }
}

TEST_F(TuningWindowTest, TypedValuesAreClampedAndATypedZeroIsMarked) {
    open();
    const QColor red(255, 0, 0);
    // A value has to fit one byte, so 300 is cut to 255, not wrapped to 44. A clamped value gets
    // no red mark.
    typeTuning(1, 2, "300");
    EXPECT_EQ(tun(1, 2), "255");
    EXPECT_NE(window->tuningGrid->cellBackground(1, 2), red);

    typeTuning(1, 3, "0");
    EXPECT_EQ(tun(1, 3), "0");
    EXPECT_EQ(window->tuningGrid->cellBackground(1, 3), red);

    // Clearing the text gives 0 as well.
    window->tuningGrid->setCurrentGridCell(2, 4);
    QTest::keyClick(window->tuningGrid, Qt::Key_Return);
    // The text is selected when Enter opens the editor, so a single Backspace clears it.
    QTest::keyClick(window->tuningEditor, Qt::Key_Backspace);
    ASSERT_EQ(window->tuningEditor->text(), "");
    QTest::keyClick(window->tuningEditor, Qt::Key_Return);
    EXPECT_EQ(tun(2, 4), "0");
    EXPECT_EQ(window->tuningGrid->cellBackground(2, 4), red);

    // The text is read as a decimal number, so the leading zero goes and 042 becomes 42. Replacing
    // the 0 also removes the red mark.
    typeTuning(1, 3, "042");
    EXPECT_EQ(tun(1, 3), "42");
    EXPECT_NE(window->tuningGrid->cellBackground(1, 3), red);

    window->okButton->click();
    // Columns 2, 3 and 4 are segments 28, 29 and 30, counted from 0x671 for row 1 and from 0x696
    // for row 2.
    EXPECT_EQ(state.image.at(0x671 + 28), 255);
    EXPECT_EQ(state.image.at(0x671 + 29), 42);
    EXPECT_EQ(state.image.at(0x696 + 30), 0);
}

TEST_F(TuningWindowTest, AZeroReadFromTheImageIsNotMarked) {
    // The byte behind row 1, column 1 for a band starting at 400. It is changed before open() so
    // that the window loads the zero.
    state.image.at(0x671 + 27) = 0;
    open();
    EXPECT_EQ(tun(1, 1), "0");
    // An invalid colour means that no background was set. The red mark belongs to zeros entered in
    // the editor, not to loaded ones.
    EXPECT_FALSE(window->tuningGrid->cellBackground(1, 1).isValid());
}

TEST_F(TuningWindowTest, AFourthDigitIsRefusedUnlessTextIsSelected) {
    open();
    window->tuningGrid->setCurrentGridCell(1, 1);
    QTest::keyClick(window->tuningGrid, Qt::Key_1); // opens with "1", caret after it
    ASSERT_TRUE(window->tuningEditor->isVisible());
    EXPECT_EQ(window->tuningEditor->text(), "1");
    EXPECT_FALSE(window->tuningEditor->hasSelectedText());
    // 2 and 3 fill the three places, 4 is refused for lack of room, and x and the minus are no
    // digits.
    QTest::keyClicks(window->tuningEditor, "234x-");
    EXPECT_EQ(window->tuningEditor->text(), "123");
    // Selects the middle digit of 123, so the 9 replaces it although the text already has three
    // characters.
    window->tuningEditor->setSelection(1, 1);
    QTest::keyClicks(window->tuningEditor, "9");
    EXPECT_EQ(window->tuningEditor->text(), "193");
}

TEST_F(TuningWindowTest, EscapeRestoresTheCell) {
    open();
    const QString original = tun(1, 5);
    window->tuningGrid->setCurrentGridCell(1, 5);
    QTest::keyClick(window->tuningGrid, Qt::Key_Return);
    QTest::keyClicks(window->tuningEditor, "99");
    QTest::keyClick(window->tuningEditor, Qt::Key_Escape);
    EXPECT_FALSE(window->tuningEditor->isVisible());
    EXPECT_EQ(tun(1, 5), original);
    // The editor's Escape only closes the editor.
    EXPECT_TRUE(window->isVisible());
}

// Escape outside an editor cancels as Cancel does, wherever the focus is; an
// open editor takes the first Escape, the second cancels.
TEST_F(TuningWindowTest, EscapeCancelsWithNothingWritten) {
    enum class Focus { TuningGrid, OkButton, LimitGrid, OpenEditor };
    for (Focus focus : {Focus::TuningGrid, Focus::OkButton, Focus::LimitGrid, Focus::OpenEditor}) {
        open();
        // Both grids get a pending edit, so the unchanged image and band at the end show that
        // Escape dropped them.
        typeTuning(1, 1, "99");
        typeLimit(1, "410");
        ASSERT_EQ(tun(1, 1), "99");
        // The target for TuningGrid, and also the starting point for OpenEditor, whose editor is
        // opened from this grid.
        QWidget* target = window->tuningGrid;
        if (focus == Focus::OkButton)
            target = window->okButton;
        else if (focus == Focus::LimitGrid)
            target = window->bandLimitGrid;
        target->setFocus();
        if (focus == Focus::OpenEditor) {
            window->tuningGrid->setCurrentGridCell(2, 2);
            QTest::keyClick(window->tuningGrid, Qt::Key_Return);
            ASSERT_TRUE(window->tuningEditor->isVisible());
            QTest::keyClick(window->tuningEditor, Qt::Key_7);
            QTest::keyClick(window->tuningEditor, Qt::Key_Escape);
            ASSERT_TRUE(window->isVisible()) << "the editor's Escape closed the window";
            // The editor has closed, so the second Escape goes to the grid and has to cancel the
            // window.
            target = window->tuningGrid;
        }
        // Created for the new window of each round and before the closing key, so it counts a
        // second finished signal if Escape is handled twice.
        QSignalSpy finished(window.get(), &QDialog::finished);
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << static_cast<int>(focus);
        ASSERT_EQ(finished.size(), 1);
        // The signal's single argument is the result code, so this checks that the window reported
        // a rejection and did not merely hide.
        EXPECT_EQ(finished.front().front().toInt(), QDialog::Rejected);
        EXPECT_EQ(state.image, before) << static_cast<int>(focus);
        EXPECT_EQ(state.bandLow, 400);
    }
}

TEST_F(TuningWindowTest, EnterRunsAlongRowOneAndOnToRowTwo) {
    open();
    typeTuning(1, 8, "1");
    EXPECT_EQ(window->tuningGrid->currentGridColumn(), 9);
    // Column 9 is the last visible one for this band. Enter must go on to row 2 and not into the
    // hidden columns 10 to 16.
    typeTuning(1, 9, "2");
    EXPECT_EQ(window->tuningGrid->currentGridRow(), 2);
    EXPECT_EQ(window->tuningGrid->currentGridColumn(), 1);
    // The last visible cell of the last row has no successor, so it stays current.
    typeTuning(2, 9, "3");
    EXPECT_EQ(window->tuningGrid->currentGridRow(), 2);
    EXPECT_EQ(window->tuningGrid->currentGridColumn(), 9);
}

TEST_F(TuningWindowTest, TheFocusLeavingTheEditorCommitsIt) {
    open();
    window->tuningGrid->setCurrentGridCell(1, 2);
    QTest::keyClick(window->tuningGrid, Qt::Key_Return);
    QTest::keyClicks(window->tuningEditor, "300");
    // Moving the focus commits through the same clamping as Enter: 300 becomes 255 without OK
    // being pressed.
    window->okButton->setFocus();
    EXPECT_FALSE(window->tuningEditor->isVisible());
    EXPECT_EQ(tun(1, 2), "255");
}

// Segments without tuning bytes come only from files, the radio or the
// preferences; they are not shown, and nothing outside the block is touched.
TEST_F(TuningWindowTest, ABandOutsideTheTunedSegmentsShowsOnlyThoseWithBytes) {
    // The band reaches past the last segment with tuning bytes. 495M is segment 36 at 0x671 + 36 =
    // 0x695, and the next address, 0x696, already starts the Noise values.
    state.bandLow = 480;
    state.bandHigh = 520;
    open();
    EXPECT_EQ(tun(0, 1), "485M");
    EXPECT_EQ(tun(0, 2), "495M");
    for (int c = 3; c <= 16; ++c)
        EXPECT_EQ(window->tuningGrid->gridColumnWidth(c), 0) << "column " << c;
    typeTuning(1, 2, "9");
    window->okButton->click();
    // Only the edited byte may change. A write for a hidden segment such as 505M would land on the
    // first Noise byte and show up here.
    EXPECT_EQ(changedAddresses(before, state.image), (std::vector<std::size_t>{0x695}));
}

TEST_F(TuningWindowTest, ABandWithoutTunedSegmentsShowsNoColumn) {
    state.bandLow = 0; // band bytes of a file saved before any band was chosen
    state.bandHigh = 0;
    open();
    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ(window->tuningGrid->gridColumnWidth(c), 0) << "column " << c;
    // Enter and a digit normally open the editor. With each column hidden there is no cell to
    // edit, so neither may do so.
    QTest::keyClick(window->tuningGrid, Qt::Key_Return);
    QTest::keyClick(window->tuningGrid, Qt::Key_5);
    EXPECT_FALSE(window->tuningEditor->isVisible());
    // OK must also cope with an empty set of segments and write nothing.
    window->okButton->click();
    EXPECT_EQ(state.image, before);
}

TEST_F(TuningWindowTest, BandLimitEditorRoundsAndLimits) {
    open();
    // Three digits can name values outside the accepted range, so the commit moves them to the
    // nearest end: 60 becomes 100 and 700 becomes 550.
    typeLimit(1, "60");
    EXPECT_EQ(limit(1), "100");
    typeLimit(2, "700");
    EXPECT_EQ(limit(2), "550");
    // An emptied editor keeps the value; a fourth digit does not fit.
    window->bandLimitGrid->setCurrentGridCell(1, 1);
    QTest::keyClick(window->bandLimitGrid, Qt::Key_Return);
    QTest::keyClick(window->bandLimitEditor, Qt::Key_Backspace);
    QTest::keyClick(window->bandLimitEditor, Qt::Key_Return);
    EXPECT_EQ(limit(1), "100");
    // The 4 is refused while typing, so the commit sees 123, which lies within 100 to 550 and
    // stays.
    typeLimit(1, "1234");
    EXPECT_EQ(limit(1), "123");
    // Escape puts the text back.
    window->bandLimitGrid->setCurrentGridCell(1, 2);
    // A digit opens the editor with that digit alone, so Escape has to bring back the cell's
    // earlier text and not an empty one.
    QTest::keyClick(window->bandLimitGrid, Qt::Key_4);
    EXPECT_EQ(window->bandLimitEditor->text(), "4");
    QTest::keyClick(window->bandLimitEditor, Qt::Key_Escape);
    EXPECT_EQ(limit(2), "550");
    EXPECT_FALSE(window->bandLimitEditor->isVisible());
}

// Limits from a file or the radio may carry a tenth of a MHz; the three-digit
// limit is for typing only, so an editor opened and left unchanged keeps them.
TEST_F(TuningWindowTest, AFractionalLimitSurvivesAnUntouchedEditor) {
    state.bandLow = 136.5;
    state.bandHigh = 174;
    open();
    EXPECT_EQ(limit(1), "136.5");
    window->bandLimitGrid->setCurrentGridCell(1, 1);
    QTest::keyClick(window->bandLimitGrid, Qt::Key_Return);
    ASSERT_TRUE(window->bandLimitEditor->isVisible());
    // The editor must take the whole five-character text. Cutting it to three characters on
    // opening would turn 136.5 into 136 at the next Enter.
    EXPECT_EQ(window->bandLimitEditor->text(), "136.5");
    QTest::keyClick(window->bandLimitEditor, Qt::Key_Return);
    EXPECT_EQ(limit(1), "136.5");
    // Typing still replaces the selected text and stops at three characters.
    typeLimit(1, "1234");
    EXPECT_EQ(limit(1), "123");
}

TEST_F(TuningWindowTest, EnterAlternatesBetweenTheLimits) {
    open();
    typeLimit(1, "410");
    EXPECT_EQ(window->bandLimitGrid->currentGridColumn(), 2);
    // After the upper limit the selection returns to the lower one, as the grid has no further row
    // to move to.
    typeLimit(2, "470");
    EXPECT_EQ(window->bandLimitGrid->currentGridColumn(), 1);
}

TEST_F(TuningWindowTest, ApplyRefusesLimitsOutOfOrderAndShowsTheBandInForceAgain) {
    struct Case {
        const char *lower, *upper;
    };
    // One pair is reversed and the other equal, so Apply must demand a lower limit strictly below
    // the upper one.
    for (const Case& t : {Case{"480", "400"}, Case{"430", "430"}}) {
        prompts.asked.clear();
        open();
        typeLimit(1, t.lower);
        typeLimit(2, t.upper);
        window->applyButton->click();
        ASSERT_EQ(prompts.asked.size(), 1u) << t.lower << "/" << t.upper;
        EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8("Frequency is wrong，Please reset."));
        EXPECT_EQ(prompts.asked[0].title, "RV47");
        EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Information);
        EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::Ok);
        // The refused entries are replaced by the band from the state, not left for correction.
        EXPECT_EQ(limit(1), "400");
        EXPECT_EQ(limit(2), "480");
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(state.image, before);
    }
}

TEST_F(TuningWindowTest, TheRefusalIsWordedInChineseToo) {
    state.languageIndex = 1;
    open();
    // For a moment both limits read 480. That raises no message, because the order is checked on
    // Apply and not on each commit.
    typeLimit(1, "480");
    typeLimit(2, "400");
    window->applyButton->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8("频段错误,请重新设置"));
}

TEST_F(TuningWindowTest, ApplyWritesTheBandInForceAndCancelKeepsOnlyThat) {
    open();
    typeTuning(1, 1, "5"); // goes to the window's copy only
    typeLimit(1, "410");
    typeLimit(2, "470");
    window->applyButton->click();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(window->isVisible());
    // Well-ordered limits pass without a message, yet the band in the state stays at 400 to 480
    // and does not take over 410 and 470.
    EXPECT_EQ(state.bandLow, 400);
    EXPECT_EQ(state.bandHigh, 480);
    EXPECT_EQ(tun(1, 1), "5"); // refilled from the window's copy
    EXPECT_EQ(tun(0, 9), "485M");
    window->cancelButton->click();
    // Cancel drops the tuning edit but does not take back the four band bytes, which Apply wrote
    // straight to the image.
    EXPECT_EQ(changedAddresses(before, state.image),
              (std::vector<std::size_t>{0x666, 0x667, 0x668, 0x669}));
    // The bytes hold the band in force in tenths of a MHz, two decimal digits each: 400.0 gives
    // 0x40 0x00 and 480.0 gives 0x48 0x00.
    EXPECT_EQ(state.image.at(0x666), 0x40);
    EXPECT_EQ(state.image.at(0x667), 0x00);
    EXPECT_EQ(state.image.at(0x668), 0x48);
    EXPECT_EQ(state.image.at(0x669), 0x00);
}

TEST_F(TuningWindowTest, ApplyCommitsAnOpenEditorFirst) {
    open();
    window->bandLimitGrid->setCurrentGridCell(1, 1);
    QTest::keyClick(window->bandLimitGrid, Qt::Key_Return);
    QTest::keyClicks(window->bandLimitEditor, "490"); // above the upper limit, not yet committed
    // A simulated mouse press is used because it moves the focus to the button and so commits the
    // editor first. A plain click() call would leave the focus where it is.
    QTest::mouseClick(window->applyButton, Qt::LeftButton);
    // The message proves that 490 was committed before the check, since the old pair of 400 and
    // 480 would have passed without one.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(limit(1), "400");
}

TEST_F(TuningWindowTest, OkDropsLimitsThatWereNotApplied) {
    open();
    typeLimit(1, "410");
    window->okButton->click();
    // OK writes tuning values only. The whole image is compared, so the band bytes at 0x666 to
    // 0x669 are covered as well.
    EXPECT_EQ(state.image, before);
    EXPECT_EQ(state.bandLow, 400);
}

} // namespace
} // namespace rv47
