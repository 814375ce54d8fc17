// Reading and writing the radio through the transfer window, end to end: the
// real serial line and timers against the radio simulator on a
// pseudo-terminal, mapped to a port number in the test's settings folder.

#include "commands_test_support.h"
#include "radio_sim_process.h"

#include "link/clone_protocol.h"
#include "link/serial_line_qt.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/settings.h"
#include "scripted_prompts.h"
#include "ui/file_commands.h"
#include "ui/transfer/transfer_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace rv47 {
namespace {

using test::RadioSimProcess;
using test::ScriptedPrompts;

// The fixture, the simulators and the port lists built below share this number. Some expected
// texts spell it out as "COM9", so a new value means changing those literals as well.
constexpr int kSimPort = 9;

// Turns the simulator's raw memory into an image that can be compared by row. The size check is an
// EXPECT because gtest's ASSERT macros need a function returning void. The copy is therefore
// capped at the smaller size, and memory of the wrong length fails the test without running past
// either buffer.
RadioImage imageOf(const std::vector<std::uint8_t>& memory) {
    RadioImage image;
    EXPECT_EQ(memory.size(), kImageSize);
    std::copy_n(memory.begin(), std::min(memory.size(), kImageSize), image.bytes().begin());
    return image;
}

// Compares only the listed rows and returns the numbers of those that differ, in the order given.
// An empty result means that all of them match, but also that the list was empty, so a caller has
// to know that its list holds something.
std::vector<int> differingRows(const RadioImage& a, const RadioImage& b,
                               const std::vector<int>& rows) {
    std::vector<int> differ;
    // The three-iterator form of std::equal takes its length from the row of the first image and
    // relies on the second image's row being at least as long.
    for (int r : rows)
        if (!std::equal(a.row(r).begin(), a.row(r).end(), b.row(r).begin()))
            differ.push_back(r);
    return differ;
}

/// The window's side of a transfer, as MainWindow wires it.
struct MainWindowSide {
    int readsApplied = 0;
    std::vector<std::string> panels;
    TransferWindowHooks hooks() {
        return {[this] { ++readsApplied; },
                [this](const std::string& text) { panels.push_back(text); }};
    }
};

class TransferWindowTest : public ::testing::Test {
protected:
    AppState state = test::startedState(0);
    ScriptedPrompts prompts;
    MainWindowSide window;

    void SetUp() override { state.portNumber = kSimPort; }

    CloneTransfer::Outcome read() { return readFromRadio(state, prompts, window.hooks(), nullptr); }
    CloneTransfer::Outcome write() { return writeToRadio(state, prompts, window.hooks(), nullptr); }
};

TEST_F(TransferWindowTest, ReadFillsGridAndPanelAndMarksModified) {
    RadioSimProcess radio(kSimPort, {"--channels", "12"});
    ASSERT_TRUE(radio.ready());
    const RadioImage before = state.image;
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    ASSERT_EQ(read(), CloneTransfer::Outcome::Completed);

    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, "Read data from radio.\r\nDo you wish to continue?");
    EXPECT_EQ(prompts.asked[0].title, "");
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Question);
    EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::OkCancel);
    EXPECT_EQ(prompts.asked[1].text, "Reading completed!");
    EXPECT_EQ(prompts.asked[1].title, "RV47");
    EXPECT_EQ(prompts.asked[1].icon, PromptIcon::Information);

    // Rows 0..11 and 99..107 come from the radio; the rest stay as they were.
    const RadioImage radioImage = imageOf(radio.memory());
    const std::vector<int> moved = clone::readOrder(12);
    EXPECT_TRUE(differingRows(state.image, radioImage, moved).empty());
    std::vector<int> others;
    for (int r = 0; r < kRowCount; ++r)
        if (std::find(moved.begin(), moved.end(), r) == moved.end())
            others.push_back(r);
    EXPECT_TRUE(differingRows(state.image, before, others).empty());

    // The main window shows what was read.
    AppState expected = test::startedState(0);
    expected.image = state.image;
    loadImage(expected);
    EXPECT_EQ(state.gridRows, 13);
    EXPECT_EQ(state.channels.rows(), 13);
    EXPECT_EQ(state.channels.cell(1, col::kRxFreq), "400.12500");
    EXPECT_EQ(state.channels.cell(12, col::kRxFreq), "405.62500");
    EXPECT_EQ(state.channels, expected.channels);
    EXPECT_EQ(state.panel, expected.panel);
    EXPECT_EQ(state.caption, "RV47 Programming Software [400 - 480 MHz]  [FileName:Untitled]");
    EXPECT_TRUE(isModified(state));
    EXPECT_EQ(window.readsApplied, 1);
    EXPECT_TRUE(window.panels.empty());
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(TransferWindowTest, ReadThenEditSaveNewOpenGivesBackTheEdit) {
    RadioSimProcess radio(kSimPort, {"--channels", "5"});
    ASSERT_TRUE(radio.ready());
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    ASSERT_EQ(read(), CloneTransfer::Outcome::Completed);

    test::TempDir dir;
    FileCommandHost host{state, prompts, nullptr, {}, {}, {}, {}};
    state.channels.setCell(3, col::kRxFreq, "433.50000");
    state.channels.setCell(3, col::kTxFreq, "434.00000");
    commitEdits(state);
    const RadioImage edited = state.image;
    prompts.files = {QString::fromStdString((dir / "read.tw").string())};
    ASSERT_TRUE(saveDataFile(host));

    prompts.answers = {PromptAnswer::Ok};
    ASSERT_TRUE(newDocument(host));
    EXPECT_NE(state.channels.cell(3, col::kRxFreq), "433.50000");

    prompts.files = {QString::fromStdString((dir / "read.tw").string())};
    ASSERT_TRUE(openDataFile(host));
    EXPECT_EQ(state.image, edited);
    EXPECT_EQ(state.channels.cell(3, col::kRxFreq), "433.50000");
    EXPECT_EQ(state.channels.cell(3, col::kTxFreq), "434.00000");
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(TransferWindowTest, WriteLeavesTheRadioHoldingTheCommittedImage) {
    RadioSimProcess radio(kSimPort, {"--channels", "3"});
    ASSERT_TRUE(radio.ready());
    // 20 channels, two of them edited, one left empty.
    state.panel.combos[kChannelCountCombo] = 19;
    chooseSetting(state, kChannelCountCombo);
    state.channels.setCell(1, col::kRxFreq, "410.00000");
    state.channels.setCell(1, col::kTxFreq, "415.00000");
    state.channels.setCell(20, col::kRxFreq, "479.99375");
    state.channels.setCell(20, col::kTxFreq, "479.99375");
    commitEdits(state);
    ASSERT_EQ(state.image.at(layout::kChannelCount), 20);

    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    ASSERT_EQ(write(), CloneTransfer::Outcome::Completed);
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, "Write data to radio.\r\nDo you wish to continue?");
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Question);
    EXPECT_EQ(prompts.asked[1].text, "Writing completed!");
    EXPECT_EQ(prompts.asked[1].title, "RV47");
    EXPECT_EQ(window.readsApplied, 0);

    // The two bytes a write carries are in the image and went to the radio.
    EXPECT_EQ(state.image.at(layout::kTuningMarker), layout::kTuningMarkerValue);
    EXPECT_EQ(state.image.at(layout::kChannelCountCopy), 20);
    const RadioImage radioImage = imageOf(radio.memory());
    const std::vector<int> moved = clone::writeOrder(20);
    // An empty channel travels as one byte; the rest of its row is the radio's.
    std::vector<int> fullRows;
    for (int r : moved) {
        if (r < layout::kChannelRows && state.image.at(r, 0) == 0xFF)
            EXPECT_EQ(radioImage.at(r, 0), 0xFF) << "row " << r;
        else
            fullRows.push_back(r);
    }
    EXPECT_GE(fullRows.size(), 11u);
    EXPECT_TRUE(differingRows(state.image, radioImage, fullRows).empty());
}

// A USB adapter that re-enumerates: the port is gone for half a second after
// row 4 went out. Retry waits for it, starts over and completes.
TEST_F(TransferWindowTest, WriteWaitsForAPortThatComesBackAndCompletes) {
    RadioSimProcess radio(kSimPort, {"--channels", "3", "--fault", "vanish@8:500"});
    ASSERT_TRUE(radio.ready());
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Retry, PromptAnswer::Ok};
    EXPECT_EQ(write(), CloneTransfer::Outcome::Completed);
    ASSERT_EQ(prompts.asked.size(), 3u);
    // The port doctor's findings may follow.
    EXPECT_TRUE(prompts.asked[1].text.startsWith(
        "Check Connection. Retry or Cancel?\nCause: the line was hung up or the cable unplugged."))
        << prompts.asked[1].text.toStdString();
    EXPECT_EQ(prompts.asked[2].text, "Writing completed!");
    EXPECT_EQ(prompts.unexpected, 0);
    const std::vector<std::string> heard = radio.transcript();
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                            [](const std::string& l) { return l.find("handshake") != l.npos; }),
              2);
}

// The radio goes away after rows went out; the user cancels: the window says
// that the radio holds a partly written memory.
TEST_F(TransferWindowTest, WriteThatStopsPartWayWarnsThatTheRadioIsPartlyWritten) {
    const struct {
        int language;
        const char* title;
        const char* text;
    } cases[] = {
        {0, "Caution",
         "Writing did not complete: the radio now holds a partly written memory. Write "
         "to the radio again before you use it.\nCause: the line was hung up or the cable "
         "unplugged."},
        {1, "注意",
         "写入未完成：对讲机内的数据只写入了一部分。请在使用前重新写入对讲机。\n原因：线路已挂断或"
         "数据线已拔下。"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        RadioSimProcess radio(kSimPort, {"--channels", "3", "--hangup-after", "8"});
        ASSERT_TRUE(radio.ready());
        state.languageIndex = c.language;
        prompts.asked.clear();
        prompts.answers = {PromptAnswer::Ok, PromptAnswer::Cancel, PromptAnswer::Ok};
        EXPECT_EQ(write(), CloneTransfer::Outcome::Cancelled);
        ASSERT_EQ(prompts.asked.size(), 3u);
        EXPECT_EQ(prompts.asked[1].buttons, PromptButtons::RetryCancel);
        EXPECT_EQ(prompts.asked[2].text, QString::fromUtf8(c.text));
        EXPECT_EQ(prompts.asked[2].title, QString::fromUtf8(c.title));
        EXPECT_EQ(prompts.asked[2].icon, PromptIcon::Warning);
        EXPECT_EQ(prompts.asked[2].buttons, PromptButtons::Ok);
    }
}

TEST_F(TransferWindowTest, WriteCancelledKeepsThePreparedBytesAndSendsNothing) {
    RadioSimProcess radio(kSimPort, {"--channels", "3"});
    ASSERT_TRUE(radio.ready());
    state.image.at(layout::kTuningMarker) = 0x00;
    prompts.answers = {PromptAnswer::Cancel};
    EXPECT_EQ(write(), CloneTransfer::Outcome::Running);
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(state.image.at(layout::kTuningMarker), layout::kTuningMarkerValue);
    EXPECT_EQ(state.image.at(layout::kChannelCountCopy), 16);
    EXPECT_TRUE(isModified(state));
    EXPECT_TRUE(radio.transcript().empty());
}

TEST_F(TransferWindowTest, ReadCancelledAtTheQuestionChangesNothing) {
    RadioSimProcess radio(kSimPort, {"--channels", "3"});
    ASSERT_TRUE(radio.ready());
    state.languageIndex = 1;
    const AppState before = state;
    prompts.answers = {PromptAnswer::Cancel};
    EXPECT_EQ(read(), CloneTransfer::Outcome::Running);
    EXPECT_EQ(prompts.asked[0].text, "从对讲机读取数据。\r\n是否继续？");
    EXPECT_EQ(state.image, before.image);
    EXPECT_TRUE(radio.transcript().empty());
}

// A radio that never answers: eight handshakes on the chosen port, one on each
// listed port, then the question. Cancel puts the port back and leaves the
// document as it was.
TEST_F(TransferWindowTest, SilentRadioEndsInTheQuestionAndCancelKeepsTheDocument) {
    RadioSimProcess radio(kSimPort, {"--silent"});
    ASSERT_TRUE(radio.ready());
    state.channels.setCell(2, col::kRxFreq, "440.00000");
    state.channels.setCell(2, col::kTxFreq, "440.00000");
    commitEdits(state);
    state.image.at(layout::kVolume) = 5; // modified since the snapshot
    const AppState before = state;

    QtSerialLine line;
    test::FixedPortList ports({"COM" + std::to_string(kSimPort)});
    prompts.answers = {PromptAnswer::Cancel};
    TransferWindow dialog(state, clone::Direction::Read, prompts, line, ports, window.hooks());
    dialog.exec();

    EXPECT_EQ(dialog.outcome(), CloneTransfer::Outcome::Cancelled);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text,
              "Check Connection. Retry or Cancel?\nCause: the radio did not answer.");
    EXPECT_EQ(prompts.asked[0].title, "Error");
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Error);
    EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(dialog.transfer().state().retries, CloneTransfer::kRetryBudget);
    EXPECT_EQ(ports.calls, 2); // the scan tries COM9, then finds the list spent
    EXPECT_EQ(window.panels, (std::vector<std::string>{"COM9", "COM9"}));
    EXPECT_FALSE(line.isOpen());

    EXPECT_EQ(state.image, before.image);
    EXPECT_EQ(state.savedImage, before.savedImage);
    EXPECT_EQ(state.channels, before.channels);
    EXPECT_EQ(state.panel, before.panel);
    EXPECT_EQ(state.caption, before.caption);
    EXPECT_EQ(state.portNumber, kSimPort);
    EXPECT_EQ(window.readsApplied, 0);

    const std::vector<std::string> heard = radio.transcript();
    EXPECT_EQ(heard.size(), 9u);
    for (const std::string& line : heard)
        EXPECT_NE(line.find("handshake"), std::string::npos) << line;
}

// A port that cannot be opened shows the system's text, the scan moves on to
// the radio, and the read completes there: the found port stays.
TEST_F(TransferWindowTest, PortThatCannotBeOpenedIsReportedAndTheScanFindsTheRadio) {
    RadioSimProcess radio(kSimPort, {"--channels", "4"});
    ASSERT_TRUE(radio.ready());
    state.portNumber = 77; // nothing behind it
    QtSerialLine line;
    test::FixedPortList ports({"COM77", "COM9  " + radio.link().string()});
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok, PromptAnswer::Ok};
    TransferWindow dialog(state, clone::Direction::Read, prompts, line, ports, window.hooks());
    dialog.exec();

    EXPECT_EQ(dialog.outcome(), CloneTransfer::Outcome::Completed);
    ASSERT_EQ(prompts.asked.size(), 3u); // COM77 at the start, COM77 in the scan, completion
    for (int i : {0, 1}) {
        EXPECT_EQ(prompts.asked[i].icon, PromptIcon::Warning);
        EXPECT_EQ(prompts.asked[i].title, "Error");
        EXPECT_TRUE(prompts.asked[i].text.contains("COM77")) << prompts.asked[i].text.toStdString();
    }
    EXPECT_EQ(prompts.asked[2].text, "Reading completed!");
    EXPECT_EQ(state.portNumber, kSimPort);
    EXPECT_EQ(window.panels, (std::vector<std::string>{"COM77", "COM9"}));
    EXPECT_EQ(state.gridRows, 5);
    EXPECT_EQ(window.readsApplied, 1);
}

TEST_F(TransferWindowTest, WindowLayoutTitleAndProgressAtTheEnd) {
    RadioSimProcess radio(kSimPort, {"--channels", "12"});
    ASSERT_TRUE(radio.ready());
    QtSerialLine line;
    test::FixedPortList ports;
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        state.languageIndex = direction; // the write in Chinese
        prompts.answers = {PromptAnswer::Ok};
        TransferWindow dialog(state, direction ? clone::Direction::Write : clone::Direction::Read,
                              prompts, line, ports, window.hooks());
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);
        dialog.exec();
        ASSERT_EQ(dialog.outcome(), CloneTransfer::Outcome::Completed);
        EXPECT_EQ(dialog.windowTitle(), direction ? "向对讲机写入数据" : "Read data from radio");
        EXPECT_EQ(dialog.progressBar->value(), dialog.progressBar->maximum());
        // Twelve channels and the nine rows of the fixed block, both ways.
        EXPECT_EQ(dialog.progressBar->maximum(), 21);
        EXPECT_EQ(dialog.percentLabel->text(),
                  direction ? "完成进度: 100%" : "Completion percentage: 100%");
        EXPECT_TRUE(dialog.percentLabel->isVisibleTo(&dialog));
    }
}

/// A radio that answers the handshake and the identification and NAKs every
/// Ack after it, delivered from the event loop as a real line does; the line
/// says whether its reply handler runs.
class NakingLine : public SerialLine {
public:
    bool inReply = false;
    void setHandlers(ReceiveHandler onReceive, FailureHandler) override {
        onReceive_ = std::move(onReceive);
    }
    bool open(int, std::string_view, std::string&) override { return open_ = true; }
    bool isOpen() const override { return open_; }
    void close() override { open_ = false; }
    void flush() override { armed_ = 0; }
    void send(std::span<const std::uint8_t> bytes) override {
        clone::Bytes reply{clone::kAck};
        if (bytes.size() == 1 && bytes[0] == clone::kAck)
            reply = {0x15};
        else if (bytes.size() == 1) // the identification, four channels
            reply = {'R', 'V', '4', '7', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4};
        QTimer::singleShot(0, &context_, [this, reply] {
            if (!open_ || armed_ != static_cast<int>(reply.size()) || !onReceive_)
                return;
            inReply = true;
            onReceive_(reply, std::chrono::milliseconds(50));
            inReply = false;
        });
    }
    void arm(int count) override { armed_ = count; }
    void drain(std::chrono::milliseconds) override {}

private:
    QObject context_;
    ReceiveHandler onReceive_;
    bool open_ = false;
    int armed_ = 0;
};

// The last wrong answer comes to the reply handler, which asks the question;
// the box opens only once that handler has returned, and its answer ends the
// transfer.
TEST_F(TransferWindowTest, RetryQuestionOpensAfterTheReplyHandlerReturned) {
    NakingLine line;
    test::FixedPortList ports;
    std::vector<bool> boxInsideReply;
    prompts.whileAsking = [&](const PromptMessage&) { boxInsideReply.push_back(line.inReply); };
    prompts.answers = {PromptAnswer::Cancel};
    TransferWindow dialog(state, clone::Direction::Read, prompts, line, ports, window.hooks());
    dialog.exec();

    EXPECT_EQ(dialog.outcome(), CloneTransfer::Outcome::Cancelled);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text,
              "Check Connection. Retry or Cancel?\nCause: the radio's answer was wrong.");
    EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(boxInsideReply, std::vector<bool>{false});
    EXPECT_EQ(dialog.transfer().state().retries, CloneTransfer::kRetryBudget);
}

/// A port that never opens; it says whether the call that tried is still
/// running (until the event loop next turns).
class UnopenableLine : public SerialLine {
public:
    bool opening = false;
    void setHandlers(ReceiveHandler, FailureHandler) override {}
    bool open(int, std::string_view, std::string& error) override {
        opening = true;
        QTimer::singleShot(0, &context_, [this] { opening = false; });
        error = "No such file or directory";
        return false;
    }
    bool isOpen() const override { return false; }
    void close() override {}
    void flush() override {}
    void send(std::span<const std::uint8_t>) override {}
    void arm(int) override {}
    void drain(std::chrono::milliseconds) override {}

private:
    QObject context_;
};

// The box of a port that cannot be opened, like the question, opens from the
// event loop once the machine has returned; the question follows it.
TEST_F(TransferWindowTest, PortErrorBoxOpensAfterTheMachineReturned) {
    UnopenableLine line;
    test::FixedPortList ports;
    std::vector<bool> boxInsideOpen;
    prompts.whileAsking = [&](const PromptMessage&) { boxInsideOpen.push_back(line.opening); };
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Cancel};
    TransferWindow dialog(state, clone::Direction::Read, prompts, line, ports, window.hooks());
    dialog.exec();

    EXPECT_EQ(dialog.outcome(), CloneTransfer::Outcome::Cancelled);
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Warning);
    EXPECT_TRUE(prompts.asked[0].text.contains("No such file or directory"))
        << prompts.asked[0].text.toStdString();
    EXPECT_EQ(prompts.asked[1].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(boxInsideOpen, (std::vector<bool>{false, false}));
}

TEST_F(TransferWindowTest, EscapeAndCloseRequestsDoNotEndATransfer) {
    RadioSimProcess radio(kSimPort, {"--silent"});
    ASSERT_TRUE(radio.ready());
    QtSerialLine line;
    test::FixedPortList ports;
    TransferWindow dialog(state, clone::Direction::Read, prompts, line, ports, window.hooks());
    dialog.show();
    dialog.startTransfer();
    dialog.reject();
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.outcome(), CloneTransfer::Outcome::Running);
}

} // namespace
} // namespace rv47
