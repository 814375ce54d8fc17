/*
 * Builds the messages the host sends, judges the radio's replies and lists the rows a transfer
 * moves. Nothing is remembered between calls: CloneTransfer walks the rows from readOrder or
 * writeOrder and asks for each message as its phase comes up. On a read, identChannelCount feeds
 * readOrder, so its result has to stay within the 0..99 that rowsOf asserts.
 */
#include "link/clone_protocol.h"

#include <algorithm>
#include <cassert>

namespace rv47::clone {

std::array<std::uint8_t, 2> addressBytes(int row) {
    assert(row >= 0 && row <= kLastTransferRow);
    // Splits 16 x row without forming it: row 35 gives 2 and 3 x 16 = 48, so 02 30.
    return {static_cast<std::uint8_t>(row / 16), static_cast<std::uint8_t>((row % 16) * 16)};
}

Bytes handshakeMessage() {
    return Bytes(kHandshake.begin(), kHandshake.end());
}

Bytes identRequestMessage() {
    return {kIdentRequest};
}

Bytes ackMessage() {
    return {kAck};
}

Bytes endMarkMessage() {
    return {kEndMark};
}

Bytes readRequest(int row) {
    auto [hi, lo] = addressBytes(row);
    return {kReadCommand, hi, lo, kBlockLength};
}

Bytes writeRequest(int row, const RadioImage& image) {
    auto [hi, lo] = addressBytes(row);
    // Sized up front because std::copy below writes into existing elements: 4 header bytes plus 16
    // of data.
    Bytes message(kWriteRequestLength);
    message[0] = kWriteCommand;
    message[1] = hi;
    message[2] = lo;
    message[3] = kBlockLength;
    auto data = image.row(row);
    std::copy(data.begin(), data.end(), message.begin() + 4);
    return message;
}

Bytes shortWriteRequest(int row) {
    auto [hi, lo] = addressBytes(row);
    return {kWriteCommand, hi, lo, kShortBlockLength, kEmptyChannelByte};
}

Bytes writeMessage(int row, const RadioImage& image) {
    // An empty channel travels as one byte; the radio clears the rest itself.
    if (row < kFixedBlockFirstRow && image.channel(row).startsEmpty())
        return shortWriteRequest(row);
    return writeRequest(row, image);
}

bool isAck(std::span<const std::uint8_t> reply) {
    // The size test comes first, so an empty reply is never indexed.
    return reply.size() == 1 && reply[0] == kAck;
}

int identChannelCount(std::span<const std::uint8_t> identReply) {
    assert(identReply.size() == kIdentReplyLength);
    const int n = identReply[kIdentChannelCountByte];
    // 99 stays 99, 100 becomes 16; 0 passes through for readOrder to widen.
    return n > kMaxChannels ? kOversizeChannelCount : n;
}

namespace {
std::vector<int> rowsOf(int channels) {
    assert(channels >= 0 && channels <= kMaxChannels);
    std::vector<int> rows;
    for (int r = 0; r < channels; ++r)
        rows.push_back(r);
    // With at most 99 channels the two ranges cannot overlap; 2 channels give 0, 1, 99..107.
    for (int r = kFixedBlockFirstRow; r <= kLastTransferRow; ++r)
        rows.push_back(r);
    return rows;
}
} // namespace

std::vector<int> readOrder(int channels) {
    // A count of 0 never meets the jump, so the whole image is read.
    return rowsOf(channels == 0 ? kMaxChannels : channels);
}

std::vector<int> writeOrder(int channels) {
    return rowsOf(channels);
}

// Changes the caller's image, so it must run before writeMessage copies rows 102 and 103.
void prepareImageForWrite(RadioImage& image) {
    image.tuning().setMarker(layout::kTuningMarkerValue);
    image.identRow().setChannelCountCopy(image.settings().channelCount());
}

} // namespace rv47::clone
