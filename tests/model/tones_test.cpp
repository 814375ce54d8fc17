#include "model/tones.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace rv47 {
namespace {

TEST(toneTexts, HasTheMenuInOrder) {
    const auto en = makeToneTexts(0);
    const auto zh = makeToneTexts(1);
    ASSERT_EQ(en.size(), 261u);
    EXPECT_EQ(en[0], "None");
    EXPECT_EQ(zh[0], "无");
    const struct {
        std::size_t index;
        const char* text;
    } cases[] = {{1, "67.0"},   {9, "88.5"},    {13, "100.0"},  {50, "254.1"},
                 {51, "D023N"}, {155, "D754N"}, {156, "D023I"}, {260, "D754I"}};
    for (const auto& c : cases)
        EXPECT_EQ(en[c.index], c.text) << c.index;
}

TEST(ToneWords, DecodeByKind) {
    const struct {
        std::uint16_t word;
        int lang;
        const char* text;
    } cases[] = {
        {0xFFFF, 0, "None"},
        {0xFFFF, 1, "无"},
        {0xF123, 0, "None"},
        {0x0375, 0, "88.5"},
        {0x03E8, 0, "100.0"},
        {0x0000, 0, "0.0"},
        {0x04D2, 0, "123.4"},
        {0x2813, 0, "D023N"},
        {0xA9EC, 1, "D754I"},
        {0x29FF, 0, "D777N"},
        // Without its 0x800 marker a DCS word reads as if the marker were set.
        {0x2013, 0, "D023N"},
        {0xA1EC, 0, "D754I"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toneText(c.word, c.lang), c.text) << std::hex << c.word;
}

// Past D777 a DCS word holds no octal code: it once read "D1600N" and the
// next commit stored D160N's word instead.
TEST(ToneWords, DcsWordsPastD777DecodeEmptyLikeUnknownKinds) {
    for (std::uint16_t word : {0x2A00, 0x2C00, 0x2FFF, 0xAA01, 0xAFFF})
        EXPECT_EQ(toneText(word, 0), "") << std::hex << word;
    EXPECT_EQ(toneText(0x29FF, 0), "D777N"); // the last octal code still reads
}

// An undecodable word shows as an empty cell, and the next commit stores the
// word back as it was; a decodable word behind an emptied cell becomes no tone.
TEST(ChannelTones, UndecodableWordsSurviveACommitUntouched) {
    for (std::uint16_t word : {0x2C00, 0xAFFF, 0x4375}) {
        AppState s = test::startedState(0);
        test::putChannel(s, 3,
                         {0x00, 0x25, 0x31, 0x43, 0x00, 0x25, 0x31, 0x43,
                          static_cast<std::uint8_t>(word & 0xFF),
                          static_cast<std::uint8_t>(word >> 8), 0x13, 0x28, 0x70, 0x00, 0xFF, 0xFF},
                         true);
        const RadioImage before = s.image;
        loadChannels(s);
        EXPECT_EQ(s.channels.cell(4, col::kDecTone), "") << std::hex << word;
        EXPECT_EQ(s.channels.cell(4, col::kEncTone), "D023N");
        storeChannels(s);
        EXPECT_EQ(s.image, before) << std::hex << word;
    }
    AppState s = test::startedState(0);
    s.image.channel(3).setTone(Side::Tx, 0x0375);
    storeToneText(s, Side::Tx, 3, "");
    EXPECT_EQ(s.image.channel(3).txTone(), kNoToneWord);
}

TEST(ToneWords, UnknownKindsDecodeEmpty) {
    for (int kind : {0x1, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xB, 0xC, 0xD, 0xE})
        EXPECT_EQ(toneText(static_cast<std::uint16_t>(kind << 12 | 0x375), 0), "") << kind;
}

TEST(ToneWords, EncodeTexts) {
    const struct {
        const char* text;
        int lang;
        std::uint16_t word;
    } cases[] = {
        {"", 0, 0xFFFF},
        {"None", 0, 0xFFFF},
        {"无", 1, 0xFFFF},
        {"88.5", 0, 0x0375},
        {"123.4", 0, 0x04D2},
        {"67", 0, 670},
        {"D023N", 0, 0x2813},
        {"D754I", 0, 0xA9EC},
        {"D777N", 0, 0x29FF},
        {"D023i", 0, 0x2813}, // only an upper-case I means inverted
        // Texts the tone editor never produces: stored as no tone.
        {"None", 1, 0xFFFF},
        {"d023n", 0, 0xFFFF},
        {"999.9", 0, 0xFFFF},
        {"-5", 0, 0xFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toneWord(c.text, c.lang), c.word) << c.text;
}

TEST(ToneWords, EveryMenuEntrySurvivesARoundTrip) {
    const auto list = makeToneTexts(0);
    for (const auto& entry : list)
        EXPECT_EQ(toneText(toneWord(entry, 0), 0), entry);
}

TEST(ChannelTones, UseTheirOwnOffsetsOnly) {
    AppState s = test::startedState(0);
    const auto before = test::rowBytes(s, 4);
    storeToneText(s, Side::Rx, 4, "D754I");
    storeToneText(s, Side::Tx, 4, "88.5");
    auto after = test::rowBytes(s, 4);
    EXPECT_EQ(after[8], 0xEC);
    EXPECT_EQ(after[9], 0xA9);
    EXPECT_EQ(after[10], 0x75);
    EXPECT_EQ(after[11], 0x03);
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15})
        EXPECT_EQ(after[static_cast<std::size_t>(c)], before[static_cast<std::size_t>(c)]) << c;
    EXPECT_EQ(toneCellText(s, Side::Rx, 4), "D754I");
    EXPECT_EQ(toneCellText(s, sideFromText("Tx"), 4), "88.5");
    EXPECT_EQ(sideFromText("rx"), Side::Tx); // anything but "Rx" is transmit
}

} // namespace
} // namespace rv47
