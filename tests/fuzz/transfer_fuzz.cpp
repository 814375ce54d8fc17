// The clone transfer machine in virtual time against a radio whose every
// answer the input may spoil: dropped, cut short, late by up to two
// seconds, repeated, with noise before or after it, replaced by other bytes,
// or followed by a hang-up (the port then gone for a while, maybe); the
// cable may echo; the user's answers to the retry question come from the
// input too.
//
// Whatever the input: no crash and no sanitizer report; the transfer ends
// (the window closes) within a bounded number of events; a completed
// transfer kept exactly one reply for every row it moved, and unless an
// answer's own data bytes were replaced, those are the radio's rows (read)
// or the file's rows are on the radio (write); a write that stops says
// nothing was written only of an untouched radio, and that it holds a
// partly written memory only of one that does.

#include "link/clone_transfer.h"
#include "virtual_link.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace rv47;

constexpr int kMaxEvents = 200000;
constexpr test::Micros kTimeLimit = 600 * 1000 * test::kMs;

void check(bool condition) {
    if (!condition)
        std::abort();
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

sim::Memory radioMemory(int channels) {
    sim::Memory m;
    for (std::size_t a = 0; a < m.size(); ++a)
        m[a] = a % kRowSize >= 12 ? 0x06 : static_cast<std::uint8_t>((a * 13 + a / 16) % 253);
    m[layout::kChannelCount] = static_cast<std::uint8_t>(channels);
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t mode = in.next();
    const bool write = mode & 1;
    const bool verify = write && (mode & 2); // read back before the end mark
    int channels = in.next() % 21;
    if (channels == 20)
        channels = 99;
    const std::uint8_t answers = in.next();

    test::VirtualLink link;
    AppState state;
    state.languageIndex = 0;
    state.portNumber = 1;
    // Up to two Retry answers, then Cancel.
    for (int i = 0; i < 2; ++i)
        if (answers & (1 << i))
            link.user.answers.push_back(RetryAnswer::Retry);

    const sim::Memory radioBefore = radioMemory(channels);
    auto radio = std::make_shared<sim::RadioModel>(radioBefore, sim::RadioOptions{});
    link.line.ports[1].radio = radio;
    link.line.ports[1].echoes = (mode & 4) != 0;
    if (write) {
        for (std::size_t a = 0; a < kImageSize; ++a)
            state.image.at(a) = static_cast<std::uint8_t>((a * 29 + 7) % 255);
        if (channels > 2)
            std::fill(state.image.row(2).begin(), state.image.row(2).end(), 0xFF);
        state.image.at(layout::kChannelCount) = static_cast<std::uint8_t>(channels);
        state.gridRows = std::clamp(channels, 1, 99) + 1;
        clone::prepareImageForWrite(state.image);
    } else {
        state.image.fill(0xAA);
    }
    const RadioImage documentBefore = state.image;
    bool dataReplaced = false;

    link.line.spoil = [&](int, sim::Answer& answer) {
        if (in.empty())
            return;
        const std::uint8_t op = in.next();
        if (op < 128)
            return; // this one comes as it should
        auto bytesFromInput = [&](int count) {
            std::vector<std::uint8_t> bytes;
            for (int i = 0; i < count; ++i)
                bytes.push_back(in.next());
            return bytes;
        };
        const int arg = in.next();
        switch (op % 8) {
        case 0:
            answer.bytes.clear();
            break;
        case 1:
            answer.bytes.resize(std::min<std::size_t>(answer.bytes.size(), arg % 20));
            break;
        case 2:
            answer.delayMs = arg * 8;
            break;
        case 3: {
            const auto once = answer.bytes;
            for (int i = 0; i < 1 + arg % 3; ++i)
                answer.bytes.insert(answer.bytes.end(), once.begin(), once.end());
            break;
        }
        case 4: {
            const auto noise = bytesFromInput(arg % 24);
            answer.bytes.insert(answer.bytes.begin(), noise.begin(), noise.end());
            break;
        }
        case 5: {
            const auto noise = bytesFromInput(arg % 24);
            answer.bytes.insert(answer.bytes.end(), noise.begin(), noise.end());
            break;
        }
        case 6: {
            const auto other = bytesFromInput(arg % 24);
            // Other data of the right length cannot be told from the radio's.
            if (answer.bytes.size() > 1 && other.size() == answer.bytes.size() &&
                other != answer.bytes)
                dataReplaced = true;
            answer.bytes = other;
            break;
        }
        case 7:
            answer.hangUpAfter = true;
            if (arg & 1)
                answer.vanishMs = arg * 20; // an adapter that re-enumerates
            break;
        }
    };

    CloneTransfer transfer(state, write ? clone::Direction::Write : clone::Direction::Read,
                           link.line, link.timers(), link.portList, link.user);
    transfer.setOptions({.verify = verify});
    link.run(transfer, kTimeLimit);

    // It ends, and soon.
    check(!link.stuck);
    check(link.user.closed);
    check(link.events < kMaxEvents);
    check(link.user.overruns == 0);

    RadioImage expected;
    expected.bytes() = radioBefore;
    for (int r : clone::writeOrder(transfer.state().channels))
        std::copy_n(documentBefore.row(r).begin(), kRowSize, expected.row(r).begin());
    if (transfer.outcome() == CloneTransfer::Outcome::VerifyFailed) {
        // Rows said to differ: they do, or the answers were other data.
        check(verify && (dataReplaced || radio->memory() != expected.bytes()));
        check(link.user.completions.empty());
        return 0;
    }
    const bool completed = transfer.outcome() == CloneTransfer::Outcome::Completed;
    if (!completed) {
        // A read that stops changes nothing.
        if (!write)
            check(state.image == documentBefore && link.user.completions.empty());
        if (!link.user.nothingWritten.empty())
            check(radio->memory() == radioBefore);
        for (const TransferMessage& m : link.user.partlyWritten)
            if (m.text == text(FixedText::ClonePartlyWritten, 0))
                check(radio->memory() != radioBefore && radio->memory() != expected.bytes());
        return 0;
    }
    check(link.user.completions.size() == 1);

    // One kept reply for every row: the bar moved up by one for each, and
    // ends full.
    const int rows = transfer.cursor().size() * (verify ? 2 : 1);
    check(link.user.value == rows && link.user.maximum == rows);
    int previous = 0;
    for (int v : link.user.values) {
        check(v == previous || v == previous + 1 || v == 0);
        previous = v;
    }
    if (dataReplaced)
        return 0;

    if (!write) {
        const int sent = transfer.state().channels;
        for (int r : clone::readOrder(sent))
            check(std::equal(state.image.row(r).begin(), state.image.row(r).end(),
                             radioBefore.begin() + r * kRowSize));
    } else {
        check(radio->memory() == expected.bytes());
    }
    return 0;
}
