#pragma once

// The radio's end of the clone cable: 1792 bytes of memory and the answers a
// radio gives, worked out from the bytes it receives, one at a time.
//
//   "QP-RV47"                 -> 06             (recognised at any moment)
//   02                        -> 16 bytes, the last one the channel count
//   06                        -> 06
//   52 hi lo len              -> 57 hi lo len + len bytes from address hi*256+lo
//   57 hi lo len + len bytes  -> 06             (stored at the address)
//   45                        -> nothing; back to waiting for the handshake
//
// Faults are tied to the number of the message they spoil (1 = the first
// message received), so a test can say "drop the answer to message 9".

#include "model/radio_image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rv47::sim {

// The radio's memory is laid out as the program's image.
inline constexpr std::size_t kMemorySize = kImageSize;
using Memory = RadioImage::Bytes;

enum class FaultKind {
    Drop,      ///< no answer at all
    Short,     ///< only the first `value` bytes of the answer (default: one short)
    Wrong,     ///< the one byte `value` instead of the answer (default 0x15)
    Delay,     ///< the answer `value` ms late
    Stray,     ///< `value` stray bytes before the answer
    Hangup,    ///< hang up once the answer is out
    Duplicate, ///< the answer `value` times over (default twice), back to back
    Garbage,   ///< `value` bytes of noise (Acks among them) before the answer (default 3)
    Corrupt,   ///< byte `value` of the answer (default the last) changed: a bad byte no one can see
    Misstore,  ///< the write message stored with data byte `value` (default the first) changed,
               ///< its Ack as usual: a write that silently did not take
    Vanish,    ///< once the answer is out the port goes away for `value` ms (default 500) and
               ///< comes back, as a USB adapter that re-enumerates
};

struct Fault {
    FaultKind kind = FaultKind::Drop;
    int message = 0; ///< 1-based number of the received message
    int value = -1;  ///< meaning per kind; -1 the default
};

struct RadioOptions {
    /// Channel count in the identification; -1 takes the memory's count byte.
    int identChannels = -1;
    /// Receive and record everything, answer nothing.
    bool silent = false;
    /// Stray bytes before the Ack of every handshake.
    int strayBeforeHandshakeAck = 0;
    std::uint8_t strayByte = 0x00;
    std::vector<Fault> faults;
};

/// What the radio sends back for one message.
struct Answer {
    std::vector<std::uint8_t> bytes;
    int delayMs = 0;
    bool hangUpAfter = false;
    int vanishMs = 0; ///< with hangUpAfter: the port is gone this long, then back
};

/// Parses "KIND@MESSAGE[:VALUE]" (drop@5, short@7:19, wrong@3:0x15, delay@9:400,
/// stray@1:21, hangup@40, dup@6, garbage@8:5, corrupt@4:10, vanish@9:500); nullopt when it
/// does not read.
std::optional<Fault> parseFault(const std::string& text);

class RadioModel {
public:
    RadioModel(const Memory& memory, RadioOptions options);

    /// One byte from the host; the answer when it completes a message.
    std::optional<Answer> receive(std::uint8_t byte);

    /// The line has been silent for a while: a half-received message is
    /// forgotten, as the radio's own time-out does.
    void lineIdle();

    const Memory& memory() const { return memory_.bytes(); }
    /// One line per message received, with the answer given.
    const std::vector<std::string>& transcript() const { return transcript_; }
    /// A line of the transcript that is not a message: something the line did.
    void note(const std::string& line) { transcript_.push_back(line); }
    int messageCount() const { return messages_; }
    bool connected() const { return connected_; }

private:
    std::string applyFault(const Fault& fault, Answer& answer) const;
    std::optional<Answer> complete(const std::string& what, std::vector<std::uint8_t> reply,
                                   std::size_t length);
    std::vector<std::uint8_t> identReply() const;
    std::vector<std::uint8_t> readReply(int address, int length) const;
    void store(int address, const std::vector<std::uint8_t>& data);

    RadioImage memory_;
    RadioOptions options_;
    bool connected_ = false;
    std::string window_;                  // the last bytes, to spot the handshake
    std::vector<std::uint8_t> partial_;   // the message being received
    std::vector<std::uint8_t> sinceLast_; // every byte since the last message
    int messages_ = 0;
    std::vector<std::string> transcript_;
};

} // namespace rv47::sim
