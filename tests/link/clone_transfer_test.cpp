// The transfer machine against a radio, in virtual time: the order of the
// requests, the write forms, retries, the port scan, the question, the
// progress bar and what a transfer leaves in the document.

#include "link/clone_transfer.h"
#include "link/write_check.h"
#include "virtual_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace rv47 {
namespace {

using test::kMs;
using test::Micros;
using test::SentMessage;
using test::VirtualLink;

// A radio memory in which every row can be told from every other.
sim::Memory patternMemory(int channelCountByte) {
    // Byte c of row r is (113r + 7c + 3) mod 128. As 113 is odd, the first bytes of rows 0 to 107
    // all differ, so a row stored at the wrong place shows up in a comparison.
    sim::Memory m;
    // The mask keeps pattern bytes below 0x80. The 0xAA of an untouched document, the 0xFF of an
    // empty channel and the 0x80 to 0xBF that some write tests send can therefore never pass for
    // radio data.
    for (std::size_t a = 0; a < m.size(); ++a)
        m[a] = static_cast<std::uint8_t>((a * 7 + a / 16 + 3) & 0x7F);
    // Set after the pattern, which would otherwise overwrite it. This one cell may hold any byte
    // value, 255 included, so it can break the below-0x80 rule.
    m[layout::kChannelCount] = static_cast<std::uint8_t>(channelCountByte);
    return m;
}

// The identification count is set apart from the count byte in the radio's memory, so a test can
// let the two disagree. A fault names its kind, the number of the message it strikes (the
// handshake is 1) and, for some kinds, a value.
sim::RadioOptions radioWith(int identChannels, std::vector<sim::Fault> faults = {}) {
    sim::RadioOptions o;
    o.identChannels = identChannels;
    o.faults = std::move(faults);
    return o;
}

// Compares one row of a flat memory with the same row of an image. There is no bounds check: m
// must hold at least (row + 1) * kRowSize bytes.
bool rowEquals(const RadioImage::Bytes& m, const RadioImage& image, int row) {
    return std::equal(image.row(row).begin(), image.row(row).end(), m.begin() + row * kRowSize);
}

// Both ends are included: range(99, 107) gives the nine rows of the fixed block. A `to` equal to
// from - 1 gives an empty list; anything lower would wrap to a huge size.
std::vector<int> range(int from, int to) { // from..to
    std::vector<int> v(static_cast<std::size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
}

// The first list is taken by value and extended, so the caller's own list stays as it was and
// calls can be nested.
std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bytes 1 and 2 are the memory address, high byte first, and a row is 16 bytes long. Row 99 lies
// at 1584 = 0x0630, so the result is 6 * 16 + 0x30 / 16 = 99. Valid only for read and write
// requests; an Ack or an end mark has no byte 1.
int rowOfMessage(const clone::Bytes& m) {
    return m[1] * 16 + m[2] / 16;
}

// Holds one virtual cable with its user and one document, and runs a transfer over them to its
// end. Tests set up ports, faults and the user's answers first, call run, then look at what was
// sent, what the user was shown and what the document holds. With no answers queued, the retry
// question is answered with Cancel.
class TransferTest : public ::testing::Test {
protected:
    // Collects the sent messages and everything shown to the user over the whole test, so a second
    // transfer on the same link adds to the same lists.
    VirtualLink link;
    AppState state;

    // Starts each test in English, on port 1, with an image of 0xAA, a byte that the radio pattern
    // does not produce; a row still full of it was not touched.
    void SetUp() override {
        state.languageIndex = 0;
        state.portNumber = 1;
        state.image.fill(0xAA);
    }

    // Attaches a radio to a port and returns it shared, so a test can look at its memory after the
    // transfer. The port is not put on the list the scan goes through: a test that scans has to
    // fill link.portList.names as well.
    std::shared_ptr<sim::RadioModel> addRadio(int port, const sim::Memory& memory,
                                              sim::RadioOptions options = {}) {
        auto radio = std::make_shared<sim::RadioModel>(memory, std::move(options));
        link.line.ports[port].radio = radio;
        return radio;
    }
    // A port with no radio behind it: it opens and takes messages, but nothing answers.
    void addSilentPort(int port) { link.line.ports[port] = {}; }

    // Direction 1 writes and any other value reads. The transfer lives only inside this call, so
    // what the tests check later is copied into the members below before it goes.
    CloneTransfer::Outcome run(int direction, const CloneTransfer::Options& options = {}) {
        CloneTransfer transfer(state,
                               direction == 1 ? clone::Direction::Write : clone::Direction::Read,
                               link.line, link.timers(), link.portList, link.user);
        // Options have to be in place before link.run starts the transfer. A readInto pointer
        // among them must stay valid until run returns.
        transfer.setOptions(options);
        link.run(transfer);
        // A transfer that neither ends nor has anything left to wait for fails every test that
        // comes through here, whatever the test itself is about.
        EXPECT_FALSE(link.stuck);
        // Copied by value because the transfer is destroyed on return.
        last = transfer.state();
        mismatched = transfer.mismatchedRows();
        cause = transfer.cause();
        lineErrors = transfer.lineErrors();
        return transfer.outcome();
    }

    // Rows in the order they were asked for or sent, repeats included, so a retried row appears
    // twice. Only the read and write commands carry a row; any other first byte would give
    // meaningless numbers.
    std::vector<int> rowsRequested(std::uint8_t command) const {
        std::vector<int> rows;
        for (const auto& m : link.sentStartingWith(command))
            rows.push_back(rowOfMessage(m.bytes));
        return rows;
    }

    // One entry per handshake sent, giving its port. This makes retries on one port, the scan and
    // a start-over visible as one list, such as 1, 1, 3.
    std::vector<int> handshakePorts() const {
        std::vector<int> ports;
        for (const auto& m : link.line.sent)
            if (m.bytes == clone::handshakeMessage())
                ports.push_back(m.port);
        return ports;
    }

    // The four members below describe the latest run only; each call of run replaces them.
    CloneTransfer::State last;
    std::vector<int> mismatched;
    CloneTransfer::Cause cause = CloneTransfer::Cause::None;
    int lineErrors = 0;
};

// ---- Reading --------------------------------------------------------------

struct ReadOrderCase {
    // What the radio reports when it identifies itself. 1 to 99 is taken as that many channels;
    // the cases show 0 moving all 108 rows, like 99, and 150 being taken as 16 channels.
    int identChannels;
    std::vector<int> rows;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in failure
// messages; without it the struct would be shown as raw bytes. The other PrintTo functions serve
// the same end.
void PrintTo(const ReadOrderCase& c, std::ostream* os) {
    *os << "ident channels " << c.identChannels;
}

class ReadOrderTest : public TransferTest, public ::testing::WithParamInterface<ReadOrderCase> {};

// Every row of the document falls into one of three groups. With 5 channels reported and a count
// byte of 12, rows 0 to 4 and 99 to 107 come from the radio, rows 5 to 11 become empty channels
// and rows 12 to 98 keep their old bytes.
TEST_P(ReadOrderTest, RequestsTheChannelRowsThenTheFixedBlock) {
    const auto& c = GetParam();
    // Differs from each reported count, so the test can tell which of the two decides which rows
    // are sent and which decides the rows shown.
    const int countByte = 12;
    const sim::Memory memory = patternMemory(countByte);
    addRadio(1, memory, radioWith(c.identChannels));
    // Taken before the run, because a completed read changes state.image.
    const RadioImage before = state.image;

    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);

    EXPECT_EQ(rowsRequested(clone::kReadCommand), c.rows);
    // Goes over the whole image, not just the rows that moved, so a stray store anywhere is
    // caught.
    for (int r = 0; r < kRowCount; ++r) {
        const bool moved = std::find(c.rows.begin(), c.rows.end(), r) != c.rows.end();
        const auto row = state.image.row(r);
        if (moved)
            EXPECT_TRUE(rowEquals(memory, state.image, r)) << "row " << r;
        else if (r < countByte) // shown in the grid, but the radio did not send it
            EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](auto b) { return b == 0xFF; }))
                << "row " << r << " should be an empty channel";
        else
            EXPECT_TRUE(std::equal(row.begin(), row.end(), before.row(r).begin()))
                << "row " << r << " should be untouched";
    }
    // Exactly one end mark, last, and the port closed after it.
    ASSERT_FALSE(link.line.sent.empty());
    // 0x45 has to be the last thing sent, and the next check allows only one: the transfer ends
    // the session with it and sends nothing more to this radio.
    EXPECT_EQ(link.line.sent.back().bytes, clone::Bytes{0x45});
    EXPECT_EQ(link.sentStartingWith(0x45).size(), 1u);
    EXPECT_FALSE(link.line.isOpen());
    // Two stop bits, so with the start bit each byte takes eleven bit times on the line.
    EXPECT_EQ(link.line.lastSettings(), "9600,N,8,2");
    EXPECT_EQ(link.user.title, "Read data from radio");
    ASSERT_EQ(link.user.completions.size(), 1u);
    EXPECT_EQ(link.user.completions[0].text, "Reading completed!");
    EXPECT_EQ(link.user.completions[0].title, "RV47");
    // The document is updated in one step at the end of the read, not row by row.
    EXPECT_EQ(link.user.readsApplied, 1);
    EXPECT_TRUE(link.user.closed);
}

// The expected rows are written out by hand instead of being taken from clone::readOrder, so a
// mistake there cannot hide itself. 150 gives rows 0 to 15 and then the fixed block.
INSTANTIATE_TEST_SUITE_P(
    IdentChannelCounts, ReadOrderTest,
    ::testing::Values(ReadOrderCase{5, concat(range(0, 4), range(99, 107))},
                      ReadOrderCase{0, range(0, 107)}, ReadOrderCase{99, range(0, 107)},
                      ReadOrderCase{150, concat(range(0, 15), range(99, 107))}));

// One reported channel makes the jump to the fixed block come early: row 0 is followed directly by
// row 99, so six messages are enough to show the whole pattern.
TEST_F(TransferTest, ReadSendsTheHandshakeIdentAndAcksInOrder) {
    addRadio(1, patternMemory(1), radioWith(1));
    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);
    // Stops the test here if too little was sent, since the checks below index up to sent[5].
    ASSERT_GE(link.line.sent.size(), 6u);
    const clone::Bytes hs(clone::kHandshake.begin(), clone::kHandshake.end());
    EXPECT_EQ(link.line.sent[0].bytes, hs);
    EXPECT_EQ(link.line.sent[1].bytes, clone::Bytes{0x02});
    EXPECT_EQ(link.line.sent[2].bytes, clone::Bytes{0x06});
    // Read command, address high and low byte, then the length 0x10, one row of 16 bytes.
    EXPECT_EQ(link.line.sent[3].bytes, (clone::Bytes{0x52, 0x00, 0x00, 0x10}));
    EXPECT_EQ(link.line.sent[4].bytes, clone::Bytes{0x06});
    // Row 99 starts at 99 * 16 = 1584 = 0x0630, hence the 0x06 and 0x30.
    EXPECT_EQ(link.line.sent[5].bytes, (clone::Bytes{0x52, 0x06, 0x30, 0x10})); // row 99
    // One request and one Ack per row.
    EXPECT_EQ(link.line.sent.size(), 3u + 2u * 10u + 1u);
}

// A count byte from 1 to 99 gives that many grid rows plus one; 0, 100 and 255 are not counts and
// leave the grid at its former 17.
struct GridRowsCase {
    int countByte;
    int gridRows;
};

void PrintTo(const GridRowsCase& c, std::ostream* os) {
    *os << "count byte " << c.countByte;
}

class ReadGridRowsTest : public TransferTest, public ::testing::WithParamInterface<GridRowsCase> {};

// The radio reports 3 channels in every case, so a grid that followed the identification instead
// of the count byte would fail here.
TEST_P(ReadGridRowsTest, FollowsTheChannelCountByteWhenItIsACount) {
    // A starting value that no valid count in the list leads to, so an unchanged grid can be told
    // from a changed one.
    state.gridRows = 17;
    addRadio(1, patternMemory(GetParam().countByte), radioWith(3));
    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);
    // The byte itself is stored as the radio sent it, even when it is no valid count; only the
    // grid ignores it.
    EXPECT_EQ(state.image.at(layout::kChannelCount), GetParam().countByte);
    EXPECT_EQ(state.gridRows, GetParam().gridRows);
}

INSTANTIATE_TEST_SUITE_P(CountBytes, ReadGridRowsTest,
                         ::testing::Values(GridRowsCase{0, 17}, GridRowsCase{100, 17},
                                           GridRowsCase{255, 17}, GridRowsCase{12, 13},
                                           GridRowsCase{1, 2}, GridRowsCase{99, 100}));

// A read must be all or nothing for the document: rows that have already arrived are dropped when
// the user gives up.
TEST_F(TransferTest, CancelledReadLeavesTheDocumentAsItWas) {
    // The radio goes away after the 40th message (row 17 of a 99-channel read).
    addRadio(1, patternMemory(99), radioWith(99, {{sim::FaultKind::Hangup, 40}}));
    // Both the bytes and the grid size are kept for comparison, since a completed read may change
    // either.
    const RadioImage before = state.image;
    const int rows = state.gridRows;

    EXPECT_EQ(run(0), CloneTransfer::Outcome::Cancelled);

    ASSERT_EQ(link.user.questions.size(), 1u);
    EXPECT_FALSE(link.user.linesLost.empty());
    // Makes sure that rows had really been moving; a read that stopped before its first row would
    // leave the document alone anyway.
    EXPECT_GT(rowsRequested(clone::kReadCommand).size(), 10u);
    EXPECT_EQ(state.image, before);
    EXPECT_EQ(state.gridRows, rows);
    EXPECT_EQ(link.user.readsApplied, 0);
    EXPECT_TRUE(link.user.completions.empty());
    EXPECT_FALSE(link.line.isOpen());
    EXPECT_TRUE(link.user.closed);
}

// The start-over begins again with row 0, and the bar must not count the rows of the first attempt
// a second time: 20 channel rows and the 9 fixed ones make 29.
TEST_F(TransferTest, HangUpThenRetryReadsEverythingFromTheStart) {
    const sim::Memory memory = patternMemory(20);
    addRadio(1, memory, radioWith(20, {{sim::FaultKind::Hangup, 30}}));
    link.user.answers = {RetryAnswer::Retry};

    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);

    // One handshake for each attempt; the radio has to be brought into programming again after the
    // line was lost.
    EXPECT_EQ(handshakePorts().size(), 2u);
    for (int r : concat(range(0, 19), range(99, 107)))
        EXPECT_TRUE(rowEquals(memory, state.image, r)) << "row " << r;
    EXPECT_EQ(link.user.value, link.user.maximum);
    EXPECT_EQ(link.user.maximum, 29);
    // An overrun would mean that the bar was pushed past its maximum, as it would be if the second
    // attempt started from the old value.
    EXPECT_EQ(link.user.overruns, 0);
}

// The question comes from the reply handler that saw the last wrong answer:
// the machine stops there and returns, and the answer, given after that
// handler returned, goes on from the handshake. An answer when none is asked
// (a late one, after the transfer ended) changes nothing.
TEST_F(TransferTest, RetryQuestionIsAnEventAnsweredAfterTheReplyHandlerReturned) {
    // Four channels are reported and stored alike, so the rows to expect are 0 to 3 and the fixed
    // block.
    const sim::Memory memory = patternMemory(4);
    addRadio(1, memory, radioWith(4));
    int spoiled = 0;
    // Message 3 is the first Ack, and of the answers from there on only those to an Ack are one
    // byte long; the 16-byte identification passes untouched. The counter allows eight NAKs, the
    // first try and its seven retries, so the attempt after the user's Retry gets clean answers,
    // its handshake included.
    link.line.spoil = [&spoiled](int n, sim::Answer& answer) {
        if (n >= 3 && answer.bytes.size() == 1 && spoiled < CloneTransfer::kRetryBudget + 1) {
            ++spoiled; // the Ack after the identification: a NAK every time
            answer.bytes = {0x15};
        }
    };
    link.user.answers = {RetryAnswer::Retry};

    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);
    ASSERT_EQ(link.user.questions.size(), 1u);
    // Counts the questions raised from within a reply handler. One means that this path was really
    // taken, not the one from a time-out.
    EXPECT_EQ(link.user.askedInReply, 1);
    EXPECT_EQ(link.user.questions[0].text, "Check Connection. Retry or Cancel?");
    EXPECT_EQ(handshakePorts().size(), 2u); // the answer started over
    for (int r : concat(range(0, 3), range(99, 107)))
        EXPECT_TRUE(rowEquals(memory, state.image, r)) << "row " << r;

    // A second transfer on the same link that is never started: an answer reaching it finds no
    // open question. Had it acted on the answer, a timer would be running or the port open.
    CloneTransfer late(state, clone::Direction::Read, link.line, link.timers(), link.portList,
                       link.user);
    late.answerRetry(RetryAnswer::Retry);
    EXPECT_EQ(late.state().wait, CloneTransfer::Wait::Nothing);
    EXPECT_FALSE(link.sendTimer.isActive());
    EXPECT_FALSE(link.waitTimer.isActive());
    EXPECT_FALSE(link.line.isOpen());
}

// ---- Writing --------------------------------------------------------------

TEST_F(TransferTest, WriteSendsEmptyChannelRowsInTheShortFormOnly) {
    // Kept as a copy, because the radio's own memory changes during the write.
    const sim::Memory radioBefore = patternMemory(5);
    auto radio = addRadio(1, radioBefore);
    // Each byte lies between 0x80 and 0xBF, outside both the radio's pattern and the 0xFF of an
    // empty channel. Any row in the radio can then be traced to the document or to the old memory.
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kRowSize; ++c)
            state.image.at(r, c) = static_cast<std::uint8_t>(0x80 + (r + c) % 64);
    std::fill(state.image.row(2).begin(), state.image.row(2).end(), 0xFF); // channel 3 empty
    std::fill(state.image.row(9).begin(), state.image.row(9).end(), 0xFF);
    // An empty channel is a row of 0xFF, but this rule belongs to the channel rows only. A
    // settings row sent in the short form would lose the rest of its bytes.
    state.image.at(99, 0) = 0xFF; // the settings row travels whole all the same
    state.image.at(layout::kChannelCount) = 16;
    // The grid has one row more than there are channels, so 17 stands for 16 channels and has to
    // agree with the count byte above.
    state.gridRows = 17;
    // Changes rows 102 and 103 of the image, so it must run before the copy below is taken;
    // otherwise the copy would not match what is sent.
    clone::prepareImageForWrite(state.image);
    const RadioImage written = state.image;

    ASSERT_EQ(run(1), CloneTransfer::Outcome::Completed);

    const auto writes = link.sentStartingWith(clone::kWriteCommand);
    std::vector<int> rows;
    for (const auto& m : writes) {
        // Compares the whole message against the form the row should have, address and length
        // included, not just its data.
        const int r = rowOfMessage(m.bytes);
        rows.push_back(r);
        if (r == 2 || r == 9)
            EXPECT_EQ(m.bytes, clone::shortWriteRequest(r)) << "row " << r;
        else
            EXPECT_EQ(m.bytes, clone::writeRequest(r, written)) << "row " << r;
    }
    // 16 channel rows and the 9 fixed ones, each sent once and in rising order; the gap from 16 to
    // 98 is skipped.
    EXPECT_EQ(rows, concat(range(0, 15), range(99, 107)));
    // Command, address 0x0020 for row 2, length 1 and a single 0xFF: five bytes instead of twenty.
    EXPECT_EQ(writes[2].bytes, (clone::Bytes{0x57, 0x00, 0x20, 0x01, 0xFF}));
    // Entries 0 to 15 are the channel rows, so entry 16 is the first of the fixed block: 4 bytes
    // of header and 16 of data.
    EXPECT_EQ(writes[16].bytes.size(), 20u); // row 99

    EXPECT_EQ(state.image, written); // a write changes nothing in the document
    // The radio's memory is put into an image so that rowEquals can compare it row by row.
    RadioImage after;
    after.bytes() = radio->memory();
    // For rows 2 and 9 this expects sixteen bytes of 0xFF in the radio although only one was sent:
    // the radio clears the whole row on the short form. Rows that were not sent must keep the
    // radio's old pattern.
    for (int r = 0; r < kRowCount; ++r) {
        const bool moved = std::find(rows.begin(), rows.end(), r) != rows.end();
        EXPECT_TRUE(rowEquals(moved ? written.bytes() : radioBefore, after, r)) << "row " << r;
    }
    EXPECT_EQ(link.user.title, "Write data to radio");
    ASSERT_EQ(link.user.completions.size(), 1u);
    EXPECT_EQ(link.user.completions[0].text, "Writing completed!");
    EXPECT_EQ(link.user.readsApplied, 0);
}

// For a write, zero channels really means none: only the nine fixed rows go out. A read treats a
// reported zero differently and moves all 108 rows.
TEST_F(TransferTest, WriteOfNoChannelsMovesOnlyTheFixedBlock) {
    auto radio = addRadio(1, patternMemory(5));
    state.gridRows = 1; // channel count 0
    ASSERT_EQ(run(1), CloneTransfer::Outcome::Completed);
    EXPECT_EQ(rowsRequested(clone::kWriteCommand), range(99, 107));
    // With so few rows the bar has a maximum of 9, and even there it must not be pushed past its
    // end.
    EXPECT_EQ(link.user.overruns, 0);
}

// Beginning with 0xAA everywhere, the count of 42 has to turn up in the last byte of row 102 and
// the mark 0x55 at the start of row 103, while the byte just before the copied count stays 0xAA.
TEST_F(TransferTest, WritePreparationMarksTheTuningBlockAndCopiesTheCount) {
    state.image.at(layout::kChannelCount) = 42;
    clone::prepareImageForWrite(state.image);
    EXPECT_EQ(state.image.at(103, 0), 0x55);
    EXPECT_EQ(state.image.at(102, 15), 42);
    EXPECT_EQ(state.image.at(102, 14), 0xAA);
}

// ---- Progress -------------------------------------------------------------

struct ProgressCase {
    // 0 for a read, 1 for a write, as run expects it.
    int direction;
    int channels; // reported (read) or written
    // One step per row: the channels plus the nine fixed rows, so 12 channels give 21. The
    // exception is a read with 0 reported, which covers all 108 rows, while a write of 0 has 9.
    int maximum;
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << (c.direction ? "write " : "read ") << c.channels << " channels";
}

class ProgressTest : public TransferTest, public ::testing::WithParamInterface<ProgressCase> {};

// The same number serves as the count byte, the reported count and the document's grid, so one
// setup fits both directions.
TEST_P(ProgressTest, EndsAtItsMaximumWithoutPassingIt) {
    const auto& c = GetParam();
    addRadio(1, patternMemory(c.channels), radioWith(c.channels));
    // Used by a write to find its number of channels; a read replaces it only if the count byte is
    // valid.
    state.gridRows = c.channels + 1;
    ASSERT_EQ(run(c.direction), CloneTransfer::Outcome::Completed);
    // A write knows its rows from the start; a read until the identification
    // shows the whole image.
    EXPECT_EQ(link.user.maxima.front(), c.direction == 0 ? 108 : c.maximum);
    // The last maximum set. For a read of 12 channels the bar starts with 108 steps and is cut to
    // 21 once the identification has come.
    EXPECT_EQ(link.user.maximum, c.maximum);
    EXPECT_EQ(link.user.value, c.maximum);
    EXPECT_EQ(link.user.overruns, 0);
    EXPECT_EQ(link.user.percent, "Completion percentage: 100%");
}

INSTANTIATE_TEST_SUITE_P(ReadsAndWrites, ProgressTest,
                         ::testing::Values(ProgressCase{0, 12, 21}, ProgressCase{0, 0, 108},
                                           ProgressCase{0, 99, 108}, ProgressCase{0, 1, 10},
                                           ProgressCase{1, 16, 25}, ProgressCase{1, 3, 12},
                                           ProgressCase{1, 2, 11}, ProgressCase{1, 1, 10},
                                           ProgressCase{1, 0, 9}, ProgressCase{1, 99, 108}));

// Calls start directly instead of letting virtual time run, so only the texts shown at the opening
// are checked and no answer is needed.
TEST_F(TransferTest, TextsFollowTheLanguage) {
    state.languageIndex = 1;
    addSilentPort(1);
    CloneTransfer read(state, clone::Direction::Read, link.line, link.timers(), link.portList,
                       link.user);
    read.start();
    EXPECT_EQ(link.user.title, "从对讲机读取数据");
    EXPECT_EQ(link.user.percent, "完成进度:  0%");
    // Both transfers share the line and the timers of one link, so the first has to let go of them
    // before the second starts.
    read.shutdown();

    CloneTransfer write(state, clone::Direction::Write, link.line, link.timers(), link.portList,
                        link.user);
    write.start();
    EXPECT_EQ(link.user.title, "向对讲机写入数据");
}

// The panel names a port each time it changes: the scan tries 1 and then 3, and the cancel puts 1
// back, which makes three entries.
TEST_F(TransferTest, ChineseQuestionAndPortPanel) {
    state.languageIndex = 1;
    addSilentPort(1);
    addSilentPort(3);
    // The scan goes by these names, not by the ports that exist on the virtual line.
    link.portList.names = {"COM1", "COM3"};
    EXPECT_EQ(run(0), CloneTransfer::Outcome::Cancelled);
    ASSERT_EQ(link.user.questions.size(), 1u);
    EXPECT_EQ(link.user.questions[0].text, "检测连接。重试或取消？");
    EXPECT_EQ(link.user.questions[0].title, "错误");
    EXPECT_EQ(link.user.panels, std::vector<std::string>({"通信端口1", "通信端口3", "通信端口1"}));
}

// ---- Retries, the scan and the question -----------------------------------

struct ScanCase {
    std::string name;
    std::deque<RetryAnswer> answers;
    // Port 1 has nine entries in a row: the first handshake, its seven retries and one more when
    // the scan comes to COM1. The scan then tries port 3 once before the question is asked.
    std::vector<int> handshakes; // port of every handshake, in order
    int questions;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanTest : public TransferTest, public ::testing::WithParamInterface<ScanCase> {};

// After the user's Retry the transfer goes on at port 3, where the scan ended, with a first
// handshake and seven retries, and then asks again without a second scan.
TEST_P(ScanTest, SilentRadioGetsRetriesThenTheScanThenTheQuestion) {
    const auto& c = GetParam();
    addSilentPort(1);
    addSilentPort(3);
    link.portList.names = {"COM1", "COM3"};
    link.user.answers = c.answers;

    EXPECT_EQ(run(0), CloneTransfer::Outcome::Cancelled);

    EXPECT_EQ(handshakePorts(), c.handshakes);
    // Also guards the indexing that follows.
    ASSERT_EQ(static_cast<int>(link.user.questions.size()), c.questions);
    EXPECT_EQ(link.user.questions[0].text, "Check Connection. Retry or Cancel?");
    EXPECT_EQ(link.user.questions[0].title, "Error");
    // Cancel while still at the handshake puts the port back.
    EXPECT_EQ(state.portNumber, 1);
    // The panel has to agree with the restored port number, not just the document.
    ASSERT_FALSE(link.user.panels.empty());
    EXPECT_EQ(link.user.panels.back(), "COM1");
    EXPECT_FALSE(link.line.isOpen());
    EXPECT_TRUE(link.user.closed);
    // Every handshake but the ones right after the scan or a Retry waited 300 ms.
    const auto hs = link.sentStartingWith('Q');
    for (std::size_t i = 1; i < 8; ++i)
        EXPECT_GE(hs[i].at - hs[i - 1].at, 300 * kMs) << i;
}

// concat is nested to put the blocks in order. The second case expects 9 + 1 + 8 = 18 handshakes
// in all.
INSTANTIATE_TEST_SUITE_P(
    Answers, ScanTest,
    ::testing::Values(
        ScanCase{"Cancel", {RetryAnswer::Cancel}, concat(std::vector<int>(9, 1), {3}), 1},
        ScanCase{"RetryThenCancel",
                 {RetryAnswer::Retry, RetryAnswer::Cancel},
                 concat(concat(std::vector<int>(9, 1), {3}), std::vector<int>(8, 3)),
                 2}),
    [](const auto& info) { return info.param.name; });

// Unlike a cancel at the handshake, a scan that gets an answer leaves the found port in the
// document.
TEST_F(TransferTest, ScanFindsTheRadioAndKeepsItsPort) {
    addSilentPort(1);
    const sim::Memory memory = patternMemory(4);
    addRadio(3, memory, radioWith(4));
    // The listed name may carry a device and a description; the panel shows only its COM part.
    link.portList.names = {"COM1", "COM3  /dev/ttyUSB0 (CH340)"};

    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);

    EXPECT_EQ(state.portNumber, 3);
    // Port 1 appears because the scan goes through the whole list from its start, including the
    // port that has just failed.
    EXPECT_EQ(link.user.panels, std::vector<std::string>({"COM1", "COM3"}));
    EXPECT_TRUE(link.user.questions.empty());
    for (int r : concat(range(0, 3), range(99, 107)))
        EXPECT_TRUE(rowEquals(memory, state.image, r)) << r;
}

// A failed opening is not repeated seven times like a handshake without an answer; it leads to the
// scan at once. That is why only two errors are shown here.
TEST_F(TransferTest, PortThatCannotBeOpenedCountsAsATimeOutAndTheScanGoesOn) {
    link.line.ports[1].openFails = true;
    addRadio(3, patternMemory(4), radioWith(4));
    link.portList.names = {"COM1", "COM3"};

    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);

    // Once at the start and once more when the scan tries COM1.
    ASSERT_EQ(link.user.portErrors.size(), 2u);
    EXPECT_EQ(link.user.portErrors[0].text, "Permission denied");
    EXPECT_EQ(link.user.portErrors[0].title, "Error");
    EXPECT_EQ(state.portNumber, 3);
}

// The port list is left empty, so there is nothing to scan and each failed opening goes straight
// to the question.
TEST_F(TransferTest, PortThatCannotBeOpenedWithNothingListedLeadsToTheQuestion) {
    link.line.ports[1].openFails = true;
    link.user.answers = {RetryAnswer::Retry, RetryAnswer::Cancel};

    EXPECT_EQ(run(0), CloneTransfer::Outcome::Cancelled);

    EXPECT_EQ(link.user.portErrors.size(), 2u); // at the start and after Retry
    EXPECT_EQ(link.user.questions.size(), 2u);
    // No byte may be sent to a port that did not open.
    EXPECT_TRUE(link.line.sent.empty());
    EXPECT_TRUE(link.user.closed);
}

// ---- Why a transfer stopped ---------------------------------------------------

// Faults at every send of one message: the first one and each of its retries.
std::vector<sim::Fault> atEveryTry(sim::FaultKind kind, int first, int value = -1) {
    // Runs from first to first + kRetryBudget, both included: with a budget of 7, a first of 2
    // strikes messages 2 to 9. The numbers are consecutive, so this fits only a message that is
    // repeated directly, with no other message between the tries.
    std::vector<sim::Fault> faults;
    for (int m = first; m <= first + CloneTransfer::kRetryBudget; ++m)
        faults.push_back({kind, m, value});
    return faults;
}

// One way for a transfer to fail and the cause that must be named for it, both as a value and as
// text in the user's language.
struct CauseCase {
    std::string name;
    int direction;
    // Prepares the line inside the running test. The radio is thus made anew for that test and not
    // when the list of cases is built.
    std::function<void(VirtualLink&)> cable;
    CloneTransfer::Cause cause;
    std::string says; // the question's cause line
    int language = 0;
};

void PrintTo(const CauseCase& c, std::ostream* os) {
    *os << c.name;
}

class CauseTest : public TransferTest, public ::testing::WithParamInterface<CauseCase> {};

// No answer is queued, so the first question is cancelled. The cause has to be the same in the
// outcome, in the question and, for a write, in the closing message.
TEST_P(CauseTest, TheQuestionAndTheEndNameWhatWentWrong) {
    const auto& c = GetParam();
    state.languageIndex = c.language;
    // Three channels for the write cases, in step with the three the radios report; a read that is
    // cancelled does not use it.
    state.gridRows = 4;
    c.cable(link);

    EXPECT_EQ(run(c.direction), CloneTransfer::Outcome::Cancelled);

    EXPECT_EQ(cause, c.cause);
    ASSERT_FALSE(link.user.questions.empty());
    EXPECT_EQ(link.user.questions.back().text,
              c.language ? "检测连接。重试或取消？" : "Check Connection. Retry or Cancel?");
    EXPECT_EQ(link.user.questions.back().detail, c.says);
    if (c.direction == 1) {
        // Nothing got as far as a row: the write says so, and why.
        ASSERT_EQ(link.user.nothingWritten.size(), 1u);
        // The message after the end must give the same cause as the question, so it may not be
        // lost when the user cancels.
        EXPECT_EQ(link.user.nothingWritten[0].detail, c.says);
        EXPECT_TRUE(link.user.partlyWritten.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CauseTest,
    ::testing::Values(
        CauseCase{"SilentRadio", 0, [](VirtualLink& v) { v.line.ports[1] = {}; },
                  CloneTransfer::Cause::NoAnswer, "Cause: the radio did not answer."},
        CauseCase{"SilentRadioInChinese", 0, [](VirtualLink& v) { v.line.ports[1] = {}; },
                  CloneTransfer::Cause::NoAnswer, "原因：对讲机没有应答。", 1},
        CauseCase{"ShortIdentification", 1,
                  [](VirtualLink& v) {
                      // Messages 2 to 9 are the identification request and its seven repeats. Each
                      // answer is cut short, so bytes do arrive: the cause is a wrong answer and
                      // not a silent radio.
                      auto& l = v.line;
                      l.ports[1].radio = std::make_shared<sim::RadioModel>(
                          patternMemory(3), radioWith(3, atEveryTry(sim::FaultKind::Short, 2)));
                  },
                  CloneTransfer::Cause::WrongAnswer, "Cause: the radio's answer was wrong."},
        CauseCase{"NakToTheIdentAck", 1,
                  [](VirtualLink& v) {
                      auto& l = v.line;
                      // A failed Ack goes back to the identification request, so the Acks are
                      // every second message: 3, 5 and so on up to 17, eight in all. atEveryTry
                      // would hit the requests between them too.
                      std::vector<sim::Fault> naks;
                      for (int m = 3; m <= 3 + 2 * CloneTransfer::kRetryBudget; m += 2)
                          naks.push_back({sim::FaultKind::Wrong, m, 0x15});
                      l.ports[1].radio =
                          std::make_shared<sim::RadioModel>(patternMemory(3), radioWith(3, naks));
                  },
                  CloneTransfer::Cause::WrongAnswer, "Cause: the radio's answer was wrong."},
        CauseCase{"HangUp", 1,
                  [](VirtualLink& v) {
                      // The line goes at the identification, before any row, so this write can
                      // still say that nothing was written.
                      auto& l = v.line;
                      l.ports[1].radio = std::make_shared<sim::RadioModel>(
                          patternMemory(3), radioWith(3, {{sim::FaultKind::Hangup, 2}}));
                  },
                  CloneTransfer::Cause::LineLost,
                  "Cause: the line was hung up or the cable unplugged."},
        CauseCase{"PortNotOpened", 0, [](VirtualLink& v) { v.line.ports[1].openFails = true; },
                  CloneTransfer::Cause::PortNotOpened,
                  "Cause: the port could not be opened (Permission denied)."},
        CauseCase{"EchoingCable", 1,
                  [](VirtualLink& v) {
                      // A working radio is attached: the echo has to be recognised although proper
                      // answers follow it.
                      auto& l = v.line;
                      l.ports[1].radio =
                          std::make_shared<sim::RadioModel>(patternMemory(3), radioWith(3));
                      l.ports[1].echoes = true;
                  },
                  CloneTransfer::Cause::Echo,
                  "Cause: the cable echoes: every answer begins with a copy of what was sent."},
        CauseCase{"EchoingCableWithoutARadio", 0,
                  [](VirtualLink& v) {
                      // Bytes come back with no radio there at all. They must be reported as an
                      // echo and not be taken for a radio that answers wrongly.
                      auto& l = v.line;
                      l.ports[1] = {};
                      l.ports[1].echoes = true;
                  },
                  CloneTransfer::Cause::Echo,
                  "Cause: the cable echoes: every answer begins with a copy of what was sent."},
        // The scan leaves the echoing cable for a port where nothing answers.
        CauseCase{"EchoingCableThenASilentPort", 0,
                  [](VirtualLink& v) {
                      // The cause belongs to the last port tried: the echo seen on port 1 must not
                      // remain once port 3 has stayed silent.
                      v.line.ports[1] = {};
                      v.line.ports[1].echoes = true;
                      v.line.ports[3] = {};
                      v.portList.names = {"COM3"};
                  },
                  CloneTransfer::Cause::NoAnswer, "Cause: the radio did not answer."},
        CauseCase{"EchoingCableInChinese", 0,
                  [](VirtualLink& v) {
                      // Language 1 with the same setup as the English echo case, to check the
                      // translated cause line.
                      auto& l = v.line;
                      l.ports[1].radio =
                          std::make_shared<sim::RadioModel>(patternMemory(3), radioWith(3));
                      l.ports[1].echoes = true;
                  },
                  CloneTransfer::Cause::Echo,
                  "原因：数据线回送数据：每个应答都以发出内容的副本开头。", 1}),
    [](const auto& info) { return info.param.name; });

// 20 stray bytes are passed over without a retry; with 21 the try fails and one retry follows.
// badAcks stays at 20 there, since the byte over the limit is not counted as a stray.
struct StrayCase {
    int strays;
    int retries;
    int badAcks;
};

void PrintTo(const StrayCase& c, std::ostream* os) {
    *os << c.strays << " stray bytes";
}

class StrayTest : public TransferTest, public ::testing::WithParamInterface<StrayCase> {};

// The fault strikes message 1 only, so a second handshake finds a clean line and the transfer
// completes in every case.
TEST_P(StrayTest, UpToTwentyStrayBytesBeforeTheHandshakeAckAreIgnored) {
    const auto& c = GetParam();
    addRadio(1, patternMemory(2), radioWith(2, {{sim::FaultKind::Stray, 1, c.strays}}));

    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);

    EXPECT_EQ(last.retries, c.retries);
    EXPECT_EQ(last.strayReplies, c.badAcks);
    const auto hs = link.sentStartingWith('Q');
    // Guards hs[1] below, which exists only when there was a retry.
    ASSERT_EQ(static_cast<int>(hs.size()), 1 + c.retries);
    if (c.retries > 0) {
        // The 21st byte fails at once: no 300 ms time-out, only the quiet wait.
        EXPECT_LT(hs[1].at - hs[0].at, 100 * kMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, StrayTest,
                         ::testing::Values(StrayCase{3, 0, 3}, StrayCase{20, 0, 20},
                                           StrayCase{21, 1, 20}));

// A full read answer is 20 bytes, 4 of header and 16 of data. With 19 the host cannot know that no
// more will come, so it waits out the 300 ms and asks again.
TEST_F(TransferTest, NineteenByteReadReplyTimesOutAndTheRowIsAskedForAgain) {
    const sim::Memory memory = patternMemory(3);
    // Message 4 is the read request of row 0.
    addRadio(1, memory, radioWith(3, {{sim::FaultKind::Short, 4, 19}}));

    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);

    const auto reads = link.sentStartingWith(clone::kReadCommand);
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(rowOfMessage(reads[0].bytes), 0);
    EXPECT_EQ(rowOfMessage(reads[1].bytes), 0);
    EXPECT_GE(reads[1].at - reads[0].at, 300 * kMs);
    // One lost row costs one retry out of the budget for the whole transfer.
    EXPECT_EQ(last.retries, 1);
    for (int r : concat(range(0, 2), range(99, 107)))
        EXPECT_TRUE(rowEquals(memory, state.image, r)) << r;
}

// One fault in an otherwise clean transfer. The case names the message that must be repeated,
// which is not always the one whose answer was lost.
struct LostReplyCase {
    std::string name;
    int direction;
    sim::Fault fault;
    std::uint8_t repeated; // first byte of the message sent once more than without the fault
    int row;               // its row, -1 for any
    int count;             // how often it goes out
};

void PrintTo(const LostReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class LostReplyTest : public TransferTest, public ::testing::WithParamInterface<LostReplyCase> {};

// Checks both that the right message was repeated and that the repeat did no harm: each row must
// end up exact, in the document after a read and in the radio after a write.
TEST_P(LostReplyTest, RetryRepeatsTheRequestAndTheBytesComeOutRight) {
    const auto& c = GetParam();
    const sim::Memory memory = patternMemory(6);
    auto radio = addRadio(1, memory, radioWith(6, {c.fault}));
    if (c.direction == 1) {
        // Values run from 0 to 250, so no channel row is taken for an empty one and all rows go
        // out in full.
        for (std::size_t a = 0; a < kImageSize; ++a)
            state.image.at(a) = static_cast<std::uint8_t>(a % 251);
        // Six channels, the same number that the radio reports, so both directions move the same
        // 15 rows.
        state.gridRows = 7;
    }
    const RadioImage image = state.image;

    ASSERT_EQ(run(c.direction), CloneTransfer::Outcome::Completed);

    EXPECT_EQ(last.retries, 1);
    int count = 0;
    // For the identification request the row is -1 and each one counts; its single byte holds no
    // address, so rowOfMessage must not be called on it. The order of the test in the condition
    // sees to that.
    for (const auto& m : link.sentStartingWith(c.repeated))
        if (c.row < 0 || rowOfMessage(m.bytes) == c.row)
            ++count;
    EXPECT_EQ(count, c.count);
    const auto rows = concat(range(0, 5), range(99, 107));
    for (int r : rows) {
        if (c.direction == 0) {
            EXPECT_TRUE(rowEquals(memory, state.image, r)) << "row " << r;
        } else {
            EXPECT_TRUE(rowEquals(radio->memory(), image, r)) << "row " << r;
        }
    }
}

// In a read, row r of the channels is requested by message 4 + 2r and acknowledged by 5 + 2r, so 9
// is the Ack of row 2. In a write its message is 4 + r, so 6 is row 2. The delays of 310 and 400
// ms lie just beyond the 300 ms time-out.
INSTANTIATE_TEST_SUITE_P(
    Faults, LostReplyTest,
    ::testing::Values(
        // messages: 1 handshake, 2 ident, 3 ack, then per read row a request and an ack
        LostReplyCase{"IdentReply", 0, {sim::FaultKind::Drop, 2}, clone::kIdentRequest, -1, 2},
        LostReplyCase{"ReadReplyRow0", 0, {sim::FaultKind::Drop, 4}, clone::kReadCommand, 0, 2},
        LostReplyCase{"ReadReplyRow2", 0, {sim::FaultKind::Drop, 8}, clone::kReadCommand, 2, 2},
        LostReplyCase{
            "LateReadReply", 0, {sim::FaultKind::Delay, 6, 310}, clone::kReadCommand, 1, 2},
        // A failed Ack after a row's data asks for the row again.
        LostReplyCase{"LateAck", 0, {sim::FaultKind::Delay, 5, 310}, clone::kReadCommand, 0, 2},
        LostReplyCase{"LostAck", 0, {sim::FaultKind::Drop, 9}, clone::kReadCommand, 2, 2},
        LostReplyCase{"LostIdentAck", 0, {sim::FaultKind::Drop, 3}, clone::kIdentRequest, -1, 2},
        // writes: 1 handshake, 2 ident, 3 ack, then one message per row
        LostReplyCase{"WriteIdentReply", 1, {sim::FaultKind::Drop, 2}, clone::kIdentRequest, -1, 2},
        LostReplyCase{"WriteAck", 1, {sim::FaultKind::Drop, 5}, clone::kWriteCommand, 1, 2},
        LostReplyCase{
            "WrongWriteAck", 1, {sim::FaultKind::Wrong, 4, 0x15}, clone::kWriteCommand, 0, 2},
        LostReplyCase{
            "LateWriteAck", 1, {sim::FaultKind::Delay, 6, 400}, clone::kWriteCommand, 2, 2}),
    [](const auto& info) { return info.param.name; });

// A write expects a single byte, so a wrong one settles the matter: there is no reason to wait for
// the time-out as with an answer that is too short.
TEST_F(TransferTest, WrongReplyToAWriteFailsAtOnce) {
    addRadio(1, patternMemory(2), radioWith(-1, {{sim::FaultKind::Wrong, 4, 0x15}}));
    state.gridRows = 3;
    ASSERT_EQ(run(1), CloneTransfer::Outcome::Completed);
    const auto writes = link.sentStartingWith(clone::kWriteCommand);
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(rowOfMessage(writes[1].bytes), 0);
    // Well below the 300 ms of a time-out, so the repeat can only come from the wrong byte itself.
    EXPECT_LT(writes[1].at - writes[0].at, 100 * kMs);
}

// The opposite of a write: before the handshake's Ack the line may carry noise, so a wrong byte is
// counted and passed over, and only the time-out leads to another try.
TEST_F(TransferTest, WrongReplyToTheHandshakeIsIgnoredAndTheHostKeepsWaiting) {
    addRadio(1, patternMemory(2), radioWith(-1, {{sim::FaultKind::Wrong, 1, 0x15}}));
    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);
    EXPECT_EQ(last.strayReplies, 1);
    EXPECT_EQ(last.retries, 1); // the Ack never came: one time-out
    const auto hs = link.sentStartingWith('Q');
    ASSERT_EQ(hs.size(), 2u);
    // Shows that the second handshake came from the time-out and not from the wrong byte.
    EXPECT_GE(hs[1].at - hs[0].at, 300 * kMs);
}

TEST_F(TransferTest, RetriesCountOverTheWholeTransfer) {
    // Seven lost replies spread over the rows use up the budget; the eighth
    // leads to the question although every row on its own failed only once.
    std::vector<sim::Fault> faults;
    // Message 4 asks for row 0. After its repeat, message 8 is the Ack of row 1, 12 that of row 2,
    // and so on: every lost Ack adds a request and an Ack, so each fault falls on a new row, up to
    // row 7 with message 32.
    for (int m : {4, 8, 12, 16, 20, 24, 28, 32})
        faults.push_back({sim::FaultKind::Drop, m});
    addRadio(1, patternMemory(20), radioWith(20, faults));
    // A silent port is listed on purpose: if the transfer did scan, a handshake on port 3 would
    // give it away.
    addSilentPort(3);
    link.portList.names = {"COM1", "COM3"};
    EXPECT_EQ(run(0), CloneTransfer::Outcome::Cancelled);
    EXPECT_EQ(link.user.questions.size(), 1u);
    // The eighth failure is not counted as a retry, since nothing is sent again for it.
    EXPECT_EQ(last.retries, 7);
    // Past the handshake the radio has answered: no scan, and the port stays.
    EXPECT_EQ(handshakePorts(), std::vector<int>{1});
    EXPECT_TRUE(link.user.panels.empty());
    EXPECT_EQ(state.portNumber, 1);
}

// Once a radio has answered, its port is known to be right, so a cancel leaves it. Before the
// handshake is answered a cancel would put port 1 back.
TEST_F(TransferTest, CancelAfterTheHandshakeKeepsThePortTheScanFound) {
    addSilentPort(1);
    addRadio(3, patternMemory(20), radioWith(20, {{sim::FaultKind::Hangup, 10}}));
    link.portList.names = {"COM1", "COM3"};
    EXPECT_EQ(run(0), CloneTransfer::Outcome::Cancelled);
    ASSERT_EQ(link.user.questions.size(), 1u);
    // The panel list below has no third entry, so the port was not put back on the screen either.
    EXPECT_EQ(state.portNumber, 3);
    EXPECT_EQ(link.user.panels, std::vector<std::string>({"COM1", "COM3"}));
}

// ---- Resynchronising after faults -------------------------------------------

// Messages of a read: 1 handshake, 2 ident, 3 its Ack, then per row a
// request and an Ack (4 and 5 for row 0, 6 and 7 for row 1, ...).

TEST_F(TransferTest, ReadWithALateAckKeepsEveryRowExact) {
    // The radio answers the host's Ack after row 1 400 ms late: by then the
    // host has timed out and asked for the row again, and both answers come.
    const sim::Memory memory = patternMemory(6);
    // Message 7 is the Ack of row 1 (5 + 2 * 1). Its answer comes after 400 ms, past the 300 ms
    // that the host waits.
    addRadio(1, memory, radioWith(6, {{sim::FaultKind::Delay, 7, 400}}));

    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);

    for (int r : concat(range(0, 5), range(99, 107)))
        EXPECT_TRUE(rowEquals(memory, state.image, r)) << "row " << r;
    // Row 1 was asked for once more: the late Ack and the answer came in
    // together, and the answer's bytes agree with the row's first reading.
    std::vector<int> rows = rowsRequested(clone::kReadCommand);
    // Exactly two: one repeat is enough, as the two readings of the row agree.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 1), 2);
    EXPECT_EQ(last.retries, 1);
    EXPECT_EQ(link.user.completions.size(), 1u);
    // The bar never fell back on the retries and ended full.
    EXPECT_TRUE(std::is_sorted(link.user.values.begin(), link.user.values.end()));
    // Six channel rows and nine fixed ones; the row that was read twice moves the bar only once.
    EXPECT_EQ(link.user.value, 15);
    EXPECT_EQ(link.user.maximum, 15);
}

TEST_F(TransferTest, LateAckInFrontOfAShortAnswerIsNotTakenForARow) {
    // The late Ack and the repeated request's answer, one byte short, add up
    // to 20 bytes: the row's data one byte off. It does not match the row's
    // first reading, so the row is asked for until two readings agree.
    const sim::Memory memory = patternMemory(8);
    // Message 5 is the Ack of row 0 and message 6 the repeated request for that row. The length
    // alone would pass the mixed answer, which is why a repeated row is compared with its earlier
    // reading.
    addRadio(1, memory,
             radioWith(8, {{sim::FaultKind::Delay, 5, 400}, {sim::FaultKind::Short, 6}}));

    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);

    for (int r : concat(range(0, 7), range(99, 107)))
        EXPECT_TRUE(rowEquals(memory, state.image, r)) << "row " << r;
    std::vector<int> rows = rowsRequested(clone::kReadCommand);
    // The first reading, the one that is off by a byte, and a third that settles it.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 0), 3);
}

// The late Ack to message 6, the write of row 2, comes when the row has already been sent again.
// It must not shift the later Acks by one, which could end the write with a row missing or report
// it done twice.
TEST_F(TransferTest, WriteWithALateAckCompletesOnceWithEveryRowOnTheRadio) {
    auto radio = addRadio(1, patternMemory(6), radioWith(-1, {{sim::FaultKind::Delay, 6, 400}}));
    for (std::size_t a = 0; a < kImageSize; ++a)
        state.image.at(a) = static_cast<std::uint8_t>(a % 251);
    state.gridRows = 7;
    // Kept to compare with the radio after the run.
    const RadioImage image = state.image;

    ASSERT_EQ(run(1), CloneTransfer::Outcome::Completed);

    for (int r : concat(range(0, 5), range(99, 107)))
        EXPECT_TRUE(rowEquals(radio->memory(), image, r)) << "row " << r;
    ASSERT_EQ(link.user.completions.size(), 1u);
    EXPECT_EQ(link.user.completions[0].text, "Writing completed!");
    // A second end mark would mean that the write was finished twice.
    EXPECT_EQ(link.sentStartingWith(clone::kEndMark).size(), 1u);
    EXPECT_EQ(link.line.sent.back().bytes, clone::endMarkMessage());
    EXPECT_TRUE(link.user.partlyWritten.empty());
}

// If the spare Ack were taken as part of row 1's answer, that row's data would be one byte off.
// The host drops the try and asks for row 1 again, at the price of one retry.
TEST_F(TransferTest, DuplicatedAckIsNotTakenForTheNextReply) {
    // The second copy of the Ack after row 0 arrives while the request for
    // row 1 is still on its way to the radio: it cannot be the answer.
    const sim::Memory memory = patternMemory(6);
    addRadio(1, memory, radioWith(6, {{sim::FaultKind::Duplicate, 5}}));

    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);

    EXPECT_EQ(last.retries, 1);
    std::vector<int> rows = rowsRequested(clone::kReadCommand);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 1), 2);
    for (int r : concat(range(0, 5), range(99, 107)))
        EXPECT_TRUE(rowEquals(memory, state.image, r)) << "row " << r;
}

// Two channels and nine fixed rows make 11; the last one is acknowledged by message 5 + 2 * 10 =
// 25.
TEST_F(TransferTest, AnswerAfterTheEndMarkIsIgnored) {
    // The last Ack of a 2-channel read (message 25) comes twice; the second
    // copy arrives after the end mark went out.
    addRadio(1, patternMemory(2), radioWith(2, {{sim::FaultKind::Duplicate, 25}}));
    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);
    // The late copy must not count as a failure or start anything again, and the read is applied
    // only once.
    EXPECT_EQ(last.retries, 0);
    EXPECT_EQ(link.user.completions.size(), 1u);
    EXPECT_EQ(link.user.readsApplied, 1);
    EXPECT_EQ(link.sentStartingWith(clone::kEndMark).size(), 1u);
}

// On a clean line the next message goes out the moment the reply is in;
// only the end mark waits for the next tick.
TEST_F(TransferTest, NoWaitBetweenAReplyAndTheNextMessage) {
    addRadio(1, patternMemory(4), radioWith(4));
    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);
    const auto& sent = link.line.sent;
    // Handshake, identification request and Ack, then 13 rows with a request and an Ack each, then
    // the end mark: 30 messages.
    ASSERT_EQ(sent.size(), 3u + 2u * 13u + 1u);
    // The bound i + 1 < size leaves out the end mark, which waits for the sender tick and so does
    // not follow at once.
    for (std::size_t i = 1; i + 1 < sent.size(); ++i) {
        // The length of the answer, told from the message before: 1 byte for the 7-byte handshake,
        // 16 for the identification, 20 for a read request and 1 for an Ack.
        const std::size_t reply = sent[i - 1].bytes.size() == 7  ? 1
                                  : sent[i - 1].bytes[0] == 0x02 ? 16
                                  : sent[i - 1].bytes[0] == 0x52 ? 20
                                                                 : 1;
        // The gap has to be exactly the time of the bytes on the line. For a read request that is
        // 4 + 20 = 24 byte times and for an Ack 1 + 1 = 2; any pause added by the host breaks the
        // equality.
        EXPECT_EQ(sent[i].at - sent[i - 1].at,
                  static_cast<Micros>(sent[i - 1].bytes.size() + reply) * test::kByteTime)
            << "message " << i;
    }
    // The sender tick ran twice: for the handshake and for the end mark.
    EXPECT_EQ(link.sendTimer.fires, 2);
}

// A clean line carries exactly the protocol's messages, nothing more: no
// check of the read-back, the backup or the cable may cost traffic there.
TEST_F(TransferTest, ACleanNinetyNineChannelTransferSendsOnlyTheProtocolsMessages) {
    // 0 is a read, 1 a write and 2 a write that is read back.
    for (const int direction : {0, 1, 2}) {
        SCOPED_TRACE(direction);
        // A fresh link for each direction, so that the sent list holds one transfer only.
        VirtualLink own;
        own.line.ports[1].radio =
            std::make_shared<sim::RadioModel>(patternMemory(99), radioWith(99));
        // Filled anew each time, because the read in the first round replaces the image. Values
        // stay below 0xFD, so no row looks like an empty channel.
        for (std::size_t a = 0; a < kImageSize; ++a)
            state.image.at(a) = static_cast<std::uint8_t>(a % 253);
        state.gridRows = 100;
        CloneTransfer transfer(state,
                               direction == 0 ? clone::Direction::Read : clone::Direction::Write,
                               own.line, own.timers(), own.portList, own.user);
        transfer.setOptions({.verify = direction == 2});
        own.run(transfer);
        ASSERT_EQ(transfer.outcome(), CloneTransfer::Outcome::Completed);
        std::vector<clone::Bytes> expected{clone::handshakeMessage(), clone::identRequestMessage(),
                                           clone::ackMessage()};
        // With 99 channels there is no gap before the fixed block, so all 108 rows move in one
        // run.
        for (const int row : range(0, 107)) {
            if (direction == 0) {
                expected.push_back(clone::readRequest(row));
                expected.push_back(clone::ackMessage());
            } else {
                // Built from the document after the run, which is right only because a write
                // leaves the document unchanged.
                expected.push_back(clone::writeMessage(row, state.image));
            }
        }
        // The reading back repeats the whole order of rows after the last write, as a request and
        // an Ack for each. That makes 3 + 108 + 216 + 1 = 328 messages for a verified write,
        // against 112 without.
        if (direction == 2)
            for (const int row : range(0, 107)) {
                expected.push_back(clone::readRequest(row));
                expected.push_back(clone::ackMessage());
            }
        expected.push_back(clone::endMarkMessage());
        // Only the bytes are compared; the port and the time of each message are left out.
        std::vector<clone::Bytes> sent;
        for (const auto& m : own.line.sent)
            sent.push_back(m.bytes);
        EXPECT_EQ(sent, expected);
    }
}

// The two counts differ widely here, so three zones appear: rows 0 to 15 are read, 16 to 39 are
// shown but were never sent, and 40 to 98 are outside the grid. Without the clearing, the second
// zone would show channels of the old document as if they were the radio's.
TEST_F(TransferTest, ChannelRowsShownButNotSentHoldEmptyChannels) {
    // The radio reports 150 channels (read as 16); its count byte says 40.
    const sim::Memory memory = patternMemory(40);
    addRadio(1, memory, radioWith(150));
    const RadioImage before = state.image;

    ASSERT_EQ(run(0), CloneTransfer::Outcome::Completed);

    // From the count byte, 40 + 1, and not from the 16 channels that were sent.
    EXPECT_EQ(state.gridRows, 41);
    for (int r = 0; r < kRowCount; ++r) {
        const auto row = state.image.row(r);
        if (r < 16 || (r >= 99 && r <= 107))
            EXPECT_TRUE(rowEquals(memory, state.image, r)) << "row " << r;
        else if (r < 40)
            EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](auto b) { return b == 0xFF; }))
                << "row " << r;
        else
            EXPECT_TRUE(std::equal(row.begin(), row.end(), before.row(r).begin())) << "row " << r;
    }
}

// A write that ends early, or is saved by a retry, and what the user has to be told about the
// radio's memory afterwards.
struct StopCase {
    std::string name;
    int language;
    // Message numbers run on over a start-over. With hang-ups at 5 and 6, the first stops the
    // write at row 1 and the second strikes the handshake of the next attempt.
    std::vector<sim::Fault> faults; // none and no radio: a silent port
    bool radio;
    std::deque<RetryAnswer> answers;
    CloneTransfer::Outcome outcome;
    std::string warning; // empty: no warning
    // Goes with an empty warning: the radio is either untouched or in doubt, never both.
    bool nothingWritten = false;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteThatStops : public TransferTest, public ::testing::WithParamInterface<StopCase> {};

// A cancelled write must leave the user with the right statement, as a radio with a partly written
// memory should not be used. A completed one must give no warning.
TEST_P(WriteThatStops, SaysWhenTheRadioIsPartlyWritten) {
    const auto& c = GetParam();
    state.languageIndex = c.language;
    if (c.radio)
        addRadio(1, patternMemory(6), radioWith(-1, c.faults));
    else
        addSilentPort(1);
    // Six channels and the nine fixed rows make 15 writes, which are messages 4 to 18.
    state.gridRows = 7;
    link.user.answers = c.answers;

    EXPECT_EQ(run(1), c.outcome);

    if (c.warning.empty()) {
        EXPECT_TRUE(link.user.partlyWritten.empty());
    } else {
        ASSERT_EQ(link.user.partlyWritten.size(), 1u);
        EXPECT_EQ(link.user.partlyWritten[0].text, c.warning);
        EXPECT_EQ(link.user.partlyWritten[0].title, c.language ? "注意" : "Caution");
    }
    // The assertion holds the list to exactly the expected size, so a case with a warning cannot
    // also claim that nothing was written.
    ASSERT_EQ(link.user.nothingWritten.size(), c.nothingWritten ? 1u : 0u);
    if (c.nothingWritten) {
        EXPECT_EQ(link.user.nothingWritten[0].text,
                  "Writing did not complete before any row went out: nothing was written, the "
                  "radio holds what it held.");
        // Checks the claim against the line itself: no write command was sent in any attempt.
        EXPECT_EQ(link.line.sent.end(),
                  std::find_if(link.line.sent.begin(), link.line.sent.end(),
                               [](const auto& m) { return m.bytes[0] == clone::kWriteCommand; }));
    }
    EXPECT_TRUE(link.user.closed);
}

// For a write that had rows acknowledged and others still to go, so the mixture of old and new
// rows is certain.
const std::string kPartlyWritten = "Writing did not complete: the radio now holds a partly written "
                                   "memory. Write to the radio again before you use it.";
// For a write whose rows sent last were never acknowledged: the radio may have stored them or not,
// so the text may not claim either.
const std::string kMayBePartlyWritten =
    "Writing did not complete: the radio may hold a partly "
    "written memory. Write to the radio again before you use it.";

// Message 18 shows the three endings of the last row. If its Ack arrives and the line then goes,
// all rows are known to be stored; if the Ack is lost, or comes after 3000 ms, when eight waits of
// 300 ms are long over, the state of the row is unknown.
INSTANTIATE_TEST_SUITE_P(
    Stops, WriteThatStops,
    ::testing::Values(
        // messages: 1 handshake, 2 ident, 3 its Ack, then one per row (4 = row 0)
        StopCase{"HangUpAfterRowsWentOut",
                 0,
                 {{sim::FaultKind::Hangup, 8}},
                 true,
                 {RetryAnswer::Cancel},
                 CloneTransfer::Outcome::Cancelled,
                 kPartlyWritten},
        StopCase{"InChinese",
                 1,
                 {{sim::FaultKind::Hangup, 8}},
                 true,
                 {RetryAnswer::Cancel},
                 CloneTransfer::Outcome::Cancelled,
                 "写入未完成：对讲机内的数据只写入了一部分。请在使用前重新写入对讲机。"},
        // The second attempt ends before any row; the first one's rows are out.
        StopCase{"CancelAfterRetryingFromTheStart",
                 0,
                 {{sim::FaultKind::Hangup, 5}, {sim::FaultKind::Hangup, 6}},
                 true,
                 {RetryAnswer::Retry, RetryAnswer::Cancel},
                 CloneTransfer::Outcome::Cancelled,
                 kPartlyWritten},
        StopCase{"HangUpBeforeTheFirstRow",
                 0,
                 {{sim::FaultKind::Hangup, 2}},
                 true,
                 {RetryAnswer::Cancel},
                 CloneTransfer::Outcome::Cancelled,
                 "",
                 true},
        StopCase{"SilentRadio",
                 0,
                 {},
                 false,
                 {RetryAnswer::Cancel},
                 CloneTransfer::Outcome::Cancelled,
                 "",
                 true},
        // Every row went out; whether the radio stored the last one is not known.
        // Message 18 is row 107, the last of the 15.
        StopCase{"LastAckThreeSecondsLate",
                 0,
                 {{sim::FaultKind::Delay, 18, 3000}},
                 true,
                 {RetryAnswer::Cancel},
                 CloneTransfer::Outcome::Cancelled,
                 kMayBePartlyWritten},
        // Every row acknowledged; the line went before the end mark.
        StopCase{"HangUpRightAfterTheLastAck",
                 0,
                 {{sim::FaultKind::Hangup, 18}},
                 true,
                 {RetryAnswer::Cancel},
                 CloneTransfer::Outcome::Cancelled,
                 "Every row was written and acknowledged, but the transfer stopped before its end "
                 "mark: the radio holds what was sent."},
        StopCase{"HangUpBeforeTheLastAck",
                 0,
                 {{sim::FaultKind::Drop, 18}, {sim::FaultKind::Hangup, 18}},
                 true,
                 {RetryAnswer::Cancel},
                 CloneTransfer::Outcome::Cancelled,
                 kMayBePartlyWritten},
        // The first row went out and nothing came back: it may or may not be stored.
        StopCase{"SilentFromTheFirstRow",
                 0,
                 atEveryTry(sim::FaultKind::Drop, 4),
                 true,
                 {RetryAnswer::Cancel},
                 CloneTransfer::Outcome::Cancelled,
                 kMayBePartlyWritten},
        StopCase{"MayBeInChinese",
                 1,
                 atEveryTry(sim::FaultKind::Drop, 4),
                 true,
                 {RetryAnswer::Cancel},
                 CloneTransfer::Outcome::Cancelled,
                 "写入未完成：对讲机内的数据可能只写入了一部分。请在使用前重新写入对讲机。"},
        StopCase{"RetryCompletes",
                 0,
                 {{sim::FaultKind::Hangup, 8}},
                 true,
                 {RetryAnswer::Retry},
                 CloneTransfer::Outcome::Completed,
                 ""}),
    [](const auto& info) { return info.param.name; });

// ---- Verify and the read before a write -------------------------------------

class VerifyTest : public TransferTest {
protected:
    // Five channels, channel 3 empty, ready to write.
    void prepareWrite() {
        // Bytes from 0x80 to 0xBF, which the radio's pattern does not contain, so a row that was
        // not stored cannot look right when it is read back.
        for (int r = 0; r < kRowCount; ++r)
            for (int c = 0; c < kRowSize; ++c)
                state.image.at(r, c) = static_cast<std::uint8_t>(0x80 + (r * 3 + c) % 64);
        std::fill(state.image.row(2).begin(), state.image.row(2).end(), 0xFF);
        state.image.at(layout::kChannelCount) = 5;
        state.gridRows = 6;
        // Comes last, since it copies the count set just above into row 102. Tests take their copy
        // of the image after this call.
        clone::prepareImageForWrite(state.image);
    }
};

// Five channels and nine fixed rows make 14 writes, messages 4 to 17, so the reading back begins
// with message 18.
TEST_F(VerifyTest, ReadsBackEveryRowSentBeforeTheEndMark) {
    // The radio's old count is 9 and the document's is 5. The rows read back have to follow what
    // was sent and not what the radio held before.
    auto radio = addRadio(1, patternMemory(9));
    prepareWrite();
    const RadioImage written = state.image;

    ASSERT_EQ(run(1, {.verify = true}), CloneTransfer::Outcome::Completed);

    // Handshake, identification, Ack, the writes, the reads back, the end mark.
    const std::vector<int> rows = concat(range(0, 4), range(99, 107));
    EXPECT_EQ(rowsRequested(clone::kWriteCommand), rows);
    EXPECT_EQ(rowsRequested(clone::kReadCommand), rows);
    const auto& sent = link.line.sent;
    // Finds the last write and the first read. firstRead starts beyond the end, so a missing read
    // would not show here; the check of the requested rows above covers that.
    std::size_t lastWrite = 0;
    std::size_t firstRead = sent.size();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].bytes[0] == clone::kWriteCommand)
            lastWrite = i;
        if (sent[i].bytes[0] == clone::kReadCommand && i < firstRead)
            firstRead = i;
    }
    EXPECT_LT(lastWrite, firstRead);
    EXPECT_EQ(sent.back().bytes, clone::endMarkMessage());
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const auto& m) { return m.bytes == clone::handshakeMessage(); }),
              1); // one transfer: the radio enters programming once

    EXPECT_EQ(link.user.maximum, 28); // 14 rows out, 14 back
    EXPECT_EQ(link.user.value, 28);
    EXPECT_EQ(link.user.percent, "Verifying: 100%");
    // The bar goes on over the reading back, which says so.
    const auto& percents = link.user.percents;
    const auto half = std::find(percents.begin(), percents.end(), "Completion percentage: 50%");
    ASSERT_NE(half, percents.end());
    // 15 of 28 steps is 53.6 percent, shown rounded as 54. The text changes with the first row
    // read back.
    EXPECT_EQ(*(half + 1), "Verifying: 54%");
    ASSERT_EQ(link.user.completions.size(), 1u);
    EXPECT_EQ(link.user.completions[0].text, "Writing completed!");
    EXPECT_TRUE(mismatched.empty());
    // The rows read back are only compared; they must not be put into the document.
    EXPECT_EQ(state.image, written);
}

struct MisstoreCase {
    const char* name;
    std::vector<sim::Fault> faults;
    // Row numbers count from 0, whereas the text given to the user counts channels from 1, so row
    // 1 is named as CH. 2.
    std::vector<int> rows;
    // Only a part of the message is looked for, so the wording around the names may change.
    const char* names;
    int language;
};

void PrintTo(const MisstoreCase& c, std::ostream* os) {
    *os << c.name;
}

class MisstoreTest : public VerifyTest, public ::testing::WithParamInterface<MisstoreCase> {};

// The radio acknowledges the write but keeps a wrong byte, which only the reading back can find.
// All differing rows are gathered before the result is given, as the case with rows 2 and 99
// shows.
TEST_P(MisstoreTest, ARowStoredWronglyFailsTheWriteAndIsNamed) {
    const MisstoreCase& c = GetParam();
    state.languageIndex = c.language;
    addRadio(1, patternMemory(9), radioWith(-1, c.faults));
    prepareWrite();
    EXPECT_EQ(run(1, {.verify = true}), CloneTransfer::Outcome::VerifyFailed);
    EXPECT_EQ(mismatched, c.rows);
    EXPECT_TRUE(link.user.completions.empty()); // never "Writing completed!"
    ASSERT_EQ(link.user.partlyWritten.size(), 1u);
    EXPECT_NE(link.user.partlyWritten[0].text.find(c.names), std::string::npos)
        << link.user.partlyWritten[0].text;
    EXPECT_TRUE(link.user.closed);
    // The end mark goes out although the check failed, so the radio still leaves programming in
    // the regular way.
    EXPECT_EQ(link.line.sent.back().bytes, clone::endMarkMessage());
}

// Messages 4.. are the writes of rows 0..4, then 99..107.
INSTANTIATE_TEST_SUITE_P(
    Rows, MisstoreTest,
    ::testing::Values(
        MisstoreCase{"ChannelRow", {{sim::FaultKind::Misstore, 5, 6}}, {1}, "written: CH. 2.", 0},
        MisstoreCase{"EmptyChannelAndSettingsRow",
                     {{sim::FaultKind::Misstore, 6, 0}, {sim::FaultKind::Misstore, 9, 0}},
                     {2, 99},
                     "written: CH. 3, the settings.",
                     0},
        MisstoreCase{
            "LastRowInChinese", {{sim::FaultKind::Misstore, 17, 2}}, {107}, "不同：调谐数值。", 1}),
    [](const auto& info) { return info.param.name; });

// A byte changed on the line while a row is read back: the row is read again,
// twice at most, before the radio is blamed. Messages 18, 20, 22, ... are the
// read-back requests; row 1 is asked for at 20, and again at 22 and 24.
struct ReReadCase {
    const char* name;
    std::vector<int> spoiledReadings; // messages whose answer has a byte changed
    CloneTransfer::Outcome outcome;
    // The first reading and the re-reads together, so 3 is the highest possible.
    int readsOfRow1;
    // Counts rows, not readings: a row that was wrong twice and then right is one line error. A
    // row that never came back right is a difference in the radio and counts as none.
    int lineErrors;
};

void PrintTo(const ReReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReReadTest : public VerifyTest, public ::testing::WithParamInterface<ReReadCase> {};

// The radio stores everything correctly in all cases; only answers are changed on the way. A
// single wrong reading must therefore not fail the write, while three in a row do.
TEST_P(ReReadTest, ADifferenceIsReadAgainBeforeTheRadioIsBlamed) {
    const ReReadCase& c = GetParam();
    std::vector<sim::Fault> faults;
    for (int m : c.spoiledReadings)
        faults.push_back({sim::FaultKind::Corrupt, m, 9});
    auto radio = addRadio(1, patternMemory(9), radioWith(-1, faults));
    prepareWrite();

    EXPECT_EQ(run(1, {.verify = true}), c.outcome);

    const std::vector<int> reads = rowsRequested(clone::kReadCommand);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), 1), c.readsOfRow1);
    // Of the 14 rows read back, the 13 others are read once each; only row 1 is repeated.
    EXPECT_EQ(reads.size(), 13u + static_cast<std::size_t>(c.readsOfRow1));
    EXPECT_EQ(lineErrors, c.lineErrors);
    EXPECT_TRUE(rowEquals(radio->memory(), state.image, 1)); // the radio is right all along
    if (c.outcome == CloneTransfer::Outcome::Completed) {
        ASSERT_EQ(link.user.completions.size(), 1u);
        EXPECT_EQ(link.user.completions[0].text, "Writing completed!");
        // A line that changed bytes is mentioned even though the write succeeded; on a clean line
        // the detail stays empty.
        EXPECT_EQ(link.user.completions[0].detail,
                  c.lineErrors ? "Rows read back differently at first and the same as sent when "
                                 "read again: 1. The line changed them, not the radio."
                               : "");
        EXPECT_EQ(link.user.value, link.user.maximum); // re-reads do not move the bar
        EXPECT_EQ(link.user.overruns, 0);
    } else {
        EXPECT_EQ(mismatched, std::vector<int>{1});
    }
}

// Each re-read comes after the Ack of the reading before it, which is why the repeats are at 22
// and 24 and not at 21 and 22.
INSTANTIATE_TEST_SUITE_P(
    LineErrors, ReReadTest,
    ::testing::Values(
        ReReadCase{"Clean", {}, CloneTransfer::Outcome::Completed, 1, 0},
        ReReadCase{"OnceInTheReadBack", {20}, CloneTransfer::Outcome::Completed, 2, 1},
        ReReadCase{"AgainInTheFirstReRead", {20, 22}, CloneTransfer::Outcome::Completed, 3, 1},
        // Three wrong readings in a row: no more than two more are asked for.
        ReReadCase{"InEveryReading", {20, 22, 24}, CloneTransfer::Outcome::VerifyFailed, 3, 0}),
    [](const auto& info) { return info.param.name; });

// ---- A port that goes away and comes back -----------------------------------

struct PortReturnCase {
    const char* name;
    // How long the port stays away. 500 ms falls within the 5 s that the transfer waits; 60000 ms
    // is far beyond it.
    int goneMs;
    std::deque<RetryAnswer> answers;
    CloneTransfer::Outcome outcome;
    Micros waited; // from the line's loss to the end of the wait
};

void PrintTo(const PortReturnCase& c, std::ostream* os) {
    *os << c.name;
}

class PortReturnTest : public VerifyTest, public ::testing::WithParamInterface<PortReturnCase> {};

// The wait begins only once the user has chosen Retry. It ends either when the port is back, after
// which the write starts again from the handshake, or after 5 s with an error and a new question.
TEST_P(PortReturnTest, AStartOverWaitsForThePortToComeBack) {
    const PortReturnCase& c = GetParam();
    // The port goes away once the Ack to row 1 (message 5) is out.
    auto radio =
        addRadio(1, patternMemory(9), radioWith(-1, {{sim::FaultKind::Vanish, 5, c.goneMs}}));
    prepareWrite();
    const RadioImage written = state.image;
    link.user.answers = c.answers;

    EXPECT_EQ(run(1, {.verify = true}), c.outcome);

    // Two entries with their times: the text shown when the wait begins and an empty one that
    // clears it when the wait ends.
    ASSERT_EQ(link.user.portWaits.size(), 2u);
    EXPECT_EQ(link.user.portWaits[0].second,
              "COM1 went away: waiting for it to come back (at most 5 s)");
    EXPECT_EQ(link.user.portWaits[1].second, "");
    // Compared exactly, which virtual time allows: 500 ms when the port returns and 5000 ms when
    // the transfer gives up.
    EXPECT_EQ(link.user.portWaits[1].first - link.user.portWaits[0].first, c.waited);
    const auto handshakes = link.sentStartingWith('Q');
    if (c.outcome == CloneTransfer::Outcome::Completed) {
        // Started over once, when the port was back.
        ASSERT_EQ(handshakes.size(), 2u);
        // The new handshake may not be sent before the port is back, and by the next line it
        // follows within one tick of 1 ms.
        EXPECT_GE(handshakes[1].at, link.user.portWaits[1].first);
        EXPECT_LE(handshakes[1].at, link.user.portWaits[1].first + kMs); // the next tick
        EXPECT_EQ(link.user.portErrors.size(), 0u);
        // The expected memory is the radio's old one with the rows of a five-channel write laid
        // over it. The rows that went out before the port vanished are written again, so no trace
        // of the break may remain.
        RadioImage before;
        before.bytes() = patternMemory(9);
        EXPECT_EQ(radio->memory(), clone::radioAfterWrite(before, written, 5).bytes());
    } else {
        // It did not come back: the port's error and the question once more.
        EXPECT_EQ(handshakes.size(), 1u);
        // Only the opening after the wait is reported; the loss of the port itself led to the
        // first question and is no opening error.
        ASSERT_EQ(link.user.portErrors.size(), 1u);
        ASSERT_EQ(link.user.questions.size(), 2u);
        EXPECT_EQ(link.user.questions[1].detail,
                  "Cause: the port could not be opened (No such file or directory).");
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, PortReturnTest,
                         ::testing::Values(PortReturnCase{"BackAfterHalfASecond",
                                                          500,
                                                          {RetryAnswer::Retry},
                                                          CloneTransfer::Outcome::Completed,
                                                          500 * kMs},
                                           PortReturnCase{"GoneForGood",
                                                          60000,
                                                          {RetryAnswer::Retry, RetryAnswer::Cancel},
                                                          CloneTransfer::Outcome::Cancelled,
                                                          5000 * kMs}),
                         [](const auto& info) { return info.param.name; });

// The same fault as in the ChannelRow case above. Every write is acknowledged, so a transfer
// without verify has no sign of the wrong byte and completes.
TEST_F(VerifyTest, ARowStoredWronglyGoesUnseenWithoutVerify) {
    addRadio(1, patternMemory(9), radioWith(-1, {{sim::FaultKind::Misstore, 5, 6}}));
    prepareWrite();
    EXPECT_EQ(run(1), CloneTransfer::Outcome::Completed);
    EXPECT_TRUE(rowsRequested(clone::kReadCommand).empty());
}

// Message 18 is the first request after the 14 writes. The message must neither say that rows are
// missing nor that the write was checked.
TEST_F(VerifyTest, ALineThatFailsWhileReadingBackSaysTheWriteIsUnchecked) {
    // Every row written; the radio hangs up at the first read back.
    addRadio(1, patternMemory(9), radioWith(-1, {{sim::FaultKind::Hangup, 18}}));
    prepareWrite();
    EXPECT_EQ(run(1, {.verify = true}), CloneTransfer::Outcome::Cancelled);
    ASSERT_EQ(link.user.partlyWritten.size(), 1u);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // these words.
    EXPECT_EQ(link.user.partlyWritten[0].text.rfind("Every row was written, but reading them back "
                                                    "did not finish",
                                                    0),
              0u);
}

// With readInto set, the read is a step before a write: the rows go to the given image, and the
// document, which holds what is to be written, must stay as it is.
TEST_F(VerifyTest, TheReadBeforeAWriteFillsItsOwnImageAndLeavesTheDocument) {
    const sim::Memory memory = patternMemory(4);
    addRadio(1, memory);
    const RadioImage document = state.image;
    RadioImage radioImage;
    // A value other than the document's 0xAA, so rows that were not read can be told from rows
    // copied out of the document.
    radioImage.fill(0x11);

    ASSERT_EQ(run(0, {.readInto = &radioImage}), CloneTransfer::Outcome::Completed);

    EXPECT_EQ(state.image, document);
    EXPECT_EQ(link.user.readsApplied, 0);
    // The write is still to come, so nothing is reported as completed, and the window already has
    // the title of the write.
    EXPECT_TRUE(link.user.completions.empty());
    EXPECT_EQ(link.user.title, "Write data to radio");
    EXPECT_EQ(link.user.percent, "Reading the radio first: 100%");
    const std::vector<int> read = clone::readOrder(4);
    // Rows 0 to 3 and 99 to 107 come from the radio; in the others the filling must still be
    // there.
    for (int r = 0; r < kRowCount; ++r) {
        const bool moved = std::find(read.begin(), read.end(), r) != read.end();
        if (moved)
            EXPECT_TRUE(rowEquals(memory, radioImage, r)) << "row " << r;
        else
            EXPECT_EQ(radioImage.row(r)[3], 0x11) << "row " << r;
    }
}

} // namespace
} // namespace rv47
