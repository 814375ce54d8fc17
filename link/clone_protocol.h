#pragma once

// The clone protocol between the program (host) and the radio: the host sends
// one message and waits for one reply of a known length; no checksum, no
// escaping, bytes travel as they are.
//
//   host -> radio                          radio -> host
//   "QP-RV47"                              06
//   02                                     16 bytes, byte 15 = channel count
//   06                                     06
//   for every row r that travels:
//     read:  52 hi lo 10                   20 bytes, 4..19 = row r
//            06                            06
//     write: 57 hi lo 10 + 16 row bytes    06
//            57 hi lo 01 FF (empty channel row, rows 0..98 only)
//   45                                     (nothing)
//
// Address of row r: 16 r, high byte first (row 107 is 06 B0).
// Rows that travel: channel rows 0..N-1, then the fixed block 99..107.

#include "model/radio_image.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rv47::clone {

enum class Direction { Read = 0, Write = 1 };

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::string_view kHandshake = "QP-RV47";
inline constexpr std::uint8_t kIdentRequest = 0x02;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kReadCommand = 0x52;  // 'R'
inline constexpr std::uint8_t kWriteCommand = 0x57; // 'W'
inline constexpr std::uint8_t kEndMark = 0x45;      // 'E'
inline constexpr std::uint8_t kBlockLength = 0x10;
inline constexpr std::uint8_t kShortBlockLength = 0x01;
inline constexpr std::uint8_t kEmptyChannelByte = 0xFF;

inline constexpr int kAckLength = 1;
inline constexpr int kIdentReplyLength = 16;
inline constexpr int kIdentChannelCountByte = 15;
inline constexpr int kReadReplyLength = 20;
inline constexpr int kReadReplyDataOffset = 4;
inline constexpr int kReadRequestLength = 4;
inline constexpr int kWriteRequestLength = 20;
inline constexpr int kShortWriteRequestLength = 5;

inline constexpr int kMaxChannels = 99;
inline constexpr int kOversizeChannelCount = 16; // an identification above 99 reads 16 rows
inline constexpr int kFixedBlockFirstRow = 99;   // rows 99..107 always travel
inline constexpr int kLastTransferRow = 107;

/// Non-Ack bytes tolerated in answer to the handshake in one transfer.
inline constexpr int kMaxStrayHandshakeReplies = 20;

/// One byte on the line at 9600 bit/s: a start bit, 8 data bits and 2 stop
/// bits, 11 bits in all.
inline constexpr std::chrono::nanoseconds kByteTime{11'000'000'000LL / 9600};

/// How long count bytes take on the line.
constexpr std::chrono::nanoseconds lineTime(int count) {
    return kByteTime * count;
}

/// The two address bytes of row r (0..107): high = r div 16, low = (r mod 16) x 16.
std::array<std::uint8_t, 2> addressBytes(int row);

Bytes handshakeMessage();
Bytes identRequestMessage();
Bytes ackMessage();
Bytes endMarkMessage();
/// 52 hi lo 10.
Bytes readRequest(int row);
/// 57 hi lo 10 and the 16 bytes of the row, column 0 first.
Bytes writeRequest(int row, const RadioImage& image);
/// 57 hi lo 01 FF.
Bytes shortWriteRequest(int row);
/// The write message of row r: the short form for a channel row (0..98) whose
/// first byte is 0xFF, the full form otherwise.
Bytes writeMessage(int row, const RadioImage& image);

/// Exactly the one byte 0x06.
bool isAck(std::span<const std::uint8_t> reply);

/// The channel count N of a read: byte 15 of the identification reply, with
/// a value above 99 replaced by 16. The reply must be 16 bytes long.
int identChannelCount(std::span<const std::uint8_t> identReply);

/// Rows a read moves, in order: 0..N-1 then 99..107 (N 0 or 99: 0..107).
std::vector<int> readOrder(int channels);

/// Rows a write moves, in order: 0..N-1 then 99..107 (N 0: 99..107).
std::vector<int> writeOrder(int channels);

/// The two bytes a write to the radio carries besides the user's edits: the
/// tuning marker (row 103 column 0 := 0x55) and the copy of the channel count
/// (row 102 column 15 := row 99 column 2).
void prepareImageForWrite(RadioImage& image);

} // namespace rv47::clone
