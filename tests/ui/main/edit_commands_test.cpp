// The Edit and View menus on the real window: undo and redo of every kind of
// change, the row operations on chosen rows, the clipboard between windows
// and with spreadsheet text, find, the hidden columns, offsets in Tx Freq.

#include "main_window_fixture.h"

#include "model/document.h"
#include "model/document_history.h"
#include "model/row_operations.h"
#include "model/settings.h"
#include "persistence/view_preferences.h"
#include "test_data.h"
#include "ui/main/edit_commands.h"
#include "ui/main/find_bar.h"
#include "ui/main/row_selection.h"
#include "ui/service/memory_map_window.h"
#include "ui/service/tuning_window.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

namespace rv47::test {
namespace {

// Drives the editing commands through a real main window with clicks, keys and menu actions, then
// checks three things against each other: the text in the grid, the bytes in state.image and the
// wording of the undo entry. Each test starts from an English window with an empty clipboard.
// Answers to questions and file dialogs are scripted, so they have to be set before the action
// that asks, and prompts.asked keeps growing through a test. Grid rows count channels from 1,
// while the image functions count them from 0.
class EditTest : public MainWindowTest {
protected:
    // The clipboard belongs to the whole application and outlives a window, so text left by an
    // earlier test would be pasted here if it were not emptied first.
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        startEnglish();
    }
    EditCommands& edit() { return window->editCommands(); }
    // Focus goes to the grid first, so the key acts as a grid command. Tests about an open editor
    // send their keys to txt() instead.
    void key(int k, Qt::KeyboardModifiers modifiers = {}) {
        grid().setFocus();
        QTest::keyClick(&grid(), static_cast<Qt::Key>(k), modifiers);
    }
    // Works as a user would: a plain click on the first number, then a Shift click on the last. A
    // single row skips the second click.
    void chooseRows(int first, int last) {
        click(first, col::kNumber);
        if (last != first)
            click(last, col::kNumber, Qt::LeftButton, Qt::ShiftModifier);
    }
    // Takes grid rows from 1, so element 0 of the result is channel 1 and rxColumn(5)[1] is
    // channel 2.
    std::vector<std::string> rxColumn(int rows) {
        std::vector<std::string> out;
        for (int r = 1; r <= rows; ++r)
            out.push_back(shown(r, col::kRxFreq));
        return out;
    }
};

// ---- Undo and redo ----------------------------------------------------------------

TEST_F(EditTest, UndoNamesTheStepInBothLanguagesAndGreysWhenEmpty) {
    EXPECT_FALSE(edit().action("mnuEdit_Undo")->isEnabled());
    EXPECT_FALSE(edit().action("mnuEdit_Redo")->isEnabled());
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo");
    typeChannel(5, "433.5");
    EXPECT_TRUE(edit().action("mnuEdit_Undo")->isEnabled());
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: channel 5 Rx Freq");
    EXPECT_TRUE(window->windowTitle().startsWith("*RV47 Programming Software"));

    // The step was made in English. Its name is put into words when the menu is refreshed, so a
    // language change also renames steps already in the history.
    state.languageIndex = 1;
    window->refreshWindow();
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(),
              QString::fromUtf8("撤销(&U)：信道 5 接收频率"));
    EXPECT_EQ(edit().action("mnuEdit")->text(), QString::fromUtf8("编辑(&E)"));

    // This was the only step, so undoing it brings the document back to its unmodified form: the
    // star goes, Undo greys and the name moves over to Redo.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(5, col::kRxFreq), "");
    EXPECT_FALSE(isModified(state));
    EXPECT_FALSE(window->windowTitle().startsWith("*"));
    EXPECT_FALSE(edit().action("mnuEdit_Undo")->isEnabled());
    EXPECT_EQ(edit().action("mnuEdit_Redo")->text(),
              QString::fromUtf8("重做(&R)：信道 5 接收频率"));

    // Redo has two shortcuts. This one and Ctrl+Y below must both work.
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shown(5, col::kRxFreq), "433.50000");
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Y, Qt::ControlModifier);
    // Typing a receive frequency on an empty channel filled Tx Freq as well. Both belong to one
    // step, so a single redo brings back both.
    EXPECT_EQ(shown(5, col::kTxFreq), "433.50000");
}

TEST_F(EditTest, TheModifiedMarkFollowsUndoAroundASave) {
    TempDir dir;
    typeChannel(1, "433");
    prompts.files = {QString::fromStdString((dir / "saved.tw").string())};
    // Saving moves the point the star is measured from but keeps the history, so the step before
    // the save can still be undone.
    window->saveFileAs();
    EXPECT_FALSE(window->windowTitle().startsWith("*"));
    edit().undo(); // away from what was saved
    EXPECT_TRUE(window->windowTitle().startsWith("*"));
    EXPECT_EQ(shown(1, col::kRxFreq), "");
    edit().redo(); // back to it
    EXPECT_FALSE(window->windowTitle().startsWith("*"));
    EXPECT_FALSE(isModified(state));
}

TEST_F(EditTest, UndoAfterABandChangeRestoresTheChannels) {
    typeChannel(1, "433.125");
    typeChannel(2, "440");
    // A copy of the whole image, so the comparison after the undo also covers bytes that no cell
    // shows.
    const RadioImage before = state.image;
    prompts.answers = {PromptAnswer::Ok};
    // Choosing a band asks for confirmation, which the scripted Ok gives. Clearing the channels
    // and changing the band are one step together.
    choose(*named<QComboBox>(*window, "CobFreq"), 0); // 136 - 174 MHz: the channels go
    ASSERT_EQ(shown(1, col::kRxFreq), "");
    ASSERT_TRUE(window->windowTitle().startsWith("*RV47 Programming Software [136 - 174 MHz]"));
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: Band");

    edit().action("mnuEdit_Undo")->trigger();
    EXPECT_EQ(state.image, before);
    EXPECT_EQ(shown(1, col::kRxFreq), "433.12500");
    EXPECT_EQ(shown(2, col::kRxFreq), "440.00000");
    // The undo has to set the band box back as well: entry 3 is 400 - 480 MHz, entry 0 the band
    // just left.
    EXPECT_EQ(named<QComboBox>(*window, "CobFreq")->currentIndex(), 3);
    EXPECT_TRUE(window->windowTitle().startsWith("*RV47 Programming Software [400 - 480 MHz]"));
    // The one question is the confirmation of the band change itself. Setting the box back during
    // the undo must not count as a new choice and ask again.
    EXPECT_EQ(prompts.asked.size(), 1u); // the undo asked nothing

    edit().action("mnuEdit_Redo")->trigger();
    EXPECT_EQ(shown(1, col::kRxFreq), "");
    EXPECT_EQ(named<QComboBox>(*window, "CobFreq")->currentIndex(), 0);
    EXPECT_TRUE(window->windowTitle().startsWith("*")); // nothing of it was saved
}

// The "*" says whether the document differs from the file: around a band
// change, its undo, and what Exit then asks.
TEST_F(EditTest, TheModifiedMarkIsTrueAroundABandChange) {
    TempDir dir;
    typeChannel(1, "433.125");
    prompts.files = {QString::fromStdString((dir / "uhf.tw").string())};
    window->saveFileAs();
    ASSERT_FALSE(window->windowTitle().startsWith("*"));

    prompts.answers = {PromptAnswer::Ok};
    choose(*named<QComboBox>(*window, "CobFreq"), 0); // 136 - 174 MHz, confirmed
    EXPECT_TRUE(window->windowTitle().startsWith("*RV47 Programming Software [136 - 174 MHz]"));
    // Assigning a new list replaces the used answers. The asked list is not emptied, which is why
    // the Exit question is number 1 and the band question number 0.
    prompts.answers = {PromptAnswer::Cancel};
    window->close(); // Exit asks, as the "*" says
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].text, "File has been modified, save it now?");
    EXPECT_TRUE(window->isVisible());

    edit().undo(); // back to what was saved
    EXPECT_FALSE(window->windowTitle().startsWith("*"));
    EXPECT_EQ(shown(1, col::kRxFreq), "433.12500");
    window->close(); // and Exit asks nothing
    // Still two: the band confirmation and the first Exit question. The second close adds none
    // because the document equals the saved file again.
    EXPECT_EQ(prompts.asked.size(), 2u);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(EditTest, EveryPanelChoiceIsAStep) {
    choose(*named<QComboBox>(*window, "Combo1_1"), 9); // squelch
    named<QCheckBox>(*window, "Check1_0")->click();    // beep off
    // The list starts at one channel, so entry 4 means five channels. The undo below must bring
    // the grid back to 16 rows, not only the box.
    choose(*named<QComboBox>(*window, "Combo1_3"), 4); // five channels
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: Channel count");
    edit().undo();
    EXPECT_EQ(shownChannels(), 16);
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: Beep");
    edit().undo();
    EXPECT_TRUE(named<QCheckBox>(*window, "Check1_0")->isChecked());
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: Squelch Level");
    edit().undo();
    // Undo runs newest first, so squelch comes back last, to its starting entry 5.
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_1")->currentIndex(), 5);
    EXPECT_FALSE(isModified(state));
}

TEST_F(EditTest, NewAndOpenStartTheHistoryAgain) {
    typeChannel(1, "433");
    ASSERT_TRUE(edit().action("mnuEdit_Undo")->isEnabled());
    prompts.answers = {PromptAnswer::No,
                       PromptAnswer::Ok}; // not saved; "All data will be cleared."
    window->newFile();
    // Both directions must be grey: a step kept from the discarded document would put its channels
    // into the new one.
    EXPECT_FALSE(edit().action("mnuEdit_Undo")->isEnabled());
    EXPECT_FALSE(edit().action("mnuEdit_Redo")->isEnabled());
    EXPECT_FALSE(window->windowTitle().startsWith("*"));
}

TEST_F(EditTest, TheServiceWindowsAreStepsToo) {
    // The tuning window: its band limits' Apply and its OK, two steps.
    withDialog<TuningWindow>([&] { window->showAdvanced(); },
                             [this](TuningWindow& tune) {
                                 // The callback plays the user by writing to the state what the
                                 // buttons would leave there, then accepts the window.
                                 state.bandLow = 410; // as Apply leaves it
                                 storeBandLimits(state);
                                 state.image.at(layout::kSquelchTuning) = 0x33; // as OK leaves it
                                 tune.accept();
                             });
    // One visit to the window gives two steps, with the tuning on top and the band limits beneath
    // it.
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: Tune");
    edit().undo();
    EXPECT_EQ(state.image.at(layout::kSquelchTuning), 0x28);
    // The first undo touches the tuning byte alone. The lower limit is still 410, held as the
    // digits 41 in its first byte; the second undo makes it 40, for 400.
    EXPECT_EQ(state.image.at(layout::kBandLow), 0x41);
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: Band limits");
    edit().undo();
    EXPECT_EQ(state.image.at(layout::kBandLow), 0x40);
    // The limit exists twice, as bytes in the image and as a number in the state. An undo has to
    // bring back both or they would disagree.
    EXPECT_EQ(state.bandLow, 400.0);

    // The memory map's OK.
    withDialog<MemoryMapWindow>([&] { window->showMemoryMapCommand(); },
                                [this](MemoryMapWindow& map) {
                                    state.image.at(layout::kVolume) = 3;
                                    map.accept();
                                });
    // The stored volume counts from zero while the box counts from one, so a stored 3 is shown as
    // 4.
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_5")->currentText(), "4");
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: Memory map");
    edit().undo();
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_5")->currentText(), "16");
    EXPECT_FALSE(isModified(state));
}

// ---- Choosing rows ------------------------------------------------------------------

TEST_F(EditTest, ChannelNumbersChooseRows) {
    chooseRows(3, 5);
    EXPECT_EQ(edit().rowSelection().rows(), (std::vector<int>{3, 4, 5}));
    EXPECT_TRUE(txt().isHidden()); // a number click opens no editor
    // A Ctrl click on a row already chosen takes it out and leaves the others, so the choice may
    // have gaps.
    click(4, col::kNumber, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(edit().rowSelection().rows(), (std::vector<int>{3, 5}));
    click(8, col::kBandwidth); // any other cell: back to the current cell's row
    // With no numbers chosen, rows() falls back to the current cell's row, so a row command still
    // has a row to act on.
    EXPECT_EQ(edit().rowSelection().rows(), (std::vector<int>{8}));
    QTest::keyClick(&txt(), Qt::Key_Escape);
    window->gridEditor().setCurrentCell(10, col::kRxFreq);
    // The first Shift+Space marks row 10 as the start. The second, on row 12, takes in row 11
    // between them.
    key(Qt::Key_Space, Qt::ShiftModifier);
    window->gridEditor().setCurrentCell(12, col::kRxFreq);
    key(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(edit().rowSelection().rows(), (std::vector<int>{10, 11, 12}));
}

TEST_F(EditTest, RowKeysActOnTheChosenRowsEachOneStep) {
    // Channel r gets 430 + r MHz, so each frequency tells which channel it came from once rows
    // start moving.
    for (int r = 1; r <= 5; ++r)
        typeChannel(r, std::to_string(430 + r).c_str());
    const RadioImage start = state.image;
    chooseRows(2, 3);
    // Delete closes the gap: channels 4 and 5 move up to 2 and 3, and empty channels follow at the
    // end.
    key(Qt::Key_Delete);
    EXPECT_EQ(rxColumn(5),
              (std::vector<std::string>{"431.00000", "434.00000", "435.00000", "", ""}));
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: Delete channels 2-3");
    chooseRows(1, 1);
    // The empty channel goes in above the chosen row, so 431 moves from row 1 to row 2 and the
    // rest follow.
    key(Qt::Key_Insert);
    EXPECT_EQ(rxColumn(4), (std::vector<std::string>{"", "431.00000", "434.00000", "435.00000"}));
    chooseRows(2, 3);
    // Moving rows 2-3 down by one really lifts the row below them over the block: 435 goes from
    // row 4 to row 2.
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(rxColumn(4), (std::vector<std::string>{"", "435.00000", "431.00000", "434.00000"}));
    EXPECT_EQ(edit().rowSelection().rows(), (std::vector<int>{3, 4})); // the rows went along
    // The choice travels with the rows, so the key can be repeated. The first press undoes the
    // move down; the second takes 431 and 434 above the empty channel.
    key(Qt::Key_Up, Qt::AltModifier);
    key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(rxColumn(4), (std::vector<std::string>{"431.00000", "434.00000", "", "435.00000"}));
    // Clicking an ordinary cell drops the row choice but opens an editor, which Escape closes
    // before the sort.
    click(1, col::kRxFreq);
    QTest::keyClick(&txt(), Qt::Key_Escape);
    edit().sortByRx(); // one row chosen: the whole list, empty ones last
    EXPECT_EQ(rxColumn(4), (std::vector<std::string>{"431.00000", "434.00000", "435.00000", ""}));

    // Each key press and the sort made exactly one step, so six undos must arrive at the image
    // copied above, with the typing of channel 5 next in line.
    for (int step = 0; step < 6; ++step) // sort, up, up, down, insert, delete
        edit().undo();
    EXPECT_EQ(state.image, start);
    EXPECT_EQ(rxColumn(5)[1], "432.00000");
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: channel 5 Rx Freq");
}

TEST_F(EditTest, AnOpenEditorKeepsItsKeys) {
    typeChannel(1, "433");
    typeChannel(2, "434");
    QGuiApplication::clipboard()->setText("440");
    click(1, col::kRxFreq);
    QTest::keyClick(&txt(), Qt::Key_V, Qt::ControlModifier); // into the editor, not the rows
    QTest::keyClick(&txt(), Qt::Key_Home);
    // Home puts the cursor before the pasted 440, so Delete removes its first 4 and leaves 40.
    QTest::keyClick(&txt(), Qt::Key_Delete); // a character, not a row
    EXPECT_FALSE(txt().isHidden());
    EXPECT_EQ(txt().text(), "40");
    // Escape throws the edited text away, so both cells still hold what was typed at the start.
    QTest::keyClick(&txt(), Qt::Key_Escape);
    EXPECT_EQ(shown(1, col::kRxFreq), "433.00000");
    EXPECT_EQ(shown(2, col::kRxFreq), "434.00000");
}

TEST_F(EditTest, PlainRightClickOpensTheContextMenuOnTheRowUnderIt) {
    click(6, col::kBcl, Qt::RightButton);
    QMenu& menu = edit().contextMenu();
    EXPECT_TRUE(menu.isVisible());
    // No row was chosen beforehand. The right click itself makes row 6 the one the menu's commands
    // act on.
    EXPECT_EQ(edit().rowSelection().rows(), (std::vector<int>{6}));
    QStringList entries;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            entries << a->text();
    EXPECT_EQ(entries, (QStringList{"Cu&t", "&Copy", "&Paste", "&Insert Empty Channel Above",
                                    "&Delete Channels", "C&lear Channels", "Move U&p", "Move Do&wn",
                                    "&Sort by Rx Freq"}));
    // The menu is still open at this point and is closed here so that it does not outlast the
    // test.
    menu.hide();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---- Clipboard --------------------------------------------------------------------

TEST_F(EditTest, SpreadsheetTextWithABadRowPastesTheOthersAndSaysSoOnce) {
    // The heading line says which column each field belongs to, so W/N may stand before the tone
    // although the grid orders them differently.
    QGuiApplication::clipboard()->setText("Rx Freq\tTx Freq\tW/N\tCTCSS/DCS Dec\n"
                                          "435\t+5\tNarrow\t67\n"
                                          "43x\t\tWide\t\n"
                                          "300\t\tWide\td23\n");
    // The heading line uses up no channel: the three data rows go to channels 3, 4 and 5.
    click(3, col::kNumber);
    key(Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(shown(3, col::kRxFreq), "435.00000");
    // The +5 is added to the receive frequency of its own row: 435 + 5 = 440.
    EXPECT_EQ(shown(3, col::kTxFreq), "440.00000");
    EXPECT_EQ(shown(3, col::kBandwidth), "Narrow");
    EXPECT_EQ(shown(3, col::kDecTone), "67.0");
    EXPECT_EQ(shown(4, col::kRxFreq), ""); // the bad row: channel 4 as it was
    // A refused row still keeps its place, so the row after it lands on channel 5 and not on 4.
    // 300 MHz lies outside the band, which brings a warning but does not stop the paste.
    EXPECT_EQ(shown(5, col::kRxFreq), "300.00000");
    EXPECT_EQ(shown(5, col::kTxFreq), "");
    EXPECT_EQ(shown(5, col::kDecTone), "D023N");
    // The band warning once for the paste, then the one message with the bad row.
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, "Frequency is out of range");
    // Rows are counted in the pasted text with the heading as row 1, so the second data row is row
    // 3.
    EXPECT_EQ(prompts.asked[1].text,
              "These rows could not be pasted:\nrow 3 (channel 4): Rx Freq \"43x\"");
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: Paste channels 3-5");
    edit().undo();
    EXPECT_EQ(shown(3, col::kRxFreq), "");
    EXPECT_FALSE(isModified(state));
}

TEST_F(EditTest, QuotesInsideFieldsAreCharactersAndThePasteReturns) {
    // A quote in the middle of a field must not open a quoted field, or the tabs and line ends
    // after it would be swallowed. Name matches no column of the grid and is passed over without a
    // message.
    QGuiApplication::clipboard()->setText("Name\tRx Freq\tTx Freq\n"
                                          "Repeater \"North\"\t438.5\t433.5\n"
                                          "a\"\t438.5\t439\"\n");
    key(Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(shown(1, col::kRxFreq), "438.50000");
    EXPECT_EQ(shown(1, col::kTxFreq), "433.50000");
    EXPECT_EQ(shown(2, col::kRxFreq), "");
    ASSERT_EQ(prompts.asked.size(), 1u);
    // Of the two quotes at the end, the first is the character that spoiled the number and the
    // second closes the message's own quotation.
    EXPECT_EQ(prompts.asked[0].text,
              "These rows could not be pasted:\nrow 3 (channel 2): Tx Freq \"439\"\"");
}

TEST_F(EditTest, CopyPutsTheOwnFormAndTextOfTheCurrentLanguage) {
    typeChannel(2, "433.5");
    state.languageIndex = 1;
    window->refreshWindow();
    chooseRows(2, 2);
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    // Copy offers two forms at once: the program's own, for another window, and plain text for a
    // spreadsheet.
    EXPECT_TRUE(mime->hasFormat("application/x-rv47-channels"));
    // The text carries all eleven columns, including transmit power and others the grid hides by
    // default, with headings and values in the language now shown.
    EXPECT_EQ(mime->text(),
              QString::fromUtf8("信道\t接收频率\t发射频率\tCTCSS/DCS 解码\tCTCSS/DCS "
                                "编码\t发射功率\t宽/窄\t繁忙锁定\t扫描添加\t可选\t扰频组别\n"
                                "2\t433.50000\t433.50000\t无\t无\t高\t宽带\t关\t无\t关\t1\n"));
}

TEST_F(EditTest, CutAndPasteBetweenTwoWindowsIsExact) {
    // Channels 2-4 with bytes the grid does not show: offsets 14-15, bit 7
    // of the options, a scrambler number above 7, a scan-skip bit of its own.
    for (int k = 1; k <= 3; ++k) {
        // Two bytes of the record depend on k, so the three slots differ and a paste that mixed up
        // their order would be noticed.
        ChannelSlot s;
        s.record = {0x00, 0x50, static_cast<std::uint8_t>(0x20 + k),
                    0x43, 0x00, 0x00,
                    0x39, 0x43, 0x75,
                    0x03, 0x13, 0x28,
                    0xD5, 0xFC, static_cast<std::uint8_t>(k),
                    0xA5};
        s.empty = false;
        // Only the middle slot is skipped. The flag is held beside the record, so it has to be
        // carried over separately.
        s.skipped = k == 2;
        writeSlot(state.image, k, s);
    }
    // The image was written behind the window's back. The state is derived from it first, then the
    // history begins, so the undo later returns to these channels and not to an empty image; the
    // window is redrawn last.
    loadImage(state); // as if a file with them had been opened
    startHistory(state);
    window->showState();
    // Taken before the cut. Indexes 1 to 3 are the grid's channels 2 to 4.
    const std::vector<ChannelSlot> moved = copyChannels(state.image, {1, 2, 3});
    const RadioImage before = state.image;

    chooseRows(2, 4);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(shown(3, col::kRxFreq), "");
    EXPECT_EQ(readSlot(state.image, 2), emptySlot());

    // The second window has its own document, answers and settings, so the clipboard is the only
    // way the channels can reach it.
    AppState otherState;
    ScriptedPrompts otherPrompts;
    MemoryKeyValueStore otherStore;
    // The other window runs in Chinese, so the exchange must not depend on the language of either
    // window.
    otherStore.writeValue(kPreferencesKeyPath, "Language", "1");
    MainWindow other(otherState, otherPrompts, otherStore);
    other.show();
    other.editCommands().rowSelection().choose({10});
    other.editCommands().action("mnuEdit_Paste")->trigger();
    // Compares complete slots, so bytes that the text form could not carry have to arrive
    // unchanged too.
    EXPECT_EQ(copyChannels(otherState.image, {9, 10, 11}), moved);
    // The model counts rows from zero, so row 10 is channel 11, the second of the three pasted.
    EXPECT_EQ(
        named<QTableView>(other, "ChannelGrid")->model()->index(10, col::kRxFreq).data().toString(),
        "432.25000");
    EXPECT_EQ(otherPrompts.asked.size(), 0u);

    edit().undo(); // the cut
    EXPECT_EQ(state.image, before);
}

TEST_F(EditTest, PastePastTheChannelCountAsksToRaiseIt) {
    // One column of plain frequencies without a heading is read as channels. Four of them from
    // channel 15 on reach channel 18.
    QGuiApplication::clipboard()->setText("435\n436\n437\n438\n");
    click(15, col::kNumber);
    prompts.answers = {PromptAnswer::No}; // only what fits
    edit().paste();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.startsWith(
        "The pasted channels reach channel 18, past the channel count 16."));
    EXPECT_EQ(shownChannels(), 16);
    // With No, 435 and 436 fill channels 15 and 16, and the other two are left out.
    EXPECT_EQ(shown(16, col::kRxFreq), "436.00000");

    // Takes the partial paste back, so the second attempt starts from the same document.
    edit().undo();
    click(15, col::kNumber);
    prompts.answers = {PromptAnswer::Yes};
    edit().paste();
    EXPECT_EQ(shownChannels(), 18);
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_3")->currentText(), "18");
    EXPECT_EQ(shown(18, col::kRxFreq), "438.00000");
    EXPECT_EQ(state.image.at(layout::kChannelCount), 18);
    // If the count were a step of its own, one undo would leave 18 rows and the document modified.
    edit().undo(); // count and channels in one step
    EXPECT_EQ(shownChannels(), 16);
    EXPECT_FALSE(isModified(state));
}

// ---- Find, columns, offsets ---------------------------------------------------------

TEST_F(EditTest, FindAFrequencyOrAToneThenTheNext) {
    typeChannel(3, "433.5");
    typeChannel(7, "440");
    typeChannel(9, "433.5");
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    FindBar& bar = edit().findBar();
    ASSERT_TRUE(bar.isVisible());
    EXPECT_TRUE(bar.field->hasFocus());
    QTest::keyClicks(bar.field, "433.5");
    QTest::keyClick(bar.field, Qt::Key_Return);
    EXPECT_EQ(currentRow(), 3);
    // F3 searches on from the current row: channel 7 holds 440 and is passed over, so 9 is next.
    QTest::keyClick(bar.field, Qt::Key_F3);
    EXPECT_EQ(currentRow(), 9);
    bar.field->setText("D754N");
    // findNext takes the text now in the bar, so the changed field starts a new search. A miss
    // leaves the current row where it was.
    edit().findNext();
    EXPECT_EQ(bar.status->text(), "Not found");
    EXPECT_EQ(currentRow(), 9);
    QTest::keyClick(bar.field, Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible());
    // Closing the bar hands the focus back, so the next key works on the grid again.
    EXPECT_TRUE(grid().hasFocus());
}

TEST_F(EditTest, AllColumnsOnRequestRememberedAndInTheEnterPath) {
    EXPECT_TRUE(grid().isColumnHidden(col::kPower));
    edit().action("mnuView_AllColumns")->trigger();
    EXPECT_FALSE(grid().isColumnHidden(col::kPower));
    EXPECT_FALSE(grid().isColumnHidden(col::kOption));
    EXPECT_FALSE(grid().isColumnHidden(col::kScramblerNo));
    // The choice is stored at once, not when the window closes.
    EXPECT_TRUE(readShowAllColumns(store));

    typeChannel(1, "433");
    // Enter in the encode tone moves to the next visible column, which is Power now that it is no
    // longer hidden.
    click(1, col::kEncTone);
    QTest::keyClick(tone().lineEdit(), Qt::Key_Return);
    EXPECT_EQ(currentColumn(), col::kPower); // shown, so Enter stops there
    click(1, col::kPower);
    ASSERT_FALSE(option().isHidden());
    option().setCurrentIndex(1); // Low
    QTest::keyClick(&option(), Qt::Key_Return);
    EXPECT_EQ(shown(1, col::kPower), "Low");
    // The bit stands for high power, so choosing Low must clear it. Index 0 is channel 1.
    EXPECT_EQ(state.image.at(0, layout::kOptions) & layout::kHighPowerBit, 0);

    // The old window is destroyed and a new one started on the same settings store, which is where
    // the choice comes back from.
    window.reset(); // the next start shows them too
    start();
    EXPECT_FALSE(grid().isColumnHidden(col::kPower));
    EXPECT_TRUE(window->editCommands().action("mnuView_AllColumns")->isChecked());
}

TEST_F(EditTest, AnOffsetInTxFreqGivesTheSumWithATip) {
    typeChannel(1, "433.5");
    click(1, col::kTxFreq);
    EXPECT_FALSE(txt().toolTip().isEmpty());
    QTest::keyClicks(&txt(), "+5");
    QTest::keyClick(&txt(), Qt::Key_Return);
    EXPECT_EQ(shown(1, col::kTxFreq), "438.50000");
    // Setting the current cell opens no editor, unlike a click, so the minus below is typed on the
    // bare cell.
    window->gridEditor().setCurrentCell(1, col::kTxFreq);
    key(Qt::Key_Minus); // typed on the cell, it opens the editor
    ASSERT_FALSE(txt().isHidden());
    QTest::keyClicks(&txt(), "0.6");
    QTest::keyClick(&txt(), Qt::Key_Return);
    // The offset counts from the receive frequency, not from the 438.5 already in the cell: 433.5
    // - 0.6 = 432.9. The minus that opened the editor is part of the text.
    EXPECT_EQ(shown(1, col::kTxFreq), "432.90000");
    click(1, col::kRxFreq);
    QTest::keyClicks(&txt(), "+5"); // no offset for the receive frequency
    // The receive editor drops the plus sign and keeps the digit.
    EXPECT_EQ(txt().text(), "5");
    QTest::keyClick(&txt(), Qt::Key_Escape);
}

} // namespace
} // namespace rv47::test
