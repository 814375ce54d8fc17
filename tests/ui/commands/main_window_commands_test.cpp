// The File, transfer and port commands as the main window runs them: through
// its menu items, toolbar buttons and shortcuts, with what the window shows
// afterwards.

#include "../main/main_window_fixture.h"
#include "radio_sim_process.h"

#include "model/channel_table.h"
#include "model/document.h"
#include "ui/main/edit_commands.h"
#include "ui/transfer/port_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace rv47 {
namespace {

using test::named;
using test::RadioSimProcess;

// Runs main window commands against scripted prompts and, for reading and writing, a simulated
// radio on this port. A test queues its answers first, then fires a shortcut, toolbar button or
// menu action, and compares the grid, panel, title and document state with what the command should
// leave. The queues are used in order, so their length has to match the questions a command asks.
constexpr int kSimPort = 9;

class MainWindowCommandsTest : public test::MainWindowTest {
protected:
    // The port preference is stored before the window starts, because the window takes its port
    // from there. The text "9" has to agree with kSimPort, or the transfer would look for the
    // radio on another port.
    void startOnSimPort() {
        prefer("gbPort", "9");
        startEnglish();
    }
    QString portPanel() { return named<QLabel>(*window, "MSBar_Com")->text(); }
    std::string path(const char* name) { return (dir / name).string(); }
    test::TempDir dir;
};

TEST_F(MainWindowCommandsTest, ReadShortcutFillsTheWindowWithTheRadiosChannels) {
    RadioSimProcess radio(kSimPort, {"--channels", "12"});
    ASSERT_TRUE(radio.ready());
    startOnSimPort();
    // The new document shows 16 channels, so the 12 seen after the read must come from the radio.
    EXPECT_EQ(shownChannels(), 16);
    // One answer for the question before the transfer and one for the completion message.
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);

    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].text, "Reading completed!");
    EXPECT_EQ(shownChannels(), 12);
    EXPECT_EQ(shown(1, col::kRxFreq), "400.12500");
    // The simulator's channels lie 0.5 MHz apart: 400.125 + 11 * 0.5 = 405.625 for channel 12.
    EXPECT_EQ(shown(12, col::kRxFreq), "405.62500");
    EXPECT_EQ(shown(2, col::kEncTone), "88.5");
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_3")->currentText(), "12");
    // The read counts as a change, marked in front of the caption, and the
    // title says where the document came from.
    EXPECT_EQ(window->windowTitle(), "*RV47 Programming Software [400 - 480 MHz]  "
                                     "[FileName:Untitled (read from the radio)]");
    EXPECT_TRUE(isModified(state));
    EXPECT_EQ(portPanel(), "COM9");
}

TEST_F(MainWindowCommandsTest, ACompletedReadIsOneUndoStep) {
    RadioSimProcess radio(kSimPort, {"--channels", "12"});
    ASSERT_TRUE(radio.ready());
    startOnSimPort();
    // Puts an edit on the undo stack before the read, so the test can tell that undoing the read
    // stops there and keeps the edit.
    typeChannel(3, "470");
    const RadioImage before = state.image;
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    window->readFromRadio();
    ASSERT_EQ(shownChannels(), 12);
    // Held by reference, as its text is read again after the undo to see which step comes next.
    QAction& undo = *window->editCommands().action("mnuEdit_Undo");
    EXPECT_EQ(undo.text(), "&Undo: Read from radio");
    undo.trigger();
    // Compares the whole image, so a read that left even one byte behind in a place the grid does
    // not show would fail here.
    EXPECT_EQ(state.image, before);
    EXPECT_EQ(shownChannels(), 16);
    EXPECT_EQ(shown(3, col::kRxFreq), "470.00000");
    EXPECT_EQ(undo.text(), "&Undo: channel 3 Rx Freq");
}

TEST_F(MainWindowCommandsTest, WriteButtonSendsTheTypedChannel) {
    RadioSimProcess radio(kSimPort, {"--channels", "2"});
    ASSERT_TRUE(radio.ready());
    startOnSimPort();
    typeChannel(1, "433.125");
    ASSERT_EQ(shown(1, col::kRxFreq), "433.12500");
    // The confirmation and the completion message. The dialog of changes is answered from the
    // separate dialogs queue.
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    // Write on the dialog of what the write changes.
    prompts.dialogs = {[](QDialog&) { return int(QDialog::Accepted); }};
    window->onToolbarButton(QStringLiteral("Write"));
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].text, "Writing completed!");
    const std::vector<std::uint8_t> memory = radio.memory();
    // Checked before the first four bytes are taken, which would run past the end of an empty
    // result.
    ASSERT_EQ(memory.size(), kImageSize);
    // 433.125 MHz in 10 Hz units, packed BCD, least significant byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(memory.begin(), memory.begin() + 4),
              (std::vector<std::uint8_t>{0x00, 0x25, 0x31, 0x43}));
}

TEST_F(MainWindowCommandsTest, PortMenuTakesTheTypedPortIntoThePanel) {
    startEnglish();
    EXPECT_EQ(portPanel(), "COM1");
    // The first function opens the dialog, the second works on it while it is open; withDialog
    // returns when both are done, so the state can be checked next.
    withDialog<PortDialog>([this] { window->action("mnuPort")->trigger(); },
                           [](PortDialog& dialog) {
                               // Typed keys are added to the text already in the box, so it is
                               // cleared first.
                               dialog.portChooser->lineEdit()->clear();
                               QTest::keyClicks(dialog.portChooser->lineEdit(), "com12");
                               QTest::mouseClick(dialog.okButton, Qt::LeftButton);
                           });
    // The lower-case "com12" is accepted and shown in the panel as COM12.
    EXPECT_EQ(state.portNumber, 12);
    EXPECT_EQ(portPanel(), "COM12");

    // The second round types COM3 but cancels: neither the document's port nor the panel may move
    // from 12.
    withDialog<PortDialog>([this] { window->onToolbarButton(QStringLiteral("Com")); },
                           [](PortDialog& dialog) {
                               EXPECT_EQ(dialog.portChooser->currentText(), "COM12");
                               dialog.portChooser->lineEdit()->clear();
                               QTest::keyClicks(dialog.portChooser->lineEdit(), "COM3");
                               QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
                           });
    EXPECT_EQ(state.portNumber, 12);
    EXPECT_EQ(portPanel(), "COM12");
}

TEST_F(MainWindowCommandsTest, SaveNewOpenThroughTheFileMenu) {
    startEnglish();
    typeChannel(2, "446.00625");
    const QString file = QString::fromStdString(path("menu.tw"));

    // Queued before the action, since the save asks for its file name while trigger() is running.
    prompts.files = {file};
    window->action("mnuFile_Save")->trigger(); // commits the typed channel, then asks for a name
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].initialName, "Untitled.tw");
    EXPECT_EQ(state.fileName, file.toStdString());
    // The title names the file just written (it once kept "Untitled").
    EXPECT_EQ(window->windowTitle(),
              "RV47 Programming Software [400 - 480 MHz]  [FileName:" + file + "]");
    EXPECT_FALSE(isModified(state));

    prompts.answers = {PromptAnswer::Ok};
    window->onToolbarButton(QStringLiteral("New"));
    EXPECT_EQ(prompts.asked.back().text, "All data will be cleared.");
    // Channel 2 must be blank here, or finding 446.00625 after the open would not prove that it
    // came from the file.
    EXPECT_EQ(shown(2, col::kRxFreq), "");

    prompts.files = {file};
    window->action("mnuFile_Open")->trigger();
    EXPECT_EQ(shown(2, col::kRxFreq), "446.00625");
    EXPECT_FALSE(isModified(state));
    // Open retitles the window with the opened file's name.
    EXPECT_TRUE(window->windowTitle().endsWith("  [FileName:" + file + "]"))
        << window->windowTitle().toStdString();
    // The title and the caption kept in the state must agree; with nothing modified there is no
    // leading asterisk to set them apart.
    EXPECT_EQ(window->windowTitle().toStdString(), state.caption);
    EXPECT_EQ(prompts.unexpected, 0);
}

} // namespace
} // namespace rv47
