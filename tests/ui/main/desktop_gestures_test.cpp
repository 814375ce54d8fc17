// The gestures every desktop program has, on the real window: a paste that
// sets the cells it lands on (and the editor it lands in), an offset without
// a receive frequency, the File and Edit shortcuts, Shift with the arrow and
// page keys, and a window that can be made larger.

#include "main_window_fixture.h"

#include "model/document.h"
#include "persistence/view_preferences.h"
#include "test_data.h"
#include "ui/main/edit_commands.h"
#include "ui/main/row_selection.h"
#include "ui/twips.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#include <map>
#include <set>

namespace rv47::test {
namespace {

class GestureTest : public MainWindowTest {
protected:
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        startEnglish();
    }
    EditCommands& edit() { return window->editCommands(); }
    void key(int k, Qt::KeyboardModifiers modifiers = {}) {
        grid().setFocus();
        QTest::keyClick(&grid(), static_cast<Qt::Key>(k), modifiers);
    }
    void onCell(int row, int column) {
        edit().rowSelection().clear();
        window->gridEditor().setCurrentCell(row, column);
    }
    // Channel 5, a repeater channel: 416.025 both ways, decode tone 87.0.
    void repeaterOnChannel5() {
        typeChannel(5, "416.025");
        click(5, col::kDecTone);
        tone().lineEdit()->selectAll();
        QTest::keyClicks(tone().lineEdit(), "87");
        QTest::keyClick(tone().lineEdit(), Qt::Key_Return);
        ASSERT_EQ(shown(5, col::kDecTone), "87.0");
    }
};

// ---- Paste on cells ---------------------------------------------------------

TEST_F(GestureTest, OneValueOnACellSetsThatCell) {
    repeaterOnChannel5();
    QGuiApplication::clipboard()->setText("439.1");
    onCell(5, col::kTxFreq);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(5, col::kRxFreq), "416.02500");
    EXPECT_EQ(shown(5, col::kTxFreq), "439.10000");
    EXPECT_EQ(shown(5, col::kDecTone), "87.0");
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: Paste channel 5 Tx Freq");
    EXPECT_TRUE(prompts.asked.empty());
    edit().undo();
    EXPECT_EQ(shown(5, col::kTxFreq), "416.02500");
}

TEST_F(GestureTest, ABlockFillsFromTheCellToTheRightAndDown) {
    repeaterOnChannel5();
    // As a spreadsheet copies two rows of three cells; one value is refused.
    QGuiApplication::clipboard()->setText("D23\t88.5\tnarrow\r\n67\tx9\tWide\r\n");
    onCell(5, col::kDecTone);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(5, col::kDecTone), "D023N");
    EXPECT_EQ(shown(5, col::kEncTone), "88.5");
    EXPECT_EQ(shown(5, col::kBandwidth), "Narrow");
    EXPECT_EQ(shown(6, col::kDecTone), ""); // channel 6 is empty: nothing to set
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "These cells could not be pasted:\n"
                                     "channel 6 CTCSS/DCS Dec \"67\": the channel has no Rx Freq\n"
                                     "channel 6 CTCSS/DCS Enc \"x9\": the channel has no Rx Freq\n"
                                     "channel 6 W/N \"Wide\": the channel has no Rx Freq");
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(),
              "&Undo: Paste channel 5"); // what really changed
    edit().undo();
    EXPECT_EQ(shown(5, col::kDecTone), "87.0");
    EXPECT_EQ(shown(5, col::kBandwidth), "Wide");
}

TEST_F(GestureTest, WholeChannelsStillReplaceTheChosenRows) {
    repeaterOnChannel5();
    QGuiApplication::clipboard()->setText("Rx Freq\tTx Freq\n439.1\t\n");
    onCell(5, col::kTxFreq); // a header: channels, whatever cell
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(5, col::kRxFreq), "439.10000");
    EXPECT_EQ(shown(5, col::kDecTone), "None");
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: Paste channel 5");
}

TEST_F(GestureTest, AnOpenEditorTakesThePasteGivesItsTextAndUndoCancelsIt) {
    repeaterOnChannel5();
    click(5, col::kTxFreq);
    ASSERT_FALSE(txt().isHidden());
    // Through the editor's own keys: letters, blanks and a "-" inside go.
    QGuiApplication::clipboard()->setText("4a3-3 .x1\t999\n");
    QTest::keyClick(&txt(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(txt().text(), "433.1");
    txt().setSelection(0, 3);
    QTest::keyClick(&txt(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "433");
    txt().setSelection(3, 2);
    QTest::keyClick(&txt(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ".1");
    EXPECT_EQ(txt().text(), "433");
    EXPECT_EQ(shown(5, col::kTxFreq), "416.02500"); // nothing committed yet

    QTest::keyClick(&txt(), Qt::Key_Z, Qt::ControlModifier); // cancels the edit, undoes nothing
    EXPECT_TRUE(txt().isHidden());
    EXPECT_EQ(shown(5, col::kTxFreq), "416.02500");
    EXPECT_EQ(edit().action("mnuEdit_Undo")->text(), "&Undo: channel 5 CTCSS/DCS Dec");

    // The menu's Paste goes to the open editor too; the option list picks an entry.
    click(5, col::kBandwidth);
    ASSERT_FALSE(option().isHidden());
    QGuiApplication::clipboard()->setText("narrow");
    edit().action("mnuEdit_Paste")->trigger();
    EXPECT_EQ(option().currentText(), "Narrow");
    edit().action("mnuEdit_Undo")->trigger(); // Ctrl+Z, with the list open: the edit goes
    EXPECT_TRUE(option().isHidden());
    EXPECT_EQ(shown(5, col::kBandwidth), "Wide");
    EXPECT_EQ(shown(5, col::kDecTone), "87.0");
}

// ---- An offset needs a receive frequency ----------------------------------------

TEST_F(GestureTest, AnOffsetOnAnEmptyChannelIsRefusedWithAMessage) {
    click(3, col::kTxFreq); // the empty channel's receive editor opens instead
    QTest::keyClicks(&txt(), "+5");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text,
              "An offset needs a receive frequency: enter the channel's Rx Freq first.");
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Warning);
    EXPECT_TRUE(txt().isHidden()); // the "5" after it typed nothing
    EXPECT_EQ(shown(3, col::kRxFreq), "");
    EXPECT_FALSE(edit().action("mnuEdit_Undo")->isEnabled());

    // Typed on the cell without an editor, in Chinese.
    state.languageIndex = 1;
    window->refreshWindow();
    onCell(3, col::kTxFreq);
    key(Qt::Key_Minus);
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].text.toStdString(), "偏移需要接收频率：请先输入该信道的接收频率。");
    EXPECT_TRUE(txt().isHidden());
    EXPECT_EQ(shown(3, col::kRxFreq), "");
    EXPECT_FALSE(isModified(state));
}

// ---- Keys -------------------------------------------------------------------------

struct ShortcutCase {
    const char* name;
    QKeyCombination keys;
    const char* action; ///< object name of the menu item that shows it
};

class ShortcutTest : public GestureTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutTest, EachFileShortcutRunsItsCommandAndItsMenuShowsIt) {
    const ShortcutCase& c = GetParam();
    auto* action = window->findChild<QAction*>(QLatin1String(c.action));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(c.keys)); // shown beside the menu entry
    prompts.answers = {PromptAnswer::Cancel};
    prompts.files = {std::nullopt};
    prompts.acceptPrintDialog = false;
    typeChannel(2, "433"); // an editor open and a change to save
    click(3, col::kRxFreq);
    QTest::keyClicks(&txt(), "434");
    QTest::keyClick(&txt(), c.keys.key(), c.keys.keyboardModifiers());
    EXPECT_TRUE(txt().isHidden()) << "the editor commits first";
    EXPECT_EQ(shown(3, col::kRxFreq), "434.00000");
    const std::string what = c.name;
    if (what == "New") {
        ASSERT_EQ(prompts.asked.size(), 1u); // "File has been modified" first, cancelled
        EXPECT_EQ(prompts.asked[0].text, "File has been modified, save it now?");
    } else if (what == "Open") {
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].text, "File has been modified, save it now?");
    } else if (what == "Print") {
        EXPECT_EQ(prompts.printDialogs, 1);
    } else { // Save, Save As: the dialog for a name
        ASSERT_EQ(prompts.fileRequests.size(), 1u);
        EXPECT_TRUE(prompts.fileRequests[0].askBeforeOverwrite);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileMenu, ShortcutTest,
    ::testing::Values(ShortcutCase{"New", Qt::CTRL | Qt::Key_N, "mnuFile_New"},
                      ShortcutCase{"Open", Qt::CTRL | Qt::Key_O, "mnuFile_Open"},
                      ShortcutCase{"Save", Qt::CTRL | Qt::Key_S, "mnuFile_Save"},
                      ShortcutCase{"SaveAs", Qt::CTRL | Qt::SHIFT | Qt::Key_S, "mnuFile_SaveAs"},
                      ShortcutCase{"Print", Qt::CTRL | Qt::Key_P, "mnuFile_Print"}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) { return info.param.name; });

TEST_F(GestureTest, EveryMenuEntryHasExactlyItsKeys) {
    // The keys people look for, each in its menu (Qt draws the first beside
    // the text); every other entry has none.
    using Keys = QList<QKeySequence>;
    const std::map<std::string, Keys> expected = {
        {"mnuFile_New", {Qt::CTRL | Qt::Key_N}},
        {"mnuFile_Open", {Qt::CTRL | Qt::Key_O}},
        {"mnuFile_Save", {Qt::CTRL | Qt::Key_S}},
        {"mnuFile_SaveAs", {Qt::CTRL | Qt::SHIFT | Qt::Key_S}},
        {"mnuFile_Print", {Qt::CTRL | Qt::Key_P}},
        {"mnuRead", {Qt::CTRL | Qt::Key_R}},
        {"mnuWrite", {Qt::CTRL | Qt::Key_W}},
        {"mnuEdit_Undo", {Qt::CTRL | Qt::Key_Z}},
        {"mnuEdit_Redo", {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}},
        {"mnuEdit_Cut", {Qt::CTRL | Qt::Key_X}},
        {"mnuEdit_Copy", {Qt::CTRL | Qt::Key_C}},
        {"mnuEdit_Paste", {Qt::CTRL | Qt::Key_V}},
        {"mnuEdit_SelectAll", {Qt::CTRL | Qt::Key_A}},
        {"mnuEdit_Insert", {QKeySequence(Qt::Key_Insert)}},
        {"mnuEdit_Delete", {QKeySequence(Qt::Key_Delete)}},
        {"mnuEdit_MoveUp", {Qt::ALT | Qt::Key_Up}},
        {"mnuEdit_MoveDown", {Qt::ALT | Qt::Key_Down}},
        {"mnuEdit_Find", {Qt::CTRL | Qt::Key_F}},
        {"mnuEdit_FindNext", {QKeySequence(Qt::Key_F3)}}};
    std::set<std::string> seen;
    for (QMenu* menu : window->findChildren<QMenu*>()) { // the bar's and the grid's
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->menu())
                continue;
            const std::string name = action->objectName().toStdString();
            const auto it = expected.find(name);
            EXPECT_EQ(action->shortcuts(), it == expected.end() ? Keys{} : it->second) << name;
            seen.insert(name);
        }
    }
    for (const auto& [name, keys] : expected)
        EXPECT_TRUE(seen.count(name)) << name << " is in no menu";
    EXPECT_EQ(edit().action("mnuEdit_SelectAll")->text(), "Select &All");
}

TEST_F(GestureTest, SelectAllChoosesEveryChannelRow) {
    typeChannel(2, "433");
    key(Qt::Key_A, Qt::ControlModifier);
    std::vector<int> all;
    for (int r = 1; r <= 16; ++r)
        all.push_back(r);
    EXPECT_EQ(edit().rowSelection().rows(), all);
    key(Qt::Key_Delete); // the row commands take them all
    EXPECT_EQ(shown(2, col::kRxFreq), "");
}

TEST_F(GestureTest, ShiftWithArrowsAndPagesGrowsTheRowChoice) {
    onCell(4, col::kRxFreq);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(edit().rowSelection().rows(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(currentRow(), 6);
    key(Qt::Key_Up, Qt::ShiftModifier); // back towards where it started
    EXPECT_EQ(edit().rowSelection().rows(), (std::vector<int>{4, 5}));
    key(Qt::Key_Up, Qt::ShiftModifier);
    key(Qt::Key_Up, Qt::ShiftModifier); // and past it, upwards
    EXPECT_EQ(edit().rowSelection().rows(), (std::vector<int>{3, 4}));
    key(Qt::Key_PageDown, Qt::ShiftModifier);
    const std::vector<int> rows = edit().rowSelection().rows();
    EXPECT_EQ(rows.front(), 4);
    EXPECT_GT(rows.back(), 10); // a page of rows
    key(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(edit().rowSelection().rows().back(), 16); // no further than the last channel
}

// ---- The window's size ------------------------------------------------------------

TEST_F(GestureTest, ALargerWindowGivesTheGridTheRoomAndIsRemembered) {
    const QRect panel = named<QGroupBox>(*window, "Frame4")->geometry();
    edit().action("mnuView_AllColumns")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid().horizontalScrollBar()->isVisible() ||
                grid().horizontalScrollBar()->maximum() > 0); // the small window is too narrow
    window->resize(1280, 800);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->size(), QSize(1280, 800));
    EXPECT_EQ(named<QGroupBox>(*window, "Frame4")->geometry(), panel); // the panel keeps its layout
    EXPECT_EQ(grid().horizontalScrollBar()->maximum(), 0);
    int right = 0;
    for (int c = 0; c < kGridCols; ++c) {
        ASSERT_FALSE(grid().isColumnHidden(c));
        right = std::max(right, grid().columnViewportPosition(c) + grid().columnWidth(c));
    }
    EXPECT_LE(right, grid().viewport()->width()); // all eleven columns in view
    EXPECT_GT(grid().height(), twips(6855));      // and more rows

    window->close();
    EXPECT_EQ(readWindowSize(store).width, 1280);
    EXPECT_EQ(readWindowSize(store).height, 800);
    window.reset();
    start();
    EXPECT_EQ(window->size(), QSize(1280, 800));

    // Never smaller than the panel and the grid need.
    window->resize(300, 200);
    EXPECT_GE(window->width(), twips(13100));
}

TEST(WindowSizePreference, ReadsWhatItWroteAndNothingElse) {
    MemoryKeyValueStore store;
    EXPECT_EQ(readWindowSize(store).width, 0);
    writeWindowSize(store, {1280, 800, true});
    EXPECT_EQ(store.readValue(kPreferencesKeyPath, "WindowSize"), "1280x800 max");
    const WindowSize back = readWindowSize(store);
    EXPECT_EQ(back.width, 1280);
    EXPECT_EQ(back.height, 800);
    EXPECT_TRUE(back.maximized);
    for (const char* bad :
         {"1280", "x800", "1280x", "-5x800", "1280x800x3", "99999999x800", "ax b"}) {
        store.writeValue(kPreferencesKeyPath, "WindowSize", bad);
        EXPECT_EQ(readWindowSize(store).width, 0) << bad;
    }
}

} // namespace
} // namespace rv47::test
