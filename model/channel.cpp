/*
 * Converts a channel record to plain values and back: frequencies as packed decimal digits, tones
 * as words of kind and value, options as bit fields. decodeChannel and encodeChannel assemble the
 * single conversions, and usedChannel adds the test for whether a channel is there at all. What
 * has no value of its own, such as an unknown tone word or a kept bit, travels along inside Tone
 * and Channel so that encoding can write it back.
 */
#include "model/channel.h"

namespace rv47 {

namespace {

// 0xFF is no pair of decimal digits, so it can mark a missing frequency without colliding with a
// real one.
constexpr std::uint8_t kAbsent = 0xFF;
constexpr int kHzPerUnit = 10;
constexpr int kFrequencyDigits = 8;

int field(ConstChannelRecord record, OptionBits bits) {
    return record.option(bits);
}

} // namespace

Tone decodeToneWord(std::uint16_t word) {
    const auto kind = static_cast<std::uint8_t>((word >> 8) & layout::kToneKindMask);
    const int value = word & layout::kToneValueMask;
    switch (kind) {
    case layout::kToneKindCtcss:
        return Tone::ctcss(value);
    case layout::kToneKindDcsNormal:
    case layout::kToneKindDcsInverted: {
        const bool inverted = kind == layout::kToneKindDcsInverted;
        const int code = value & layout::kDcsCodeMask;
        // Bits between the code and the marker bit: past D777, no octal code.
        if ((value & ~(layout::kDcsMarker | layout::kDcsCodeMask)) != 0)
            return {Tone::Kind::Undecodable, 0, code, inverted, word};
        return Tone::dcs(code, inverted);
    }
    case layout::kToneKindNone:
        return Tone::none();
    default:
        return {Tone::Kind::Undecodable, 0, -1, false, word};
    }
}

std::uint16_t encodeToneWord(const Tone& tone) {
    switch (tone.kind) {
    case Tone::Kind::Ctcss:
        // A value wider than the mask would spill into the kind bits and change the tone's kind,
        // so it becomes no tone instead.
        if (tone.tenths < 0 || tone.tenths > layout::kToneValueMask)
            return kNoToneWord;
        return static_cast<std::uint16_t>(tone.tenths);
    case Tone::Kind::Dcs: {
        const int kind = tone.inverted ? layout::kToneKindDcsInverted : layout::kToneKindDcsNormal;
        return static_cast<std::uint16_t>(kind << 8 | ((layout::kDcsMarker + tone.code) & 0xFFF));
    }
    case Tone::Kind::Undecodable:
        return tone.word;
    case Tone::Kind::None:
        break;
    }
    return kNoToneWord;
}

std::optional<long long> decodeFrequency(const FrequencyBytes& bytes) {
    for (std::uint8_t b : bytes)
        if (b == kAbsent)
            return std::nullopt;
    long long units = 0;
    // Goes from the high nibble of the last byte down to the low nibble of the first. Bytes 00 00
    // 55 14 give 14550000 units, which is 145500000 Hz; 00 00 A5 14 stops at the A with 14 units,
    // 140 Hz.
    for (int i = kFrequencyDigits - 1; i >= 0; --i) {
        const int nibble = bytes[static_cast<std::size_t>(i / 2)] >> (i % 2 ? 4 : 0) & 0x0F;
        if (nibble > 9)
            break;
        units = units * 10 + nibble;
    }
    return units * kHzPerUnit;
}

FrequencyBytes encodeFrequency(long long hz) {
    // The division drops anything below 10 Hz. Each byte then takes two digits, lowest pair first,
    // and digits past the eighth are lost.
    long long units = hz / kHzPerUnit;
    FrequencyBytes bytes{};
    for (std::uint8_t& b : bytes) {
        const int low = static_cast<int>(units % 10);
        const int high = static_cast<int>(units / 10 % 10);
        b = static_cast<std::uint8_t>(high << 4 | low);
        units /= 100;
    }
    return bytes;
}

// Compares values, not bytes: 00 00 A5 14 reads as 140 Hz, and writing 140 Hz afresh would turn it
// into 14 00 00 00.
void encodeFrequency(ChannelRecord record, Side side, std::optional<long long> hz) {
    if (!hz)
        record.setFrequency(side, {kAbsent, kAbsent, kAbsent, kAbsent});
    else if (decodeFrequency(record.frequency(side)) != hz)
        record.setFrequency(side, encodeFrequency(*hz));
}

Channel decodeChannel(ConstChannelRecord record) {
    Channel c;
    c.rxHz = decodeFrequency(record.rxFrequency());
    c.txHz = decodeFrequency(record.txFrequency());
    c.rxTone = decodeToneWord(record.rxTone());
    c.txTone = decodeToneWord(record.txTone());
    c.highPower = field(record, option::kHighPower) != 0;
    c.wide = field(record, option::kWide) != 0;
    c.busyLockout = field(record, option::kBusyLockout);
    c.scanAdd = field(record, option::kScanAdd) != 0;
    c.signalling = field(record, option::kSignalling);
    c.scrambler = record.scramblerNumber();
    c.keptOptionBits = static_cast<std::uint8_t>(record.options() & layout::kKeptOptionMask);
    c.keptScramblerBits =
        static_cast<std::uint8_t>(record.bytes()[layout::kScramblerNo] & ~layout::kScramblerNoMask);
    return c;
}

void encodeChannel(const Channel& channel, ChannelRecord record) {
    encodeFrequency(record, Side::Rx, channel.rxHz);
    encodeFrequency(record, Side::Tx, channel.txHz);
    record.setTone(Side::Rx, encodeToneWord(channel.rxTone));
    record.setTone(Side::Tx, encodeToneWord(channel.txTone));
    // The kept bit goes in before the named fields, so writing it cannot undo a field that is
    // already set.
    record.setOptions(channel.keptOptionBits & layout::kKeptOptionMask);
    record.setOption(option::kHighPower, channel.highPower ? 1 : 0);
    record.setOption(option::kWide, channel.wide ? 1 : 0);
    record.setOption(option::kBusyLockout, channel.busyLockout);
    record.setOption(option::kScanAdd, channel.scanAdd ? 1 : 0);
    record.setOption(option::kSignalling, channel.signalling);
    record.setScramblerByte(channel.keptScramblerBits & ~layout::kScramblerNoMask);
    record.setScramblerNumber(channel.scrambler);
}

std::optional<Channel> usedChannel(const RadioImage& image, int k) {
    if (image.emptyMap().test(k))
        return std::nullopt;
    Channel c = decodeChannel(image.channel(k));
    if (!c.rxHz)
        return std::nullopt;
    return c;
}

} // namespace rv47
