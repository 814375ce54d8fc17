#pragma once

// The radio's configuration memory: 1792 bytes, 112 rows of 16.
//
//   rows   0..98   channel records, channel n in row n-1
//   row   99       settings (0x630..0x63F)
//   row  100       EmptyMap    one bit per channel, 1 = empty
//   row  101       ScanSkipMap one bit per channel, 1 = not scanned (or empty)
//   row  102       "QP-V47", band limits, channel-count copy
//   rows 103..107  tuning block
//   rows 108..111  spare: never transferred, kept in data files

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rv47 {

inline constexpr int kRowSize = 16;
inline constexpr int kRowCount = 112;
inline constexpr std::size_t kImageSize = kRowSize * kRowCount; // 1792

namespace layout {

// Rows.
inline constexpr int kChannelRows = 99;     // rows 0..98
inline constexpr int kSettingsRow = 99;     // 0x630
inline constexpr int kEmptyMapRow = 100;    // 0x640
inline constexpr int kScanSkipMapRow = 101; // 0x650
inline constexpr int kIdentRow = 102;       // 0x660
inline constexpr int kTuningFirstRow = 103; // 0x670
inline constexpr int kTuningLastRow = 107;
inline constexpr int kLastTransferRow = 107; // rows 108..111 never travel
inline constexpr int kSpareFirstRow = 108;

// ChannelRecord offsets (columns of a channel row).
inline constexpr int kRxFreq = 0;       // 4 bytes packed BCD, 10 Hz units, LSB first
inline constexpr int kTxFreq = 4;       // same; 0xFF = receive only
inline constexpr int kRxTone = 8;       // tone word, low byte first
inline constexpr int kTxTone = 10;      // tone word, low byte first
inline constexpr int kOptions = 12;     // option flags, bits below
inline constexpr int kScramblerNo = 13; // bits 0-3

// Option flags at offset 12 (bit 7 is not ours).
inline constexpr std::uint8_t kBclMask = 0x03; // bits 0-1: 0 Off, 1 Carrier, 2 QT/DQT
inline constexpr std::uint8_t kBclCarrier = 0x01;
inline constexpr std::uint8_t kBclQt = 0x02;
inline constexpr std::uint8_t kOptionMask = 0x0C; // bits 2-3: 0 Off, 1 Scrambler, 2 Compander
inline constexpr std::uint8_t kOptionScrambler = 0x04;
inline constexpr std::uint8_t kOptionCompander = 0x08;
inline constexpr std::uint8_t kWideBit = 0x10;      // 1 Wide, 0 Narrow
inline constexpr std::uint8_t kHighPowerBit = 0x20; // 1 High, 0 Low
inline constexpr std::uint8_t kScanAddBit = 0x40;   // 1 Yes, 0 No
inline constexpr std::uint8_t kScramblerNoMask = 0x0F;

// SettingsRow addresses.
inline constexpr std::size_t kVolume = 0x630;          // 0..15 shown 1..16
inline constexpr std::size_t kWorkingChannel = 0x631;  // channel - 1
inline constexpr std::size_t kChannelCount = 0x632;    // 1..99
inline constexpr std::size_t kScramblerSwitch = 0x633; // 0 off, else on
inline constexpr std::size_t kCompanderSwitch = 0x634; // 0 off, else on
inline constexpr std::size_t kVoice = 0x635;           // 0 off, 1 Chinese, 2 English
inline constexpr std::size_t kTimeOut = 0x636;         // 0 off, i = 15*i s
inline constexpr std::size_t kSquelch = 0x637;         // 0..9
inline constexpr std::size_t kBeep = 0x638;            // 0 off, else on
inline constexpr std::size_t kBatterySave = 0x639;     // 0 off, 1 auto, v = 1:(v-1)

// Channel maps: channel index k is bit k%8 of byte k/8.
inline constexpr std::size_t kEmptyMap = 0x640;
inline constexpr std::size_t kScanSkipMap = 0x650;

// Row 102.
inline constexpr std::size_t kModelText = 0x660; // "QP-V47", 6 bytes
inline constexpr std::size_t kBandLow = 0x666;   // 4 BCD digits, 0.1 MHz, MSB first
inline constexpr std::size_t kBandHigh = 0x668;
inline constexpr std::size_t kChannelCountCopy = 0x66F; // made before a write

// Tuning block, rows 103..107.
inline constexpr std::size_t kTuningBlock = 0x670;
inline constexpr std::size_t kTuningBlockSize = 80;
inline constexpr std::size_t kTuningMarker = 0x670; // 0x55 before a write
inline constexpr std::uint8_t kTuningMarkerValue = 0x55;
inline constexpr std::size_t kSquelchTuning = 0x671; // 37 values, 10 MHz segments from 130
inline constexpr std::size_t kNoiseTuning = 0x696;   // 37 values
inline constexpr int kTuningSegments = 37;

} // namespace layout

/// The memory image; addressed by (row, column) or by address 16*row+column.
class RadioImage {
public:
    using Bytes = std::array<std::uint8_t, kImageSize>;

    RadioImage() { bytes_.fill(0x00); }

    static constexpr std::size_t address(int row, int column) {
        return static_cast<std::size_t>(row) * kRowSize + static_cast<std::size_t>(column);
    }

    std::uint8_t at(std::size_t address) const {
        assert(address < kImageSize);
        return bytes_[address];
    }
    std::uint8_t& at(std::size_t address) {
        assert(address < kImageSize);
        return bytes_[address];
    }
    std::uint8_t at(int row, int column) const { return at(address(row, column)); }
    std::uint8_t& at(int row, int column) { return at(address(row, column)); }

    std::span<std::uint8_t, kRowSize> row(int r) {
        assert(r >= 0 && r < kRowCount);
        return std::span<std::uint8_t, kRowSize>(bytes_.data() + address(r, 0), kRowSize);
    }
    std::span<const std::uint8_t, kRowSize> row(int r) const {
        assert(r >= 0 && r < kRowCount);
        return std::span<const std::uint8_t, kRowSize>(bytes_.data() + address(r, 0), kRowSize);
    }

    void fill(std::uint8_t value) { bytes_.fill(value); }
    Bytes& bytes() { return bytes_; }
    const Bytes& bytes() const { return bytes_; }

    bool operator==(const RadioImage&) const = default;

private:
    Bytes bytes_;
};

} // namespace rv47
