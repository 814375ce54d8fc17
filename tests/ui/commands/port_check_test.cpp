// The port doctor where the user meets it: the port dialog's "?" button and
// its table, the message of a port that cannot be opened.

#include "commands_test_support.h"

#include "link/port_doctor.h"
#include "link/port_list_qt.h"
#include "link/serial_line_qt.h"
#include "port_doctor_fixture.h"
#include "pseudo_terminal.h"
#include "scripted_prompts.h"
#include "test_data.h"
#include "ui/transfer/port_check_dialog.h"
#include "ui/transfer/port_dialog.h"
#include "ui/transfer/transfer_window.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rv47 {
namespace {

namespace fs = std::filesystem;

// Checks how port diagnoses reach the user: in the port dialog's table, in open errors, and in the
// question after a failed handshake. The table test uses this made-up system with hand-filled
// probes; the later ones use missing paths or real pseudo-terminals, some held by a child process.
// Those map a high port number, gather what they need, then unmap the port and mostly stop any
// spawned program before asserting, because a failing ASSERT leaves the test at once.
doctor::SystemView fakeSystem() {
    return test::fakeDoctorSystem();
}

TEST(PortCheck, ThePortDialogOffersTheCheckOnlyWhenGiven) {
    AppState state = test::startedState(0);
    test::FixedPortList ports({"COM3"});
    PortDialog dialog(state, ports, {});
    // Asks for visibility relative to the dialog, because the dialog is never shown and
    // isVisible() would be false either way.
    EXPECT_FALSE(dialog.checkButton->isVisibleTo(&dialog));
    int checks = 0;
    // Giving the callback is what makes the button appear; a click then calls it once.
    dialog.setPortCheck([&] { ++checks; });
    EXPECT_TRUE(dialog.checkButton->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.checkButton->toolTip(), "What stands in the way of each port");
    // The button sits inside the dialog, right of the box.
    EXPECT_TRUE(dialog.rect().contains(dialog.checkButton->geometry()));
    EXPECT_GE(dialog.checkButton->geometry().left(), dialog.portChooser->geometry().right());
    dialog.checkButton->click();
    EXPECT_EQ(checks, 1);
}

TEST(PortCheck, TheTableShowsEachPortAndWhatStandsInItsWay) {
    const doctor::SystemView system = fakeSystem();
    const doctor::UserIdentity bob{1000, "bob", {1000}};
    // A device that exists but that bob cannot use: mode 0660 gives access to the owner and the
    // group, and group 20 is not in bob's list, which holds just 1000.
    doctor::DeviceProbe closed;
    closed.exists = true;
    closed.groupId = 20;
    closed.mode = 0660;
    closed.identity = test::deviceNode("0:6", "188:0");
    // Copies the first probe, then changes the access and the device number, so the two rows
    // differ in just these points.
    doctor::DeviceProbe open = closed;
    open.accessible = true;
    open.identity = test::deviceNode("0:6", "188:3");
    const std::vector<PortCheckRow> rows = {
        {33, "/dev/ttyUSB0", doctor::checkPort("/dev/ttyUSB0", closed, system, bob)},
        {34, "/dev/ttyUSB3", doctor::checkPort("/dev/ttyUSB3", open, system, bob)},
    };
    // System-wide findings are passed apart from the rows; they end up in the same text box under
    // the table.
    PortCheckDialog d(rows, doctor::systemFindings(system, "1a86:7523"), 0);

    ASSERT_EQ(d.portTable->rowCount(), 2);
    QStringList first;
    for (int c = 0; c < d.portTable->columnCount(); ++c)
        first << d.portTable->item(0, c)->text();
    // The full first row in column order. Its device number 188:0 leads to the CH340 adapter,
    // while 188:3 in the second row leads to FTDI.
    EXPECT_EQ(first, (QStringList{"COM33", "/dev/ttyUSB0", "CH340", "ch341-uart", "1a86:7523",
                                  "no permission"}));
    EXPECT_EQ(d.portTable->item(1, 2)->text(), "FTDI");
    const QString text = d.findingsText->toPlainText();
    // The text opens with the port and device as a heading, then the cause; the command that cures
    // it stands on an indented line of its own, ready to copy.
    EXPECT_TRUE(text.startsWith("COM33  /dev/ttyUSB0\n  Your user bob is not in the group "
                                "\"dialout\""))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\n      sudo usermod -aG dialout bob\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("ModemManager (pid 812) has /dev/ttyUSB0 open."));
    EXPECT_TRUE(text.contains("ENV{ID_MM_DEVICE_IGNORE}=\"1\""));
    EXPECT_TRUE(d.findingsText->isReadOnly());

    // With no rows and no findings the box still says something, here in the language of index 1.
    PortCheckDialog clean({}, {}, 1);
    EXPECT_EQ(clean.findingsText->toPlainText(), "这些串口没有发现问题。");
}

TEST(PortCheck, APortThatCannotBeOpenedSaysWhatIsWrongHere) {
    test::TempDir dir;
    // A path inside a fresh temporary folder where nothing was created, so the open fails because
    // the device is missing, whatever is plugged into the computer.
    const fs::path gone = dir / "ttyUSB0";
    QtSerialLine line;
    std::string error;
    EXPECT_FALSE(line.openPath(QString::fromStdString(gone.string()), "9600,N,8,2", error));
    // Searches within the message, as other error text may stand around the diagnosis.
    EXPECT_NE(error.find(gone.string() + " is not there: the cable may be unplugged."),
              std::string::npos)
        << error;

    // The current port's device is checked even when it is not listed.
    mapPort(77, QString::fromStdString(gone.string()), false);
    const std::vector<PortCheckRow> rows = checkComputerPorts(77);
    // Taken back before the assertions, so a failure cannot leave port 77 mapped for later tests.
    unmapPort(77);
    // back() on an empty vector is undefined, so this has to stop the test.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().number, 77);
    EXPECT_EQ(doctor::stateText(rows.back().check, 0), "not there");
}

TEST(PortCheck, ARadioThatDoesNotAnswerGetsTheDiagnosisWithTheQuestion) {
    test::TempDir dir;
    const fs::path gone = dir / "ttyUSB0";
    mapPort(78, QString::fromStdString(gone.string()), false);
    AppState state = test::startedState(0);
    state.portNumber = 78;
    test::ScriptedPrompts prompts;
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Cancel}; // the port error, the question
    QtSerialLine line;
    test::FixedPortList ports({""});
    {
        // The window lives in its own scope and is gone before its port is unmapped.
        TransferWindow window(state, clone::Direction::Read, prompts, line, ports, {});
        window.exec();
    }
    unmapPort(78);
    ASSERT_EQ(prompts.asked.size(), 2u);
    const std::string notThere = gone.string() + " is not there: the cable may be unplugged.";
    // The first box, about the open error, must already carry the diagnosis; the question that
    // follows repeats it with the advice.
    EXPECT_NE(prompts.asked[0].text.toStdString().find(notThere), std::string::npos)
        << prompts.asked[0].text.toStdString();
    // The question keeps its words, the cause and the diagnosis follow.
    EXPECT_EQ(prompts.asked[1].text.toStdString(),
              "Check Connection. Retry or Cancel?\nCause: the port could not be opened (No such "
              "file or directory).\n\n" +
                  notThere + " Plug it in and choose the port again.");
}

// Another program on our end of a pseudo-terminal: the "?" table and the
// retry question say so, as they do for a USB adapter.
TEST(PortCheck, APseudoTerminalAnotherProgramHoldsIsShownHeld) {
    test::PseudoTerminal pty;
    ASSERT_GE(pty.master, 0);
    // A child process, shown as "sleep", that keeps the slave side open. Its pid is part of the
    // expected messages.
    test::SlaveHolder other(pty.slave);
    ASSERT_GT(other.pid, 0);
    const std::string pid = std::to_string(other.pid);
    const std::string held =
        "sleep (pid " + pid + ") has " + pty.slave + " open. Close it and try again.";

    mapPort(79, QString::fromStdString(pty.slave), false);
    // Gathered while the child holds the terminal; the dialog further down just displays these
    // rows.
    const std::vector<PortCheckRow> rows = checkComputerPorts(79);
    AppState state = test::startedState(0);
    state.portNumber = 79;
    test::ScriptedPrompts prompts;
    prompts.answers = {PromptAnswer::Cancel};
    // Starts as the opposite of the scripted answer, so the Cancel checked at the end must have
    // come from the window.
    RetryAnswer answer = RetryAnswer::Retry;
    {
        QtSerialLine line;
        test::FixedPortList ports({""});
        TransferWindow window(state, clone::Direction::Read, prompts, line, ports, {});
        // Calls the question directly, without running a transfer, so the text contains no cause
        // line, just the question and the holder.
        answer = window.showRetryQuestion({"Check Connection. Retry or Cancel?", "Error"});
    }
    unmapPort(79);

    // Found by number because the computer's own ports may be listed as well and shift the
    // position.
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [](const PortCheckRow& r) { return r.number == 79; });
    ASSERT_NE(row, rows.end());
    const int r = static_cast<int>(row - rows.begin());
    PortCheckDialog dialog(rows, {}, 0);
    // Column 2 is the adapter and column 5 the state, as in the full row of the table test above.
    EXPECT_EQ(dialog.portTable->item(r, 2)->text(), "pseudo-terminal");
    EXPECT_EQ(dialog.portTable->item(r, 5)->text().toStdString(),
              "in use by sleep (pid " + pid + ")");
    EXPECT_TRUE(dialog.findingsText->toPlainText().contains(
        QString::fromStdString("COM79  " + pty.slave + "\n  " + held)))
        << dialog.findingsText->toPlainText().toStdString();

    EXPECT_EQ(answer, RetryAnswer::Cancel);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text.toStdString(), "Check Connection. Retry or Cancel?\n\n" + held);
}

// rv47ctl waits for a radio that never answers, with the port open and
// locked, until it is stopped.
pid_t startWaitingRv47ctl(const std::string& port, const test::TempDir& dir) {
    std::vector<std::string> all{RV47CTL_PATH, "read", "--port",
                                 port,         "-o",   (dir / "radio.tw").string(),
                                 "--retries",  "9999"};
    // Holds pointers into the strings of all, so that vector must stay unchanged until the spawn.
    // The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's descriptor 2 to a file, which the test prints if the handshake never
    // comes.
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno; pid counts only when the
    // result is 0.
    const int rc = posix_spawn(&pid, RV47CTL_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

TEST(PortCheck, AQtLockErrorNamesTheLockFileAndItsHolder) {
    test::PseudoTerminal pty;
    ASSERT_GE(pty.master, 0);
    test::TempDir dir;
    const pid_t other = startWaitingRv47ctl(pty.slave, dir);
    ASSERT_GT(other, 0);
    // Its handshake on the line: it has the port, and the lock.
    pollfd sent{pty.master, POLLIN, 0};
    // Waits up to a minute for something to read on the master side. The result is kept and not
    // asserted here, so that the child is stopped first in either case.
    const bool handshake = poll(&sent, 1, 60000) == 1;

    mapPort(80, QString::fromStdString(pty.slave), false);
    AppState state = test::startedState(0);
    state.portNumber = 80;
    test::ScriptedPrompts prompts;
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Cancel}; // the port error, the question
    // Without the handshake the child may not hold the lock yet, and the window would meet a
    // different error, so it is not opened.
    if (handshake) {
        QtSerialLine line;
        test::FixedPortList ports({""});
        TransferWindow window(state, clone::Direction::Read, prompts, line, ports, {});
        window.exec();
    }
    unmapPort(80);
    // Ends the child once the window is done: the messages were built while it still held the port
    // and the lock.
    test::stopChild(other);
    ASSERT_TRUE(handshake) << test::readText(dir / "stderr");

    ASSERT_EQ(prompts.asked.size(), 2u);
    const std::string box = prompts.asked[0].text.toStdString();
    // For /dev/pts/5, substr(5, 3) is "pts" and substr(9) is "5", giving LCK..pts_5.
    const std::string lock = "LCK.." + pty.slave.substr(5, 3) + "_" + pty.slave.substr(9);
    const std::string holder = "rv47ctl (pid " + std::to_string(other) + ") has " + pty.slave +
                               " open and holds its lock file ";
    EXPECT_NE(box.find("Permission error while locking the device"), std::string::npos) << box;
    EXPECT_NE(box.find(holder), std::string::npos) << box;
    EXPECT_NE(box.find("/" + lock + ". Close it and try again."), std::string::npos) << box;
    // The holder must be named in the question too, not just in the error box before it.
    EXPECT_NE(prompts.asked[1].text.toStdString().find(holder), std::string::npos)
        << prompts.asked[1].text.toStdString();
}

// The scan after a failed handshake: a free pseudo-terminal the user mapped
// is tried; one that another program holds, and the computer's own UARTs,
// are not; the question says which.
TEST(PortCheck, TheScanTriesOnlyPortsThatCanBeACableAndNoOtherProgramHolds) {
    test::PseudoTerminal silent;
    test::PseudoTerminal taken;
    ASSERT_GE(silent.master, 0);
    ASSERT_GE(taken.master, 0);
    test::SlaveHolder other(taken.slave);
    ASSERT_GT(other.pid, 0);
    mapPort(81, QString::fromStdString(silent.slave), false);
    mapPort(82, QString::fromStdString(taken.slave), false);
    // The two texts as the scan writes them: a port that is tried is named plainly, one that is
    // passed over carries its reason in brackets.
    const std::string tried = "COM81  " + silent.slave;
    const std::string skipped =
        "COM82  " + taken.slave + " (in use by sleep (pid " + std::to_string(other.pid) + "))";

    CablePortList list(0);
    // Fills both lists that are checked: the returned names, and the ports set aside, which
    // passedOver() gives afterwards.
    const std::vector<std::string> names = list.listPorts();
    const QList<SerialPortEntry> present = presentSerialPorts();
    EXPECT_NE(std::find(names.begin(), names.end(), tried), names.end());
    EXPECT_NE(std::find(list.passedOver().begin(), list.passedOver().end(), skipped),
              list.passedOver().end());
    // Depends on the machine: where no /dev/ttyS port is present, the loop checks nothing.
    for (const SerialPortEntry& e : present) {
        if (!e.path.startsWith(QStringLiteral("/dev/ttyS")))
            continue;
        const std::string uart = e.listText().toStdString();
        EXPECT_EQ(std::find(names.begin(), names.end(), uart), names.end()) << uart;
        EXPECT_NE(std::find(list.passedOver().begin(), list.passedOver().end(),
                            uart + " (not a USB serial adapter)"),
                  list.passedOver().end())
            << uart;
    }

    // Through the transfer window: the radio on COM81 does not answer, the
    // scan tries COM81 only, and the question names what it tried.
    AppState state = test::startedState(0);
    state.portNumber = 81;
    test::ScriptedPrompts prompts;
    // Retry leads to a second failed attempt and a second question, which Cancel then ends.
    prompts.answers = {PromptAnswer::Retry, PromptAnswer::Cancel};
    std::vector<std::string> panels;
    {
        TransferWindowHooks hooks;
        hooks.setPortPanel = [&](const std::string& text) { panels.push_back(text); };
        // Takes no line or port list from the test, unlike the windows above, so the scan works on
        // the ports mapped here.
        TransferWindow window(state, clone::Direction::Read, prompts, hooks);
        window.exec();
    }
    unmapPort(81);
    unmapPort(82);

    // Every port the scan moved to is on the status bar; then the port goes back.
    EXPECT_FALSE(panels.empty());
    for (const std::string& panel : panels)
        EXPECT_EQ(panel, "COM81");
    ASSERT_EQ(prompts.asked.size(), 2u);
    const std::string question = prompts.asked[0].text.toStdString();
    // Pins the order: a blank line after the question, the ports tried, then those not tried. The
    // skipped port is looked for separately because the computer may add others.
    EXPECT_NE(question.find("\n\nPorts tried: " + tried + ".\nNot tried: "), std::string::npos)
        << question;
    EXPECT_NE(question.find(skipped), std::string::npos) << question;
    // After Retry the scan has no port left to try, and says nothing of it.
    const std::string again = prompts.asked[1].text.toStdString();
    // The lower-case "tried" occurs in both "Ports tried" and "Not tried", so one search rules out
    // both lines.
    EXPECT_EQ(again.find("tried"), std::string::npos) << again;
}

} // namespace
} // namespace rv47
