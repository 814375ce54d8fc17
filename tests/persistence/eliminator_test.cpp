/*
 * Checks an in-place byte compressor that removes the most frequent value from a buffer and
 * records where it stood. One pass is done and undone by eliminatorEncodePass and
 * eliminatorDecodePass; eliminatorEncode strings accepted passes together and appends their number
 * as the last byte, from which eliminatorDecode learns how many to undo. Because the calls
 * overwrite their argument, the tests keep a copy of the input to compare with. Exact byte
 * sequences pin the format, seeded random buffers check the round trip, and damaged encodings
 * check that a refusal leaves the buffer alone.
 */
#include "persistence/eliminator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace rv47 {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes repeat(std::uint8_t value, std::size_t count) {
    return Bytes(count, value);
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    // The parts are joined in argument order with nothing between them, so a case can be read as
    // its literals followed by its run of E.
    return out;
}

// count literals that are all different from each other's neighbours and from
// the value to be removed, so that value stays the most frequent one.
Bytes distinctLiterals(std::size_t count) {
    // The values cycle through 0 to 99, so 133 literals hold 0 to 32 twice. The removed value must
    // therefore lie outside the values used and occur more often than any of them repeats.
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<std::uint8_t>(i % 100));
    }
    return out;
}

TEST(EliminatorWorkedExample, OnePassGivesTheDocumentedBytes) {
    Bytes data{0x00, 0x11, 0x00, 0x00, 0x22, 0x33, 0x44, 0x55, 0x55, 0x55, 0x55,
               0x55, 0x55, 0x55, 0x55, 0x55, 0x00, 0x66, 0x00, 0x00, 0x00, 0x77};
    ASSERT_TRUE(eliminatorEncodePass(data));
    // The first three bytes give the length 7 of what follows up to the literals: the removed
    // value 0x55, its count 9 in three bytes, and three codes. 0x80 stands for seven literals and
    // then an E, 0x7F for seven E, and 0x40 for one E and six literals, which makes 1 + 7 + 1 = 9.
    // The 13 literals come last. The result has 23 bytes against 22 in the input and is still
    // accepted.
    const Bytes expected{0x00, 0x00, 0x07, 0x55, 0x00, 0x00, 0x09, 0x80, 0x7F, 0x40, 0x00, 0x11,
                         0x00, 0x00, 0x22, 0x33, 0x44, 0x00, 0x66, 0x00, 0x00, 0x00, 0x77};
    EXPECT_EQ(data, expected);
}

TEST(EliminatorWorkedExample, FullEncodingIsTwoPassesAndTheCount) {
    const Bytes input{0x00, 0x11, 0x00, 0x00, 0x22, 0x33, 0x44, 0x55, 0x55, 0x55, 0x55,
                      0x55, 0x55, 0x55, 0x55, 0x55, 0x00, 0x66, 0x00, 0x00, 0x00, 0x77};
    Bytes data = input;
    eliminatorEncode(data);
    // The second pass works on the whole output of the first, header included, and removes its
    // eleven 0x00. Code 0x66 is 1100110 in binary and describes 00 00 07 55 00 00 09: set bits are
    // E, clear bits take the next literal. The final 0x02 is the pass count and belongs to neither
    // pass.
    const Bytes expected{0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x0B, 0x66, 0x0B, 0x0B, 0x40, 0x07,
                         0x55, 0x09, 0x80, 0x7F, 0x40, 0x11, 0x22, 0x33, 0x44, 0x66, 0x77, 0x02};
    EXPECT_EQ(data, expected);
    ASSERT_TRUE(eliminatorDecode(data));
    EXPECT_EQ(data, input);
}

TEST(eliminatorEncode, ThreeDifferentBytesAreStoredWithoutAPass) {
    // A pass would need a 7-byte header, one code and two literals, 10 bytes in place of 3, so
    // only the count 0 is added.
    Bytes data{0x61, 0x62, 0x63};
    eliminatorEncode(data);
    EXPECT_EQ(data, (Bytes{0x61, 0x62, 0x63, 0x00}));
}

TEST(eliminatorEncode, BlankRecordShrinksInThreePasses) {
    Bytes data = repeat(0xFF, 1808);
    std::vector<std::size_t> sizes{data.size()};
    while (eliminatorEncodePass(data)) {
        sizes.push_back(data.size());
        // Bounds the loop, which would otherwise never end if passes kept being accepted.
        ASSERT_LT(sizes.size(), 10u);
    }
    // The first pass leaves no literals: 1808 bytes need 259 codes of seven bits, and 7 + 259 =
    // 266. Of these codes 258 are 0x7F, which the second pass removes with 38 codes and 8
    // literals: 7 + 38 + 8 = 53. The third removes 37 bytes of 0x7F and gives 7 + 7 + 16 = 30.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1808, 266, 53, 30}));

    Bytes encoded = repeat(0xFF, 1808);
    eliminatorEncode(encoded);
    ASSERT_EQ(encoded.size(), 31u);
    EXPECT_EQ(encoded.back(), 0x03);
    // Without its count byte, the full encoding must equal what the single passes gave.
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end() - 1), data);
}

TEST(eliminatorEncodePass, RejectedPassLeavesTheDataAlone) {
    Bytes data{0x61, 0x62, 0x63};
    EXPECT_FALSE(eliminatorEncodePass(data));
    EXPECT_EQ(data, (Bytes{0x61, 0x62, 0x63}));
    // An empty buffer has no most frequent value, so the pass must report failure instead of
    // writing a header.
    Bytes empty;
    EXPECT_FALSE(eliminatorEncodePass(empty));
}

// 0xFF followed by 0..6, repeated: every value occurs equally often, so 0xFF
// (the highest) is removed, and each E lands alone in its 7-byte segment, so
// the pass grows the data by about one code per seven bytes.
Bytes sparseTies(std::size_t repeats) {
    // Each 0xFF costs one code and each other byte stays a literal. With 1100 repeats, 8800 bytes
    // become 7 + 1100 + 7700 = 8807.
    Bytes out;
    for (std::size_t i = 0; i < repeats; ++i) {
        out.push_back(0xFF);
        for (std::uint8_t v = 0; v < 7; ++v) {
            out.push_back(v);
        }
    }
    return out;
}

TEST(eliminatorEncodePass, ValueOccurring1100TimesIsRemovedEvenIfTheResultGrows) {
    struct Case {
        std::size_t repeats;
        bool accepted;
    };
    // 1099 and 1100 sit on either side of the threshold; the layout is the same, so only the count
    // of the removed value decides.
    for (const Case c : {Case{1099, false}, Case{1100, true}, Case{1500, true}}) {
        SCOPED_TRACE(c.repeats);
        const Bytes input = sparseTies(c.repeats);
        Bytes data = input;
        EXPECT_EQ(eliminatorEncodePass(data), c.accepted);
        if (c.accepted) {
            // The worked example shows that growth by one byte can be accepted anyway. Growing by
            // more proves that the count alone carried the pass.
            EXPECT_GT(data.size(), input.size() + 1);
            // Byte 3 of a pass holds the removed value, here the winner of an eight-way tie.
            EXPECT_EQ(data[3], 0xFF);
            Bytes back = data;
            ASSERT_TRUE(eliminatorDecodePass(back));
            EXPECT_EQ(back, input);
        } else {
            EXPECT_EQ(data, input);
        }
    }
}

// One accepted pass, given as the expected codes; the header and the literal
// stream (the input without E) follow from them.
struct PassCase {
    // Also becomes the last part of the test name, so it must be unique in the suite and made of
    // letters and digits.
    std::string name;
    Bytes input;
    std::uint8_t removed;
    // Below 0x80 a code is a map of seven positions, highest bit first, with set bits for E. From
    // 0x80 to 0xFE it means code - 0x80 + 7 literals and then one E. 0xFF means 134 literals and
    // no E.
    Bytes codes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PassCase. Failures then show the name instead of a byte dump.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class EliminatorPassCodes : public ::testing::TestWithParam<PassCase> {};

TEST_P(EliminatorPassCodes, WritesTheseCodes) {
    const PassCase& c = GetParam();
    const auto n =
        static_cast<std::uint32_t>(std::count(c.input.begin(), c.input.end(), c.removed));
    // The length counts the removed value, the three count bytes and the codes, but not its own
    // three bytes. Both numbers are stored highest byte first.
    const auto l = static_cast<std::uint32_t>(4 + c.codes.size());
    Bytes expected{static_cast<std::uint8_t>(l >> 16), static_cast<std::uint8_t>(l >> 8),
                   static_cast<std::uint8_t>(l),       c.removed,
                   static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                   static_cast<std::uint8_t>(n)};
    expected.insert(expected.end(), c.codes.begin(), c.codes.end());
    for (std::uint8_t b : c.input) {
        if (b != c.removed) {
            expected.push_back(b);
        }
    }

    Bytes data = c.input;
    ASSERT_TRUE(eliminatorEncodePass(data));
    EXPECT_EQ(data, expected);
    ASSERT_TRUE(eliminatorDecodePass(data));
    EXPECT_EQ(data, c.input);
}

// Codes end with the one that holds the last E. In MapEndsOnLastBit the trailing 0x09 and 0x0A
// therefore get no code and are just copied as literals.
INSTANTIATE_TEST_SUITE_P(Segments, EliminatorPassCodes,
                         ::testing::Values(
                             // Seven literals without E are not a map 0x00: the segment runs on.
                             PassCase{"SevenLiteralsThenE",
                                      concat({distinctLiterals(7), repeat(0x55, 8)}),
                                      0x55,
                                      {0x80, 0x7F}},
                             PassCase{"EightLiteralsThenE",
                                      concat({distinctLiterals(8), repeat(0x55, 9)}),
                                      0x55,
                                      {0x81, 0x7F, 0x40}},
                             // An E inside the first seven bytes makes the segment a map.
                             PassCase{"MapWithOneE",
                                      concat({Bytes{0x01, 0x02, 0x03, 0x55, 0x04, 0x05, 0x06},
                                              repeat(0x55, 10)}),
                                      0x55,
                                      {0x08, 0x7F, 0x70}},
                             PassCase{"MapEndsOnLastBit",
                                      concat({Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x55},
                                              repeat(0x55, 7), Bytes{0x09, 0x0A}}),
                                      0x55,
                                      {0x01, 0x7F}},
                             // E at segment position 133 is the longest run code.
                             PassCase{"RunCodeFE",
                                      concat({distinctLiterals(133), repeat(0xF0, 20)}),
                                      0xF0,
                                      {0xFE, 0x7F, 0x7F, 0x7C}},
                             // 134 literals are a long run; the next byte starts a new segment.
                             PassCase{"LongRunThenMap",
                                      concat({distinctLiterals(134), repeat(0xF0, 20)}),
                                      0xF0,
                                      {0xFF, 0x7F, 0x7F, 0x7E}},
                             PassCase{"LongRunThenRun",
                                      concat({distinctLiterals(134 + 7), repeat(0xF0, 20)}),
                                      0xF0,
                                      {0xFF, 0x80, 0x7F, 0x7F, 0x7C}},
                             PassCase{"TwoLongRuns",
                                      concat({distinctLiterals(268), repeat(0xF0, 30)}),
                                      0xF0,
                                      {0xFF, 0xFF, 0x7F, 0x7F, 0x7F, 0x7F, 0x60}},
                             // Ties go to the highest value.
                             PassCase{"TieGoesToHighestValue",
                                      concat({repeat(0x10, 9), repeat(0x20, 9)}),
                                      0x20,
                                      {0x82, 0x7F, 0x40}}),
                         [](const auto& info) { return info.param.name; });

Bytes randomBytes(std::mt19937& rng, std::size_t size, int distinct) {
    // Both bounds are inclusive, so distinct must be at least 1.
    std::uniform_int_distribution<int> value(0, distinct - 1);
    Bytes out(size);
    for (auto& b : out) {
        // Spreads the values over the byte range: 5 distinct values give 0, 63, 127, 191 and 255.
        // The max avoids a division by zero when distinct is 1.
        b = static_cast<std::uint8_t>(value(rng) * 255 / std::max(1, distinct - 1));
    }
    return out;
}

// Mostly one value with a few others sprinkled in, like a sparse channel table.
Bytes sparseBytes(std::mt19937& rng, std::size_t size, std::uint8_t background, int percent) {
    std::uniform_int_distribution<int> chance(0, 99);
    std::uniform_int_distribution<int> value(0, 255);
    Bytes out(size, background);
    for (auto& b : out) {
        if (chance(rng) < percent) {
            // The drawn value can be the background itself, so slightly fewer than percent of the
            // bytes change.
            b = static_cast<std::uint8_t>(value(rng));
        }
    }
    return out;
}

TEST(EliminatorRoundTrip, DecodingGivesTheInputBack) {
    std::mt19937 rng(4711);
    std::vector<Bytes> inputs{Bytes{0x00},        Bytes{0xFF},        Bytes{0x61, 0x62, 0x63},
                              repeat(0x00, 1808), repeat(0xFF, 1808), repeat(0xFF, 7),
                              repeat(0xFF, 134),  repeat(0x00, 20000)};
    // The sizes lie around the edges of the format: seven positions in a map, and 133 or 134
    // literals in the longest runs. All buffers draw from one generator, so adding one changes the
    // contents of those after it.
    for (std::size_t size : {2u, 7u, 8u, 133u, 134u, 135u, 500u, 1808u, 5000u}) {
        inputs.push_back(randomBytes(rng, size, 256)); // dense
        inputs.push_back(randomBytes(rng, size, 2));
        inputs.push_back(randomBytes(rng, size, 5));
        inputs.push_back(sparseBytes(rng, size, 0xFF, 10));
        inputs.push_back(sparseBytes(rng, size, 0x00, 3));
        inputs.push_back(sparseBytes(rng, size, 0xFF, 60));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE("input " + std::to_string(i) + ", " + std::to_string(inputs[i].size()) +
                     " bytes");
        Bytes data = inputs[i];
        eliminatorEncode(data);
        ASSERT_TRUE(eliminatorDecode(data));
        EXPECT_EQ(data, inputs[i]);
    }
}

TEST(EliminatorRoundTrip, EmptyInputIsJustThePassCount) {
    Bytes data;
    eliminatorEncode(data);
    EXPECT_EQ(data, Bytes{0x00});
    ASSERT_TRUE(eliminatorDecode(data));
    EXPECT_TRUE(data.empty());
}

struct Malformed {
    std::string name;
    Bytes data;
};

void PrintTo(const Malformed& c, std::ostream* os) {
    *os << c.name;
}

class EliminatorRefuses : public ::testing::TestWithParam<Malformed> {};

TEST_P(EliminatorRefuses, LeavesTheDataAsItWas) {
    Bytes data = GetParam().data;
    // The data carries its pass count as the last byte, so each case below fails inside a pass,
    // except Empty, which lacks even the count.
    EXPECT_FALSE(eliminatorDecode(data));
    EXPECT_EQ(data, GetParam().data);
}

// Each entry breaks one rule. In MapWantsMissingLiteral, 0x20 asks for a literal first and none is
// stored; in CodesEndBeforeTheLastE, 0x7F yields 7 of 9 E. TooManyPasses undoes its first pass to
// a single 0x55 and fails on the second, so the caller's buffer may not be touched until all
// passes have succeeded.
INSTANTIATE_TEST_SUITE_P(
    Damage, EliminatorRefuses,
    ::testing::Values(
        Malformed{"Empty", {}},
        Malformed{"ShorterThanAHeader", {0x00, 0x00, 0x04, 0x55, 0x00, 0x01}},
        Malformed{"ControlBlockTooShort", {0x00, 0x00, 0x03, 0x55, 0x00, 0x00, 0x01, 0x40, 0x01}},
        Malformed{"ControlBlockPastTheEnd", {0x00, 0x00, 0x09, 0x55, 0x00, 0x00, 0x01, 0x40, 0x01}},
        Malformed{"HugeLength", {0xFF, 0xFF, 0xFF, 0x55, 0x00, 0x00, 0x01, 0x40, 0x01}},
        Malformed{"AbsurdOutputSize", {0x00, 0x00, 0x05, 0x55, 0xFF, 0xFF, 0xFF, 0x7F, 0x01}},
        Malformed{"RunWantsMissingLiterals",
                  {0x00, 0x00, 0x05, 0x55, 0x00, 0x00, 0x01, 0x80, 0x01, 0x02, 0x01}},
        Malformed{"MapWantsMissingLiteral", {0x00, 0x00, 0x05, 0x55, 0x00, 0x00, 0x02, 0x20, 0x01}},
        Malformed{"CodesEndBeforeTheLastE", {0x00, 0x00, 0x05, 0x55, 0x00, 0x00, 0x09, 0x7F, 0x01}},
        Malformed{"LongRunsNeverProduceE",
                  concat({Bytes{0x00, 0x00, 0x06, 0x55, 0x00, 0x00, 0x01, 0xFF, 0xFF},
                          repeat(0x01, 300), Bytes{0x01}})},
        Malformed{"TooManyPasses", {0x00, 0x00, 0x05, 0x55, 0x00, 0x00, 0x01, 0x40, 0x02}},
        Malformed{"PassInputAboveTheBound",
                  concat({Bytes{0x00, 0x00, 0x04, 0x55, 0x00, 0x00, 0x00},
                          repeat(0x01, kEliminatorMaxPassSize), Bytes{0x01}})}),
    [](const auto& info) { return info.param.name; });

TEST(EliminatorRefuses, NoCutOrFlippedEncodingBreaksTheDecoder) {
    std::mt19937 rng(99);
    Bytes record = sparseBytes(rng, 1808, 0xFF, 20);
    eliminatorEncode(record);
    for (std::size_t cut = 0; cut < record.size(); ++cut) {
        Bytes data(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut));
        // A damaged encoding may still decode, for example when its new last byte is 0 and asks
        // for no pass. The test therefore demands no refusal, only that a result stays within the
        // size bound.
        if (eliminatorDecode(data)) {
            EXPECT_LE(data.size(), kEliminatorMaxPassSize);
        }
    }
    std::uniform_int_distribution<std::size_t> where(0, record.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int i = 0; i < 2000; ++i) {
        Bytes data = record;
        // The drawn byte can equal the old one, which leaves a valid encoding, another reason not
        // to expect a refusal.
        data[where(rng)] = static_cast<std::uint8_t>(value(rng));
        if (eliminatorDecode(data)) {
            EXPECT_LE(data.size(), kEliminatorMaxPassSize);
        }
    }
}

} // namespace
} // namespace rv47
