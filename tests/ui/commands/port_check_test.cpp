// The port doctor where the user meets it: the port dialog's "?" button and
// its table, the message of a port that cannot be opened.

#include "commands_test_support.h"

#include "link/port_doctor.h"
#include "link/port_list_qt.h"
#include "link/serial_line.h"
#include "port_doctor_fixture.h"
#include "scripted_prompts.h"
#include "test_data.h"
#include "ui/transfer/frm_clone.h"
#include "ui/transfer/frm_com_port.h"
#include "ui/transfer/port_check_dialog.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

namespace rv47 {
namespace {

namespace fs = std::filesystem;

doctor::SystemView fakeSystem() {
    return test::fakeDoctorSystem();
}

TEST(PortCheck, ThePortDialogOffersTheCheckOnlyWhenGiven) {
    AppState state = test::startedState(0);
    test::FixedPortList ports({"COM3"});
    frmComPort dialog(state, ports, {});
    EXPECT_FALSE(dialog.cmdCheck->isVisibleTo(&dialog));
    int checks = 0;
    dialog.setPortCheck([&] { ++checks; });
    EXPECT_TRUE(dialog.cmdCheck->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.cmdCheck->toolTip(), "What stands in the way of each port");
    // The button sits inside the dialog, right of the box.
    EXPECT_TRUE(dialog.rect().contains(dialog.cmdCheck->geometry()));
    EXPECT_GE(dialog.cmdCheck->geometry().left(), dialog.Combo1->geometry().right());
    dialog.cmdCheck->click();
    EXPECT_EQ(checks, 1);
}

TEST(PortCheck, TheTableShowsEachPortAndWhatStandsInItsWay) {
    const doctor::SystemView system = fakeSystem();
    const doctor::UserIdentity bob{1000, "bob", {1000}};
    doctor::DeviceProbe closed;
    closed.exists = true;
    closed.groupId = 20;
    closed.mode = 0660;
    closed.identity = test::deviceNode("0:6", "188:0");
    doctor::DeviceProbe open = closed;
    open.accessible = true;
    open.identity = test::deviceNode("0:6", "188:3");
    const std::vector<PortCheckRow> rows = {
        {33, "/dev/ttyUSB0", doctor::checkPort("/dev/ttyUSB0", closed, system, bob)},
        {34, "/dev/ttyUSB3", doctor::checkPort("/dev/ttyUSB3", open, system, bob)},
    };
    PortCheckDialog d(rows, doctor::systemFindings(system, "1a86:7523"), 0);

    ASSERT_EQ(d.tblPorts->rowCount(), 2);
    QStringList first;
    for (int c = 0; c < d.tblPorts->columnCount(); ++c)
        first << d.tblPorts->item(0, c)->text();
    EXPECT_EQ(first, (QStringList{"COM33", "/dev/ttyUSB0", "CH340", "ch341-uart", "1a86:7523",
                                  "no permission"}));
    EXPECT_EQ(d.tblPorts->item(1, 2)->text(), "FTDI");
    const QString text = d.txtFindings->toPlainText();
    EXPECT_TRUE(text.startsWith("COM33  /dev/ttyUSB0\n  Your user bob is not in the group "
                                "\"dialout\""))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\n      sudo usermod -aG dialout bob\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("ModemManager (pid 812) has /dev/ttyUSB0 open."));
    EXPECT_TRUE(text.contains("ENV{ID_MM_DEVICE_IGNORE}=\"1\""));
    EXPECT_TRUE(d.txtFindings->isReadOnly());

    PortCheckDialog clean({}, {}, 1);
    EXPECT_EQ(clean.txtFindings->toPlainText(), "这些串口没有发现问题。");
}

TEST(PortCheck, APortThatCannotBeOpenedSaysWhatIsWrongHere) {
    test::TempDir dir;
    const fs::path gone = dir / "ttyUSB0";
    QtSerialLine line;
    std::string error;
    EXPECT_FALSE(line.openPath(QString::fromStdString(gone.string()), "9600,N,8,2", error));
    EXPECT_NE(error.find(gone.string() + " is not there: the cable may be unplugged."),
              std::string::npos)
        << error;

    // The current port's device is checked even when it is not listed.
    mapPort(77, QString::fromStdString(gone.string()), false);
    const std::vector<PortCheckRow> rows = checkComputerPorts(77);
    unmapPort(77);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().number, 77);
    EXPECT_EQ(doctor::stateText(rows.back().check, 0), "not there");
}

TEST(PortCheck, ARadioThatDoesNotAnswerGetsTheDiagnosisWithTheQuestion) {
    test::TempDir dir;
    const fs::path gone = dir / "ttyUSB0";
    mapPort(78, QString::fromStdString(gone.string()), false);
    AppState state = test::startedState(0);
    state.PortNumber = 78;
    state.TransferDirection = 0;
    test::ScriptedPrompts prompts;
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Cancel}; // the port error, the question
    QtSerialLine line;
    test::FixedPortList ports({""});
    {
        frmclone window(state, prompts, line, ports, {});
        window.exec();
    }
    unmapPort(78);
    ASSERT_EQ(prompts.asked.size(), 2u);
    const std::string notThere = gone.string() + " is not there: the cable may be unplugged.";
    EXPECT_NE(prompts.asked[0].text.toStdString().find(notThere), std::string::npos)
        << prompts.asked[0].text.toStdString();
    // The question keeps its words, the diagnosis follows.
    EXPECT_EQ(prompts.asked[1].text.toStdString(), "Check Connection. Retry or Cancel?\n\n" +
                                                       notThere +
                                                       " Plug it in and choose the port again.");
}

} // namespace
} // namespace rv47
