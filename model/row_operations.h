#pragma once

// Whole-channel operations on the image. A channel moves as its 16-byte
// record together with its bits in EmptyMap and ScanSkipMap, so nothing the
// grid does not show (offsets 14-15, bit 7 of the options, a scrambler
// number above 8) is lost on the way.
//
// Channels are indexes k = 0..98 (channel k + 1); count is the number of
// channels in use (the grid's rows), 1..99. Operations that shift rows shift
// them within the count only: a channel above the count stays where it is.

#include "model/radio_image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace rv47 {

/// One channel as it travels: its record and its two map bits.
struct ChannelSlot {
    std::array<std::uint8_t, kRowSize> record{};
    bool empty = true;   ///< EmptyMap bit
    bool skipped = true; ///< ScanSkipMap bit

    bool operator==(const ChannelSlot&) const = default;
};

/// What an empty channel is: sixteen 0xFF, empty and skipped.
ChannelSlot emptySlot();
/// True when the channel shows as empty: its EmptyMap bit, or a receive
/// frequency with a 0xFF byte.
bool isEmptySlot(const ChannelSlot& slot);

ChannelSlot readSlot(const RadioImage& image, int k);
void writeSlot(RadioImage& image, int k, const ChannelSlot& slot);

/// Channel indexes, ascending, without repeats (normalised by the operations).
using ChannelSelection = std::vector<int>;

/// The selection sorted, without repeats and without indexes outside 0..count-1.
ChannelSelection normalisedSelection(ChannelSelection selection, int count);

/// The selected channels, in order.
std::vector<ChannelSlot> copyChannels(const RadioImage& image, const ChannelSelection& selection);

/// The selected channels become empty; nothing moves.
void clearChannelSlots(RadioImage& image, const ChannelSelection& selection);

/// The selected channels go; the channels below them within the count move up
/// and the last ones within the count become empty.
void deleteChannels(RadioImage& image, const ChannelSelection& selection, int count);

/// Used channels among the last n within the count: those an insert of n
/// empty channels would push past the count.
int channelsPushedOut(const RadioImage& image, int n, int count);

/// n empty channels before channel index at; the channels from there move
/// down within the count, the last n of the count fall off.
void insertEmptyChannels(RadioImage& image, int at, int n, int count);

/// Each selected channel swaps with the one above it; nothing happens when
/// the first selected is channel 1. Returns the selection after the move.
ChannelSelection moveChannelsUp(RadioImage& image, const ChannelSelection& selection, int count);
/// Each selected channel swaps with the one below it; nothing happens when
/// the last selected is the last within the count.
ChannelSelection moveChannelsDown(RadioImage& image, const ChannelSelection& selection, int count);

/// The selected channels are sorted among their own places by receive
/// frequency, lowest first, equal ones keeping their order, empty ones last.
void sortChannelsByRx(RadioImage& image, const ChannelSelection& selection);

/// Receive frequency of a slot in 10 Hz units; -1 when it is empty.
long long rxUnits(const ChannelSlot& slot);

/// The slots into channels at, at + 1, ... as far as channel 99 goes; the
/// number written.
int pasteChannels(RadioImage& image, int at, const std::vector<ChannelSlot>& slots);

} // namespace rv47
