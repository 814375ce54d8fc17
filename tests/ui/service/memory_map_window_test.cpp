// The memory map: the byte grid, its editor and keys, the labels, OK and Cancel.
#include "ui/service/memory_map_window.h"

#include "model/app_state.h"
#include "scripted_prompts.h"
#include "service_test_support.h"
#include "ui/service/filtered_edit.h"
#include "ui/service/service_grid.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace rv47 {
namespace {

using test::changedAddresses;

// Grid cell of an image address.
int rowOf(std::size_t address) {
    // Row 0 holds the column headings, hence the 1 added. Address 0x1A3 is 419, 419 / 16 is 26, so
    // the byte is in row 27.
    return static_cast<int>(address / 16) + 1;
}
// Column 0 holds the row headings, so the low digit is shifted by one: 0x1A3 has the remainder 3
// and lies in column 4.
int columnOf(std::size_t address) {
    return static_cast<int>(address % 16) + 1;
}

// Opens the memory map on the patterned image before each test. Edits go through the grid and its
// editor into cell texts, and reach state.image only with OK, so cell() shows pending edits while
// comparing the image with the snapshot shows what was written.
class MemoryMapWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::fillPattern(state.image);
        state.languageIndex = 1; // the memory map speaks English in both languages
        before = state.image;
        window = std::make_unique<MemoryMapWindow>(state, prompts);
        test::showActive(*window);
        // Shortcuts to widgets of the current window. A test that replaces the window has to fetch
        // both again, or they point into the destroyed one.
        grid = window->memoryGrid;
        editor = window->memoryEditor;
    }

    // Makes the byte's cell current without opening the editor.
    void go(std::size_t address) { grid->setCurrentGridCell(rowOf(address), columnOf(address)); }

    // Opens the editor on a byte with Enter, types, and commits with Enter.
    void type(std::size_t address, const QString& keys) {
        go(address);
        QTest::keyClick(grid, Qt::Key_Return);
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(editor->isVisible());
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // Reads the grid and not the image, so a committed edit shows here before OK.
    QString cell(std::size_t address) const {
        return grid->cellText(rowOf(address), columnOf(address));
    }

    AppState state;
    test::ScriptedPrompts prompts;
    RadioImage before;
    std::unique_ptr<MemoryMapWindow> window;
    ServiceGrid* grid = nullptr;
    FilteredEdit* editor = nullptr;
};

TEST_F(MemoryMapWindowTest, ShowsEveryByteInHex) {
    EXPECT_EQ(window->windowTitle(), "Memory Map");
    // The counts leave out the heading row and column. The 112 data rows of 16 bytes cover
    // addresses 0x000 to 0x6FF.
    EXPECT_EQ(grid->rowCount() + 1, 113);
    EXPECT_EQ(grid->columnCount() + 1, 17);
    EXPECT_EQ(grid->cellText(0, 1), "0");
    EXPECT_EQ(grid->cellText(0, 16), "F");
    EXPECT_EQ(grid->cellText(1, 0), "0");
    // Row headings are the address without its last digit. Grid row 0x20 is 32, the 32nd data row,
    // which starts at 0x1F0.
    EXPECT_EQ(grid->cellText(0x20, 0), "1F");
    EXPECT_EQ(grid->cellText(112, 0), "6F");
    for (std::size_t a = 0; a < kImageSize; ++a) {
        // Two digits, zero-padded and in upper case: 10 must read 0A.
        const QString expected =
            QString("%1").arg(state.image.at(a), 2, 16, QLatin1Char('0')).toUpper();
        ASSERT_EQ(cell(a), expected) << std::hex << a;
    }
    EXPECT_EQ(grid->currentGridRow(), 1);
    EXPECT_EQ(grid->currentGridColumn(), 1);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(MemoryMapWindowTest, TypedDigitsBecomeCellTexts) {
    // A single digit is padded on the left when committed, and lower case becomes upper case.
    type(0x010, "a");
    EXPECT_EQ(cell(0x010), "0A");
    go(0x020);
    QTest::keyClick(grid, Qt::Key_Return);
    // Enter opened the editor with its text selected, so one Backspace empties it. An empty text
    // is committed as FF, not as 00 or the old value.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(cell(0x020), "FF");
    type(0x030, "3c");
    EXPECT_EQ(cell(0x030), "3C");
    window->okButton->click();
    // The three new values differ from the pattern at their addresses, so the list must name these
    // bytes and no others.
    EXPECT_EQ(changedAddresses(before, state.image),
              (std::vector<std::size_t>{0x010, 0x020, 0x030}));
    EXPECT_EQ(state.image.at(0x010), 0x0A);
    EXPECT_EQ(state.image.at(0x020), 0xFF);
    EXPECT_EQ(state.image.at(0x030), 0x3C);
}

TEST_F(MemoryMapWindowTest, AThirdCharacterIsRefusedUnlessTextIsSelected) {
    go(0x100);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(editor->hasSelectedText());
    // The 1 replaces the selected text, g is no hex digit and is dropped, and 2 fills the second
    // place.
    QTest::keyClicks(editor, "1g2");
    EXPECT_EQ(editor->text(), "12");
    QTest::keyClicks(editor, "3");
    EXPECT_EQ(editor->text(), "12");
    // With the first character selected there is room for one more: e replaces the 1 and gives E2.
    editor->setSelection(0, 1);
    QTest::keyClicks(editor, "e");
    EXPECT_EQ(editor->text(), "E2");
}

TEST_F(MemoryMapWindowTest, HexKeysOnTheGridOpenTheEditorWithThatCharacter) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    };
    // Covers the keypad, the main digits and letters with and without Shift. Each key both opens
    // the editor and becomes its first character, replacing the old text.
    for (const Case& t :
         {Case{Qt::Key_7, Qt::KeypadModifier, "7"}, Case{Qt::Key_0, Qt::NoModifier, "0"},
          Case{Qt::Key_C, Qt::NoModifier, "C"}, Case{Qt::Key_F, Qt::ShiftModifier, "F"}}) {
        go(0x200);
        QTest::keyClick(grid, t.key, t.modifiers);
        ASSERT_TRUE(editor->isVisible()) << t.text;
        EXPECT_EQ(editor->text(), t.text);
        // The caret must stand after the character. If it were selected, a second digit would
        // overwrite it.
        EXPECT_FALSE(editor->hasSelectedText());
        // Escape drops the edit, so each case starts with the editor closed.
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    go(0x200);
    // G is the first letter past the hex digits and must not open the editor.
    QTest::keyClick(grid, Qt::Key_G);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(MemoryMapWindowTest, KeypadSevenThenEnterStoresZeroSeven) {
    go(0x123);
    QTest::keyClick(grid, Qt::Key_7, Qt::KeypadModifier);
    // Qt reports the keypad's Enter as Key_Enter, not Key_Return, so it needs its own check.
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(cell(0x123), "07");
}

TEST_F(MemoryMapWindowTest, EnterMovesAlongTheRowAndOnToTheNext) {
    type(0x1F5, "11");
    EXPECT_EQ(grid->currentGridRow(), rowOf(0x1F6));
    EXPECT_EQ(grid->currentGridColumn(), columnOf(0x1F6));
    // From the last column, the current cell moves to column 1 of the next row: 0x1FF is row 32,
    // column 16, and 0x200 is row 33, column 1.
    type(0x1FF, "22"); // byte F of row 1F
    EXPECT_EQ(grid->currentGridRow(), rowOf(0x200));
    EXPECT_EQ(grid->currentGridColumn(), 1);
    EXPECT_EQ(grid->cellText(grid->currentGridRow(), 0), "20");
    type(0x6FF, "33"); // the last byte stays current
    EXPECT_EQ(grid->currentGridRow(), 112);
    EXPECT_EQ(grid->currentGridColumn(), 16);
    EXPECT_EQ(cell(0x6FF), "33");
}

TEST_F(MemoryMapWindowTest, LabelsShowTheAddressAndTheDecimalValue) {
    go(0x1A3);
    EXPECT_EQ(window->addressLabel->text(), "1A3");
    // For this byte the pattern gives 419 * 7 + 3 = 2936, which is 120 once cut to eight bits.
    EXPECT_EQ(window->valueLabel->text(), QString::number(state.image.at(0x1A3)));
    go(0x005);
    // Addresses below 0x10 are still shown with two digits.
    EXPECT_EQ(window->addressLabel->text(), "05");
    go(0x6FF);
    EXPECT_EQ(window->addressLabel->text(), "6FF");
    type(0x1A3, "ff"); // the label reads the grid, edits included
    // Committing moved the current cell on to 0x1A4, so the test has to go back to see the edited
    // value.
    go(0x1A3);
    EXPECT_EQ(window->valueLabel->text(), "255");
}

TEST_F(MemoryMapWindowTest, ScrollingCancelsTheEdit) {
    const QString original = cell(0x000);
    go(0x000);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClicks(editor, "5");
    // Moving the grid under an open editor discards the text, unlike the loss of focus, which
    // commits it.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + 10);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(cell(0x000), original);
    // OK after the scroll shows that the discarded 5 is not kept somewhere and written late.
    window->okButton->click();
    EXPECT_EQ(state.image, before);
}

TEST_F(MemoryMapWindowTest, EscapeInTheEditorRestoresTheCellAndKeepsTheWindow) {
    const QString original = cell(0x050);
    go(0x050);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClicks(editor, "5");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(cell(0x050), original);
    // The editor has to consume Escape, otherwise the same key press would also close the window
    // and drop the other edits.
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MemoryMapWindowTest, EscapeOnTheGridClosesLikeCancel) {
    // The edit is committed to the grid and the editor is closed, so the Escape that follows goes
    // to the window.
    type(0x050, "5");
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(state.image, before);
}

TEST_F(MemoryMapWindowTest, TheFocusLeavingTheEditorCommitsIt) {
    go(0x060);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClicks(editor, "b");
    // Only the focus moves and OK is not pressed, so the commit comes from the editor losing the
    // focus.
    window->okButton->setFocus();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(cell(0x060), "0B");
}

TEST_F(MemoryMapWindowTest, OkWithoutEditsLeavesTheImage) {
    window->okButton->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(state.image, before);
}

TEST_F(MemoryMapWindowTest, CancelAndTheCloseBoxDropTheEdits) {
    // The pattern puts 0x03 at this address, so a written 00 would show as a difference.
    type(0x100, "00");
    window->cancelButton->click();
    EXPECT_EQ(state.image, before);

    window = std::make_unique<MemoryMapWindow>(state, prompts);
    test::showActive(*window);
    // The old grid and editor went with the old window, so the shortcuts must be set again before
    // type() uses them.
    grid = window->memoryGrid;
    editor = window->memoryEditor;
    type(0x100, "00");
    window->close();
    EXPECT_EQ(state.image, before);
}

TEST_F(MemoryMapWindowTest, EditingTheBandBytesChangesExactlyThose) {
    // The four bytes spell 136.0 and 174.0 MHz, two decimal digits to a byte. The memory map
    // treats them like other bytes and applies no band check.
    type(0x666, "13");
    type(0x667, "60");
    type(0x668, "17");
    type(0x669, "40");
    type(0x6A0, "2a"); // a tuning byte
    type(0x6F0, "9");  // a spare row
    window->okButton->click();
    EXPECT_EQ(changedAddresses(before, state.image),
              (std::vector<std::size_t>{0x666, 0x667, 0x668, 0x669, 0x6A0, 0x6F0}));
    EXPECT_EQ(state.image.at(0x666), 0x13);
    EXPECT_EQ(state.image.at(0x667), 0x60);
    EXPECT_EQ(state.image.at(0x668), 0x17);
    EXPECT_EQ(state.image.at(0x669), 0x40);
    EXPECT_EQ(state.image.at(0x6A0), 0x2A);
    EXPECT_EQ(state.image.at(0x6F0), 0x09);
}

} // namespace
} // namespace rv47
