#pragma once

// A small, varied memory image for tests that compare, back up or write
// images: band 136-174 MHz, 3 channels, channels 1 and 3 used.

#include "model/radio_image.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace rv47::test {

inline RadioImage sampleImage() {
    RadioImage image;
    image.fill(0xFF);
    // 400.125 / 400.25 MHz, decode 88.5, encode D023N, wide, high, scan, BCL off.
    const std::uint8_t channel1[16] = {0x00, 0x25, 0x01, 0x40, 0x00, 0x50, 0x02, 0x40,
                                       0x75, 0x03, 0x13, 0x28, 0x70, 0x05, 0xFF, 0xFF};
    std::copy(std::begin(channel1), std::end(channel1), image.row(0).begin());
    // Receive only 144.5625 MHz, decode D754I, narrow, low power, BCL 3 and option 3 show "Off".
    const std::uint8_t channel3[16] = {0x50, 0x62, 0x45, 0x14, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xEC, 0xA9, 0xFF, 0xFF, 0x0F, 0x0C, 0xFF, 0xFF};
    std::copy(std::begin(channel3), std::end(channel3), image.row(2).begin());
    // Volume 16, working channel 3, 3 channels, scrambler on, compander off,
    // voice English, time-out 60 s, squelch 7, beep off, battery save 1:4.
    const std::uint8_t settings[10] = {15, 2, 3, 1, 0, 2, 4, 7, 0, 5};
    std::copy(std::begin(settings), std::end(settings), image.row(layout::kSettingsRow).begin());
    image.at(layout::kEmptyMap) = 0xFA; // channels 1 and 3 used
    image.at(layout::kScanSkipMap) = 0xFE;
    image.at(layout::kBandLow) = 0x13;
    image.at(layout::kBandLow + 1) = 0x60;
    image.at(layout::kBandHigh) = 0x17;
    image.at(layout::kBandHigh + 1) = 0x40;
    for (std::size_t a = layout::kTuningBlock; a < layout::kTuningBlock + 38; ++a)
        image.at(a) = 0x28;
    return image;
}

/// Puts a used channel record into row k and clears its EmptyMap bit.
inline void putChannel(RadioImage& image, int k, const std::uint8_t (&record)[16]) {
    std::copy(std::begin(record), std::end(record), image.channel(k).bytes().begin());
    image.emptyMap().reset(k);
}

/// Empties channel k as the channel encoder does: 0xFF record, both map bits set.
inline void clearChannel(RadioImage& image, int k) {
    image.channel(k).clear();
    image.emptyMap().set(k);
    image.scanSkipMap().set(k);
}

} // namespace rv47::test
