#include "model/channel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace rv47 {
namespace {

using Record = std::array<std::uint8_t, kRowSize>;
using Kind = Tone::Kind;

// rx BCD (LSB first), tx BCD, rx tone word, tx tone word, options, scrambler byte,
// and the two bytes no field owns.
Record record(FrequencyBytes rx, FrequencyBytes tx, std::uint16_t rxTone, std::uint16_t txTone,
              std::uint8_t options, std::uint8_t scrambler) {
    return {rx[0],
            rx[1],
            rx[2],
            rx[3],
            tx[0],
            tx[1],
            tx[2],
            tx[3],
            static_cast<std::uint8_t>(rxTone & 0xFF),
            static_cast<std::uint8_t>(rxTone >> 8),
            static_cast<std::uint8_t>(txTone & 0xFF),
            static_cast<std::uint8_t>(txTone >> 8),
            options,
            scrambler,
            0x5A,
            0xA5};
}

constexpr FrequencyBytes k14500625{0x25, 0x06, 0x50, 0x14};
constexpr FrequencyBytes kAbsent{0xFF, 0xFF, 0xFF, 0xFF};

struct RoundTrip {
    const char* name;
    Record bytes;
    Channel value;
    Record encoded; ///< the bytes a fresh record gets from the value
};

Channel channel(std::optional<long long> rx, std::optional<long long> tx, Tone rxTone, Tone txTone,
                std::uint8_t options = 0x70, std::uint8_t scrambler = 0x01) {
    Channel c;
    c.rxHz = rx;
    c.txHz = tx;
    c.rxTone = rxTone;
    c.txTone = txTone;
    c.busyLockout = options & 0x03;
    c.signalling = (options >> 2) & 0x03;
    c.wide = options & 0x10;
    c.highPower = options & 0x20;
    c.scanAdd = options & 0x40;
    c.keptOptionBits = options & 0x80;
    c.scrambler = scrambler & 0x0F;
    c.keptScramblerBits = scrambler & 0xF0;
    return c;
}

Tone undecodable(std::uint16_t word, int code = -1, bool inverted = false) {
    return {Kind::Undecodable, 0, code, inverted, word};
}

const Record kCtcss = record(k14500625, k14500625, 0x0375, 0x0375, 0x70, 0x01);

const RoundTrip kCases[] = {
    {"Ctcss", kCtcss, channel(145006250, 145006250, Tone::ctcss(885), Tone::ctcss(885)), kCtcss},
    {"DcsNormalAndInverted", record(k14500625, k14500625, 0x2813, 0xA9EC, 0x70, 0x01),
     channel(145006250, 145006250, Tone::dcs(023, false), Tone::dcs(0754, true)),
     record(k14500625, k14500625, 0x2813, 0xA9EC, 0x70, 0x01)},
    {"LastOctalCode", record(k14500625, k14500625, 0x29FF, 0xFFFF, 0x70, 0x01),
     channel(145006250, 145006250, Tone::dcs(0777, false), Tone::none()),
     record(k14500625, k14500625, 0x29FF, 0xFFFF, 0x70, 0x01)},
    // The marker bit is written back; a no-tone word of any low bits is 0xFFFF.
    {"DcsWithoutMarkerAndOddNoTone", record(k14500625, k14500625, 0x2013, 0xF123, 0x70, 0x01),
     channel(145006250, 145006250, Tone::dcs(023, false), Tone::none()),
     record(k14500625, k14500625, 0x2813, 0xFFFF, 0x70, 0x01)},
    {"UndecodableWordsKept", record(k14500625, k14500625, 0x5375, 0xAA13, 0x70, 0x01),
     channel(145006250, 145006250, undecodable(0x5375), undecodable(0xAA13, 023, true)),
     record(k14500625, k14500625, 0x5375, 0xAA13, 0x70, 0x01)},
    {"ReceiveOnly", record(k14500625, kAbsent, 0xFFFF, 0x0375, 0x70, 0x01),
     channel(145006250, std::nullopt, Tone::none(), Tone::ctcss(885)),
     record(k14500625, kAbsent, 0xFFFF, 0x0375, 0x70, 0x01)},
    // One 0xFF byte makes a side absent; it is written as four.
    {"OneAbsentByte", record(k14500625, {0x00, 0xFF, 0x50, 0x14}, 0xFFFF, 0xFFFF, 0x70, 0x01),
     channel(145006250, std::nullopt, Tone::none(), Tone::none()),
     record(k14500625, kAbsent, 0xFFFF, 0xFFFF, 0x70, 0x01)},
    {"EmptyChannel",
     Record{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0x5A, 0xA5},
     channel(std::nullopt, std::nullopt, Tone::none(), Tone::none(), 0xFF, 0xFF),
     Record{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0x5A, 0xA5}},
    {"HardBandEdges",
     record({0x00, 0x00, 0x00, 0x13}, {0x00, 0x00, 0x00, 0x49}, 0x0258, 0x0A28, 0x00, 0x00),
     channel(130000000, 490000000, Tone::ctcss(600), Tone::ctcss(2600), 0x00, 0x00),
     record({0x00, 0x00, 0x00, 0x13}, {0x00, 0x00, 0x00, 0x49}, 0x0258, 0x0A28, 0x00, 0x00)},
    {"HighestDigits",
     record({0x99, 0x99, 0x99, 0x99}, {0x00, 0x00, 0x00, 0x00}, 0x0FFF, 0x0000, 0x70, 0x01),
     channel(999999990, 0, Tone::ctcss(4095), Tone::ctcss(0)),
     record({0x99, 0x99, 0x99, 0x99}, {0x00, 0x00, 0x00, 0x00}, 0x0FFF, 0x0000, 0x70, 0x01)},
    // Fields without a name (lockout 3, signalling 3, scrambler 15) and the
    // bits no field owns.
    {"EveryOptionBit", record(k14500625, k14500625, 0x0375, 0x0375, 0xFF, 0xAF),
     channel(145006250, 145006250, Tone::ctcss(885), Tone::ctcss(885), 0xFF, 0xAF),
     record(k14500625, k14500625, 0x0375, 0x0375, 0xFF, 0xAF)},
    {"NoOptionBit", record(k14500625, k14500625, 0x0375, 0x0375, 0x00, 0x00),
     channel(145006250, 145006250, Tone::ctcss(885), Tone::ctcss(885), 0x00, 0x00),
     record(k14500625, k14500625, 0x0375, 0x0375, 0x00, 0x00)},
};

class ChannelRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ChannelRoundTrip, DecodesToItsValueAndEncodesBack) {
    const RoundTrip& c = GetParam();
    Record bytes = c.bytes;
    const Channel decoded =
        decodeChannel(ConstChannelRecord(std::span<const std::uint8_t, 16>(bytes)));
    EXPECT_EQ(decoded, c.value);

    Record fresh;
    fresh.fill(0xFF);
    fresh[14] = 0x5A;
    fresh[15] = 0xA5;
    encodeChannel(c.value, ChannelRecord(std::span<std::uint8_t, 16>(fresh)));
    EXPECT_EQ(fresh, c.encoded);

    // Over its own bytes the value changes no more than over a fresh record.
    encodeChannel(decoded, ChannelRecord(std::span<std::uint8_t, 16>(bytes)));
    EXPECT_EQ(bytes, c.encoded);
}

INSTANTIATE_TEST_SUITE_P(Records, ChannelRoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Digits with a nibble above 9 read up to it, as the grid shows them, and
// keep their bytes while the value stays; a changed value is written as BCD.
TEST(ChannelFrequency, OddDigitsStayUntilTheValueChanges) {
    Record bytes = record({0x00, 0xA5, 0x01, 0x40}, kAbsent, 0xFFFF, 0xFFFF, 0x70, 0x01);
    const ChannelRecord view{std::span<std::uint8_t, 16>(bytes)};
    Channel c = decodeChannel(view);
    EXPECT_EQ(c.rxHz, 40010); // "4001" then the nibble A
    encodeChannel(c, view);
    EXPECT_EQ(bytes[1], 0xA5);
    c.rxHz = 145006250;
    encodeChannel(c, view);
    EXPECT_EQ(view.rxFrequency(), k14500625);
}

TEST(ChannelImage, AChannelIsUsedOnlyWithItsEmptyMapBitClearAndAReceiveFrequency) {
    RadioImage image;
    image.fill(0xFF);
    Record bytes = kCtcss;
    std::copy(bytes.begin(), bytes.end(), image.channel(2).bytes().begin());
    EXPECT_FALSE(usedChannel(image, 2)); // EmptyMap bit set
    image.emptyMap().reset(2);
    ASSERT_TRUE(usedChannel(image, 2));
    EXPECT_EQ(usedChannel(image, 2)->rxHz, 145006250);
    image.emptyMap().reset(3); // bit clear, but no receive frequency
    EXPECT_FALSE(usedChannel(image, 3));
}

// Every row byte pattern of a setting: the codes as stored, the switches as
// on or off (stored 1 or 0), the six columns no setting owns kept.
TEST(SettingsValues, DecodeAndEncodeTheRow) {
    std::array<std::uint8_t, kRowSize> row = {15,   4,  99, 0, 2, 2, 40, 9,
                                              0x80, 11, 1,  2, 3, 4, 5,  6};
    SettingsRow view{std::span<std::uint8_t, 16>(row)};
    RadioSettings v = view.values();
    EXPECT_EQ(v.volume, 15);
    EXPECT_EQ(v.workingChannel, 4);
    EXPECT_EQ(v.channelCount, 99);
    EXPECT_FALSE(v.scrambler);
    EXPECT_TRUE(v.compander);
    EXPECT_EQ(v.voice, 2);
    EXPECT_EQ(v.timeOut, 40);
    EXPECT_EQ(v.squelch, 9);
    EXPECT_TRUE(v.beep);
    EXPECT_EQ(v.batterySave, 11);
    for (int c = 0; c < kSettingCount; ++c)
        EXPECT_EQ(v.code(static_cast<Setting>(c)), c == 4 || c == 8 ? 1 : row[c]) << c;
    v.squelch = 3;
    view.setValues(v);
    EXPECT_EQ(row, (std::array<std::uint8_t, kRowSize>{15, 4, 99, 0, 1, 2, 40, 3, 1, 11, 1, 2, 3, 4,
                                                       5, 6}));
}

} // namespace
} // namespace rv47
