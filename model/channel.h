#pragma once

// A channel record as values in the domain's units, between the record's
// bytes and every text made of them (the grid, the CSV, the clipboard, the
// diff, the find, rv47ctl show):
//
//   offset  0..3   rxHz        packed BCD, 10 Hz units, least significant byte first
//           4..7   txHz        the same; any 0xFF byte: receive only
//           8..9   rxTone      tone word, low byte first
//          10..11  txTone      tone word, low byte first
//          12      highPower, wide, scanAdd, busyLockout, signalling (bit 7 kept)
//          13      scrambler   bits 0-3 (bits 4-7 kept)
//          14..15  not interpreted
//
// The bytes are decoded and encoded here and nowhere else; the layout itself
// is the table of offsets and masks in radio_image.h.

#include "model/radio_image.h"

#include <cstdint>
#include <optional>

namespace rv47 {

inline constexpr std::uint16_t kNoToneWord = 0xFFFF;

/// A sub-audible tone as a tone word holds it.
struct Tone {
    enum class Kind {
        None,        ///< no tone
        Ctcss,       ///< `tenths`: the tone in 0.1 Hz
        Dcs,         ///< `code`: the octal code (D023 is 023), `inverted`: "I", else "N"
        Undecodable, ///< a word of no known kind, or DCS past D777: `word` is written back
    };

    Kind kind = Kind::None;
    int tenths = 0;
    /// Dcs: the code, 0..0777. Undecodable: the low nine bits of a DCS word
    /// past D777, -1 for any other word.
    int code = 0;
    bool inverted = false;
    std::uint16_t word = 0xFFFF; ///< Undecodable only

    static Tone none() { return {}; }
    static Tone ctcss(int tenths) { return {Kind::Ctcss, tenths, 0, false, 0xFFFF}; }
    static Tone dcs(int code, bool inverted) { return {Kind::Dcs, 0, code, inverted, 0xFFFF}; }

    bool operator==(const Tone&) const = default;
};

/// The tone a 16-bit word (high byte * 256 + low byte) holds. A DCS word
/// without its marker bit reads as if the bit were there.
Tone decodeToneWord(std::uint16_t word);
/// The word of a tone: no tone 0xFFFF, CTCSS its tenths (no tone past the
/// word's 12 bits), DCS its kind, the marker bit and the code, Undecodable its word.
std::uint16_t encodeToneWord(const Tone& tone);

/// Hz of four stored bytes; none when any byte is 0xFF. The digits read as a
/// decimal number up to a nibble above 9 (never written by the program).
std::optional<long long> decodeFrequency(const FrequencyBytes& bytes);
/// The BCD bytes of a frequency, in 10 Hz units (below 1000 MHz).
FrequencyBytes encodeFrequency(long long hz);

/// Writes one side's frequency; a value the record already holds keeps its
/// bytes (digits with a nibble above 9 included), none is four 0xFF.
void encodeFrequency(ChannelRecord record, Side side, std::optional<long long> hz);

/// One channel record as values.
struct Channel {
    std::optional<long long> rxHz; ///< none: nothing to receive on (an empty record)
    std::optional<long long> txHz; ///< none: receive only
    Tone rxTone;                   ///< decode tone
    Tone txTone;                   ///< encode tone
    bool highPower = true;
    bool wide = true;
    int busyLockout = 0; ///< 0 Off, 1 Carrier, 2 QT/DQT (3 has no name)
    bool scanAdd = false;
    int signalling = 0;                 ///< 0 Off, 1 Scrambler, 2 Compander (3 has no name)
    int scrambler = 0;                  ///< 0..15
    std::uint8_t keptOptionBits = 0;    ///< bit 7 of offset 12, not ours
    std::uint8_t keptScramblerBits = 0; ///< bits 4-7 of offset 13, not ours

    bool operator==(const Channel&) const = default;
};

/// The values of a record.
Channel decodeChannel(ConstChannelRecord record);
/// Writes the values into a record, the frequencies as encodeFrequency does;
/// offsets 14 and 15 stay.
void encodeChannel(const Channel& channel, ChannelRecord record);

/// The channel k (0..98) as the grid shows it: none when its EmptyMap bit is
/// set or it has no receive frequency.
std::optional<Channel> usedChannel(const RadioImage& image, int k);

} // namespace rv47
