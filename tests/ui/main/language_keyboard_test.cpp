// The language in force everywhere (Qt's own texts, the date panel, titles
// of message boxes, screen-reader names), the lists' height and the keys
// that lead in and out of the channel grid.

#include "main_window_fixture.h"

#include "model/strings.h"
#include "ui/main/combo_popup.h"
#include "ui/main/language_dialog.h"
#include "ui/prompts.h"
#include "ui/qt_translations.h"
#include "ui/twips.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolBar>

#include <map>

namespace rv47::test {
namespace {

// Literals with Chinese text are decoded as UTF-8 here, so expectations compare as QString and do
// not depend on the local 8-bit encoding.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// ---- Language in force ----------------------------------------------------------

class LanguageInForceTest : public MainWindowTest {
protected:
    // Changes the language the way a user does, through the menu and the dialog. withDialog queues
    // the callback before it triggers the action, so the callback runs from the event loop while
    // the dialog is open. It needs a started window.
    void switchTo(int language) {
        withDialog<LanguageDialog>([&] { window->action("mnuLanguage")->trigger(); },
                                   [language](LanguageDialog& form) {
                                       // The chooser's position is the language number itself: 0
                                       // gives English, 1 gives Chinese.
                                       form.languageChooser->setCurrentIndex(language);
                                       form.okButton->click();
                                   });
        // A fatal assertion leaves only this helper. The calling test runs on, so its later
        // failures may merely follow from this one.
        ASSERT_EQ(state.languageIndex, language);
    }

    /// The texts of a real message box's buttons, by the answer each stands for.
    static std::map<PromptAnswer, QString> buttonTexts(PromptButtons buttons) {
        // The box is built but never shown. Keying the texts by answer makes the comparison
        // independent of the order in which the platform lays out the buttons.
        PromptMessage message;
        message.text = u("成功读完！");
        message.buttons = buttons;
        const std::unique_ptr<QMessageBox> box = buildMessageBox(nullptr, message);
        std::map<PromptAnswer, QString> texts;
        for (QAbstractButton* button : box->buttons())
            texts[answerOfButton(box->standardButton(button))] = button->text();
        return texts;
    }

    // Reads the label anew at each call, so a check after switchTo sees the text then in force.
    QString datePanel() { return named<QLabel>(*window, "MSBar_Data")->text(); }
};

// Runs through Chinese, English and Chinese again, since a translation has to come back after it
// was taken out as well as load at the start.
TEST_F(LanguageInForceTest, MessageBoxButtonsAndTheDateFollowTheLanguage) {
    // The patterns check only the shape, so the test passes on any day: "2026-12-18" fits this
    // one, "5 Jan 2027" the next. DatePanelText below pins the exact texts.
    const QRegularExpression chineseDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QRegularExpression englishDate(QStringLiteral("^\\d{1,2} [A-Z][a-z]{2} \\d{4}$"));
    // Checked first, so that an incomplete setup is reported as such and not as a series of wrong
    // button texts.
    ASSERT_TRUE(QFile::exists(qtTranslationsFolder() + "/qtbase_zh_CN.qm"))
        << "Qt's translations are missing; scripts/setup installs them";

    start(); // Chinese at first start
    EXPECT_EQ(qtTranslationLanguage(), 1);
    // The ampersand marks the shortcut letter and is part of what text() returns, so the expected
    // words must include it.
    const std::map<PromptAnswer, QString> chinese = {
        {PromptAnswer::Ok, u("确定")},    {PromptAnswer::Cancel, u("取消")},
        {PromptAnswer::Yes, u("是(&Y)")}, {PromptAnswer::No, u("否(&N)")},
        {PromptAnswer::Retry, u("重试")},
    };
    const std::map<PromptAnswer, QString> english = {
        {PromptAnswer::Ok, "OK"},  {PromptAnswer::Cancel, "Cancel"}, {PromptAnswer::Yes, "&Yes"},
        {PromptAnswer::No, "&No"}, {PromptAnswer::Retry, "Retry"},
    };
    // The word lists may hold more answers than a set uses, but not fewer: at() throws for an
    // answer without an entry, which fails the test.
    auto expectButtons = [this](const std::map<PromptAnswer, QString>& words) {
        for (PromptButtons set : {PromptButtons::Ok, PromptButtons::OkCancel,
                                  PromptButtons::YesNoCancel, PromptButtons::RetryCancel}) {
            for (const auto& [answer, text] : buttonTexts(set))
                EXPECT_EQ(text, words.at(answer)) << "language " << state.languageIndex;
        }
    };
    expectButtons(chinese);
    EXPECT_TRUE(chineseDate.match(datePanel()).hasMatch()) << datePanel().toStdString();

    switchTo(0);
    EXPECT_EQ(qtTranslationLanguage(), 0);
    expectButtons(english);
    EXPECT_TRUE(englishDate.match(datePanel()).hasMatch()) << datePanel().toStdString();

    switchTo(1);
    expectButtons(chinese);
    EXPECT_TRUE(chineseDate.match(datePanel()).hasMatch()) << datePanel().toStdString();
    // Qt's file dialog speaks Chinese too (its Cancel button here).
    QFileDialog dialog;
    // findChildren sees only Qt widgets. A native dialog would offer no buttons to search, and its
    // words would come from the platform, not from Qt's translation.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto buttons = dialog.findChildren<QAbstractButton*>();
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                            [](QAbstractButton* b) { return b->text() == u("取消"); }));
}

// Calls the formatting function directly, without a window. The January date shows the difference
// in padding: the English day stays "5", while the Chinese form fills month and day to "01-05".
TEST(DatePanelText, UsualFormOfEachLanguage) {
    const struct {
        QDate date;
        const char* english;
        const char* chinese;
    } cases[] = {
        {QDate(2026, 12, 18), "18 Dec 2026", "2026-12-18"},
        {QDate(2027, 1, 5), "5 Jan 2027", "2027-01-05"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(datePanelText(c.date, 0), c.english);
        EXPECT_EQ(datePanelText(c.date, 1), u(c.chinese));
        // A language number other than 0 and 1, here 7, falls back to the English form.
        EXPECT_EQ(datePanelText(c.date, 7), c.english);
    }
}

// A box without a title carries the model name, and a short one is wide
// enough for that title beside the title bar's buttons.
TEST(MessageBoxTitle, EmptyTitleIsTheModelNameAndTheBoxIsNotNarrow) {
    // The empty title must be replaced by the model name, and the same name given outright must
    // come through unchanged.
    for (const char* title : {"", "RV47"}) {
        PromptMessage message;
        message.text = u("成功读完！");
        message.title = u(title);
        message.icon = PromptIcon::Information;
        const std::unique_ptr<QMessageBox> box = buildMessageBox(nullptr, message);
        EXPECT_EQ(box->windowTitle(), "RV47");
        box->show();
        // The width is read only once the box is on screen, because showing it settles the layout.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        EXPECT_GE(box->width(), twips(3000));
        box->close();
    }
}

// A question whose answers need their own words (an import's channels outside
// the band) shows them on its Yes and No buttons and still answers Yes and No.
TEST(MessageBoxCaptions, NameTheYesAndNoButtons) {
    PromptMessage message;
    message.text = u("The file holds 2 channels outside the band.");
    message.buttons = PromptButtons::YesNoCancel;
    // No is set as the default so that the last check can tell whether the default survives the
    // change of captions.
    message.defaultButton = PromptAnswer::No;
    message.yesCaption = u("Import them");
    message.noCaption = u("Leave them out");
    const std::unique_ptr<QMessageBox> box = buildMessageBox(nullptr, message);
    std::map<PromptAnswer, QString> texts;
    for (QAbstractButton* button : box->buttons())
        texts[answerOfButton(box->standardButton(button))] = button->text();
    // operator[] adds an empty text for a missing answer, so an absent button shows up as a
    // mismatch. Cancel is looked up with count(), which adds nothing.
    EXPECT_EQ(texts[PromptAnswer::Yes], "Import them");
    EXPECT_EQ(texts[PromptAnswer::No], "Leave them out");
    EXPECT_EQ(texts.count(PromptAnswer::Cancel), 1u);
    EXPECT_EQ(answerOfButton(box->standardButton(box->defaultButton())), PromptAnswer::No);
}

// ---- Lists ------------------------------------------------------------------------

TEST_F(MainWindowTest, ListsOpenWithAtMostTwentyEntriesAndAScrollBar) {
    startEnglish();
    for (QComboBox* combo :
         {named<QComboBox>(*window, "CobFreq"), named<QComboBox>(*window, "Combo1_0"),
          named<QComboBox>(*window, "Combo1_3")}) {
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        // The row height is the divisor below, so a list that reports no height must stop the test
        // here.
        const int rowHeight = list->sizeHintForRow(0);
        ASSERT_GT(rowHeight, 0);
        // Integer division drops a partly visible row: a viewport of 410 pixels with rows of 20
        // counts as 20 entries.
        const int shown = list->viewport()->height() / rowHeight;
        // A list shorter than the limit opens at its own length, without blank rows; a longer one
        // stops at kPopupEntries.
        EXPECT_EQ(shown, std::min(combo->count(), kPopupEntries))
            << combo->objectName().toStdString();
        // A scroll bar's maximum is above 0 only if some content lies outside the viewport, so
        // this must hold for exactly the lists that exceed the limit.
        EXPECT_EQ(list->verticalScrollBar()->maximum() > 0, combo->count() > kPopupEntries)
            << combo->objectName().toStdString();
        combo->hidePopup();
    }
    // The grid's own list is checked by its setting alone, without opening it.
    EXPECT_EQ(named<QComboBox>(*window, "CboChannel_0")->maxVisibleItems(), kPopupEntries);
}

// ---- Keys in and out of the grid --------------------------------------------------

TEST_F(MainWindowTest, CtrlTabLeadsFromTheGridToThePanelAndBack) {
    startEnglish();
    ASSERT_TRUE(grid().hasFocus());

    // Tab keeps moving between the cells.
    window->gridEditor().setCurrentCell(1, col::kRxFreq);
    // Plain Tab belongs to the grid: it moves from the receive to the transmit frequency and
    // leaves the focus where it is. That is why leaving takes Ctrl.
    QTest::keyClick(&grid(), Qt::Key_Tab);
    EXPECT_TRUE(grid().hasFocus());
    EXPECT_EQ(currentColumn(), col::kTxFreq);

    QTest::keyClick(&grid(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), named<QComboBox>(*window, "CobFreq"));
    QTest::keyClick(named<QComboBox>(*window, "CobFreq"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(grid().hasFocus());

    // Backward: the panel's last control, and from there back.
    QTest::keyClick(&grid(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    // Qt reports Shift+Tab as Key_Backtab, so the backward steps send that key together with the
    // Shift modifier.
    EXPECT_EQ(QApplication::focusWidget(), named<QCheckBox>(*window, "Check1_3"));
    QTest::keyClick(named<QCheckBox>(*window, "Check1_3"), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(grid().hasFocus());
    // Shift+Tab from the panel's first control reaches the grid as well.
    named<QComboBox>(*window, "CobFreq")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(named<QComboBox>(*window, "CobFreq"), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(grid().hasFocus());
}

// Leaving the grid while a cell is being edited must keep the typed text, not drop it.
TEST_F(MainWindowTest, CtrlTabFromAnOpenEditorCommitsItFirst) {
    startEnglish();
    click(3, col::kRxFreq);
    ASSERT_TRUE(txt().isVisible());
    QTest::keyClicks(&txt(), "433");
    // The key goes to the editor, not the grid, because the editor has the focus while it is open.
    QTest::keyClick(&txt(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(txt().isHidden());
    // The full form "433.00000" comes from the grid's model, which proves that the typed "433" was
    // stored and not just left in the hidden editor.
    EXPECT_EQ(shown(3, col::kRxFreq), "433.00000");
    EXPECT_EQ(QApplication::focusWidget(), named<QComboBox>(*window, "CobFreq"));
}

// ---- Screen readers ---------------------------------------------------------------

QString accessible(QWidget* widget, QAccessible::Text which) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // A widget without an accessible interface yields an empty text, so the callers' checks fail
    // instead of dereferencing null.
    return face ? face->text(which) : QString();
}

TEST_F(LanguageInForceTest, ScreenReadersHearNamesInTheLanguageInForce) {
    const struct {
        const char* key;
        const char* english;
        const char* chinese;
    } buttons[] = {
        {"New", "New", "新建"},
        {"Open", "Open", "打开"},
        {"Save", "Save", "保存"},
        {"Print", "Print", "打印"},
        {"Read", "Read from radio", "从对讲机读取数据"},
        {"Com", "Serial port", "串口"},
        {"Write", "Write to radio", "向对讲机写入数据"},
        {"About", "About", "关于"},
    };
    start();
    // Chinese comes first because the window starts in it and needs no switch. The loop ends in
    // English, and the panel checks below rely on that.
    for (int language : {1, 0}) {
        if (language == 0)
            switchTo(0);
        for (const auto& b : buttons) {
            // The keys stay the same in both languages. widgetForAction returns null for an action
            // that is not on this toolbar, hence the assertion before use.
            QWidget* button = named<QToolBar>(*window, "tlbActions")
                                  ->widgetForAction(window->toolbarButton(b.key));
            ASSERT_NE(button, nullptr) << b.key;
            EXPECT_EQ(accessible(button, QAccessible::Name),
                      u(language == 1 ? b.chinese : b.english));
            EXPECT_FALSE(accessible(button, QAccessible::Description).isEmpty()) << b.key;
        }
        EXPECT_EQ(accessible(&grid(), QAccessible::Name),
                  language == 1 ? u("信道表") : u("Channel table"));
        EXPECT_FALSE(accessible(&grid(), QAccessible::Description).isEmpty());
    }

    // The panel's lists carry their labels' texts as names; on Linux a screen
    // reader hears a list's entry as its name and the label through the
    // "labelled by" relation.
    const struct {
        QWidget* control;
        const char* name;
    } panel[] = {
        {named<QComboBox>(*window, "Combo1_3"), "CHT"},
        {named<QComboBox>(*window, "CobFreq"), "Frequency"},
        {named<QComboBox>(*window, "Combo1_0"), "Time Out Timer[s]"},
        {named<QComboBox>(*window, "Combo1_4"), "Working CH"},
        {named<QCheckBox>(*window, "Check1_2"), "Scrambler"},
    };
    for (const auto& p : panel) {
        EXPECT_EQ(p.control->accessibleName(), p.name);
        EXPECT_FALSE(p.control->accessibleDescription().isEmpty()) << p.name;
    }
    // Covers Combo1_0 to Combo1_6, of which the table above names only some.
    for (int i = 0; i < 7; ++i) {
        QComboBox* combo = named<QComboBox>(*window, "Combo1_" + std::to_string(i));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(combo);
        ASSERT_NE(face, nullptr);
        const auto labels = face->relations(QAccessible::Label); // the label and the frame
        // One matching relation is enough, as the frame is listed too. startsWith lets the label's
        // text go on after the name.
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [combo](const auto& label) {
            return label.first->text(QAccessible::Name).startsWith(combo->accessibleName());
        })) << combo->objectName().toStdString();
    }
    // Switching with the window open shows that names and descriptions are renewed, not just set
    // when the window is built.
    switchTo(1);
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_3")->accessibleName(), u("信道数"));
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_3")->accessibleDescription(),
              u("对讲机的信道数量"));
    EXPECT_EQ(accessible(named<QCheckBox>(*window, "Check1_3"), QAccessible::Name), u("压扩"));
}

} // namespace
} // namespace rv47::test
