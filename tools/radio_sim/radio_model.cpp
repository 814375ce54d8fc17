/*
 * Plays the radio in a clone session: it takes the host's bytes one at a time and hands back an
 * answer whenever one of them completes a message. receive() recognises the message and reads or
 * changes the memory, then complete() numbers it, applies the faults set for that number and adds
 * the transcript line. Until a handshake arrives, bytes are only recorded, and an end command
 * returns the model to that state. The half-received message, the handshake window and the bytes
 * since the last message are kept separately, because each is reset at a different moment.
 */
#include "radio_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace rv47::sim {

namespace {

constexpr char kHandshake[] = "QP-RV47";
// sizeof counts the terminating zero, so 8 - 1 gives the 7 bytes that go over the line.
constexpr std::size_t kHandshakeLength = sizeof(kHandshake) - 1;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kIdent = 0x02;
constexpr std::uint8_t kRead = 'R';
constexpr std::uint8_t kWrite = 'W';
constexpr std::uint8_t kEnd = 'E';
constexpr std::size_t kCommandHeader = 4; // command, address high, address low, length
constexpr int kBlock = kRowSize;

// Line noise: an Ack, a NAK, command letters, zeros and ones.
constexpr std::uint8_t kNoise[] = {0x06, 0x15, 0x57, 0x00, 0xFF, 0x06,
                                   0x52, 0x10, 0x45, 0x02, 0x06};

std::string hex(const std::vector<std::uint8_t>& bytes, std::size_t limit = 24) {
    std::string out;
    // Holds the longest piece exactly: a space, two hex digits and the terminating zero.
    char buf[4];
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        out += buf;
    }
    if (bytes.size() > limit)
        out += " ...";
    return out;
}

} // namespace

// Splits at the first '@', then lets strtol's end pointer show what is left over. "wrong@3:0x15"
// gives kind Wrong, message 3 and value 21. An unknown kind, a message below 1, a negative value,
// a colon without a number or trailing text all give nullopt.
std::optional<Fault> parseFault(const std::string& text) {
    const auto at = text.find('@');
    if (at == std::string::npos)
        return std::nullopt;
    const std::string kind = text.substr(0, at);
    Fault f;
    if (kind == "drop")
        f.kind = FaultKind::Drop;
    else if (kind == "short")
        f.kind = FaultKind::Short;
    else if (kind == "wrong")
        f.kind = FaultKind::Wrong;
    else if (kind == "delay")
        f.kind = FaultKind::Delay;
    else if (kind == "stray")
        f.kind = FaultKind::Stray;
    else if (kind == "hangup")
        f.kind = FaultKind::Hangup;
    else if (kind == "dup")
        f.kind = FaultKind::Duplicate;
    else if (kind == "garbage")
        f.kind = FaultKind::Garbage;
    else if (kind == "corrupt")
        f.kind = FaultKind::Corrupt;
    else if (kind == "misstore")
        f.kind = FaultKind::Misstore;
    else if (kind == "vanish")
        f.kind = FaultKind::Vanish;
    else
        return std::nullopt;
    const std::string rest = text.substr(at + 1);
    char* end = nullptr;
    const long message = std::strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str() || message < 1)
        return std::nullopt;
    f.message = static_cast<int>(message);
    if (*end == ':') {
        const char* valueText = end + 1;
        // Base 0 accepts 0x15 as well as 21, but a leading zero means octal: 010 is 8. The message
        // number above is always decimal.
        const long value = std::strtol(valueText, &end, 0);
        if (end == valueText || value < 0)
            return std::nullopt;
        f.value = static_cast<int>(value);
    }
    if (*end != '\0')
        return std::nullopt;
    return f;
}

RadioModel::RadioModel(const Memory& memory, RadioOptions options) : options_(std::move(options)) {
    memory_.bytes() = memory;
}

// Only the half-received command goes. The window stays, so a handshake interrupted by a pause is
// still recognised, and the dropped bytes stay in sinceLast_ to be counted as ignored in the next
// transcript line.
void RadioModel::lineIdle() {
    partial_.clear();
}

std::vector<std::uint8_t> RadioModel::identReply() const {
    std::vector<std::uint8_t> reply = {'R', 'V', '4',  '7',  ' ',  'V',  '1',  '.',
                                       '0', '1', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Any override from 0 up replaces the real count, so a test can make the identification
    // disagree with the memory.
    const int channels =
        options_.identChannels >= 0 ? options_.identChannels : memory_.settings().channelCount();
    reply.back() = static_cast<std::uint8_t>(channels);
    return reply;
}

// Echoes the request's address and length behind the write letter, then the data. Addresses past
// the end of memory read as 0xFF: with 1792 bytes, a read of 4 at 1790 returns two stored bytes
// and two 0xFF.
std::vector<std::uint8_t> RadioModel::readReply(int address, int length) const {
    std::vector<std::uint8_t> reply = {kWrite, static_cast<std::uint8_t>(address >> 8),
                                       static_cast<std::uint8_t>(address & 0xFF),
                                       static_cast<std::uint8_t>(length)};
    for (int i = 0; i < length; ++i) {
        const int a = address + i;
        reply.push_back(a < static_cast<int>(kMemorySize) ? memory_.at(static_cast<std::size_t>(a))
                                                          : 0xFF);
    }
    return reply;
}

void RadioModel::store(int address, const std::vector<std::uint8_t>& data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::size_t a = static_cast<std::size_t>(address) + i;
        // Bytes past the end of memory are dropped, while those before it are still stored.
        if (a < kMemorySize)
            memory_.at(a) = data[i];
    }
    // A channel record written as its first byte 0xFF only is an empty
    // channel: the radio clears the rest of the record.
    const int row = address / kBlock;
    // Applies only to a short write that starts exactly on a channel row. A full row starting with
    // 0xFF is kept as sent, and rows after the channels are not cleared.
    if (address >= 0 && row < layout::kChannelRows && address % kBlock == 0 &&
        data.size() < kBlock && !data.empty() && data[0] == 0xFF)
        memory_.channel(row).clear();
}

// What one fault of this message does to its answer, and its mark in the
// transcript.
std::string RadioModel::applyFault(const Fault& f, Answer& answer) const {
    switch (f.kind) {
    case FaultKind::Drop:
        answer.bytes.clear();
        return " [dropped]";
    case FaultKind::Short: {
        // With no value, one byte is cut, and an empty answer stays empty. Value 0 keeps nothing;
        // a value beyond the answer's size leaves it whole.
        const std::size_t keep = f.value >= 0
                                     ? static_cast<std::size_t>(f.value)
                                     : (answer.bytes.empty() ? 0 : answer.bytes.size() - 1);
        if (keep < answer.bytes.size())
            answer.bytes.resize(keep);
        return " [short]";
    }
    case FaultKind::Wrong:
        answer.bytes = {static_cast<std::uint8_t>(f.value >= 0 ? f.value : 0x15)};
        return " [wrong]";
    case FaultKind::Delay:
        answer.delayMs += std::max(f.value, 0);
        return " [delay " + std::to_string(std::max(f.value, 0)) + " ms]";
    case FaultKind::Stray:
        answer.bytes.insert(answer.bytes.begin(), static_cast<std::size_t>(std::max(f.value, 1)),
                            options_.strayByte);
        return " [stray]";
    case FaultKind::Hangup:
        answer.hangUpAfter = true;
        return " [hang up]";
    case FaultKind::Vanish:
        answer.hangUpAfter = true;
        answer.vanishMs = f.value >= 0 ? f.value : 500;
        return " [port gone " + std::to_string(answer.vanishMs) + " ms]";
    case FaultKind::Duplicate: {
        // A copy is needed because the answer grows while it is being repeated. Value 3 appends
        // two copies to the original; anything below 2, the default included, gives two in total.
        const std::vector<std::uint8_t> once = answer.bytes;
        for (int copy = 1; copy < std::max(f.value, 2); ++copy)
            answer.bytes.insert(answer.bytes.end(), once.begin(), once.end());
        return " [duplicated]";
    }
    case FaultKind::Garbage: {
        const int count = f.value >= 0 ? f.value : 3;
        std::vector<std::uint8_t> noise;
        // The starting point in the noise table follows the message number, so a run can be
        // repeated exactly. Message 5 with three bytes takes entries 5, 6 and 7: 06 52 10.
        for (int i = 0; i < count; ++i)
            noise.push_back(kNoise[static_cast<std::size_t>(messages_ + i) % std::size(kNoise)]);
        answer.bytes.insert(answer.bytes.begin(), noise.begin(), noise.end());
        return " [garbage]";
    }
    case FaultKind::Misstore:
        return " [stored wrong]"; // the store itself was spoilt in receive()
    case FaultKind::Corrupt: {
        // Leaves the switch and returns an empty mark, since there is no byte to change.
        if (answer.bytes.empty())
            break;
        const std::size_t at =
            f.value >= 0 ? static_cast<std::size_t>(f.value) : answer.bytes.size() - 1;
        // XOR with a nonzero constant is sure to alter the byte: an Ack of 06 becomes 5C. A
        // position outside the answer changes nothing, though the mark is still written.
        if (at < answer.bytes.size())
            answer.bytes[at] ^= 0x5A;
        return " [corrupt]";
    }
    }
    return {};
}

// Returns an Answer even when it has no bytes, which tells the caller that a message ended;
// nullopt from receive() means none did. length is the message's own size, counted back from the
// newest byte.
std::optional<Answer> RadioModel::complete(const std::string& what, std::vector<std::uint8_t> reply,
                                           std::size_t length) {
    ++messages_;
    window_.clear();
    length = std::min(length, sinceLast_.size());
    // Whatever came before the message's own bytes was ignored. Three noise bytes and then the
    // handshake make 10 bytes with length 7, so 3 are reported.
    const std::size_t ignored = sinceLast_.size() > length ? sinceLast_.size() - length : 0;
    std::vector<std::uint8_t> received(sinceLast_.end() - static_cast<long>(length),
                                       sinceLast_.end());
    sinceLast_.clear();

    Answer answer;
    answer.bytes = std::move(reply);
    // These strays go in before the faults run, so faults see them as part of the answer. With two
    // strays, a default Short cuts the Ack and leaves both strays.
    if (what == "handshake" && options_.strayBeforeHandshakeAck > 0)
        answer.bytes.insert(answer.bytes.begin(),
                            static_cast<std::size_t>(options_.strayBeforeHandshakeAck),
                            options_.strayByte);
    std::string faults;
    // Several faults may name the same message; they act in list order, each on the result of the
    // one before.
    for (const Fault& f : options_.faults)
        if (f.message == messages_)
            faults += applyFault(f, answer);
    // Comes after the faults so that none of them can put bytes back. A delay or hang-up they set
    // stays in the answer.
    if (options_.silent)
        answer.bytes.clear();

    std::string line = std::to_string(messages_) + " " + what + ": " + hex(received);
    if (ignored > 0)
        line += " (after " + std::to_string(ignored) + " ignored bytes)";
    line += answer.bytes.empty() ? " -> nothing" : " -> " + hex(answer.bytes, 8);
    line += faults;
    transcript_.push_back(line);
    return answer;
}

std::optional<Answer> RadioModel::receive(std::uint8_t byte) {
    sinceLast_.push_back(byte);
    window_.push_back(static_cast<char>(byte));
    // Keeps the window at the handshake's length, so the comparison covers exactly the latest 7
    // bytes.
    if (window_.size() > kHandshakeLength)
        window_.erase(window_.begin());

    // The handshake wins over anything half received: the host starts over.
    if (window_ == kHandshake) {
        // The handshake's last four bytes, R V 4 7, are also a complete read header. On a
        // connected radio the seventh byte would be answered as a read if this test came after the
        // switch.
        window_.clear();
        partial_.clear();
        connected_ = true;
        return complete("handshake", {kAck}, kHandshakeLength);
    }
    if (!connected_)
        return std::nullopt;

    // The first byte picks the command, and each further byte is added until that command has its
    // full length. Every completed or ignored command clears partial_, so the next byte is again
    // taken as a command.
    partial_.push_back(byte);
    switch (partial_.front()) {
    case kIdent:
        partial_.clear();
        return complete("ident", identReply(), 1);
    case kAck:
        partial_.clear();
        return complete("ack", {kAck}, 1);
    case kEnd:
        partial_.clear();
        connected_ = false;
        return complete("end", {}, 1);
    case kRead: {
        if (partial_.size() < kCommandHeader)
            return std::nullopt;
        // The high byte comes first: 01 20 is address 288.
        const int address = partial_[1] << 8 | partial_[2];
        const int length = partial_[3];
        partial_.clear();
        std::string what = "read " + std::to_string(address / kBlock);
        if (address % kBlock != 0 || length != kBlock)
            what = "read @" + std::to_string(address) + "+" + std::to_string(length);
        return complete(what, readReply(address, length), kCommandHeader);
    }
    case kWrite: {
        if (partial_.size() < kCommandHeader)
            return std::nullopt;
        const std::size_t length = partial_[3];
        // Bytes arrive singly, so the command is complete at exactly header plus length. A length
        // of 0 completes on the fourth byte with no data.
        if (partial_.size() < kCommandHeader + length)
            return std::nullopt;
        const int address = partial_[1] << 8 | partial_[2];
        std::vector<std::uint8_t> data(partial_.begin() + kCommandHeader, partial_.end());
        partial_.clear();
        // This message is number messages_ + 1 once complete() counts it.
        for (const Fault& f : options_.faults) {
            if (f.kind != FaultKind::Misstore || f.message != messages_ + 1 || data.empty())
                continue;
            // The position is clamped to the last data byte. The change is made before store(), so
            // a lone 0xFF meant to empty a channel becomes 0xFE and the record is not cleared.
            const std::size_t at = f.value >= 0 ? static_cast<std::size_t>(f.value) : 0;
            data[std::min(at, data.size() - 1)] ^= 0x01;
        }
        store(address, data);
        std::string what = "write " + std::to_string(address / kBlock);
        if (address % kBlock != 0)
            what = "write @" + std::to_string(address);
        if (length != kBlock)
            what += " (" + std::to_string(length) + " byte" + (length == 1 ? ")" : "s)");
        return complete(what, {kAck}, kCommandHeader + length);
    }
    default:
        partial_.clear(); // not a command: ignored
        return std::nullopt;
    }
}

} // namespace rv47::sim
