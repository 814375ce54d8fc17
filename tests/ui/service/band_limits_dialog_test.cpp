// The custom band dialog: the boxes, the span check, the clearing question
// and what a confirmed range does to the state.
#include "ui/service/band_limits_dialog.h"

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

// Sets up a state in which the user has just picked the custom band, and gives each test a dialog
// on it. A test adjusts the state first, then calls open(), fills the boxes and presses a button;
// afterwards it compares the state with the copy that open() took.
class BandLimitsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A patterned image instead of a blank one, so that bytes which are cleared or overwritten
        // by mistake differ from the copy.
        test::fillPattern(state.image);
        // Equal images mean an unmodified document at the start, which gives the isModified()
        // check after a confirmed range its meaning.
        state.savedImage = state.image;
        state.languageIndex = 0;
        state.bandLow = 400;
        state.bandHigh = 480;
        // The choice is already on the custom entry while band 3 is still in force. Only a
        // confirmed new range may bring bandInForce up to 4.
        state.bandChoice = 4;
        state.bandInForce = 3;
    }

    // May be called several times in one test: it takes a new copy of the image, resets the
    // refresh count and replaces the previous dialog. The recorded questions are not cleared here,
    // so a test that loops has to do that itself.
    void open() {
        before = state.image;
        refreshes = 0;
        window =
            std::make_unique<BandLimitsDialog>(state, prompts, nullptr, [this] { ++refreshes; });
        // Several tests check which widget has the focus, and Qt reports one only while a window
        // of the application is active.
        test::showActive(*window);
    }

    // Sets the text directly, without key presses or a change of focus, so the range goes to the
    // OK button just as given.
    void enter(const QString& lower, const QString& upper) {
        window->limitEditors[0]->setText(lower);
        window->limitEditors[1]->setText(upper);
    }

    AppState state;
    test::ScriptedPrompts prompts;
    RadioImage before;
    int refreshes = 0;
    // Declared last and therefore destroyed first, while the state, the prompts and the counter
    // that the dialog works with still exist.
    std::unique_ptr<BandLimitsDialog> window;
};

TEST_F(BandLimitsDialogTest, OpensWithTheBandInForce) {
    open();
    EXPECT_EQ(window->limitEditors[0]->text(), "400");
    EXPECT_EQ(window->limitEditors[1]->text(), "480");
    EXPECT_EQ(window->windowTitle(), "Custom");
    EXPECT_EQ(window->limitLabels[0]->text(), "Min (MHz)");
    EXPECT_EQ(window->limitLabels[1]->text(), "Max (MHz)");
    EXPECT_EQ(QApplication::focusWidget(), window->limitEditors[0]);
}

TEST_F(BandLimitsDialogTest, ChineseTexts) {
    state.languageIndex = 1;
    open();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("自定义"));
    EXPECT_EQ(window->limitLabels[0]->text(), QString::fromUtf8("下限 (MHz)"));
    EXPECT_EQ(window->okButton->text(), QString::fromUtf8("确定"));
    EXPECT_EQ(window->cancelButton->text(), QString::fromUtf8("取消"));
}

TEST_F(BandLimitsDialogTest, BoxesTakeThreeDigitsOnly) {
    open();
    window->limitEditors[0]->clear();
    // The letter, the point and the minus sign are dropped; 1, 2 and 3 fill the box, and 4 and 5
    // no longer fit.
    QTest::keyClicks(window->limitEditors[0], "1a.-2345");
    EXPECT_EQ(window->limitEditors[0]->text(), "123");
}

TEST_F(BandLimitsDialogTest, LeavingABoxCorrectsBothInto130To490) {
    open();
    window->limitEditors[0]->setFocus();
    window->limitEditors[0]->setText("100");
    window->limitEditors[1]->setText("999");
    // Leaving the lower box corrects both boxes, although the upper one never had the focus: 100
    // is raised to 130 and 999 lowered to 490.
    window->limitEditors[1]->setFocus(); // the focus leaves the lower box
    EXPECT_EQ(window->limitEditors[0]->text(), "130");
    EXPECT_EQ(window->limitEditors[1]->text(), "490");
}

// Return acts as a step to the next field: it corrects the value, moves on and selects the text
// there. From the upper box it only reaches the OK button; the dialog stays open and nothing is
// asked.
TEST_F(BandLimitsDialogTest, EnterMovesOnWithoutPressingOk) {
    open();
    window->limitEditors[0]->setText("100");
    QTest::keyClick(window->limitEditors[0], Qt::Key_Return);
    EXPECT_EQ(window->limitEditors[0]->text(), "130");
    EXPECT_EQ(QApplication::focusWidget(), window->limitEditors[1]);
    EXPECT_EQ(window->limitEditors[1]->selectedText(), "480");
    QTest::keyClick(window->limitEditors[1], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window->okButton);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prompts.asked.empty());
}

// A click into the other box selects its value, so typing replaces it; a
// click into the box that already has the focus places the caret as usual.
TEST_F(BandLimitsDialogTest, ClickingIntoABoxSelectsItsValue) {
    open();
    QTest::mouseClick(window->limitEditors[1], Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(QApplication::focusWidget(), window->limitEditors[1]);
    EXPECT_EQ(window->limitEditors[1]->selectedText(), "480");
    QTest::keyClicks(window->limitEditors[1], "450");
    EXPECT_EQ(window->limitEditors[1]->text(), "450");
    // The box keeps the focus from the first click, so this click must not select the text again.
    QTest::mouseClick(window->limitEditors[1], Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(window->limitEditors[1]->hasSelectedText());
}

TEST_F(BandLimitsDialogTest, RefusesSpansAboveOneHundredAndEmptyOnes) {
    struct Case {
        const char *lower, *upper;
    };
    // The spans are 101, 0 and -50 MHz: one above the limit of 100, one empty and one reversed.
    // All limits lie within 130 to 490, so it is the span that causes the refusal.
    for (const Case& t : {Case{"130", "231"}, Case{"300", "300"}, Case{"400", "350"}}) {
        // open() leaves the recorded questions alone; without this the count of one would fail
        // from the second case on.
        prompts.asked.clear();
        open();
        enter(t.lower, t.upper);
        window->okButton->click();
        ASSERT_EQ(prompts.asked.size(), 1u) << t.lower << "-" << t.upper;
        EXPECT_EQ(prompts.asked[0].text,
                  QString::fromUtf8("Frequency is out of range，Please reset."));
        EXPECT_EQ(prompts.asked[0].title, "RV47");
        EXPECT_EQ(prompts.asked[0].icon, PromptIcon::None);
        EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::Ok);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(state.image, before);
        EXPECT_EQ(state.bandLow, 400);
        EXPECT_EQ(state.bandHigh, 480);
        EXPECT_EQ(refreshes, 0);
    }
}

// OK on an unchanged range must not clear the channels, so it neither asks nor refreshes, and band
// 3 stays in force.
TEST_F(BandLimitsDialogTest, UnchangedLimitsCloseWithoutTheQuestion) {
    open();
    window->okButton->click();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(state.image, before);
    EXPECT_EQ(state.bandInForce, 3);
    EXPECT_EQ(refreshes, 0);
}

// A band from a file or the radio may carry a tenth of a MHz: the box shows it
// whole, and the limit nobody touched stays as it was.
TEST_F(BandLimitsDialogTest, AFractionalLimitIsShownAndKept) {
    state.bandLow = 136.5;
    state.bandHigh = 174;
    open();
    EXPECT_EQ(window->limitEditors[0]->text(), "136.5");
    // Nothing was edited, so OK must not round 136.5 to whole MHz or treat it as a new range.
    window->okButton->click();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(state.image, before);
    EXPECT_EQ(state.bandLow, 136.5);

    open();
    // Only the upper limit changes. The range is now new and the question appears, but the lower
    // limit keeps its fraction.
    window->limitEditors[1]->setText("200");
    prompts.answers.push_back(PromptAnswer::Ok);
    window->okButton->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(state.bandLow, 136.5);
    EXPECT_EQ(state.bandHigh, 200);
    // The limit is stored in tenths of a MHz as decimal digits, two to a byte with the high pair
    // first: 136.5 becomes 1365, that is 13 65.
    EXPECT_EQ(state.image.at(0x666), 0x13);
    EXPECT_EQ(state.image.at(0x667), 0x65);
}

TEST_F(BandLimitsDialogTest, DecliningTheQuestionKeepsTheDialogAndTheState) {
    open();
    // A valid range, so the span check lets it through and the clearing question is reached.
    enter("130", "230");
    prompts.answers.push_back(PromptAnswer::Cancel);
    window->okButton->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8("Datas will be Cleared,continue?"));
    EXPECT_EQ(prompts.asked[0].title, "");
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Information);
    EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::OkCancel);
    EXPECT_EQ(prompts.asked[0].defaultButton, PromptAnswer::Cancel);
    EXPECT_TRUE(window->isVisible());
    // The typed values stay in the boxes after Cancel, so the user can correct them instead of
    // starting over.
    EXPECT_EQ(window->limitEditors[0]->text(), "130");
    EXPECT_EQ(window->limitEditors[1]->text(), "230");
    EXPECT_EQ(state.image, before);
    EXPECT_EQ(state.bandLow, 400);
    EXPECT_EQ(state.bandInForce, 3);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(BandLimitsDialogTest, AConfirmedRangeBecomesTheBandAndEmptiesTheChannels) {
    open();
    enter("130", "230"); // a span of exactly 100
    prompts.answers.push_back(PromptAnswer::Ok);
    window->okButton->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.unexpected, 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(state.bandLow, 130);
    EXPECT_EQ(state.bandHigh, 230);
    EXPECT_EQ(state.bandInForce, 4);
    // The owner is told exactly once, so that it can show the emptied channels and the new band.
    EXPECT_EQ(refreshes, 1);

    // Goes over the whole image, so that a write outside the expected areas shows up. Everything
    // below 0x630 must be 0xFF, the four bytes 0x666 to 0x669 hold the new limits and are checked
    // after the loop, and the rest must equal the copy.
    for (std::size_t a = 0; a < kImageSize; ++a) {
        if (a < 0x630) {
            EXPECT_EQ(state.image.at(a), 0xFF) << std::hex << a;
        } else if (a < 0x666 || a > 0x669) {
            EXPECT_EQ(state.image.at(a), before.at(a)) << std::hex << a;
        }
    }
    // Lower limit first, then the upper one, in tenths of a MHz: 130.0 is 13 00 and 230.0 is 23
    // 00.
    EXPECT_EQ(state.image.at(0x666), 0x13);
    EXPECT_EQ(state.image.at(0x667), 0x00);
    EXPECT_EQ(state.image.at(0x668), 0x23);
    EXPECT_EQ(state.image.at(0x669), 0x00);
    EXPECT_TRUE(isModified(state)); // the new band is not saved anywhere yet
}

TEST_F(BandLimitsDialogTest, ChineseQuestionAndMessage) {
    state.languageIndex = 1;
    open();
    enter("130", "231");
    window->okButton->click();
    // The refused range of 101 MHz left the dialog open, so the second range goes into the same
    // window. Its span of 70 passes the check and leads to the question.
    enter("130", "200");
    prompts.answers.push_back(PromptAnswer::Cancel);
    window->okButton->click();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8("频段超出范围，请重新设定."));
    EXPECT_EQ(prompts.asked[1].text, QString::fromUtf8("数据将被清除，继续？"));
}

TEST_F(BandLimitsDialogTest, CancelAndTheCloseBoxChangeNothing) {
    for (bool closeBox : {false, true}) {
        open();
        // A span of 60 would be accepted by OK, so an unchanged state is due to the way of closing
        // and not to the span check.
        enter("200", "260");
        if (closeBox)
            window->close();
        else
            window->cancelButton->click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(prompts.asked.empty());
        EXPECT_EQ(state.image, before);
        EXPECT_EQ(state.bandLow, 400);
        EXPECT_EQ(refreshes, 0);
    }
}

} // namespace
} // namespace rv47
