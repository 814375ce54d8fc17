// The custom band dialog: the boxes, the span check, the clearing question
// and what a confirmed range does to the state.
#include "ui/service/frm_set_freq_range.h"

#include "model/app_state.h"
#include "model/document.h"
#include "scripted_prompts.h"
#include "service_test_support.h"
#include "ui/service/filtered_edit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace rv47 {
namespace {

// Drives the custom band dialog through its real widgets and checks two things after each action:
// what the dialog shows, and what it did to the shared AppState. A test adjusts the state, calls
// open(), fills the boxes, queues an answer if a question is due, and then clicks a button. open()
// takes the reference image and zeroes the refresh counter, so changes to the state have to come
// before it. Refused, declined, cancelled and unchanged input must leave the image as it was. A
// confirmed new range must write the band, empty the channel area and call the refresh callback
// once.
class FrmSetFreqRangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::fillPattern(state.Image);
        // With the saved copy equal to the image at the start, a modified state at the end of the
        // confirmed-range test has to come from the dialog.
        state.SavedImage = state.Image;
        state.LanguageIndex = 0;
        state.BandLow = 400;
        state.BandHigh = 480;
        // The two choices differ on purpose: a confirmed range makes PrevBandChoice 4, while the
        // other outcomes must leave it at 3.
        state.BandChoice = 4;
        state.PrevBandChoice = 3;
    }

    // Can be called again within a test. The new dialog is built from the current state, then
    // replaces the old one, and the snapshot and counter start afresh.
    void open() {
        before = state.Image;
        refreshes = 0;
        // The callback only counts its calls, so a test can tell one refresh from none or several.
        window =
            std::make_unique<frmSetFreqRange>(state, prompts, nullptr, [this] { ++refreshes; });
        test::showActive(*window);
    }

    // Sets the texts without key events or focus changes, so neither the typing filter nor the
    // correction on leaving a box is exercised here.
    void enter(const QString& lower, const QString& upper) {
        window->TxtFreq[0]->setText(lower);
        window->TxtFreq[1]->setText(upper);
    }

    AppState state;
    test::ScriptedPrompts prompts;
    RadioImage before;
    int refreshes = 0;
    // Declared last and so destroyed first, while the state, the prompts and the counter used by
    // the callback still exist.
    std::unique_ptr<frmSetFreqRange> window;
};

TEST_F(FrmSetFreqRangeTest, OpensWithTheBandInForce) {
    open();
    EXPECT_EQ(window->TxtFreq[0]->text(), "400");
    EXPECT_EQ(window->TxtFreq[1]->text(), "480");
    EXPECT_EQ(window->windowTitle(), "Custom");
    EXPECT_EQ(window->LblFreq[0]->text(), "Min (MHz)");
    EXPECT_EQ(window->LblFreq[1]->text(), "Max (MHz)");
    // The focus must start in the lower box, because the Enter sequence runs from there to the
    // upper box and on to OK.
    EXPECT_EQ(QApplication::focusWidget(), window->TxtFreq[0]);
}

TEST_F(FrmSetFreqRangeTest, ChineseTexts) {
    state.LanguageIndex = 1;
    open();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("自定义"));
    EXPECT_EQ(window->LblFreq[0]->text(), QString::fromUtf8("下限 (MHz)"));
    EXPECT_EQ(window->cmdOK->text(), QString::fromUtf8("确定"));
    EXPECT_EQ(window->cmdCancel->text(), QString::fromUtf8("取消"));
}

TEST_F(FrmSetFreqRangeTest, BoxesTakeThreeDigitsOnly) {
    open();
    window->TxtFreq[0]->clear();
    // The letter, point and minus are dropped, 1, 2 and 3 fill the box, and 4 and 5 no longer fit.
    QTest::keyClicks(window->TxtFreq[0], "1a.-2345");
    EXPECT_EQ(window->TxtFreq[0]->text(), "123");
}

TEST_F(FrmSetFreqRangeTest, LeavingABoxCorrectsBothInto130To490) {
    open();
    window->TxtFreq[0]->setFocus();
    window->TxtFreq[0]->setText("100");
    // The upper box never has the focus before it is checked, so 999 becoming 490 shows that
    // leaving one box corrects both.
    window->TxtFreq[1]->setText("999");
    window->TxtFreq[1]->setFocus(); // the focus leaves the lower box
    EXPECT_EQ(window->TxtFreq[0]->text(), "130");
    EXPECT_EQ(window->TxtFreq[1]->text(), "490");
}

TEST_F(FrmSetFreqRangeTest, EnterMovesOnWithoutPressingOk) {
    open();
    window->TxtFreq[0]->setText("100");
    // Return must be used up by the box. If it also reached a default button, the dialog would
    // close or ask its question, which the last two checks of this test rule out.
    QTest::keyClick(window->TxtFreq[0], Qt::Key_Return);
    EXPECT_EQ(window->TxtFreq[0]->text(), "130");
    EXPECT_EQ(QApplication::focusWidget(), window->TxtFreq[1]);
    // The value arrives selected, so the next digit typed replaces it.
    EXPECT_EQ(window->TxtFreq[1]->selectedText(), "480");
    QTest::keyClick(window->TxtFreq[1], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window->cmdOK);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prompts.asked.empty());
}

// A click into the other box selects its value, so typing replaces it; a
// click into the box that already has the focus places the caret as usual.
TEST_F(FrmSetFreqRangeTest, ClickingIntoABoxSelectsItsValue) {
    open();
    // A real mouse click is needed here, since setFocus() would not show whether the mouse release
    // clears the selection again.
    QTest::mouseClick(window->TxtFreq[1], Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(QApplication::focusWidget(), window->TxtFreq[1]);
    EXPECT_EQ(window->TxtFreq[1]->selectedText(), "480");
    QTest::keyClicks(window->TxtFreq[1], "450");
    EXPECT_EQ(window->TxtFreq[1]->text(), "450");
    // Typing has already removed the selection, so one found after this second click could only
    // come from the click itself.
    QTest::mouseClick(window->TxtFreq[1], Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(window->TxtFreq[1]->hasSelectedText());
}

TEST_F(FrmSetFreqRangeTest, RefusesSpansAboveOneHundredAndEmptyOnes) {
    struct Case {
        const char *lower, *upper;
    };
    // The spans are 101, 0 and -50: one just above the limit of 100, one empty and one reversed.
    for (const Case& t : {Case{"130", "231"}, Case{"300", "300"}, Case{"400", "350"}}) {
        // The record of prompts outlives each dialog, so it is emptied to keep the count of one
        // valid for each case.
        prompts.asked.clear();
        open();
        enter(t.lower, t.upper);
        window->cmdOK->click();
        ASSERT_EQ(prompts.asked.size(), 1u) << t.lower << "-" << t.upper;
        EXPECT_EQ(prompts.asked[0].text,
                  QString::fromUtf8("Frequency is out of range，Please reset."));
        EXPECT_EQ(prompts.asked[0].title, "RV47");
        EXPECT_EQ(prompts.asked[0].icon, PromptIcon::None);
        EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::Ok);
        // A refusal leaves the dialog open so that the limits can be corrected.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(state.Image, before);
        EXPECT_EQ(state.BandLow, 400);
        EXPECT_EQ(state.BandHigh, 480);
        EXPECT_EQ(refreshes, 0);
    }
}

TEST_F(FrmSetFreqRangeTest, UnchangedLimitsCloseWithoutTheQuestion) {
    open();
    // The boxes still hold 400 and 480, so OK accepts without asking: nothing would be cleared for
    // a band that stays the same.
    window->cmdOK->click();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(state.Image, before);
    EXPECT_EQ(state.PrevBandChoice, 3);
    EXPECT_EQ(refreshes, 0);
}

// A band from a file or the radio may carry a tenth of a MHz: the box shows it
// whole, and the limit nobody touched stays as it was.
TEST_F(FrmSetFreqRangeTest, AFractionalLimitIsShownAndKept) {
    state.BandLow = 136.5;
    state.BandHigh = 174;
    open();
    EXPECT_EQ(window->TxtFreq[0]->text(), "136.5");
    window->cmdOK->click();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(state.Image, before);
    // The limit must not pass through a whole-number conversion on OK, or 136.5 would come back as
    // 136 or 137.
    EXPECT_EQ(state.BandLow, 136.5);

    open();
    // Only the upper limit changes. The span is 200 - 136.5 = 63.5, so the range is accepted and
    // the clearing question follows.
    window->TxtFreq[1]->setText("200");
    // The answer is queued before the click because the question is asked and answered while
    // click() runs.
    prompts.answers.push_back(PromptAnswer::Ok);
    window->cmdOK->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(state.BandLow, 136.5);
    EXPECT_EQ(state.BandHigh, 200);
    // A limit is stored in tenths of a MHz as four decimal digits, two to a byte: 136.5 is 1365,
    // giving 0x13 and 0x65.
    EXPECT_EQ(state.Image.at(0x666), 0x13);
    EXPECT_EQ(state.Image.at(0x667), 0x65);
}

TEST_F(FrmSetFreqRangeTest, DecliningTheQuestionKeepsTheDialogAndTheState) {
    open();
    enter("130", "230");
    prompts.answers.push_back(PromptAnswer::Cancel);
    window->cmdOK->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8("Datas will be Cleared,continue?"));
    EXPECT_EQ(prompts.asked[0].title, "");
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Information);
    EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::OkCancel);
    // Cancel is the default, so a stray Enter does not clear the channels.
    EXPECT_EQ(prompts.asked[0].defaultButton, PromptAnswer::Cancel);
    EXPECT_TRUE(window->isVisible());
    // The typed limits stay in the boxes after the refusal to continue, so they need not be
    // entered again.
    EXPECT_EQ(window->TxtFreq[0]->text(), "130");
    EXPECT_EQ(window->TxtFreq[1]->text(), "230");
    EXPECT_EQ(state.Image, before);
    EXPECT_EQ(state.BandLow, 400);
    EXPECT_EQ(state.PrevBandChoice, 3);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(FrmSetFreqRangeTest, AConfirmedRangeBecomesTheBandAndEmptiesTheChannels) {
    open();
    enter("130", "230"); // a span of exactly 100
    prompts.answers.push_back(PromptAnswer::Ok);
    window->cmdOK->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.unexpected, 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(state.BandLow, 130);
    EXPECT_EQ(state.BandHigh, 230);
    EXPECT_EQ(state.PrevBandChoice, 4);
    EXPECT_EQ(refreshes, 1);

    // Walks the whole image: below 0x630 each byte is 0xFF, 0x666 to 0x669 hold the new band, and
    // the rest must equal the snapshot.
    for (std::size_t a = 0; a < kImageSize; ++a) {
        if (a < 0x630) {
            EXPECT_EQ(state.Image.at(a), 0xFF) << std::hex << a;
        } else if (a < 0x666 || a > 0x669) {
            EXPECT_EQ(state.Image.at(a), before.at(a)) << std::hex << a;
        }
    }
    // 130 MHz is 1300 tenths, stored as 0x13 0x00, and 230 MHz is 2300, stored as 0x23 0x00.
    EXPECT_EQ(state.Image.at(0x666), 0x13);
    EXPECT_EQ(state.Image.at(0x667), 0x00);
    EXPECT_EQ(state.Image.at(0x668), 0x23);
    EXPECT_EQ(state.Image.at(0x669), 0x00);
    EXPECT_TRUE(IsModified(state)); // the new band is not saved anywhere yet
}

TEST_F(FrmSetFreqRangeTest, ChineseQuestionAndMessage) {
    state.LanguageIndex = 1;
    open();
    enter("130", "231");
    // The span of 101 is refused with a message and the dialog stays open, so the same window can
    // then take 130 to 200 and ask the clearing question.
    window->cmdOK->click();
    enter("130", "200");
    prompts.answers.push_back(PromptAnswer::Cancel);
    window->cmdOK->click();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8("频段超出范围，请重新设定."));
    EXPECT_EQ(prompts.asked[1].text, QString::fromUtf8("数据将被清除，继续？"));
}

TEST_F(FrmSetFreqRangeTest, CancelAndTheCloseBoxChangeNothing) {
    for (bool closeBox : {false, true}) {
        open();
        // A valid range that differs from the band in force: OK would ask about it, so the empty
        // prompt record shows that both ways out skip the check and the question.
        enter("200", "260");
        if (closeBox)
            window->close();
        else
            window->cmdCancel->click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(prompts.asked.empty());
        EXPECT_EQ(state.Image, before);
        EXPECT_EQ(state.BandLow, 400);
        EXPECT_EQ(refreshes, 0);
    }
}

} // namespace
} // namespace rv47
