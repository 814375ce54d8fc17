// The tuning window: the tuning grid and its editor, OK and Cancel, the
// band-limit grid and Apply.
#include "ui/service/frm_adv.h"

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

// Exercises the tuning window on a patterned radio image with a band of 400 to 480 MHz. open()
// copies the image and builds the window; the tests then type into grid cells through the two
// editors, press a button or key, and compare the image with that copy. Tuning edits stay inside
// the window until OK, while Apply writes band bytes to the image at once. State and prompts
// outlive a window, so tests that open several in a loop carry them from round to round. Band and
// language are set before open().
class FrmAdvTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::fillPattern(state.Image);
        state.LanguageIndex = 0;
        state.BandLow = 400;
        state.BandHigh = 480;
    }

    // The copy must be taken before the window can write anything, since it is the reference for
    // each later comparison. A second call replaces both the copy and the window, and the new
    // window is built before the old one is destroyed.
    frmAdv& open() {
        before = state.Image;
        window = std::make_unique<frmAdv>(state, prompts);
        test::showActive(*window);
        return *window;
    }

    // Opens the tuning editor on a cell with Enter, types, and commits with Enter.
    void typeTuning(int row, int column, const QString& keys) {
        // Enter opens the editor with the old text selected, so the keys replace it and do not
        // append to it. A failed assertion leaves only this helper, not the test.
        window->TunGrid->setCurrentGridCell(row, column);
        QTest::keyClick(window->TunGrid, Qt::Key_Return);
        ASSERT_TRUE(window->TxtTun->isVisible());
        QTest::keyClicks(window->TxtTun, keys);
        QTest::keyClick(window->TxtTun, Qt::Key_Return);
    }

    // Works like typeTuning on the single data row of the band-limit grid, where column 1 is the
    // lower limit and column 2 the upper. The typed limit reaches the grid, not yet the image.
    void typeLimit(int column, const QString& keys) {
        window->GridFreqSet->setCurrentGridCell(1, column);
        QTest::keyClick(window->GridFreqSet, Qt::Key_Return);
        ASSERT_TRUE(window->TxtFreqSet->isVisible());
        QTest::keyClicks(window->TxtFreqSet, keys);
        QTest::keyClick(window->TxtFreqSet, Qt::Key_Return);
    }

    // Reads the text on display. Row 0 holds the headers and column 0 the row labels, so data
    // starts at (1, 1).
    QString tun(int row, int column) const { return window->TunGrid->cellText(row, column); }
    QString limit(int column) const { return window->GridFreqSet->cellText(1, column); }

    AppState state;
    test::ScriptedPrompts prompts;
    RadioImage before;
    // Declared last so that it is destroyed first: the window was given state and prompts and must
    // not outlive them.
    std::unique_ptr<frmAdv> window;
};

TEST_F(FrmAdvTest, ShowsTheSegmentsOfTheBandInForce) {
    open();
    const QStringList headers = {"405M", "415M", "425M", "435M", "445M",
                                 "455M", "465M", "475M", "485M"};
    // The grid keeps 16 columns whatever the band is; those without a segment are hidden by a
    // width of 0.
    for (int c = 1; c <= 16; ++c) {
        if (c <= headers.size()) {
            EXPECT_EQ(tun(0, c), headers[c - 1]);
            EXPECT_GT(window->TunGrid->gridColumnWidth(c), 0);
            // A segment spans 10 MHz, and the one headed 405M has index 27. Column 9 is therefore
            // segment 35, with its SQ byte at 0x671 + 35 = 0x694 and its Noise byte at 0x696 + 35
            // = 0x6B9. The upper limit of 480 still brings in the segment headed 485M.
            const int segment = 27 + c - 1;
            EXPECT_EQ(tun(1, c), QString::number(state.Image.at(0x671 + segment)));
            EXPECT_EQ(tun(2, c), QString::number(state.Image.at(0x696 + segment)));
        } else {
            EXPECT_EQ(window->TunGrid->gridColumnWidth(c), 0) << "column " << c;
        }
    }
    EXPECT_EQ(tun(1, 0), "SQ");
    EXPECT_EQ(tun(2, 0), "Noise");
    EXPECT_EQ(window->TunGrid->cellForeground(0, 1), QColor(19, 58, 149));
    EXPECT_EQ(window->TunGrid->currentGridRow(), 1);
    EXPECT_EQ(window->TunGrid->currentGridColumn(), 1);
    EXPECT_EQ(limit(1), "400");
    EXPECT_EQ(limit(2), "480");
    // The band-limit grid lies below the initial client area.
    EXPECT_GT(window->GridFreqSet->geometry().top(), window->height());
}

TEST_F(FrmAdvTest, TextsFollowTheLanguage) {
    struct Case {
        int language;
        const char *title, *ok, *cancel, *min, *band;
    };
    for (const Case& t : {Case{0, "RV47 Tune", "OK", "Cancel", "Min", "Freq Band"},
                          Case{1, "RV47 电调", "确定", "取消", "下限", "频率范围"}}) {
        // The language is read when the window is built, so each round sets it first and then
        // opens a new window.
        state.LanguageIndex = t.language;
        open();
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(t.title));
        EXPECT_EQ(window->cmdOK->text(), QString::fromUtf8(t.ok));
        EXPECT_EQ(window->Command2->text(), QString::fromUtf8(t.cancel));
        // This caption is the same in both languages, so Case has no field for it.
        EXPECT_EQ(window->Command1->text(), QString::fromUtf8("应用"));
        EXPECT_EQ(window->GridFreqSet->cellText(0, 1), QString::fromUtf8(t.min));
        EXPECT_EQ(window->GridFreqSet->cellText(1, 0), QString::fromUtf8(t.band));
        EXPECT_EQ(tun(1, 0), "SQ");
    }
}

TEST_F(FrmAdvTest, EditsUnder485MLandInTheirTwoBytesOnly) {
    open();
    typeTuning(1, 9, "7");
    typeTuning(2, 9, "8");
    window->cmdOK->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    // Listing the changed addresses proves more than reading the two bytes: a write anywhere else
    // in the image would show up here too.
    EXPECT_EQ(changedAddresses(before, state.Image), (std::vector<std::size_t>{0x694, 0x6B9}));
    EXPECT_EQ(state.Image.at(0x694), 7);
    EXPECT_EQ(state.Image.at(0x6B9), 8);
}

TEST_F(FrmAdvTest, OkWithoutEditsLeavesTheImageAsItWas) {
    open();
    window->cmdOK->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // OK writes the tuning values back even when nothing was typed, and each byte has to come out
    // as it went in.
    EXPECT_EQ(state.Image, before);
}

TEST_F(FrmAdvTest, CancelAndTheCloseBoxDropTheEdits) {
    for (bool closeBox : {false, true}) {
        open();
        typeTuning(1, 1, "99");
        typeTuning(2, 3, "0");
        // Makes sure that the edit really reached the grid; otherwise an unchanged image would
        // prove nothing about dropping it.
        ASSERT_EQ(tun(1, 1), "99");
        if (closeBox)
            window->close();
        else
            window->Command2->click();
        EXPECT_EQ(window->result(), QDialog::Rejected);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(state.Image, before) << (closeBox ? "close box" : "Cancel");
    }
}

TEST_F(FrmAdvTest, TypedValuesAreClampedAndATypedZeroIsMarked) {
    open();
    const QColor red(255, 0, 0);
    // A value has to fit one byte, so 300 becomes 255. Clamping alone does not mark the cell.
    typeTuning(1, 2, "300");
    EXPECT_EQ(tun(1, 2), "255");
    EXPECT_NE(window->TunGrid->cellBackground(1, 2), red);

    typeTuning(1, 3, "0");
    EXPECT_EQ(tun(1, 3), "0");
    EXPECT_EQ(window->TunGrid->cellBackground(1, 3), red);

    // Clearing the text gives 0 as well.
    window->TunGrid->setCurrentGridCell(2, 4);
    QTest::keyClick(window->TunGrid, Qt::Key_Return);
    // The whole text is selected when the editor opens, so one Backspace empties it.
    QTest::keyClick(window->TxtTun, Qt::Key_Backspace);
    ASSERT_EQ(window->TxtTun->text(), "");
    QTest::keyClick(window->TxtTun, Qt::Key_Return);
    EXPECT_EQ(tun(2, 4), "0");
    EXPECT_EQ(window->TunGrid->cellBackground(2, 4), red);

    // The text is taken as a number, so the leading zero disappears, and a value other than 0
    // removes the red mark left by the earlier edit.
    typeTuning(1, 3, "042");
    EXPECT_EQ(tun(1, 3), "42");
    EXPECT_NE(window->TunGrid->cellBackground(1, 3), red);

    window->cmdOK->click();
    // Columns 2, 3 and 4 are segments 28, 29 and 30. Column 3 was edited twice, and only its last
    // value, 42, is written.
    EXPECT_EQ(state.Image.at(0x671 + 28), 255);
    EXPECT_EQ(state.Image.at(0x671 + 29), 42);
    EXPECT_EQ(state.Image.at(0x696 + 30), 0);
}

TEST_F(FrmAdvTest, AZeroReadFromTheImageIsNotMarked) {
    // Has to happen before open(), which fills the grid from the image.
    state.Image.at(0x671 + 27) = 0;
    open();
    EXPECT_EQ(tun(1, 1), "0");
    // An invalid colour means that no background was ever set. The red mark belongs to a typed
    // zero, not to the value itself.
    EXPECT_FALSE(window->TunGrid->cellBackground(1, 1).isValid());
}

TEST_F(FrmAdvTest, AFourthDigitIsRefusedUnlessTextIsSelected) {
    open();
    window->TunGrid->setCurrentGridCell(1, 1);
    QTest::keyClick(window->TunGrid, Qt::Key_1); // opens with "1", caret after it
    ASSERT_TRUE(window->TxtTun->isVisible());
    EXPECT_EQ(window->TxtTun->text(), "1");
    EXPECT_FALSE(window->TxtTun->hasSelectedText());
    // The 2 and 3 fill the three places; the 4, the x and the hyphen leave the text at 123.
    QTest::keyClicks(window->TxtTun, "234x-");
    EXPECT_EQ(window->TxtTun->text(), "123");
    // Selects the middle digit. Typing over it keeps the length at three, so the 9 is accepted and
    // 123 becomes 193.
    window->TxtTun->setSelection(1, 1);
    QTest::keyClicks(window->TxtTun, "9");
    EXPECT_EQ(window->TxtTun->text(), "193");
}

TEST_F(FrmAdvTest, EscapeRestoresTheCell) {
    open();
    // Taken before the editor opens, because the cell's value comes from the pattern and is not a
    // fixed number.
    const QString original = tun(1, 5);
    window->TunGrid->setCurrentGridCell(1, 5);
    QTest::keyClick(window->TunGrid, Qt::Key_Return);
    QTest::keyClicks(window->TxtTun, "99");
    QTest::keyClick(window->TxtTun, Qt::Key_Escape);
    EXPECT_FALSE(window->TxtTun->isVisible());
    EXPECT_EQ(tun(1, 5), original);
    // The editor's Escape only closes the editor.
    EXPECT_TRUE(window->isVisible());
}

// Escape outside an editor cancels as Cancel does, wherever the focus is; an
// open editor takes the first Escape, the second cancels.
TEST_F(FrmAdvTest, EscapeCancelsWithNothingWritten) {
    enum class Focus { TuningGrid, OkButton, LimitGrid, OpenEditor };
    for (Focus focus : {Focus::TuningGrid, Focus::OkButton, Focus::LimitGrid, Focus::OpenEditor}) {
        open();
        // Both grids hold a pending edit in each round, so the unchanged image at the end shows
        // that Escape dropped tuning and limits alike.
        typeTuning(1, 1, "99");
        typeLimit(1, "410");
        ASSERT_EQ(tun(1, 1), "99");
        QWidget* target = window->TunGrid;
        if (focus == Focus::OkButton)
            target = window->cmdOK;
        else if (focus == Focus::LimitGrid)
            target = window->GridFreqSet;
        target->setFocus();
        if (focus == Focus::OpenEditor) {
            window->TunGrid->setCurrentGridCell(2, 2);
            QTest::keyClick(window->TunGrid, Qt::Key_Return);
            ASSERT_TRUE(window->TxtTun->isVisible());
            QTest::keyClick(window->TxtTun, Qt::Key_7);
            // This first Escape goes to the editor and must not reach the dialog, whose default
            // reaction to the key is to close.
            QTest::keyClick(window->TxtTun, Qt::Key_Escape);
            ASSERT_TRUE(window->isVisible()) << "the editor's Escape closed the window";
            target = window->TunGrid;
        }
        // Created after the editor's Escape, so it counts only what the next key causes. Exactly
        // one signal is expected; a second would mean that the window was closed twice.
        QSignalSpy finished(window.get(), &QDialog::finished);
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << static_cast<int>(focus);
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished.front().front().toInt(), QDialog::Rejected);
        EXPECT_EQ(state.Image, before) << static_cast<int>(focus);
        EXPECT_EQ(state.BandLow, 400);
    }
}

TEST_F(FrmAdvTest, EnterRunsAlongRowOneAndOnToRowTwo) {
    open();
    typeTuning(1, 8, "1");
    // Enter commits and moves one column to the right. From column 9, the last visible one, it
    // goes to the start of row 2, skipping the hidden columns; at the end of row 2 it stays where
    // it is.
    EXPECT_EQ(window->TunGrid->currentGridColumn(), 9);
    typeTuning(1, 9, "2");
    EXPECT_EQ(window->TunGrid->currentGridRow(), 2);
    EXPECT_EQ(window->TunGrid->currentGridColumn(), 1);
    typeTuning(2, 9, "3");
    EXPECT_EQ(window->TunGrid->currentGridRow(), 2);
    EXPECT_EQ(window->TunGrid->currentGridColumn(), 9);
}

TEST_F(FrmAdvTest, TheFocusLeavingTheEditorCommitsIt) {
    open();
    window->TunGrid->setCurrentGridCell(1, 2);
    QTest::keyClick(window->TunGrid, Qt::Key_Return);
    QTest::keyClicks(window->TxtTun, "300");
    // No key is sent to the editor: losing the focus is enough, and the value goes through the
    // same clamping as with Enter, from 300 to 255.
    window->cmdOK->setFocus();
    EXPECT_FALSE(window->TxtTun->isVisible());
    EXPECT_EQ(tun(1, 2), "255");
}

// Segments without tuning bytes come only from files, the radio or the
// preferences; they are not shown, and nothing outside the block is touched.
TEST_F(FrmAdvTest, ABandOutsideTheTunedSegmentsShowsOnlyThoseWithBytes) {
    // This band reaches beyond the tuning bytes. The SQ bytes end with segment 36 at 0x695, and
    // 0x696 already begins the Noise bytes, so a third column would write its SQ value into the
    // other row's data.
    state.BandLow = 480;
    state.BandHigh = 520;
    open();
    EXPECT_EQ(tun(0, 1), "485M");
    EXPECT_EQ(tun(0, 2), "495M");
    for (int c = 3; c <= 16; ++c)
        EXPECT_EQ(window->TunGrid->gridColumnWidth(c), 0) << "column " << c;
    // Column 2 is segment 36 here, the last with bytes, so the edit must land at 0x695 and leave
    // 0x696 alone.
    typeTuning(1, 2, "9");
    window->cmdOK->click();
    EXPECT_EQ(changedAddresses(before, state.Image), (std::vector<std::size_t>{0x695}));
}

TEST_F(FrmAdvTest, ABandWithoutTunedSegmentsShowsNoColumn) {
    state.BandLow = 0; // band bytes of a file saved before any band was chosen
    state.BandHigh = 0;
    open();
    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ(window->TunGrid->gridColumnWidth(c), 0) << "column " << c;
    // With all columns hidden there is no cell to edit, so neither Enter nor a digit may open the
    // editor.
    QTest::keyClick(window->TunGrid, Qt::Key_Return);
    QTest::keyClick(window->TunGrid, Qt::Key_5);
    EXPECT_FALSE(window->TxtTun->isVisible());
    window->cmdOK->click();
    EXPECT_EQ(state.Image, before);
}

TEST_F(FrmAdvTest, BandLimitEditorRoundsAndLimits) {
    open();
    // Typed limits are brought into the range 100 to 550: 60 rises to 100 and 700 falls to 550.
    typeLimit(1, "60");
    EXPECT_EQ(limit(1), "100");
    typeLimit(2, "700");
    EXPECT_EQ(limit(2), "550");
    // An emptied editor keeps the value; a fourth digit does not fit.
    window->GridFreqSet->setCurrentGridCell(1, 1);
    QTest::keyClick(window->GridFreqSet, Qt::Key_Return);
    // An empty text keeps the old limit here, unlike in the tuning grid, where it becomes 0.
    QTest::keyClick(window->TxtFreqSet, Qt::Key_Backspace);
    QTest::keyClick(window->TxtFreqSet, Qt::Key_Return);
    EXPECT_EQ(limit(1), "100");
    // The 4 is ignored, and the remaining 123 lies within the range and is stored as it is.
    typeLimit(1, "1234");
    EXPECT_EQ(limit(1), "123");
    // Escape puts the text back.
    window->GridFreqSet->setCurrentGridCell(1, 2);
    QTest::keyClick(window->GridFreqSet, Qt::Key_4);
    EXPECT_EQ(window->TxtFreqSet->text(), "4");
    QTest::keyClick(window->TxtFreqSet, Qt::Key_Escape);
    EXPECT_EQ(limit(2), "550");
    EXPECT_FALSE(window->TxtFreqSet->isVisible());
}

// Limits from a file or the radio may carry a tenth of a MHz; the three-digit
// limit is for typing only, so an editor opened and left unchanged keeps them.
TEST_F(FrmAdvTest, AFractionalLimitSurvivesAnUntouchedEditor) {
    // 136.5 has five characters. If the three-character limit applied to the opening text as well,
    // merely opening and closing the editor would turn it into 136.
    state.BandLow = 136.5;
    state.BandHigh = 174;
    open();
    EXPECT_EQ(limit(1), "136.5");
    window->GridFreqSet->setCurrentGridCell(1, 1);
    QTest::keyClick(window->GridFreqSet, Qt::Key_Return);
    ASSERT_TRUE(window->TxtFreqSet->isVisible());
    EXPECT_EQ(window->TxtFreqSet->text(), "136.5");
    QTest::keyClick(window->TxtFreqSet, Qt::Key_Return);
    EXPECT_EQ(limit(1), "136.5");
    // Typing still replaces the selected text and stops at three characters.
    typeLimit(1, "1234");
    EXPECT_EQ(limit(1), "123");
}

TEST_F(FrmAdvTest, EnterAlternatesBetweenTheLimits) {
    open();
    typeLimit(1, "410");
    // With only two cells, Enter on the upper limit leads back to the lower one.
    EXPECT_EQ(window->GridFreqSet->currentGridColumn(), 2);
    typeLimit(2, "470");
    EXPECT_EQ(window->GridFreqSet->currentGridColumn(), 1);
}

TEST_F(FrmAdvTest, ApplyRefusesLimitsOutOfOrderAndShowsTheBandInForceAgain) {
    struct Case {
        const char *lower, *upper;
    };
    // The second pair is equal, which shows that the lower limit has to be strictly below the
    // upper one.
    for (const Case& t : {Case{"480", "400"}, Case{"430", "430"}}) {
        // The recorded prompts outlive the window; without clearing them the second round would
        // count two.
        prompts.asked.clear();
        open();
        typeLimit(1, t.lower);
        typeLimit(2, t.upper);
        window->Command1->click();
        ASSERT_EQ(prompts.asked.size(), 1u) << t.lower << "/" << t.upper;
        EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8("Frequency is wrong，Please reset."));
        EXPECT_EQ(prompts.asked[0].title, "RV47");
        EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Information);
        EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::Ok);
        // After the refusal both cells show the band in force again, and the typed pair is gone.
        EXPECT_EQ(limit(1), "400");
        EXPECT_EQ(limit(2), "480");
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(state.Image, before);
    }
}

TEST_F(FrmAdvTest, TheRefusalIsWordedInChineseToo) {
    state.LanguageIndex = 1;
    open();
    typeLimit(1, "480");
    typeLimit(2, "400");
    window->Command1->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8("频段错误,请重新设置"));
}

TEST_F(FrmAdvTest, ApplyWritesTheBandInForceAndCancelKeepsOnlyThat) {
    open();
    typeTuning(1, 1, "5"); // goes to the window's copy only
    typeLimit(1, "410");
    typeLimit(2, "470");
    // Apply writes the band in force, 400 and 480, and not the typed 410 and 470, so the state
    // keeps its limits and the grid its nine segments.
    window->Command1->click();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(state.BandLow, 400);
    EXPECT_EQ(state.BandHigh, 480);
    EXPECT_EQ(tun(1, 1), "5"); // refilled from the window's copy
    EXPECT_EQ(tun(0, 9), "485M");
    // Cancel drops the tuning edit but does not take back what Apply has already written: only the
    // four band bytes differ.
    window->Command2->click();
    EXPECT_EQ(changedAddresses(before, state.Image),
              (std::vector<std::size_t>{0x666, 0x667, 0x668, 0x669}));
    // Each limit takes two bytes holding its decimal digits: 400 is stored as 0x40 0x00 and 480 as
    // 0x48 0x00.
    EXPECT_EQ(state.Image.at(0x666), 0x40);
    EXPECT_EQ(state.Image.at(0x667), 0x00);
    EXPECT_EQ(state.Image.at(0x668), 0x48);
    EXPECT_EQ(state.Image.at(0x669), 0x00);
}

TEST_F(FrmAdvTest, ApplyCommitsAnOpenEditorFirst) {
    open();
    window->GridFreqSet->setCurrentGridCell(1, 1);
    QTest::keyClick(window->GridFreqSet, Qt::Key_Return);
    QTest::keyClicks(window->TxtFreqSet, "490"); // above the upper limit, not yet committed
    QTest::mouseClick(window->Command1, Qt::LeftButton);
    // The prompt proves the order: had Apply still seen the old lower limit of 400, the pair would
    // have been valid and nothing would have been asked.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(limit(1), "400");
}

TEST_F(FrmAdvTest, OkDropsLimitsThatWereNotApplied) {
    open();
    typeLimit(1, "410");
    window->cmdOK->click();
    // OK writes tuning values only. Even the bytes of the band in force stay as the pattern left
    // them, since Apply alone writes those.
    EXPECT_EQ(state.Image, before);
    EXPECT_EQ(state.BandLow, 400);
}

} // namespace
} // namespace rv47
