// The main window as a whole: start-up, the width rule, the texts of both
// languages, the language and about dialogs, the commands that commit, and
// the preferences written at exit.

#include "main_window_fixture.h"

#include "model/document.h"
#include "model/settings.h"
#include "persistence/qsettings_store.h"
#include "started_state.h"
#include "test_data.h"
#include "ui/main/about_dialog.h"
#include "ui/main/channel_grid_model.h"
#include "ui/main/language_dialog.h"
#include "ui/service/band_limits_dialog.h"
#include "ui/service/filtered_edit.h"
#include "ui/service/memory_map_window.h"
#include "ui/twips.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>

namespace rv47::test {
namespace {

// Gives the current text of one status panel. The index follows the order of the names array: 0 is
// the band, 1 the port, 3 the clock. There is no range check, so i must stay within 0 to 3.
QString panel(MainWindow& w, int i) {
    static const char* const panels[] = {"MSBar_Freq", "MSBar_Com", "MSBar_Data", "MSBar_Time"};
    return named<QLabel>(w, panels[i])->text();
}

// ---- Start-up -------------------------------------------------------------------

TEST_F(MainWindowTest, FirstStartShowsSixteenChannelsOfTheDefaultBandInChinese) {
    // Nothing is stored beforehand, so the values checked below are the built-in defaults, Chinese
    // (index 1) among them.
    start();
    EXPECT_EQ(state.languageIndex, 1);
    ASSERT_EQ(shownChannels(), 16);
    // Channel n sits in row n: the rows count from 1, here and in the other helpers that take a
    // row.
    for (int row = 1; row <= 16; ++row)
        EXPECT_EQ(shown(row, col::kNumber), std::to_string(row));
    EXPECT_EQ(shown(1, col::kRxFreq), "");
    EXPECT_EQ(panel(*window, 0), " [400 - 480 MHz]");
    EXPECT_EQ(panel(*window, 1), QString::fromUtf8("通信端口1"));
    // The clock text changes from run to run, so only its hh:mm:ss shape is compared. The text
    // itself is printed on failure.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(panel(*window, 3))
                    .hasMatch())
        << panel(*window, 3).toStdString();
    EXPECT_EQ(window->windowTitle(),
              QString::fromUtf8("RV47 编程软件 [400 - 480 MHz]  [文件名: Untitled]"));
    EXPECT_EQ(named<QComboBox>(*window, "CobFreq")->currentText(), "400 - 480 MHz");
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_3")->currentText(), "16");
    EXPECT_EQ(window->width(), twips(13100));
    EXPECT_FALSE(isModified(state));
    EXPECT_TRUE(txt().isHidden());
    // The current cell sits in the channel-number column, which, like a fixed
    // column, never shows as selected.
    EXPECT_EQ(currentColumn(), col::kNumber);
    // The current cell and the selection are separate things in Qt's selection model: this cell is
    // current, yet must not be reported as selected.
    EXPECT_FALSE(grid().selectionModel()->isSelected(grid().currentIndex()));
    EXPECT_EQ(tone().count(), 261);
    EXPECT_EQ(prompts.asked.size(), 0u);
}

// The grid has the keyboard at start: a digit typed first begins a receive
// frequency and does not pick a band in the band selector.
TEST_F(MainWindowTest, ADigitTypedAtStartBeginsAFrequency) {
    startEnglish();
    EXPECT_EQ(QApplication::focusWidget(), &grid());
    // The key goes to whichever widget has the focus, not straight to the grid. If the band
    // selector held the focus it would receive the digit, and the checks on its text and on the
    // questions would show it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    EXPECT_EQ(named<QComboBox>(*window, "CobFreq")->currentText(), "400 - 480 MHz");
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(txt().isVisible());
    EXPECT_EQ(txt().text(), "1");
}

// One stored row count and what must follow from it. The stored number includes one row that is
// not a channel, so "23" stands for 22 channels.
struct RowsCase {
    const char* stored;
    int channels;
    int widthTwips;
};

// Joins the window fixture with a RowsCase parameter, so that one test body runs for each stored
// count and has start() and the other helpers at hand.
class StoredRowsTest : public MainWindowTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(StoredRowsTest, StoredRowCountSetsTheGridAndTheWindowWidth) {
    // The preference has to be in place before start(), because the row count is taken over while
    // the window starts up.
    prefer("gbRows", GetParam().stored);
    start();
    EXPECT_EQ(shownChannels(), GetParam().channels);
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_3")->currentText().toInt(), GetParam().channels);
    EXPECT_EQ(window->width(), twips(GetParam().widthTwips));
    // The working-channel list offers one entry per channel, so its length has to follow the row
    // count too.
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_4")->count(), GetParam().channels);
}

// The cases sit on the edges. 22 channels keep the width at 13100 twips and 23 raise it to 13300.
// "100" is still accepted and gives 99 channels, while "150" is refused and falls back to the
// default 16 channels with the narrow width.
INSTANTIATE_TEST_SUITE_P(Rows, StoredRowsTest,
                         ::testing::Values(RowsCase{"23", 22, 13100}, RowsCase{"24", 23, 13300},
                                           RowsCase{"100", 99, 13300}, RowsCase{"150", 16, 13100}));

// The expected counts pin both ends of the lists: 41 entries run from "Off" at index 0 to "600" at
// index 40. Code that stores a list index depends on this order, so an entry added or moved here
// changes what an index means.
TEST_F(MainWindowTest, EnglishTextsOfThePanelAndItsLists) {
    startEnglish();
    EXPECT_EQ(named<QLabel>(*window, "Label1_3")->text(), QString::fromUtf8("CHT："));
    EXPECT_EQ(named<QLabel>(*window, "Label2")->text(), QString::fromUtf8("Frequency："));
    ASSERT_EQ(named<QComboBox>(*window, "Combo1_0")->count(), 41);
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_0")->itemText(0), "Off");
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_0")->itemText(40), "600");
    ASSERT_EQ(named<QComboBox>(*window, "Combo1_6")->count(), 12);
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_6")->itemText(11), "Auto");
    EXPECT_EQ(named<QComboBox>(*window, "CobFreq")->itemText(4), "Custom");
    EXPECT_EQ(shown(0 + 1, col::kNumber), "1");
    EXPECT_EQ(grid().model()->headerData(col::kDecTone, Qt::Horizontal).toString(),
              "CTCSS/DCS Dec");
    EXPECT_EQ(window->menuBar()->actions().front()->text(), "&File");
    EXPECT_EQ(window->toolbarButton("Read")->toolTip(), "Read");
    EXPECT_EQ(window->toolbarButton("Print")->toolTip(), "Print");
    EXPECT_EQ(window->action("mnuRead")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(window->action("mnuWrite")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(panel(*window, 1), "COM1");
    EXPECT_EQ(window->windowTitle(),
              "RV47 Programming Software [400 - 480 MHz]  [FileName:Untitled]");
}

// A header too wide for its column breaks at its last blank, not between two
// Chinese characters: "CTCSS/DCS" over "解码".
TEST(ChannelGridHeaderLabel, BreaksAtTheLastBlankOnlyWhenTooWide) {
    // The widths are measured with the application's own font, and the cases are given relative to
    // them, so the result does not depend on which fonts the machine has.
    const QFontMetrics metrics(QApplication::font());
    struct Case {
        const char* text;
        int spare; // column width minus the text's one-line width, in pixels
        const char* drawn;
    };
    // A spare of -1 makes the column one pixel too narrow and forces the break; a spare of 0 fits
    // exactly and must leave the text on one line. The last text has no blank, so it stays whole
    // even though it is too wide.
    const Case cases[] = {
        {"CTCSS/DCS 解码", -1, "CTCSS/DCS\n解码"},
        {"CTCSS/DCS Dec", -1, "CTCSS/DCS\nDec"},
        {"Scrambler No.", -1, "Scrambler\nNo."},
        {"CTCSS/DCS 解码", 0, "CTCSS/DCS 解码"},
        {"扫描添加", -1, "扫描添加"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(headerLabel(text, metrics, metrics.horizontalAdvance(text) + c.spare),
                  QString::fromUtf8(c.drawn));
    }
}

// The grid model on its own, checked by Qt's model tester: edits write
// through to the core table and announce the row they changed.
TEST(ChannelGridModelWrites, EditsReachTheTableAndAnnounceTheirRow) {
    AppState state = startedState(0);
    ChannelGridModel model(state);
    // The tester listens to the model for the rest of the test and checks its consistency at each
    // signal. In Fatal mode a violation aborts the run instead of only being logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<std::pair<int, int>> changed; // first and last view row of each announcement
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         changed.emplace_back(from.row(), to.row());
                     });

    // A frequency typed into an empty row fills the channel's defaults.
    ASSERT_TRUE(model.setData(model.cellIndex(3, col::kRxFreq), "433"));
    // The typed "433" is stored with five decimals, and the bandwidth, which nobody typed, gets
    // its default from the same edit.
    EXPECT_EQ(state.channels.cell(3, col::kRxFreq), "433.00000");
    EXPECT_EQ(state.channels.cell(3, col::kBandwidth), "Wide");
    // Filling several cells of the row still makes one announcement. The assertion also guards the
    // access to changed[0] below.
    ASSERT_EQ(changed.size(), 1u);
    // Channel 3 is view row 2: cellIndex() and the core table count channels from 1, the view's
    // rows from 0.
    EXPECT_EQ(changed[0], std::make_pair(2, 2));
    // A tone takes its stored form, an option as chosen, a raw text as it is.
    EXPECT_TRUE(model.setData(model.cellIndex(3, col::kDecTone), "67"));
    EXPECT_EQ(state.channels.cell(3, col::kDecTone), "67.0");
    EXPECT_TRUE(model.setData(model.cellIndex(3, col::kBcl), "Carrier"));
    EXPECT_EQ(state.channels.cell(3, col::kBcl), "Carrier");
    // RawTextRole skips the conversion that turned "433" into "433.00000" above: "500.1" goes in
    // exactly as given.
    EXPECT_TRUE(
        model.setData(model.cellIndex(3, col::kRxFreq), "500.1", ChannelGridModel::RawTextRole));
    EXPECT_EQ(state.channels.cell(3, col::kRxFreq), "500.1");
    // The channel numbers are not the editors' to write.
    EXPECT_FALSE(model.setData(model.cellIndex(3, col::kNumber), "7"));
    EXPECT_EQ(state.channels.cell(3, col::kNumber), "3");
    // Four successful edits, four announcements: the frequency, the tone, the option and the raw
    // text. The refused write to the channel number adds none.
    EXPECT_EQ(changed.size(), 4u);

    // A new row count from the core shows after a refresh.
    state.gridRows = 40;
    rv47::applyChannelCount(state);
    model.refresh();
    EXPECT_EQ(model.rowCount(), 39);
}

// ---- Language ---------------------------------------------------------------------

TEST_F(MainWindowTest, SwitchingToEnglishRewritesTheGridAndThePanels) {
    // Starts in Chinese and fills channel 1 first, so that the row holds translated words such as
    // "无" and "宽带". An empty row would not show whether the cell contents are translated along
    // with the captions.
    start();
    typeChannel(1, "433");
    ASSERT_EQ(shown(1, col::kDecTone), "无");
    ASSERT_EQ(shown(1, col::kBandwidth), "宽带");
    // The first function opens the dialog, the second acts as the user while it is open. The
    // checks after this call therefore see the state once the dialog has closed.
    withDialog<LanguageDialog>([&] { window->action("mnuLanguage")->trigger(); },
                               [](LanguageDialog& form) {
                                   EXPECT_EQ(form.windowTitle(), QString::fromUtf8("语言设置"));
                                   EXPECT_EQ(form.languageChooser->currentIndex(), 1);
                                   form.languageChooser->setCurrentIndex(0);
                                   form.okButton->click();
                               });
    EXPECT_EQ(state.languageIndex, 0);
    // Only words are translated: the frequency passes through the language change unaltered.
    EXPECT_EQ(shown(1, col::kRxFreq), "433.00000");
    EXPECT_EQ(shown(1, col::kDecTone), "None");
    EXPECT_EQ(shown(1, col::kEncTone), "None");
    EXPECT_EQ(shown(1, col::kBandwidth), "Wide");
    EXPECT_EQ(shown(1, col::kScanAdd), "No");
    EXPECT_EQ(panel(*window, 1), "COM1");
    EXPECT_EQ(named<QGroupBox>(*window, "Frame4")->title(), "Function Setup");
    // This panel setting still means Chinese, although the window is now English. It is a value of
    // its own, separate from the program's language, and only its wording changes.
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_2")->currentText(), "Chinese");
    // The typed channel is not saved yet: the title says so.
    EXPECT_TRUE(window->windowTitle().startsWith("*RV47 Programming Software"));
}

// Opening the dialog already commits the cell editor, so the typed 410 replaces 433 even though
// the dialog is then cancelled. Cancel takes back the language choice only.
TEST_F(MainWindowTest, CancelledLanguageDialogKeepsTheLanguageAndTheTypedValue) {
    start();
    typeChannel(2, "433");
    click(2, col::kRxFreq);
    QTest::keyClicks(&txt(), "410");
    withDialog<LanguageDialog>([&] { window->action("mnuLanguage")->trigger(); },
                               [](LanguageDialog& form) {
                                   // English is chosen before cancelling, to show that a changed
                                   // chooser has no effect until OK.
                                   form.languageChooser->setCurrentIndex(0);
                                   form.cancelButton->click();
                               });
    EXPECT_EQ(state.languageIndex, 1);
    EXPECT_TRUE(txt().isHidden());
    EXPECT_EQ(shown(2, col::kRxFreq), "410.00000");
    EXPECT_EQ(window->menuBar()->actions().front()->text(), QString::fromUtf8("文件(&F)"));
}

// Neither Escape nor a close request may end the dialog: close() returns false when the widget
// refuses the close event. OK with the chooser untouched then closes it and leaves Chinese in
// force.
TEST_F(MainWindowTest, LanguageDialogClosesOnlyByItsButtons) {
    start();
    withDialog<LanguageDialog>([&] { window->action("mnuLanguage")->trigger(); },
                               [](LanguageDialog& form) {
                                   QTest::keyClick(&form, Qt::Key_Escape);
                                   EXPECT_FALSE(form.close());
                                   EXPECT_TRUE(form.isVisible());
                                   form.okButton->click();
                               });
    EXPECT_EQ(state.languageIndex, 1);
}

TEST_F(MainWindowTest, AboutBoxShowsProductAndVersion) {
    startEnglish();
    withDialog<AboutDialog>([&] { window->toolbarButton("About")->trigger(); },
                            [](AboutDialog& about) {
                                EXPECT_EQ(about.windowTitle(), "About  RV47");
                                EXPECT_EQ(about.productLabel->text(),
                                          "RV47 Programming Software\n\n\nVersion  1.01\n\n"
                                          "RV47 Programming Software used for RV47");
                                EXPECT_EQ(about.okButton->text(), "OK");
                                about.okButton->click();
                            });
    // The Chinese text comes from a static function, so it can be checked without a second window
    // in the other language.
    EXPECT_EQ(AboutDialog::productText(1),
              QString::fromUtf8("RV47 编程软件\n\n\n版本  1.01\n\nRV47编程软件用于  RV47机型"));
}

// ---- Commands that commit -----------------------------------------------------------

TEST_F(MainWindowTest, PrintButtonCommitsTheOpenEditorAndThePanel) {
    startEnglish();
    choose(*named<QComboBox>(*window, "Combo1_1"), 9); // squelch 9
    named<QCheckBox>(*window, "Check1_2")->click();    // scrambler on
    ASSERT_TRUE(isModified(state));                    // a panel choice reaches the image at once
    click(1, col::kRxFreq);
    QTest::keyClicks(&txt(), "433.125");
    // 0xFF is the byte of a channel that is still empty. Checking it here proves that the bytes
    // compared below were written by the print command and not by the typing.
    ASSERT_EQ(state.image.at(0, 0), 0xFF); // the editor is still open

    window->toolbarButton("Print")->trigger();

    EXPECT_TRUE(txt().isHidden());
    EXPECT_EQ(shown(1, col::kRxFreq), "433.12500");
    // The frequency is stored as decimal digits, two to a byte, with the lowest pair first:
    // 433.12500 gives the pairs 43 31 25 00, which lie in the image as 00 25 31 43.
    EXPECT_EQ(state.image.at(0, 0), 0x00);
    EXPECT_EQ(state.image.at(0, 1), 0x25);
    EXPECT_EQ(state.image.at(0, 2), 0x31);
    EXPECT_EQ(state.image.at(0, 3), 0x43);
    EXPECT_EQ(state.image.at(layout::kSquelch), 9);
    EXPECT_EQ(state.image.at(layout::kScramblerSwitch), 1);
    // In this map a cleared bit means that the channel is in use; bit 0 belongs to channel 1.
    EXPECT_EQ(state.image.at(layout::kEmptyMap) & 0x01, 0);
    // Committed, but not saved: the document still counts as modified.
    EXPECT_TRUE(isModified(state));
    EXPECT_EQ(prompts.asked.size(), 0u);
    EXPECT_EQ(prompts.previews.size(), 1u); // then the print preview opens
}

// Shrinking the count only hides channels. Channel 20 is filled, hidden by going down to 10 and
// must come back with its frequency and its defaults. The stored "21" gives the 20 channels needed
// at the start.
TEST_F(MainWindowTest, ChannelCountChangeKeepsTheChannelsItHides) {
    prefer("gbRows", "21");
    startEnglish();
    typeChannel(20, "450");
    // List index n stands for n + 1 channels, so index 9 gives 10 and index 19 gives 20.
    choose(*named<QComboBox>(*window, "Combo1_3"), 9); // 10 channels
    EXPECT_EQ(shownChannels(), 10);
    EXPECT_EQ(window->width(), twips(13100));
    choose(*named<QComboBox>(*window, "Combo1_3"), 19); // 20 again
    ASSERT_EQ(shownChannels(), 20);
    EXPECT_EQ(shown(20, col::kRxFreq), "450.00000");
    EXPECT_EQ(shown(20, col::kBandwidth), "Wide");

    // Choosing the same count again still resets the working-channel list.
    choose(*named<QComboBox>(*window, "Combo1_4"), 7);
    choose(*named<QComboBox>(*window, "Combo1_3"), 19);
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_4")->count(), 20);
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_4")->currentText(), "1");
}

TEST_F(MainWindowTest, BandChangeAsksAndCancelKeepsTheChannels) {
    startEnglish();
    typeChannel(1, "433");
    window->commitEdits();
    // The answers are used up in order, one per question: the first band choice is cancelled, the
    // second confirmed.
    prompts.answers = {PromptAnswer::Cancel, PromptAnswer::Ok};

    choose(*named<QComboBox>(*window, "CobFreq"), 0);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "Change frequency channel list will remove,sure?");
    EXPECT_EQ(prompts.asked[0].defaultButton, PromptAnswer::Cancel);
    // After Cancel the selector has to jump back to index 3, the band still in force. Otherwise it
    // would show a band that the channels do not belong to.
    EXPECT_EQ(named<QComboBox>(*window, "CobFreq")->currentIndex(), 3);
    EXPECT_EQ(shown(1, col::kRxFreq), "433.00000");

    choose(*named<QComboBox>(*window, "CobFreq"), 0);
    EXPECT_EQ(named<QComboBox>(*window, "CobFreq")->currentIndex(), 0);
    EXPECT_EQ(shown(1, col::kRxFreq), "");
    EXPECT_EQ(panel(*window, 0), " [136 - 174 MHz]");
    EXPECT_TRUE(window->windowTitle().contains("[136 - 174 MHz]"));
}

// ---- The hidden command --------------------------------------------------------------

class HiddenCommandTest : public MainWindowTest,
                          public ::testing::WithParamInterface<Qt::KeyboardModifiers> {};

// The modifiers must match exactly. Three of the parameters leave one of Shift, Ctrl and Alt out;
// the fourth holds all three plus Meta, and that too must open nothing.
TEST_P(HiddenCommandTest, RightReleaseWithoutAllThreeModifiersDoesNothing) {
    startEnglish();
    click(1, col::kRxFreq);
    QTest::keyClicks(&txt(), "433");
    click(1, col::kBandwidth, Qt::RightButton, GetParam());
    // The grid took the focus, which commits the editor; no window opens and
    // the current cell stays.
    EXPECT_EQ(shown(1, col::kRxFreq), "433.00000");
    EXPECT_EQ(currentColumn(), col::kRxFreq);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// (A plain right click opens the grid's context menu: edit_commands_test.cpp.)
INSTANTIATE_TEST_SUITE_P(Modifiers, HiddenCommandTest,
                         ::testing::Values(Qt::ShiftModifier | Qt::ControlModifier,
                                           Qt::ShiftModifier | Qt::AltModifier,
                                           Qt::ControlModifier | Qt::AltModifier,
                                           Qt::ShiftModifier | Qt::ControlModifier |
                                               Qt::AltModifier | Qt::MetaModifier));

// The open editor has to be committed before the memory map appears, because the map works on the
// image. Byte 3 holds the top digit pair of 433.00000, so 0x43 there shows that the value arrived.
TEST_F(MainWindowTest, RightReleaseWithShiftCtrlAltCommitsFirst) {
    startEnglish();
    click(1, col::kRxFreq);
    // The timer below has to be queued before the click: the click does not return until the modal
    // window is closed, and the timer fires inside that window's own event loop.
    QTest::keyClicks(&txt(), "433");
    // The memory map opens modally; whatever it is, close it unchanged.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    click(1, col::kBandwidth, Qt::RightButton,
          Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(txt().isHidden());
    EXPECT_EQ(state.image.at(0, 3), 0x43);
    EXPECT_EQ(shown(1, col::kRxFreq), "433.00000");
}

TEST_F(MainWindowTest, MemoryMapOkShowsTheBytesItWrote) {
    startEnglish();
    // The dialog's edits are imitated by writing to the image directly while it is open. The test
    // thus covers what the main window does after OK, not the map's own editing.
    withDialog<MemoryMapWindow>(
        [&] {
            click(1, col::kBandwidth, Qt::RightButton,
                  Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        },
        [this](MemoryMapWindow& map) {
            // As OK leaves it: channel 1 at 433.125 MHz, in use.
            const std::uint8_t rx[4] = {0x00, 0x25, 0x31, 0x43};
            // The same four bytes go to positions 0 to 3 and 4 to 7 of channel 1.
            for (int i = 0; i < 4; ++i) {
                state.image.at(0, i) = rx[i];
                state.image.at(0, 4 + i) = rx[i];
            }
            // Clears bit 0 only, which marks channel 1 as used and leaves the other channels' bits
            // alone.
            state.image.at(layout::kEmptyMap) &= 0xFE;
            map.accept();
        });
    EXPECT_EQ(shown(1, col::kRxFreq), "433.12500");
    // Committing writes the grid back into the image. If the grid had not been reloaded after OK,
    // this would overwrite the new bytes, and byte 2 would no longer be 0x31.
    window->commitEdits(); // the grid no longer holds the old, empty channel
    EXPECT_EQ(state.image.at(0, 2), 0x31);
}

// The limits equal those of the fixed band at index 0, yet the selector must stay on "Custom": the
// list entry follows what was chosen, not the numbers.
TEST_F(MainWindowTest, CustomBandEmptiesTheGridAndRetitlesTheWindow) {
    startEnglish();
    typeChannel(1, "433");
    prompts.answers = {PromptAnswer::Ok}; // "Datas will be Cleared,continue?"
    // Choosing index 4 opens the range dialog. The answer to its clearing question is queued
    // beforehand, since the question comes while OK is being handled inside the dialog.
    withDialog<BandLimitsDialog>([&] { choose(*named<QComboBox>(*window, "CobFreq"), 4); },
                                 [](BandLimitsDialog& range) {
                                     range.limitEditors[0]->setText("136");
                                     range.limitEditors[1]->setText("174");
                                     range.okButton->click();
                                 });
    EXPECT_EQ(state.bandLow, 136.0);
    EXPECT_EQ(shown(1, col::kRxFreq), "");
    EXPECT_EQ(panel(*window, 0), " [136 - 174 MHz]");
    EXPECT_TRUE(window->windowTitle().contains("[136 - 174 MHz]"));
    EXPECT_EQ(named<QComboBox>(*window, "CobFreq")->currentText(), "Custom");
}

// ---- Preferences ------------------------------------------------------------------------

TEST(MainWindowPreferences, WrittenAtExitAndReadAtTheNextStart) {
    // Each of the two blocks below has its own state, store and window. The first set is destroyed
    // before the second is created, so the ini file in this folder is all that links the two runs.
    TempDir folder;
    const QString ini = QString::fromStdString((folder / "rv47.ini").string());
    {
        AppState state;
        ScriptedPrompts prompts;
        QSettingsStore store(ini);
        MainWindow window(state, prompts, store);
        window.show();
        state.portNumber = 3; // as the port dialog leaves it
        // Queued before the menu command because trigger() blocks while the dialog is open; the
        // timer then runs in the dialog's event loop and finds it as the active modal widget.
        QTimer::singleShot(0, [] {
            auto* form = qobject_cast<LanguageDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->languageChooser->setCurrentIndex(0);
            form->okButton->click();
        });
        window.action("mnuLanguage")->trigger();
        choose(*named<QComboBox>(window, "Combo1_3"), 31); // 32 channels
        prompts.answers = {PromptAnswer::No};              // the count is an unsaved change
        // Answering No gives up the unsaved document but still lets the window close. The
        // preferences are written all the same, including the row count that caused the question.
        window.close();
        EXPECT_TRUE(window.isHidden());
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].text, "File has been modified, save it now?");
    }
    {
        QSettingsStore store(ini);
        EXPECT_EQ(store.readValue(kPreferencesKeyPath, "language"), "0");
        EXPECT_EQ(store.readValue(kPreferencesKeyPath, "gbPort"), "3");
        // The stored count again includes the row that is not a channel: 32 channels are written
        // as "33" and read back as 32 below.
        EXPECT_EQ(store.readValue(kPreferencesKeyPath, "gbRows"), "33");
        EXPECT_EQ(store.readValue(kPreferencesKeyPath, "Model-FreqL"), "400");
        EXPECT_EQ(store.readValue(kPreferencesKeyPath, "Model-FreqH"), "480");

        // A fresh state, so English, the 32 channels and COM3 can only come from the store. The
        // window is never shown here: constructing it must be enough to read the preferences.
        AppState state;
        ScriptedPrompts prompts;
        MainWindow window(state, prompts, store);
        EXPECT_EQ(state.languageIndex, 0);
        EXPECT_EQ(named<QTableView>(window, "ChannelGrid")->model()->rowCount(), 32);
        EXPECT_EQ(named<QLabel>(window, "MSBar_Com")->text(), "COM3");
        // 32 channels are above the limit of 22, so the wider window is restored as well.
        EXPECT_EQ(window.width(), twips(13300));
    }
}

} // namespace
} // namespace rv47::test
