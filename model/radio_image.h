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
//
// Codecs reach the fields through the named views below (a channel record,
// the two channel maps, the settings row, row 102, the tuning block). Every
// view and every raw access checks its index always, in release builds too:
// an index past a field is a programming error and throws ImageRangeError,
// never a quiet read of the next row.
//
// Between the bytes and the texts stand values in the domain's units: a
// channel record as a Channel (model/channel.h), the settings row as the
// RadioSettings below. Codecs decode and encode through them.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace rv47 {

inline constexpr int kRowSize = 16;
inline constexpr int kRowCount = 112;
inline constexpr std::size_t kImageSize = kRowSize * kRowCount; // 1792

/// The bytes of the settings row (row 99), by column.
enum class Setting : int {
    Volume = 0,          // 0..15 shown 1..16
    WorkingChannel = 1,  // channel - 1
    ChannelCount = 2,    // 1..99
    ScramblerSwitch = 3, // 0 off, else on
    CompanderSwitch = 4, // 0 off, else on
    Voice = 5,           // 0 off, 1 Chinese, 2 English
    TimeOut = 6,         // 0 off, i = 15*i s
    Squelch = 7,         // 0..9
    Beep = 8,            // 0 off, else on
    BatterySave = 9,     // 0 off, 1 auto, v = 1:(v-1)
};
inline constexpr int kSettingCount = 10; // columns 10..15 are not interpreted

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
inline constexpr std::uint8_t kWideBit = 0x10;        // 1 Wide, 0 Narrow
inline constexpr std::uint8_t kHighPowerBit = 0x20;   // 1 High, 0 Low
inline constexpr std::uint8_t kScanAddBit = 0x40;     // 1 Yes, 0 No
inline constexpr std::uint8_t kKeptOptionMask = 0x80; // bit 7: kept as it is
inline constexpr std::uint8_t kScramblerNoMask = 0x0F;

// Tone words: the kind in the top four bits of the high byte; CTCSS holds the
// tone in 0.1 Hz in the low 12 bits, DCS the marker bit and the octal code.
inline constexpr std::uint8_t kToneKindMask = 0xF0;
inline constexpr std::uint8_t kToneKindCtcss = 0x00;
inline constexpr std::uint8_t kToneKindDcsNormal = 0x20;
inline constexpr std::uint8_t kToneKindDcsInverted = 0xA0;
inline constexpr std::uint8_t kToneKindNone = 0xF0;
inline constexpr std::uint16_t kToneValueMask = 0x0FFF;
inline constexpr std::uint16_t kDcsMarker = 0x800;
inline constexpr std::uint16_t kDcsCodeMask = 0x1FF; // three octal digits

// SettingsRow addresses: the row's columns are the Setting values above.
constexpr std::size_t settingAddress(Setting s) {
    return static_cast<std::size_t>(kSettingsRow * kRowSize + static_cast<int>(s));
}
inline constexpr std::size_t kVolume = settingAddress(Setting::Volume);
inline constexpr std::size_t kWorkingChannel = settingAddress(Setting::WorkingChannel);
inline constexpr std::size_t kChannelCount = settingAddress(Setting::ChannelCount);
inline constexpr std::size_t kScramblerSwitch = settingAddress(Setting::ScramblerSwitch);
inline constexpr std::size_t kCompanderSwitch = settingAddress(Setting::CompanderSwitch);
inline constexpr std::size_t kVoice = settingAddress(Setting::Voice);
inline constexpr std::size_t kTimeOut = settingAddress(Setting::TimeOut);
inline constexpr std::size_t kSquelch = settingAddress(Setting::Squelch);
inline constexpr std::size_t kBeep = settingAddress(Setting::Beep);
inline constexpr std::size_t kBatterySave = settingAddress(Setting::BatterySave);

// Channel maps: channel index k is bit k%8 of byte k/8.
inline constexpr std::size_t kEmptyMap = 0x640;
inline constexpr std::size_t kScanSkipMap = 0x650;

// Row 102.
inline constexpr std::size_t kModelText = 0x660; // "QP-V47", 6 bytes
inline constexpr std::size_t kModelTextSize = 6;
inline constexpr std::size_t kBandLow = 0x666; // 4 BCD digits, 0.1 MHz, MSB first
inline constexpr std::size_t kBandHigh = 0x668;
inline constexpr std::size_t kBandLimitSize = 2;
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

/// An image access outside the image or past a view's fields: a fault in the
/// program, never in the data.
class ImageRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

namespace detail {
/// Throws ImageRangeError: "radio image: <what> <value> is outside <low>..<high>".
[[noreturn]] void imageRangeError(const char* what, long long value, long long low, long long high);

constexpr void checkIndex(const char* what, long long value, long long low, long long high) {
    if (value < low || value > high)
        imageRangeError(what, value, low, high);
}
} // namespace detail

/// Which half of a channel: receive (decode tone, Rx frequency) or transmit.
enum class Side { Rx, Tx };

/// A channel frequency as stored: packed BCD, 10 Hz units, least significant byte first.
using FrequencyBytes = std::array<std::uint8_t, 4>;
/// A band limit as stored: four BCD digits in 0.1 MHz, most significant byte first.
using BandLimitBytes = std::array<std::uint8_t, layout::kBandLimitSize>;

/// A bit field of a channel's option byte (offset 12), named by its mask.
struct OptionBits {
    std::uint8_t mask;
    constexpr int shift() const { return std::countr_zero(mask); }
    constexpr int maxValue() const { return mask >> shift(); }
};

namespace option {
inline constexpr OptionBits kBusyLockout{layout::kBclMask};   // 0 Off, 1 Carrier, 2 QT/DQT
inline constexpr OptionBits kSignalling{layout::kOptionMask}; // 0 Off, 1 Scrambler, 2 Compander
inline constexpr OptionBits kWide{layout::kWideBit};
inline constexpr OptionBits kHighPower{layout::kHighPowerBit};
inline constexpr OptionBits kScanAdd{layout::kScanAddBit};
} // namespace option

/// One channel record (16 bytes). Byte is std::uint8_t for a writable view,
/// const std::uint8_t for a read-only one.
template <typename Byte> class BasicChannelRecord {
    static constexpr bool kWritable = !std::is_const_v<Byte>;

public:
    explicit BasicChannelRecord(std::span<Byte, kRowSize> bytes) : bytes_(bytes) {}
    /// A writable view reads as a read-only one.
    template <typename Other>
    requires std::is_same_v<Byte, const Other>
    BasicChannelRecord(const BasicChannelRecord<Other>& other) : bytes_(other.bytes()) {}

    FrequencyBytes frequency(Side side) const {
        const std::size_t at = frequencyOffset(side);
        return {bytes_[at], bytes_[at + 1], bytes_[at + 2], bytes_[at + 3]};
    }
    FrequencyBytes rxFrequency() const { return frequency(Side::Rx); }
    FrequencyBytes txFrequency() const { return frequency(Side::Tx); }
    void setFrequency(Side side, const FrequencyBytes& value) requires kWritable {
        const std::size_t at = frequencyOffset(side);
        for (std::size_t i = 0; i < value.size(); ++i)
            bytes_[at + i] = value[i];
    }

    /// The 16-bit tone word, high byte * 256 + low byte.
    std::uint16_t tone(Side side) const {
        const std::size_t at = toneOffset(side);
        return static_cast<std::uint16_t>(bytes_[at + 1] << 8 | bytes_[at]);
    }
    std::uint16_t rxTone() const { return tone(Side::Rx); }
    std::uint16_t txTone() const { return tone(Side::Tx); }
    void setTone(Side side, std::uint16_t word) requires kWritable {
        const std::size_t at = toneOffset(side);
        bytes_[at] = static_cast<std::uint8_t>(word & 0xFF);
        bytes_[at + 1] = static_cast<std::uint8_t>(word >> 8);
    }

    /// The option byte (offset 12) whole, and its fields.
    std::uint8_t options() const { return bytes_[layout::kOptions]; }
    int option(OptionBits field) const { return (options() & field.mask) >> field.shift(); }
    /// Writes one field; the other bits (bit 7 among them) stay.
    void setOption(OptionBits field, int value) requires kWritable {
        detail::checkIndex("option value", value, 0, field.maxValue());
        const auto bits = static_cast<std::uint8_t>(value << field.shift());
        bytes_[layout::kOptions] =
            static_cast<std::uint8_t>((options() & ~field.mask) | (bits & field.mask));
    }

    /// The whole option byte, bit 7 included: for a record built from nothing.
    void setOptions(std::uint8_t byte) requires kWritable { bytes_[layout::kOptions] = byte; }

    /// Bits 0-3 of offset 13.
    int scramblerNumber() const { return bytes_[layout::kScramblerNo] & layout::kScramblerNoMask; }
    /// Offset 13 whole, bits 4-7 included: for a record built from nothing.
    void setScramblerByte(std::uint8_t byte) requires kWritable {
        bytes_[layout::kScramblerNo] = byte;
    }
    /// Writes bits 0-3 of offset 13 (0..15); bits 4-7 stay.
    void setScramblerNumber(int number) requires kWritable {
        detail::checkIndex("scrambler number", number, 0, layout::kScramblerNoMask);
        std::uint8_t& b = bytes_[layout::kScramblerNo];
        b = static_cast<std::uint8_t>((b & ~layout::kScramblerNoMask) | number);
    }

    /// The first byte 0xFF: the link sends such a channel row in its short form.
    bool startsEmpty() const { return bytes_[0] == 0xFF; }
    /// All 16 bytes 0xFF: an empty channel.
    void clear() requires kWritable {
        for (Byte& b : bytes_)
            b = 0xFF;
    }

    std::span<Byte, kRowSize> bytes() const { return bytes_; }

private:
    static constexpr std::size_t frequencyOffset(Side side) {
        return side == Side::Rx ? layout::kRxFreq : layout::kTxFreq;
    }
    static constexpr std::size_t toneOffset(Side side) {
        return side == Side::Rx ? layout::kRxTone : layout::kTxTone;
    }

    std::span<Byte, kRowSize> bytes_;
};

/// EmptyMap or ScanSkipMap: one bit per channel index k (0..98), bit k%8 of byte k/8.
template <typename Byte> class BasicChannelMap {
    static constexpr bool kWritable = !std::is_const_v<Byte>;

public:
    static constexpr int kChannels = layout::kChannelRows;

    explicit BasicChannelMap(std::span<Byte, kRowSize> bytes) : bytes_(bytes) {}

    bool test(int k) const {
        detail::checkIndex("channel map index", k, 0, kChannels - 1);
        return (bytes_[static_cast<std::size_t>(k / 8)] >> (k % 8)) & 1;
    }
    void set(int k, bool on = true) requires kWritable {
        detail::checkIndex("channel map index", k, 0, kChannels - 1);
        Byte& b = bytes_[static_cast<std::size_t>(k / 8)];
        const auto bit = static_cast<std::uint8_t>(1u << (k % 8));
        b = on ? static_cast<std::uint8_t>(b | bit) : static_cast<std::uint8_t>(b & ~bit);
    }
    void reset(int k) requires kWritable { set(k, false); }

private:
    std::span<Byte, kRowSize> bytes_;
};

/// The settings row as values: the stored code of each setting, the three
/// switches as on or off (stored 1 or 0), columns 10..15 kept as they are.
struct RadioSettings {
    std::uint8_t volume = 0;         ///< 0..15 shown 1..16
    std::uint8_t workingChannel = 0; ///< channel - 1
    std::uint8_t channelCount = 0;   ///< 1..99
    bool scrambler = false;
    bool compander = false;
    std::uint8_t voice = 0;   ///< 0 off, 1 Chinese, 2 English
    std::uint8_t timeOut = 0; ///< 0 off, i = 15*i s
    std::uint8_t squelch = 0; ///< 0..9
    bool beep = false;
    std::uint8_t batterySave = 0; ///< 0 off, 1 auto, v = 1:(v-1)
    std::array<std::uint8_t, kRowSize - kSettingCount> kept{};

    /// The stored code of a setting (a switch 1 or 0).
    std::uint8_t code(Setting s) const;
    /// Sets a setting from its stored code (a switch: on for any code but 0).
    void setCode(Setting s, std::uint8_t code);

    bool operator==(const RadioSettings&) const = default;
};

/// SettingsRow, row 99.
template <typename Byte> class BasicSettingsRow {
    static constexpr bool kWritable = !std::is_const_v<Byte>;

public:
    explicit BasicSettingsRow(std::span<Byte, kRowSize> bytes) : bytes_(bytes) {}

    std::uint8_t get(Setting s) const { return bytes_[column(s)]; }
    void set(Setting s, std::uint8_t value) requires kWritable { bytes_[column(s)] = value; }

    std::uint8_t channelCount() const { return get(Setting::ChannelCount); }
    std::uint8_t workingChannel() const { return get(Setting::WorkingChannel); }

    /// The whole row as values, and back (a switch on is stored as 1).
    RadioSettings values() const {
        RadioSettings v;
        for (int c = 0; c < kSettingCount; ++c)
            v.setCode(static_cast<Setting>(c), get(static_cast<Setting>(c)));
        for (std::size_t i = 0; i < v.kept.size(); ++i)
            v.kept[i] = bytes_[kSettingCount + i];
        return v;
    }
    void setValues(const RadioSettings& v) requires kWritable {
        for (int c = 0; c < kSettingCount; ++c)
            set(static_cast<Setting>(c), v.code(static_cast<Setting>(c)));
        for (std::size_t i = 0; i < v.kept.size(); ++i)
            bytes_[kSettingCount + i] = v.kept[i];
    }

private:
    static std::size_t column(Setting s) {
        const int c = static_cast<int>(s);
        detail::checkIndex("setting", c, 0, kSettingCount - 1);
        return static_cast<std::size_t>(c);
    }

    std::span<Byte, kRowSize> bytes_;
};

/// Row 102: the model text, the band limits and the copy of the channel count.
template <typename Byte> class BasicIdentRow {
    static constexpr bool kWritable = !std::is_const_v<Byte>;
    static constexpr std::size_t kModel = layout::kModelText % kRowSize;
    static constexpr std::size_t kLow = layout::kBandLow % kRowSize;
    static constexpr std::size_t kHigh = layout::kBandHigh % kRowSize;
    static constexpr std::size_t kCountCopy = layout::kChannelCountCopy % kRowSize;

public:
    explicit BasicIdentRow(std::span<Byte, kRowSize> bytes) : bytes_(bytes) {}

    std::string modelText() const {
        return std::string(bytes_.begin() + kModel,
                           bytes_.begin() + kModel + layout::kModelTextSize);
    }
    /// Exactly six characters.
    void setModelText(std::string_view text) requires kWritable {
        detail::checkIndex("model text length", static_cast<long long>(text.size()),
                           layout::kModelTextSize, layout::kModelTextSize);
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes_[kModel + i] = static_cast<std::uint8_t>(text[i]);
    }

    BandLimitBytes lowerLimit() const { return {bytes_[kLow], bytes_[kLow + 1]}; }
    BandLimitBytes upperLimit() const { return {bytes_[kHigh], bytes_[kHigh + 1]}; }
    void setLowerLimit(const BandLimitBytes& b) requires kWritable {
        bytes_[kLow] = b[0];
        bytes_[kLow + 1] = b[1];
    }
    void setUpperLimit(const BandLimitBytes& b) requires kWritable {
        bytes_[kHigh] = b[0];
        bytes_[kHigh + 1] = b[1];
    }

    std::uint8_t channelCountCopy() const { return bytes_[kCountCopy]; }
    void setChannelCountCopy(std::uint8_t count) requires kWritable { bytes_[kCountCopy] = count; }

private:
    std::span<Byte, kRowSize> bytes_;
};

/// The tuning block, rows 103..107 (80 bytes): index 0 the marker byte,
/// 1..37 the squelch values of the 10 MHz segments from 130 MHz, 38..74 the
/// noise values, 75..79 not interpreted.
template <typename Byte> class BasicTuningBlock {
    static constexpr bool kWritable = !std::is_const_v<Byte>;
    static constexpr std::size_t kSquelch = layout::kSquelchTuning - layout::kTuningBlock;
    static constexpr std::size_t kNoise = layout::kNoiseTuning - layout::kTuningBlock;

public:
    static constexpr std::size_t kSize = layout::kTuningBlockSize;

    explicit BasicTuningBlock(std::span<Byte, kSize> bytes) : bytes_(bytes) {}

    std::uint8_t marker() const { return bytes_[0]; }
    void setMarker(std::uint8_t value) requires kWritable { bytes_[0] = value; }

    std::uint8_t squelch(int segment) const { return bytes_[kSquelch + checkedSegment(segment)]; }
    std::uint8_t noise(int segment) const { return bytes_[kNoise + checkedSegment(segment)]; }
    void setSquelch(int segment, std::uint8_t value) requires kWritable {
        bytes_[kSquelch + checkedSegment(segment)] = value;
    }
    void setNoise(int segment, std::uint8_t value) requires kWritable {
        bytes_[kNoise + checkedSegment(segment)] = value;
    }

    std::span<Byte, kSize> bytes() const { return bytes_; }

private:
    static std::size_t checkedSegment(int segment) {
        detail::checkIndex("tuning segment", segment, 0, layout::kTuningSegments - 1);
        return static_cast<std::size_t>(segment);
    }

    std::span<Byte, kSize> bytes_;
};

using ChannelRecord = BasicChannelRecord<std::uint8_t>;
using ConstChannelRecord = BasicChannelRecord<const std::uint8_t>;
using ChannelMap = BasicChannelMap<std::uint8_t>;
using ConstChannelMap = BasicChannelMap<const std::uint8_t>;
using SettingsRow = BasicSettingsRow<std::uint8_t>;
using ConstSettingsRow = BasicSettingsRow<const std::uint8_t>;
using IdentRow = BasicIdentRow<std::uint8_t>;
using ConstIdentRow = BasicIdentRow<const std::uint8_t>;
using TuningBlock = BasicTuningBlock<std::uint8_t>;
using ConstTuningBlock = BasicTuningBlock<const std::uint8_t>;

/// The memory image. Fields through the named views; the raw bytes by row and
/// column for what moves rows or shows memory as it is (the link, the memory
/// map, data files).
class RadioImage {
public:
    using Bytes = std::array<std::uint8_t, kImageSize>;

    RadioImage() { bytes_.fill(0x00); }

    /// 16 * row + column; row 0..111, column 0..15.
    static constexpr std::size_t address(int row, int column) {
        detail::checkIndex("row", row, 0, kRowCount - 1);
        detail::checkIndex("column", column, 0, kRowSize - 1);
        return static_cast<std::size_t>(row) * kRowSize + static_cast<std::size_t>(column);
    }

    // ---- Named views --------------------------------------------------------
    /// Channel index k (0..98), channel k + 1.
    ChannelRecord channel(int k) { return ChannelRecord(channelRow(k)); }
    ConstChannelRecord channel(int k) const { return ConstChannelRecord(channelRow(k)); }
    ChannelMap emptyMap() { return ChannelMap(row(layout::kEmptyMapRow)); }
    ConstChannelMap emptyMap() const { return ConstChannelMap(row(layout::kEmptyMapRow)); }
    ChannelMap scanSkipMap() { return ChannelMap(row(layout::kScanSkipMapRow)); }
    ConstChannelMap scanSkipMap() const { return ConstChannelMap(row(layout::kScanSkipMapRow)); }
    SettingsRow settings() { return SettingsRow(row(layout::kSettingsRow)); }
    ConstSettingsRow settings() const { return ConstSettingsRow(row(layout::kSettingsRow)); }
    IdentRow identRow() { return IdentRow(row(layout::kIdentRow)); }
    ConstIdentRow identRow() const { return ConstIdentRow(row(layout::kIdentRow)); }
    TuningBlock tuning() {
        return TuningBlock(std::span<std::uint8_t, TuningBlock::kSize>(
            bytes_.data() + layout::kTuningBlock, TuningBlock::kSize));
    }
    ConstTuningBlock tuning() const {
        return ConstTuningBlock(std::span<const std::uint8_t, ConstTuningBlock::kSize>(
            bytes_.data() + layout::kTuningBlock, ConstTuningBlock::kSize));
    }

    // ---- Raw bytes ----------------------------------------------------------
    std::uint8_t at(std::size_t address) const {
        detail::checkIndex("address", static_cast<long long>(address), 0, kImageSize - 1);
        return bytes_[address];
    }
    std::uint8_t& at(std::size_t address) {
        detail::checkIndex("address", static_cast<long long>(address), 0, kImageSize - 1);
        return bytes_[address];
    }
    std::uint8_t at(int row, int column) const { return bytes_[address(row, column)]; }
    std::uint8_t& at(int row, int column) { return bytes_[address(row, column)]; }

    /// Row r (0..111) as it travels over the link.
    std::span<std::uint8_t, kRowSize> row(int r) {
        return std::span<std::uint8_t, kRowSize>(bytes_.data() + address(r, 0), kRowSize);
    }
    std::span<const std::uint8_t, kRowSize> row(int r) const {
        return std::span<const std::uint8_t, kRowSize>(bytes_.data() + address(r, 0), kRowSize);
    }

    void fill(std::uint8_t value) { bytes_.fill(value); }
    Bytes& bytes() { return bytes_; }
    const Bytes& bytes() const { return bytes_; }

    bool operator==(const RadioImage&) const = default;

private:
    std::span<std::uint8_t, kRowSize> channelRow(int k) {
        detail::checkIndex("channel", k, 0, layout::kChannelRows - 1);
        return row(k);
    }
    std::span<const std::uint8_t, kRowSize> channelRow(int k) const {
        detail::checkIndex("channel", k, 0, layout::kChannelRows - 1);
        return row(k);
    }

    Bytes bytes_;
};

} // namespace rv47
