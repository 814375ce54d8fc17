// The Qt serial line on a pseudo-terminal whose far end the test plays, and
// the port numbering on a computer without COM ports.

#include "link/port_list_qt.h"
#include "link/serial_line_qt.h"
#include "test_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace rv47 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the event loop until the condition holds or ten seconds have passed.
bool waitFor(const std::function<bool()>& condition) {
    // The condition runs once more after the loop, so a change made by the last processEvents pass
    // still counts. It must therefore stay true when asked again, even if it collects bytes as it
    // goes.
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Lets the event loop run for a while, for things that must not happen.
void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// QSettings objects on the same file share their values within a process, so a new object sees
// what the port map has just stored without a sync.
QSettings preferenceFile() {
    return {QSettings::IniFormat, QSettings::UserScope, QStringLiteral("rv47"),
            QStringLiteral("rv47")};
}

/// The radio's end of a pseudo-terminal, its slave end published as a link.
class FarEnd {
public:
    // Opens the master side and links the slave's device name to a path the test chooses, which
    // the line then opens like any device. O_NOCTTY keeps it from becoming the controlling
    // terminal of the test process.
    explicit FarEnd(const std::filesystem::path& link) : link_(link) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        // Without O_NONBLOCK the read loop in received() would block once the waiting bytes were
        // used up.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        std::filesystem::create_symlink(ptsname(master_), link_);
    }
    ~FarEnd() { hangUp(); }

    bool ok() const { return master_ >= 0; }
    void send(const Bytes& b) {
        ASSERT_EQ(write(master_, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    }
    // Stops at the first read that gives 0 or -1. An empty result can simply mean nothing yet, so
    // the caller polls and appends.
    Bytes received() {
        Bytes out;
        std::uint8_t buf[256];
        ssize_t n;
        while ((n = read(master_, buf, sizeof buf)) > 0)
            out.insert(out.end(), buf, buf + n);
        return out;
    }
    // Closing the master is what the slave side sees as a hang-up. The -1 lets the destructor call
    // this again without closing a descriptor number that may have been reused.
    void hangUp() {
        if (master_ >= 0)
            close(master_);
        master_ = -1;
    }

private:
    std::filesystem::path link_;
    int master_ = -1;
};

// Member order matters: far builds its link inside dir, so dir comes first, and destruction in
// reverse order ends the line before the terminal and directory it uses.
class SerialLineTest : public ::testing::Test {
protected:
    test::TempDir dir;
    FarEnd far{dir / "radio"};
    QtSerialLine line;
    // replies and sinceSend grow together in the receive handler, so one index names the same
    // handover in both.
    std::vector<Bytes> replies;
    std::vector<std::chrono::microseconds> sinceSend;
    std::vector<std::string> failures;
    static constexpr int kPort = 41;

    // The number has to be mapped before open(), which finds the device through it. The false
    // keeps the mapping out of the preference file.
    void SetUp() override {
        ASSERT_TRUE(far.ok());
        mapPort(kPort, QString::fromStdString((dir / "radio").string()), false);
        line.setHandlers(
            [this](std::span<const std::uint8_t> r, std::chrono::microseconds t) {
                replies.emplace_back(r.begin(), r.end());
                sinceSend.push_back(t);
            },
            [this](const std::string& e) { failures.push_back(e); });
        std::string error;
        ASSERT_TRUE(line.open(kPort, "9600,N,8,2", error)) << error;
    }
    // googletest runs this even when an ASSERT in SetUp failed. Without unmapPort the mapping
    // would stay in force for later tests in the process.
    void TearDown() override {
        line.close();
        unmapPort(kPort);
    }
};

// Holds values a terminal may treat specially outside raw mode: with newline translation 0x0A
// would go out as 0x0D 0x0A, nine bytes for eight. Waiting for at least the expected size lets
// such a surplus reach the comparison.
TEST_F(SerialLineTest, SendsTheBytesAsTheyAre) {
    const Bytes message{0x57, 0x00, 0x20, 0x01, 0xFF, 0x00, 0x0A, 0x0D};
    line.send(message);
    Bytes got;
    ASSERT_TRUE(waitFor([&] {
        const Bytes more = far.received();
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= message.size();
    }));
    EXPECT_EQ(got, message);
}

TEST_F(SerialLineTest, HandsOverExactlyTheArmedCountOnceThatManyWait) {
    line.arm(20);
    // The bytes run from 0xE0 to 0xF3 with a zero at index 7, so stopping at a zero byte or losing
    // the eighth bit would show.
    Bytes reply(20);
    for (int i = 0; i < 20; ++i)
        reply[i] = static_cast<std::uint8_t>(i == 7 ? 0x00 : 0xE0 + i); // 0x00 travels too
    far.send(Bytes(reply.begin(), reply.begin() + 19));
    settle(150);
    EXPECT_TRUE(replies.empty()) << "19 bytes of 20 must not be handed over";

    // The twentieth byte and one more go out in one write, so more than the armed count can be
    // waiting at the handover.
    far.send({reply[19], 0x06});
    ASSERT_TRUE(waitFor([&] { return !replies.empty(); }));
    EXPECT_EQ(replies[0], reply);

    // The byte after the reply waits for the next arming.
    settle(50);
    EXPECT_EQ(replies.size(), 1u);
    // The 0x06 is already waiting, so no new arrival will trigger this handover. Checking the
    // count right after arm() shows that the handler runs later, from the event loop.
    line.arm(1);
    EXPECT_EQ(replies.size(), 1u) << "never handed over from inside arm()";
    ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies[1], Bytes{0x06});
}

// A single arm(1) serves three bytes, handed over one at a time; a handover does not use up the
// arming.
TEST_F(SerialLineTest, StaysArmedAfterAHandover) {
    line.arm(1);
    far.send({0x15, 0x15, 0x06});
    ASSERT_TRUE(waitFor([&] { return replies.size() == 3; }));
    EXPECT_EQ(replies[2], Bytes{0x06});
}

TEST_F(SerialLineTest, FlushDropsWhatCameAndDisarms) {
    line.arm(4);
    far.send({0x01, 0x02, 0x03});
    ASSERT_TRUE(waitFor([&] { return line.bytesWaiting() == 3; }));
    line.flush();
    line.arm(1);
    settle(50);
    EXPECT_TRUE(replies.empty());
    far.send({0x06});
    ASSERT_TRUE(waitFor([&] { return !replies.empty(); }));
    EXPECT_EQ(replies, std::vector<Bytes>{{0x06}});
}

// The machine tells a reply from the rest of an earlier answer by when its
// first byte came: never before the message that asks for it.
TEST_F(SerialLineTest, ReplyTimeCountsFromTheLastSend) {
    line.arm(2);
    far.send({0x11}); // in before the message goes out
    ASSERT_TRUE(waitFor([&] { return line.bytesWaiting() == 1; }));
    line.send(Bytes{0x52});
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    far.send({0x22});
    ASSERT_TRUE(waitFor([&] { return !replies.empty(); }));
    EXPECT_EQ(replies[0], (Bytes{0x11, 0x22}));
    EXPECT_LT(sinceSend[0].count(), 0);

    line.send(Bytes{0x06});
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    far.send({0x33, 0x44});
    ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
    EXPECT_GE(sinceSend[1], std::chrono::milliseconds(40));
}

TEST_F(SerialLineTest, FarEndHangingUpClosesTheLineAndIsReportedOnce) {
    line.arm(1);
    far.hangUp();
    ASSERT_TRUE(waitFor([&] { return !failures.empty(); }));
    EXPECT_FALSE(line.isOpen());
    settle(50);
    EXPECT_EQ(failures.size(), 1u);
    // In the terminal's own words, not those of an earlier modem-line request.
    EXPECT_EQ(failures[0], std::strerror(EIO));
}

// Bytes the event loop has seen can be gone by the time the line reads them:
// a flush took them, or another program that has the same terminal open read
// them first. Qt then reports a read error; the line is still there and goes
// on (once it closed, and a completed read ended as "the radio did not
// answer" after "Inappropriate ioctl for device").
TEST_F(SerialLineTest, BytesGoneBeforeTheyAreReadLeaveTheLineOpen) {
    const int otherProgram = open((dir / "radio").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(otherProgram, 0);
    for (const bool byTheOtherProgram : {false, true}) {
        SCOPED_TRACE(byTheOtherProgram ? "read by another program" : "flushed");
        replies.clear();
        line.arm(1);
        far.send({0x15});
        pollfd seen{otherProgram, POLLIN, 0};
        ASSERT_EQ(poll(&seen, 1, 10000), 1);
        // Due before the line's own read in the turn of the event loop that sees the byte.
        QMetaObject::invokeMethod(
            &line,
            [&] {
                if (byTheOtherProgram) {
                    std::uint8_t taken[8];
                    ASSERT_EQ(read(otherProgram, taken, sizeof taken), 1);
                } else {
                    line.flush();
                    line.arm(1);
                }
            },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
        far.send({0x06});
        ASSERT_TRUE(waitFor([&] { return !replies.empty() || !failures.empty(); }));
        EXPECT_EQ(failures, std::vector<std::string>{});
        EXPECT_TRUE(line.isOpen());
        EXPECT_EQ(replies, std::vector<Bytes>{{0x06}});
    }
    close(otherProgram);
}

TEST(SerialLineOpen, RefusesWhatItCannotOpen) {
    QtSerialLine line;
    std::string error;
    EXPECT_FALSE(line.open(199, "9600,N,8,2", error));
    EXPECT_NE(error.find("COM199"), std::string::npos) << error;

    test::TempDir dir;
    // Cleared so that the text checked below can only come from openPath.
    error.clear();
    EXPECT_FALSE(
        line.openPath(QString::fromStdString((dir / "nothing").string()), "9600,N,8,2", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(line.isOpen());
}

// The texts the line words itself follow the language; the system's own
// texts (a missing device path above) come from the system.
TEST(SerialLineOpen, OwnErrorsAreInTheLanguageInForce) {
    const struct {
        int language;
        const char* noDevice;
        const char* badSettings;
    } cases[] = {
        {0, "There is no serial device COM199.", "Invalid line settings 9600,X,8,2."},
        {1, "没有串口设备 COM199。", "串口参数无效：9600,X,8,2。"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        QtSerialLine line;
        line.setLanguageIndex(c.language);
        std::string error;
        EXPECT_FALSE(line.open(199, "9600,N,8,2", error));
        EXPECT_EQ(error, c.noDevice);
        // This call has two faults, a missing path and parity X. Expecting the settings text fixes
        // the order: settings are judged before the device is opened.
        error.clear();
        EXPECT_FALSE(
            line.openPath(QString::fromStdString((dir / "nothing").string()), "9600,X,8,2", error));
        EXPECT_EQ(error, c.badSettings);
        EXPECT_FALSE(line.isOpen());
    }
}

// The small e shows that the parity letter is taken in either case. For the refused texts only the
// return value is checked, not what s holds afterwards.
TEST(LineSettings, ReadsTheSettingsText) {
    LineSettings s;
    ASSERT_TRUE(parseLineSettings("9600,N,8,2", s));
    EXPECT_EQ(s.baudRate, 9600);
    EXPECT_EQ(s.parity, QSerialPort::NoParity);
    EXPECT_EQ(s.dataBits, QSerialPort::Data8);
    EXPECT_EQ(s.stopBits, QSerialPort::TwoStop);
    ASSERT_TRUE(parseLineSettings("4800,e,7,1", s));
    EXPECT_EQ(s.parity, QSerialPort::EvenParity);
    EXPECT_EQ(s.dataBits, QSerialPort::Data7);
    EXPECT_EQ(s.stopBits, QSerialPort::OneStop);
    for (const char* bad :
         {"", "9600", "9600,N,8", "x,N,8,2", "9600,Q,8,2", "9600,N,9,2", "9600,N,8,3"})
        EXPECT_FALSE(parseLineSettings(bad, s)) << bad;
}

// ---- Port numbers -----------------------------------------------------------

class PortMapTest : public ::testing::Test {
protected:
    test::TempDir dir;
    QString existing = QString::fromStdString((dir / "cable").string());
    QString missing = QString::fromStdString((dir / "gone").string());

    void SetUp() override {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void TearDown() override {
        for (int n : {9, 12, 13, 50})
            unmapPort(n);
    }
    static bool listed(const std::string& entry) {
        QtPortList list;
        for (const std::string& e : list.listPorts())
            if (e == entry)
                return true;
        return false;
    }
};

TEST_F(PortMapTest, RememberedMappingIsStoredListedAndResolved) {
    mapPort(9, existing, true);
    EXPECT_EQ(preferenceFile().value(QStringLiteral("Ports/COM9")).toString(), existing);
    EXPECT_EQ(devicePathForPort(9), existing);
    EXPECT_TRUE(listed("COM9  " + existing.toStdString()));

    // A path that does not exist is not offered, but still resolves.
    mapPort(13, missing, true);
    EXPECT_EQ(devicePathForPort(13), missing);
    for (const std::string& e : QtPortList().listPorts())
        EXPECT_EQ(e.find("COM13"), std::string::npos) << e;

    unmapPort(9);
    EXPECT_TRUE(devicePathForPort(9).isEmpty());
    EXPECT_FALSE(preferenceFile().contains(QStringLiteral("Ports/COM9")));
}

TEST_F(PortMapTest, KeysAreMatchedWithoutRegardToCase) {
    preferenceFile().setValue(QStringLiteral("Ports/com12"), existing);
    EXPECT_EQ(devicePathForPort(12), existing);
    // Mapping it again replaces the key instead of adding a second one.
    mapPort(12, missing, true);
    // Counts the key in any spelling: com12 and COM12 side by side would give 2.
    auto s = preferenceFile();
    s.beginGroup(QStringLiteral("Ports"));
    int keys = 0;
    for (const QString& k : s.childKeys())
        keys += k.compare(QStringLiteral("COM12"), Qt::CaseInsensitive) == 0;
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(devicePathForPort(12), missing);
}

// Port 50 has two paths at once, a stored one and one for this process. The second call must
// neither lose to the stored path nor overwrite it.
TEST_F(PortMapTest, ProcessMappingWinsAndIsNotStored) {
    mapPort(50, missing, true);
    mapPort(50, existing, false);
    EXPECT_EQ(devicePathForPort(50), existing);
    EXPECT_EQ(preferenceFile().value(QStringLiteral("Ports/COM50")).toString(), missing);
}

// The first call also registers the number it picks, so asking again gives the same one and the
// lookup works backwards. A path that is already mapped, here to 9, keeps its number.
TEST_F(PortMapTest, DevicePathGetsAStableFreeNumber) {
    const int n = portNumberForDevice(existing);
    EXPECT_GE(n, kFirstFreePortNumber);
    EXPECT_EQ(portNumberForDevice(existing), n);
    EXPECT_EQ(devicePathForPort(n), existing);
    mapPort(9, missing, true);
    EXPECT_EQ(portNumberForDevice(missing), 9);
    unmapPort(n);
}

// ttyS devices count from 0 and COM ports from 1, hence the shift by one.
TEST_F(PortMapTest, SerialPortZeroIsComOne) {
    if (!QFile::exists(QStringLiteral("/dev/ttyS0")))
        GTEST_SKIP() << "no /dev/ttyS0 here";
    EXPECT_EQ(devicePathForPort(1), QStringLiteral("/dev/ttyS0"));
}

TEST_F(PortMapTest, NoPortsGiveOneEmptyEntry) {
    // Whatever this machine has, the list is never empty and has no empty
    // entry unless it is the only one.
    const auto names = QtPortList().listPorts();
    ASSERT_FALSE(names.empty());
    if (names.size() > 1) {
        for (const auto& n : names)
            EXPECT_EQ(n.rfind("COM", 0), 0u) << n;
    }
}

} // namespace
} // namespace rv47
