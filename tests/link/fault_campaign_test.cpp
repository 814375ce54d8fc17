// The fault campaign: reads, writes and verified writes of 1, 8 and 16
// channels against the simulator's radio, in virtual time, with one fault at
// every message the radio receives (each kind in turn), and seeded runs with
// two faults.
//
// Every run must end in one of two ways:
//  - exact: a read holds the radio's rows, a write has put the file's rows on
//    the radio (and nothing else);
//  - a clean failure: a read changed nothing in the document; a write says
//    what it knows: nothing written (and the radio is untouched), the radio
//    holds a partly written memory (and it does), or it may hold one; a
//    verified write that says its rows differ has indeed left the radio wrong.
// Never a silent corruption (wrong rows reported as success), never a write
// reported as failed although the radio holds exactly the file's rows, and a
// single fault is recovered without the user at nearly every position.
//
// The memories are full of 0x06, the Ack byte, at the ends and starts of the
// rows, so a reply taken one byte early would look like an Ack.

#include "link/clone_transfer.h"
#include "model/image_diff.h"
#include "virtual_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

namespace rv47 {
namespace {

using test::VirtualLink;

enum class Direction { Read = 0, Write = 1, VerifiedWrite = 2 };

const char* nameOf(Direction d) {
    return d == Direction::Read ? "read " : d == Direction::Write ? "write " : "verified write ";
}

// Rows told apart by their middle bytes; 0x06 at column 0 and 11..15.
sim::Memory memoryWithAcks(unsigned seed, int channels) {
    sim::Memory m;
    for (std::size_t a = 0; a < m.size(); ++a) {
        const std::size_t column = a % kRowSize;
        m[a] = column == 0 || column >= 11
                   ? 0x06
                   : static_cast<std::uint8_t>((a * (seed | 1) + a / 16 + seed) % 251);
    }
    m[layout::kChannelCount] = static_cast<std::uint8_t>(channels);
    return m;
}

struct Fault {
    sim::FaultKind kind;
    int value; // -1: the kind's default
    const char* name;
};

const Fault kFaultKinds[] = {
    {sim::FaultKind::Drop, -1, "drop"},           {sim::FaultKind::Short, -1, "short"},
    {sim::FaultKind::Wrong, 0x15, "nak"},         {sim::FaultKind::Delay, 350, "late350"},
    {sim::FaultKind::Delay, 700, "late700"},      {sim::FaultKind::Delay, 1500, "late1500"},
    {sim::FaultKind::Duplicate, -1, "duplicate"}, {sim::FaultKind::Stray, 3, "stray3"},
    {sim::FaultKind::Garbage, 5, "garbage5"},
};

enum class Ending { Exact, CleanFailure, SilentCorruption, FalseFailure, DirtyFailure, Stuck };

const char* nameOf(Ending e) {
    switch (e) {
    case Ending::Exact:
        return "exact";
    case Ending::CleanFailure:
        return "clean failure";
    case Ending::SilentCorruption:
        return "SILENT CORRUPTION";
    case Ending::FalseFailure:
        return "FALSE FAILURE";
    case Ending::DirtyFailure:
        return "DIRTY FAILURE";
    case Ending::Stuck:
        return "STUCK";
    }
    return "?";
}

bool sameRow(const RadioImage& image, const sim::Memory& memory, int row) {
    return std::equal(image.row(row).begin(), image.row(row).end(),
                      memory.begin() + row * kRowSize);
}

/// What the cable does besides carrying the bytes, and what the user answers.
struct Setup {
    bool echoes = false;
    std::deque<RetryAnswer> answers{}; // Cancel once they run out
};

/// One transfer with the given faults; how it ended.
Ending runOnce(Direction direction, int channels, const std::vector<sim::Fault>& faults,
               std::string* why = nullptr, const Setup& setup = {},
               CloneTransfer::Cause* cause = nullptr) {
    VirtualLink link;
    link.user.answers = setup.answers;
    AppState state;
    state.languageIndex = 0;
    state.portNumber = 1;

    const sim::Memory radioBefore = memoryWithAcks(11, channels);
    sim::RadioOptions options;
    options.faults = faults;
    auto radio = std::make_shared<sim::RadioModel>(radioBefore, options);
    link.line.ports[1].radio = radio;
    link.line.ports[1].echoes = setup.echoes;

    if (direction == Direction::Read) {
        state.image.fill(0xAA);
    } else {
        state.image.bytes() = memoryWithAcks(29, channels);
        // Two empty channels travel in the short form.
        for (int r : {1, 5})
            if (r < channels)
                std::fill(state.image.row(r).begin(), state.image.row(r).end(), 0xFF);
        state.gridRows = channels + 1;
        clone::prepareImageForWrite(state.image);
    }
    const RadioImage documentBefore = state.image;

    CloneTransfer transfer(
        state, direction == Direction::Read ? clone::Direction::Read : clone::Direction::Write,
        link.line, link.timers(), link.portList, link.user);
    transfer.setOptions({.verify = direction == Direction::VerifiedWrite});
    link.run(transfer);
    if (link.stuck || !link.user.closed)
        return Ending::Stuck;
    if (cause)
        *cause = transfer.cause();
    const bool completed = transfer.outcome() == CloneTransfer::Outcome::Completed;
    const bool verifyFailed = transfer.outcome() == CloneTransfer::Outcome::VerifyFailed;

    if (direction == Direction::Read) {
        const std::vector<int> rows = clone::readOrder(channels);
        bool exact = true;
        for (int r = 0; r < kRowCount; ++r) {
            const bool moved = std::find(rows.begin(), rows.end(), r) != rows.end();
            const bool right =
                moved ? sameRow(state.image, radioBefore, r)
                      : std::equal(state.image.row(r).begin(), state.image.row(r).end(),
                                   documentBefore.row(r).begin());
            if (!right && why)
                *why += " row " + std::to_string(r);
            exact = exact && right;
        }
        if (completed)
            return exact && state.gridRows == channels + 1 ? Ending::Exact
                                                           : Ending::SilentCorruption;
        return state.image == documentBefore && link.user.completions.empty()
                   ? Ending::CleanFailure
                   : Ending::DirtyFailure;
    }

    const std::vector<int> rows = clone::writeOrder(channels);
    RadioImage expected;
    expected.bytes() = radioBefore;
    for (int r : rows)
        std::copy_n(documentBefore.row(r).begin(), kRowSize, expected.row(r).begin());
    RadioImage after;
    after.bytes() = radio->memory();
    // The radio clears the rest of an empty channel written in the short form.
    const bool radioRight = after == expected;
    const bool radioUntouched = after.bytes() == radioBefore;
    if (completed)
        return radioRight ? Ending::Exact : Ending::SilentCorruption;
    if (verifyFailed)
        return radioRight ? Ending::FalseFailure : Ending::CleanFailure;
    // Stopped while reading back: every row went out, and the user is told
    // that the write could not be checked, whatever the radio now holds.
    if (transfer.unverified())
        return link.user.partlyWritten.size() == 1 ? Ending::CleanFailure : Ending::DirtyFailure;
    const std::string now = text(FixedText::ClonePartlyWritten, 0);
    const std::string may = text(FixedText::ClonePartlyWrittenMaybe, 0);
    const auto& told = link.user.partlyWritten;
    if (told.size() + link.user.nothingWritten.size() != 1)
        return Ending::DirtyFailure; // exactly one of the three, once
    if (!link.user.nothingWritten.empty())
        return radioUntouched ? Ending::CleanFailure : Ending::SilentCorruption;
    if (told[0].text == now)
        return radioRight || radioUntouched ? Ending::FalseFailure : Ending::CleanFailure;
    return told[0].text == may ? Ending::CleanFailure : Ending::DirtyFailure;
}

/// Messages the radio receives in a fault-free transfer (the end mark included).
int messagesOf(Direction direction, int channels) {
    const int rows =
        static_cast<int>(direction == Direction::Read ? clone::readOrder(channels).size()
                                                      : clone::writeOrder(channels).size());
    // A verified write reads every row back: a request and an Ack each.
    const int perRow = direction == Direction::Write ? 1 : direction == Direction::Read ? 2 : 3;
    return 3 + rows * perRow + 1;
}

struct Tally {
    std::map<Ending, int> endings;
    int runs = 0;
    void add(Ending e) {
        ++endings[e];
        ++runs;
    }
    int operator[](Ending e) const {
        const auto it = endings.find(e);
        return it == endings.end() ? 0 : it->second;
    }
    std::string summary() const {
        std::ostringstream out;
        out << runs << " runs:";
        for (const auto& [e, n] : endings)
            out << " " << nameOf(e) << " " << n << ";";
        return out.str();
    }
};

const int kChannelCounts[] = {1, 8, 16};
constexpr int kMaxChannelsInCampaign = 16;

class SingleFault : public ::testing::TestWithParam<Fault> {};

TEST_P(SingleFault, AtEveryMessageEndsExactOrCleanAndIsMostlyRecovered) {
    const Fault& f = GetParam();
    Tally tally;
    for (Direction direction : {Direction::Read, Direction::Write, Direction::VerifiedWrite}) {
        for (int channels : kChannelCounts) {
            // The end mark has no answer to spoil.
            for (int message = 1; message < messagesOf(direction, channels); ++message) {
                std::string why;
                const Ending e = runOnce(direction, channels, {{f.kind, message, f.value}}, &why);
                tally.add(e);
                EXPECT_TRUE(e == Ending::Exact || e == Ending::CleanFailure)
                    << nameOf(direction) << channels << " channels, " << f.name << " at message "
                    << message << ": " << nameOf(e) << why;
            }
        }
    }
    std::cout << "[ campaign ] single " << f.name << ": " << tally.summary() << '\n';
    EXPECT_GE(tally[Ending::Exact] * 100, tally.runs * 95) << tally.summary();
}

INSTANTIATE_TEST_SUITE_P(Kinds, SingleFault, ::testing::ValuesIn(kFaultKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DoubleFault, SeededRunsEndExactOrClean) {
    std::mt19937 random(4711);
    Tally tally;
    constexpr int kRuns = 400;
    for (int run = 0; run < kRuns; ++run) {
        const Direction direction = static_cast<Direction>(random() % 3);
        const int channels = kChannelCounts[random() % std::size(kChannelCounts)];
        const int messages = messagesOf(direction, channels);
        std::vector<sim::Fault> faults;
        std::string what;
        for (int i = 0; i < 2; ++i) {
            const Fault& f = kFaultKinds[random() % std::size(kFaultKinds)];
            // Retries add messages, so a second fault may land past the clean count.
            const int message = 1 + static_cast<int>(random() % (messages + 4));
            faults.push_back({f.kind, message, f.value});
            what += std::string(" ") + f.name + "@" + std::to_string(message);
        }
        std::string why;
        const Ending e = runOnce(direction, channels, faults, &why);
        tally.add(e);
        EXPECT_TRUE(e == Ending::Exact || e == Ending::CleanFailure)
            << "run " << run << ": " << nameOf(direction) << channels << " channels," << what
            << ": " << nameOf(e) << why;
    }
    std::cout << "[ campaign ] double: " << tally.summary() << '\n';
}

// A late or doubled answer to one message meets the answer to the next one:
// every pair of kinds on every two neighbouring messages of an 8-channel
// read and write.
TEST(DoubleFault, NeighbouringMessagesEndExactOrClean) {
    Tally tally;
    for (Direction direction : {Direction::Read, Direction::Write, Direction::VerifiedWrite}) {
        const int messages = messagesOf(direction, 8);
        for (const Fault& first : kFaultKinds)
            for (const Fault& second : kFaultKinds)
                for (int message = 1; message + 1 < messages; ++message) {
                    std::string why;
                    const Ending e = runOnce(direction, 8,
                                             {{first.kind, message, first.value},
                                              {second.kind, message + 1, second.value}},
                                             &why);
                    tally.add(e);
                    EXPECT_TRUE(e == Ending::Exact || e == Ending::CleanFailure)
                        << nameOf(direction) << first.name << "@" << message << " " << second.name
                        << "@" << message + 1 << ": " << nameOf(e) << why;
                }
    }
    std::cout << "[ campaign ] neighbouring pairs: " << tally.summary() << '\n';
}

// A radio that stores one write wrongly and acknowledges it as usual: the
// plain write cannot see it; the verified one names exactly that row, at
// every row of the write and with the line otherwise clean or faulty too.
TEST(VerifiedWrite, ARowStoredWronglyIsNamedAtEveryPosition) {
    Tally tally;
    for (int channels : kChannelCounts) {
        const std::vector<int> rows = clone::writeOrder(channels);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int message = 4 + static_cast<int>(i); // after handshake, ident, Ack
            for (const bool verify : {false, true}) {
                VirtualLink link;
                AppState state;
                state.languageIndex = 0;
                state.portNumber = 1;
                auto radio = std::make_shared<sim::RadioModel>(
                    memoryWithAcks(11, channels),
                    sim::RadioOptions{.faults = {{sim::FaultKind::Misstore, message, 3}}});
                link.line.ports[1].radio = radio;
                state.image.bytes() = memoryWithAcks(29, channels);
                for (int r : {1, 5})
                    if (r < channels)
                        std::fill(state.image.row(r).begin(), state.image.row(r).end(), 0xFF);
                state.gridRows = channels + 1;
                clone::prepareImageForWrite(state.image);
                CloneTransfer transfer(state, clone::Direction::Write, link.line, link.timers(),
                                       link.portList, link.user);
                transfer.setOptions({.verify = verify});
                link.run(transfer);
                SCOPED_TRACE(testing::Message() << channels << " channels, row " << rows[i]
                                                << (verify ? ", verified" : ""));
                ASSERT_TRUE(link.user.closed && !link.stuck);
                if (!verify) {
                    // Reported as done: the fault is one only a read-back sees.
                    EXPECT_EQ(transfer.outcome(), CloneTransfer::Outcome::Completed);
                    continue;
                }
                tally.add(transfer.outcome() == CloneTransfer::Outcome::VerifyFailed
                              ? Ending::CleanFailure
                              : Ending::SilentCorruption);
                EXPECT_EQ(transfer.outcome(), CloneTransfer::Outcome::VerifyFailed);
                EXPECT_EQ(transfer.mismatchedRows(), std::vector<int>{rows[i]});
                EXPECT_TRUE(link.user.completions.empty());
                ASSERT_EQ(link.user.partlyWritten.size(), 1u); // the failure's box
                const std::string& text = link.user.partlyWritten[0].text;
                EXPECT_NE(text.find(rowNames({rows[i]}, 0)), std::string::npos) << text;
            }
        }
    }
    std::cout << "[ campaign ] stored wrongly, verified: " << tally.summary() << '\n';
}

// A radio that hangs up right after the end mark, or a read's radio right
// after its last Ack (the end mark still to go): every row travelled and was
// acknowledged, so the transfer is what it was.
TEST(HangUpAtTheEnd, AfterTheEndMarkOrAReadsLastAnswerEndsExact) {
    for (Direction direction : {Direction::Read, Direction::Write, Direction::VerifiedWrite}) {
        for (int channels : kChannelCounts) {
            const int endMark = messagesOf(direction, channels);
            for (int message : {endMark - 1, endMark}) {
                if (message < endMark && direction != Direction::Read)
                    continue; // a write says that its end mark did not go out
                std::string why;
                const Ending e =
                    runOnce(direction, channels, {{sim::FaultKind::Hangup, message, -1}}, &why);
                EXPECT_EQ(e, Ending::Exact)
                    << nameOf(direction) << channels << " channels, hang-up after message "
                    << message << ": " << nameOf(e) << why;
            }
        }
    }
}

// The look at the radio before a write and the write are two transfers: the
// port is closed after the first one's end mark and opened again for the
// second. The look holds the radio's rows and the radio then holds the write.
TEST(LookThenWrite, ThePortClosedAndOpenedAgainBetweenThemEndsExact) {
    for (int channels : kChannelCounts) {
        for (bool verify : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << channels << " channels" << (verify ? ", verified" : ""));
            VirtualLink link;
            const sim::Memory radioBefore = memoryWithAcks(11, channels);
            auto radio = std::make_shared<sim::RadioModel>(radioBefore, sim::RadioOptions{});
            link.line.ports[1].radio = radio;
            AppState state;
            state.portNumber = 1;
            state.image.bytes() = memoryWithAcks(29, channels);
            state.gridRows = channels + 1;
            clone::prepareImageForWrite(state.image);

            RadioImage seen;
            seen.fill(0xAA);
            {
                AppState look = state;
                CloneTransfer first(look, clone::Direction::Read, link.line, link.timers(),
                                    link.portList, link.user);
                first.setOptions({.readInto = &seen});
                link.run(first);
                ASSERT_TRUE(link.user.closed && !link.stuck);
                ASSERT_EQ(first.outcome(), CloneTransfer::Outcome::Completed);
            }
            for (int r : clone::readOrder(channels))
                EXPECT_TRUE(sameRow(seen, radioBefore, r)) << "row " << r;
            EXPECT_FALSE(link.line.isOpen());

            link.user.closed = false;
            CloneTransfer second(state, clone::Direction::Write, link.line, link.timers(),
                                 link.portList, link.user);
            second.setOptions({.verify = verify});
            link.run(second);
            ASSERT_TRUE(link.user.closed && !link.stuck);
            EXPECT_EQ(second.outcome(), CloneTransfer::Outcome::Completed);
            RadioImage expected;
            expected.bytes() = radioBefore;
            for (int r : clone::writeOrder(channels))
                std::copy_n(state.image.row(r).begin(), kRowSize, expected.row(r).begin());
            EXPECT_EQ(radio->memory(), expected.bytes());
            EXPECT_TRUE(link.user.partlyWritten.empty());
        }
    }
}

// ---- Faults that once ended in something the program could not know ---------

int rowsOf(Direction direction, int channels) {
    return static_cast<int>(direction == Direction::Read ? clone::readOrder(channels).size()
                                                         : clone::writeOrder(channels).size());
}

std::vector<sim::Fault> atEveryTry(sim::FaultKind kind, int first) {
    std::vector<sim::Fault> faults;
    for (int m = first; m <= first + CloneTransfer::kRetryBudget; ++m)
        faults.push_back({kind, m, -1});
    return faults;
}

// A byte changed on the line in a row read back: read again, it agrees, and
// the write is reported as done. Once at every row, and twice in a row.
TEST(Truth, AByteChangedInTheReadBackIsALineErrorAtEveryRow) {
    Tally tally;
    for (int channels : kChannelCounts) {
        const int rows = rowsOf(Direction::VerifiedWrite, channels);
        for (int i = 0; i < rows; ++i) {
            const int request = 3 + rows + 1 + 2 * i; // the read-back request of row i
            for (const std::vector<sim::Fault>& faults :
                 {std::vector<sim::Fault>{{sim::FaultKind::Corrupt, request, 10}},
                  std::vector<sim::Fault>{{sim::FaultKind::Corrupt, request, 4},
                                          {sim::FaultKind::Corrupt, request + 2, 19}}}) {
                std::string why;
                const Ending e = runOnce(Direction::VerifiedWrite, channels, faults, &why);
                tally.add(e);
                EXPECT_EQ(e, Ending::Exact) << channels << " channels, row " << i << " ("
                                            << faults.size() << " changed): " << nameOf(e) << why;
            }
        }
    }
    std::cout << "[ campaign ] byte changed in the read-back: " << tally.summary() << '\n';
}

// ---- The read before a write -----------------------------------------------

/// A radio with `channels` channels read before a write of `writeChannels`:
/// the write changes every other row it writes, and rows it does not write
/// (the radio has more channels) are not read back after it either.
struct PreRead {
    int channels;
    int writeChannels;
};

struct PreReadRun {
    Ending ending = Ending::Stuck;
    CloneTransfer::Cause cause = CloneTransfer::Cause::None;
    std::string causeText;
    int messages = 0; // the radio received
};

/// Rows of the read, in order, and which of them a clean read reads twice.
std::vector<bool> readTwice(const PreRead& p) {
    const std::vector<int> read = clone::readOrder(p.channels);
    const std::vector<int> written = clone::writeOrder(p.writeChannels);
    std::vector<bool> twice;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const bool isWritten = std::find(written.begin(), written.end(), read[i]) != written.end();
        twice.push_back(!isWritten || i % 2 == 0);
    }
    return twice;
}

PreReadRun readBeforeWrite(const PreRead& p, const std::vector<sim::Fault>& faults,
                           std::string* why) {
    VirtualLink link;
    AppState state;
    state.languageIndex = 0;
    state.portNumber = 1;
    const sim::Memory radioBefore = memoryWithAcks(11, p.channels);
    auto radio =
        std::make_shared<sim::RadioModel>(radioBefore, sim::RadioOptions{.faults = faults});
    link.line.ports[1].radio = radio;

    RadioImage writing;
    writing.bytes() = radioBefore;
    const RadioImage changed = [] {
        RadioImage i;
        i.bytes() = memoryWithAcks(29, kMaxChannelsInCampaign);
        return i;
    }();
    const std::vector<int> read = clone::readOrder(p.channels);
    for (std::size_t i = 0; i < read.size(); i += 2)
        std::copy_n(changed.row(read[i]).begin(), kRowSize, writing.row(read[i]).begin());

    state.image.fill(0xAA);
    const RadioImage documentBefore = state.image;
    RadioImage backup;
    backup.fill(0x55);
    const RadioImage backupBefore = backup;
    CloneTransfer transfer(state, clone::Direction::Read, link.line, link.timers(), link.portList,
                           link.user);
    transfer.setOptions(
        {.readInto = &backup, .writing = &writing, .writingChannels = p.writeChannels});
    link.run(transfer);

    PreReadRun run;
    run.messages = radio->messageCount();
    if (link.stuck || !link.user.closed)
        return run;
    run.cause = transfer.cause();
    run.causeText = transfer.causeText();
    if (radio->memory() != radioBefore || state.image != documentBefore ||
        !link.user.completions.empty()) {
        run.ending = Ending::DirtyFailure;
        return run;
    }
    if (transfer.outcome() != CloneTransfer::Outcome::Completed) {
        run.ending = backup == backupBefore ? Ending::CleanFailure : Ending::DirtyFailure;
        return run;
    }
    bool exact = true;
    for (int r : read) {
        const bool right = sameRow(backup, radioBefore, r);
        if (!right && why)
            *why += " row " + std::to_string(r);
        exact = exact && right;
    }
    run.ending = exact ? Ending::Exact : Ending::SilentCorruption;
    return run;
}

const PreRead kPreReads[] = {{1, 1}, {8, 8}, {16, 16}, {16, 8}};

// A byte changed on the line while the radio is read before a write: the
// backup (and the changes shown) hold the radio's old memory exactly, or the
// read fails naming the row. At every row: in its first reading, in the
// reading again (rows the write changes), and in both.
TEST(Truth, AByteChangedInTheReadBeforeAWriteNeverReachesTheBackup) {
    Tally tally;
    for (const PreRead& p : kPreReads) {
        const std::vector<int> read = clone::readOrder(p.channels);
        const std::vector<bool> twice = readTwice(p);
        const int rows = static_cast<int>(read.size());
        const int again = static_cast<int>(std::count(twice.begin(), twice.end(), true));
        SCOPED_TRACE(testing::Message() << p.channels << " channels, writing " << p.writeChannels);

        // A clean line: one more request and Ack for each row the write
        // changes or leaves unread afterwards, none for the others.
        const PreReadRun clean = readBeforeWrite(p, {}, nullptr);
        EXPECT_EQ(clean.ending, Ending::Exact);
        EXPECT_EQ(clean.messages, 3 + 2 * rows + 2 * again + 1);

        for (int i = 0; i < rows; ++i) {
            const int first = 4 + 2 * i; // the request of row i
            // Where row i is read again: after every row, in order, among the
            // rows read again (a changed first reading is one of them).
            int k = 0;
            for (int j = 0; j < i; ++j)
                k += twice[j] ? 1 : 0;
            const int reRead = 4 + 2 * rows + 2 * k;
            struct Shape {
                const char* name;
                std::vector<sim::Fault> faults;
                bool fails;
            };
            std::vector<Shape> shapes{
                {"first reading", {{sim::FaultKind::Corrupt, first, 10}}, false},
                {"first reading and the next",
                 {{sim::FaultKind::Corrupt, first, 6}, {sim::FaultKind::Corrupt, reRead, 17}},
                 true}};
            if (twice[i])
                shapes.push_back({"reading again", {{sim::FaultKind::Corrupt, reRead, 12}}, false});
            for (const Shape& shape : shapes) {
                std::string why;
                const PreReadRun run = readBeforeWrite(p, shape.faults, &why);
                tally.add(run.ending);
                if (!shape.fails) {
                    EXPECT_EQ(run.ending, Ending::Exact) << "row " << read[i] << ", " << shape.name
                                                         << ": " << nameOf(run.ending) << why;
                    continue;
                }
                // Three readings, no two alike: not known, and said so.
                EXPECT_EQ(run.ending, Ending::CleanFailure)
                    << "row " << read[i] << ", " << shape.name << ": " << nameOf(run.ending) << why;
                EXPECT_EQ(run.cause, CloneTransfer::Cause::ReadingsDisagree);
                EXPECT_EQ(run.causeText, "line errors: " + rowNames({read[i]}, 0) +
                                             " read differently each of three times");
            }
        }
    }
    std::cout << "[ campaign ] byte changed in the read before a write: " << tally.summary()
              << '\n';
    EXPECT_EQ(tally[Ending::SilentCorruption], 0);
}

// Every other fault of the campaign, at every message of a read before a
// write whose rows are read again (their requests and Acks included).
TEST(Truth, EveryFaultInTheReadBeforeAWriteEndsExactOrClean) {
    Tally tally;
    for (const PreRead& p : {PreRead{8, 8}, PreRead{16, 8}}) {
        const std::vector<bool> twice = readTwice(p);
        const int messages = 3 + 2 * static_cast<int>(twice.size()) +
                             2 * static_cast<int>(std::count(twice.begin(), twice.end(), true)) + 1;
        for (const Fault& f : kFaultKinds)
            for (int message = 1; message < messages; ++message) {
                std::string why;
                const PreReadRun run = readBeforeWrite(p, {{f.kind, message, f.value}}, &why);
                tally.add(run.ending);
                EXPECT_TRUE(run.ending == Ending::Exact || run.ending == Ending::CleanFailure)
                    << p.channels << " channels, writing " << p.writeChannels << ", " << f.name
                    << " at message " << message << ": " << nameOf(run.ending) << why;
            }
    }
    std::cout << "[ campaign ] faults in the read before a write: " << tally.summary() << '\n';
    EXPECT_GE(tally[Ending::Exact] * 100, tally.runs * 95) << tally.summary();
}

struct StopFault {
    const char* name;
    std::function<std::vector<sim::Fault>(int lastRowMessage)> faults;
    CloneTransfer::Cause cause;
};

// The last row reached the radio but its Ack never came, or the radio went
// silent at the first row: whether the radio stored that row is not known,
// and the write says it may be partly written. Silence before the first row:
// nothing was written.
TEST(Truth, AWriteThatStopsSaysOnlyWhatItKnows) {
    const StopFault cases[] = {
        {"last Ack 3 s late",
         [](int last) {
             return std::vector<sim::Fault>{{sim::FaultKind::Delay, last, 3000}};
         },
         CloneTransfer::Cause::NoAnswer},
        {"last Ack lost", [](int last) { return atEveryTry(sim::FaultKind::Drop, last); },
         CloneTransfer::Cause::NoAnswer},
        {"hang-up before the last Ack",
         [](int last) {
             return std::vector<sim::Fault>{{sim::FaultKind::Drop, last, -1},
                                            {sim::FaultKind::Hangup, last, -1}};
         },
         CloneTransfer::Cause::LineLost},
        {"hang-up right after the last Ack",
         [](int last) {
             return std::vector<sim::Fault>{{sim::FaultKind::Hangup, last, -1}};
         },
         CloneTransfer::Cause::LineLost},
        {"silent at the first row", [](int) { return atEveryTry(sim::FaultKind::Drop, 4); },
         CloneTransfer::Cause::NoAnswer},
        {"silent before the first row", [](int) { return atEveryTry(sim::FaultKind::Drop, 2); },
         CloneTransfer::Cause::NoAnswer},
    };
    Tally tally;
    for (const StopFault& c : cases)
        for (Direction direction : {Direction::Write, Direction::VerifiedWrite})
            for (int channels : kChannelCounts) {
                std::string why;
                CloneTransfer::Cause cause{};
                const Ending e =
                    runOnce(direction, channels, c.faults(3 + rowsOf(direction, channels)), &why,
                            {}, &cause);
                tally.add(e);
                EXPECT_EQ(e, Ending::CleanFailure) << nameOf(direction) << channels << " channels, "
                                                   << c.name << ": " << nameOf(e) << why;
                EXPECT_EQ(cause, c.cause) << c.name;
            }
    std::cout << "[ campaign ] writes that stop: " << tally.summary() << '\n';
}

// An adapter that re-enumerates: the port is gone for half a second after any
// message. A start-over waits for it and then completes.
TEST(Truth, APortThatVanishesForHalfASecondIsWaitedFor) {
    Tally tally;
    for (Direction direction : {Direction::Read, Direction::Write, Direction::VerifiedWrite})
        for (int message = 1; message < messagesOf(direction, 8); ++message) {
            std::string why;
            const Ending e = runOnce(direction, 8, {{sim::FaultKind::Vanish, message, 500}}, &why,
                                     {.answers = {RetryAnswer::Retry}});
            tally.add(e);
            EXPECT_EQ(e, Ending::Exact) << nameOf(direction) << "port gone after message "
                                        << message << ": " << nameOf(e) << why;
        }
    std::cout << "[ campaign ] port gone for 0.5 s: " << tally.summary() << '\n';
}

TEST(Truth, AnEchoingCableIsNamedAndNothingIsWritten) {
    Tally tally;
    for (Direction direction : {Direction::Read, Direction::Write, Direction::VerifiedWrite})
        for (int channels : kChannelCounts) {
            std::string why;
            CloneTransfer::Cause cause{};
            const Ending e = runOnce(direction, channels, {}, &why, {.echoes = true}, &cause);
            tally.add(e);
            EXPECT_EQ(e, Ending::CleanFailure) << nameOf(direction) << channels << ": " << why;
            EXPECT_EQ(cause, CloneTransfer::Cause::Echo) << nameOf(direction) << channels;
        }
    std::cout << "[ campaign ] echoing cable: " << tally.summary() << '\n';
}

} // namespace
} // namespace rv47
