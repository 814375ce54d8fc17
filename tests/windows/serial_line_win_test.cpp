// The Windows serial line on a Wine COM port whose far end is the Linux radio
// simulator (scripts/test-windows sets it up and names the port and the
// memory the simulator started with); without them the line tests skip.

#include "link/clone_protocol.h"
#include "link/clone_transfer.h"
#include "link/port_list_qt.h"
#include "link/serial_line_win.h"
#include "test_data.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace rv47 {
namespace {

class NoPorts : public PortList {
public:
    std::vector<std::string> listPorts() override { return {std::string()}; }
};

// Answers every question with Cancel and remembers how the transfer ended.
class QuietUser : public TransferUser {
public:
    explicit QuietUser(QEventLoop& loop) : loop_(loop) {}
    std::string portError;
    bool completed = false;

    void setTitle(const std::string&) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void setPercentText(const std::string&) override {}
    void setPortPanel(const std::string&) override {}
    void showPortError(const TransferMessage& m) override { portError = m.text; }
    CloneTransfer* machine = nullptr;
    void askRetry(const TransferMessage&) override {
        // From the event loop, once the handler that asked has returned.
        QTimer::singleShot(0, &loop_, [this] { machine->answerRetry(RetryAnswer::Cancel); });
    }
    void showCompleted(const TransferMessage&) override { completed = true; }
    void showPartlyWritten(const TransferMessage&) override {}
    void readApplied() override {}
    void closeWindow() override { loop_.quit(); }

private:
    QEventLoop& loop_;
};

int simulatorPort() {
    const char* port = std::getenv("RV47_TEST_COM_PORT");
    return port && *port ? std::atoi(port) : 0;
}

// One transfer on COM<port> through the real line, to its end.
bool transfer(AppState& state, clone::Direction direction) {
    QEventLoop loop;
    QtSerialLine line;
    QtTransferTimer sendTimer;
    QtTransferTimer waitTimer;
    QtTransferTimer quietLimitTimer;
    NoPorts ports;
    QuietUser user(loop);
    state.portNumber = simulatorPort();
    CloneTransfer machine(state, direction, line, {sendTimer, waitTimer, quietLimitTimer}, ports,
                          user);
    user.machine = &machine;
    machine.start();
    if (machine.outcome() == CloneTransfer::Outcome::Running)
        loop.exec();
    EXPECT_EQ(user.portError, "");
    return user.completed && machine.outcome() == CloneTransfer::Outcome::Completed;
}

TEST(WindowsSerialLine, ReadAndWriteThroughAComPortMoveTheRadiosMemory) {
    if (simulatorPort() == 0)
        GTEST_SKIP() << "no simulator on a COM port (RV47_TEST_COM_PORT)";
    const auto memory = test::readBytes(std::getenv("RV47_TEST_RADIO_MEMORY"));
    ASSERT_EQ(memory.size(), kImageSize);

    AppState state;
    ASSERT_TRUE(transfer(state, clone::Direction::Read));
    // Every row the read moved holds the radio's bytes exactly.
    const std::vector<int> rows = clone::readOrder(state.channelCount());
    ASSERT_GT(rows.size(), 9u);
    for (int r : rows)
        EXPECT_TRUE(std::equal(state.image.row(r).begin(), state.image.row(r).end(),
                               memory.begin() + r * 16))
            << "row " << r;

    // A changed channel written and read again.
    AppState written = state;
    written.image.at(2, 0) ^= 0x01;
    ASSERT_TRUE(transfer(written, clone::Direction::Write));
    AppState again;
    ASSERT_TRUE(transfer(again, clone::Direction::Read));
    EXPECT_TRUE(std::ranges::equal(again.image.row(2), written.image.row(2)));
    EXPECT_TRUE(std::ranges::equal(again.image.row(3), state.image.row(3)));
}

TEST(WindowsSerialLine, SaysWhatWindowsCanTellOfAPortThatDoesNotOpen) {
    QtSerialLine line;
    std::string error;
    EXPECT_FALSE(line.openPath(QStringLiteral("COM231"), "9600,N,8,2", error));
    EXPECT_NE(error.find("COM231 is not there"), std::string::npos) << error;
    EXPECT_FALSE(line.isOpen());

    // A port held by another program ("Another program has COM5 open") is
    // refused by Windows; Wine lets a second opener have it, so that case
    // is not tried here.
}

TEST(WindowsSerialLine, RefusesLineSettingsItCannotRead) {
    LineSettings s;
    ASSERT_TRUE(parseLineSettings("9600,N,8,2", s));
    EXPECT_EQ(s.baudRate, 9600);
    EXPECT_EQ(s.parity, 0);   // NOPARITY
    EXPECT_EQ(s.stopBits, 2); // TWOSTOPBITS
    ASSERT_TRUE(parseLineSettings("4800,e,7,1", s));
    EXPECT_EQ(s.parity, 2);   // EVENPARITY
    EXPECT_EQ(s.stopBits, 0); // ONESTOPBIT
    for (const char* bad : {"", "9600,N,8", "9600,X,8,2", "0,N,8,2", "9600,N,9,2", "9600,N,8,3"})
        EXPECT_FALSE(parseLineSettings(bad, s)) << bad;
}

} // namespace
} // namespace rv47
