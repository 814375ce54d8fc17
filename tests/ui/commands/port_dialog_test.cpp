// The port dialog: the list as the system gives it, the box with the current
// port, and what OK and Cancel make of the box's text.

#include "commands_test_support.h"

#include "ui/transfer/port_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace rv47 {
namespace {

using test::FixedPortList;

// What one dialog works on, and what the tests look at afterwards. Each test declares it before
// the dialog, so it is destroyed after it; the callback from openDialog refers to it until then.
struct PortDialogRun {
    AppState state = test::startedState(0);
    FixedPortList ports;
    // Gets one text per call of the dialog's callback, so its size tells whether OK took effect
    // and how often.
    std::vector<std::string> panels;
};

// Fill in the state and the port names before calling this: the list is asked for while the dialog
// is built, and the box starts with the port number the state holds then.
std::unique_ptr<PortDialog> openDialog(PortDialogRun& run) {
    return std::make_unique<PortDialog>(run.state, run.ports,
                                        [&run](const std::string& t) { run.panels.push_back(t); });
}

// Returns the rows of the drop-down only. Text in the edit field is not among them unless it was
// also added as an item.
QStringList entries(const QComboBox& box) {
    QStringList list;
    for (int i = 0; i < box.count(); ++i)
        list << box.itemText(i);
    return list;
}

TEST(PortDialog, ListKeepsSystemOrderAndBoxShowsCurrentPort) {
    struct Case {
        const char* name;
        std::vector<std::string> listed;
        int port;
        QStringList expectedEntries;
    };
    const Case cases[] = {
        {"TwoPorts", {"COM3", "COM1"}, 1, {"COM3", "COM1"}},
        {"NotPresent", {"COM3", "COM1"}, 5, {"COM3", "COM1"}},
        {"Duplicates", {"COM3", "COM3"}, 3, {"COM3", "COM3"}},
        {"WithDevice", {"COM33  /dev/ttyUSB0 (CH340)"}, 1, {"COM33  /dev/ttyUSB0 (CH340)"}},
        {"NoPorts", {""}, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PortDialogRun run;
        run.ports.names = c.listed;
        run.state.portNumber = static_cast<std::uint8_t>(c.port);
        auto dialog = openDialog(run);
        EXPECT_EQ(entries(*dialog->portChooser), c.expectedEntries);
        // The text comes from the state, not from the list: with port 5 and only COM3 and COM1
        // listed, the box still says COM5.
        EXPECT_EQ(dialog->portChooser->currentText(), QString("COM%1").arg(c.port));
        EXPECT_TRUE(dialog->portChooser->isEditable());
        // One query per opened dialog; a second one would raise the count to 2.
        EXPECT_EQ(run.ports.calls, 1);
    }
}

TEST(PortDialog, TextsFollowTheLanguage) {
    for (int lang : {0, 1}) {
        PortDialogRun run;
        run.state.languageIndex = lang;
        auto dialog = openDialog(run);
        EXPECT_EQ(dialog->windowTitle(), lang ? "串口设置" : "Set COM");
        EXPECT_EQ(dialog->portLabel->text(), lang ? "串口" : "Comm Port");
        EXPECT_EQ(dialog->okButton->text(), lang ? "确定" : "OK");
        EXPECT_EQ(dialog->cancelButton->text(), lang ? "取消" : "Cancel");
    }
}

// The first three characters are skipped whatever they are, so XYZ7 gives 7, while "12" has
// nothing left to read. A number must fit 0 to 255, and text after it is ignored, as in the list
// entry that gives 33. The panel text is built from the resulting port, not from what was typed:
// com12 becomes COM12.
TEST(PortDialog, OkReadsTheNumberAfterTheFirstThreeCharacters) {
    struct Case {
        const char* typed; // replaces the box's text; nullptr: choose list entry 1
        int language;
        int expectedPort; // the old port is 4
        const char* expectedPanel;
    };
    const Case cases[] = {
        {"com12", 0, 12, "COM12"},
        {"com12", 1, 12, "通信端口12"},
        {"XYZ7", 0, 7, "COM7"},
        {"COM0", 0, 0, "COM0"},
        {"COM255", 0, 255, "COM255"},
        {nullptr, 0, 33, "COM33"}, // "COM33  /dev/ttyUSB0 (CH340)" from the list
        // No port number there: the old port stays.
        {"", 0, 4, "COM4"},
        {"COM", 0, 4, "COM4"},
        {"COMX", 1, 4, "通信端口4"},
        {"COM256", 0, 4, "COM4"},
        {"12", 0, 4, "COM4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(list entry)");
        PortDialogRun run;
        // No case that reads a number expects 4, so a 4 afterwards means the old port was kept.
        run.state.portNumber = 4;
        run.state.languageIndex = c.language;
        run.ports.names = {"COM3", "COM33  /dev/ttyUSB0 (CH340)"};
        auto dialog = openDialog(run);
        if (c.typed) {
            // The box opens with COM4 in it and typed keys are inserted, so without clearing they
            // would mix with that text.
            dialog->portChooser->lineEdit()->clear();
            QTest::keyClicks(dialog->portChooser->lineEdit(), QString::fromUtf8(c.typed));
        } else {
            dialog->portChooser->setCurrentIndex(1);
        }
        QTest::mouseClick(dialog->okButton, Qt::LeftButton);
        // Text without a usable number also closes the dialog as accepted, and the callback still
        // runs once.
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(run.state.portNumber, c.expectedPort);
        // Stops here when the callback never ran, because the next line reads the first element.
        ASSERT_EQ(run.panels.size(), 1u);
        EXPECT_EQ(run.panels[0], c.expectedPanel);
    }
}

TEST(PortDialog, CancelAfterChangingTheTextKeepsThePort) {
    PortDialogRun run;
    run.state.portNumber = 2;
    run.ports.names = {"COM3", "COM1"};
    auto dialog = openDialog(run);
    dialog->portChooser->lineEdit()->clear();
    // COM9 is a port OK would accept, so the unchanged 2 is due to Cancel.
    QTest::keyClicks(dialog->portChooser->lineEdit(), "COM9");
    QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(run.state.portNumber, 2);
    EXPECT_TRUE(run.panels.empty());
}

TEST(PortDialog, EnterInTheBoxMeansOk) {
    PortDialogRun run;
    run.ports.names = {"COM3"};
    auto dialog = openDialog(run);
    // QDialog passes Enter to its default button only while that button is visible.
    dialog->show();
    dialog->portChooser->lineEdit()->clear();
    QTest::keyClicks(dialog->portChooser->lineEdit(), "COM8");
    QTest::keyClick(dialog->portChooser->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(run.state.portNumber, 8);
    // By default an editable QComboBox appends the typed text as an item on Return, which would
    // make this 2.
    EXPECT_EQ(dialog->portChooser->count(), 1); // not added to the list
}

// The box is narrow; its list must still show a port's device and
// description whole instead of eliding them.
TEST(PortDialog, ListShowsLongEntriesWhole) {
    PortDialogRun run;
    run.ports.names = {"COM1  /dev/ttyS0", "COM33  /dev/ttyUSB0 (CH340)"};
    auto dialog = openDialog(run);
    dialog->show();
    // The view gets its final width when the popup opens, so measure after this.
    dialog->portChooser->showPopup();
    const QAbstractItemView* list = dialog->portChooser->view();
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < dialog->portChooser->count(); ++i) {
        SCOPED_TRACE(i);
        const QString entry = dialog->portChooser->itemText(i);
        // The viewport leaves out the frame and any scroll bar, so this is the width really
        // available to the text, measured in the list's own font.
        EXPECT_GE(list->viewport()->width(), metrics.horizontalAdvance(entry));
    }
    dialog->portChooser->hidePopup();
}

// A chosen entry is longer than the box: the box shows its start, the port.
TEST(PortDialog, AChosenLongEntryShowsItsPort) {
    PortDialogRun run;
    run.ports.names = {"COM1  /dev/ttyS0", "COM33  /dev/ttyUSB0 (CH340)"};
    auto dialog = openDialog(run);
    dialog->show();
    dialog->portChooser->showPopup();
    QAbstractItemView* list = dialog->portChooser->view();
    // visualRect is in viewport coordinates, which is why the click goes to the viewport and not
    // to the view itself.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    // Makes sure the click chose the entry; otherwise the cursor check would say nothing about it.
    ASSERT_EQ(dialog->portChooser->currentText(), "COM33  /dev/ttyUSB0 (CH340)");
    // A line edit scrolls to keep its cursor in sight. Left at the end of the text, it would show
    // the device description instead of COM33.
    EXPECT_EQ(dialog->portChooser->lineEdit()->cursorPosition(), 0);
}

} // namespace
} // namespace rv47
