// What a write leaves in the radio and how a row read back is judged.

#include "link/write_check.h"

#include <gtest/gtest.h>

#include <array>

namespace rv47::clone {
namespace {

RadioImage numbered(std::uint8_t salt) {
    RadioImage image;
    for (std::size_t a = 0; a < kImageSize; ++a)
        image.at(a) = static_cast<std::uint8_t>((a * 7 + salt) & 0x7F);
    return image;
}

TEST(WriteCheck, TheRadioKeepsWhatTheWriteDoesNotReach) {
    const RadioImage radio = numbered(1);
    RadioImage image = numbered(50);
    image.at(1, 0) = 0xFF;  // channel 2 empty: travels as one byte
    image.at(99, 0) = 0xFF; // the settings row always travels whole
    const RadioImage after = radioAfterWrite(radio, image, 3);

    for (int row = 0; row < kRowCount; ++row) {
        for (int c = 0; c < kRowSize; ++c) {
            const bool written = row == 0 || row == 2 || (row >= 99 && row <= 107);
            // Channel 2 travels as its first byte; the radio clears the rest.
            const std::uint8_t expected = written    ? image.at(row, c)
                                          : row == 1 ? std::uint8_t{0xFF}
                                                     : radio.at(row, c);
            ASSERT_EQ(after.at(row, c), expected) << "row " << row << " column " << c;
        }
    }
    // No channel rows at all: only the fixed block travels.
    const RadioImage none = radioAfterWrite(radio, image, 0);
    EXPECT_EQ(none.row(0)[5], radio.row(0)[5]);
    EXPECT_EQ(none.row(103)[5], image.row(103)[5]);
}

TEST(WriteCheck, ReadBackIsComparedWholeOrByTheFirstByteOfAnEmptyRow) {
    RadioImage written = numbered(9);
    written.at(4, 0) = 0xFF;
    written.at(99, 0) = 0xFF;
    auto rowOf = [&](int r) {
        std::array<std::uint8_t, kRowSize> out{};
        for (int c = 0; c < kRowSize; ++c)
            out[static_cast<std::size_t>(c)] = written.at(r, c);
        return out;
    };
    const struct {
        const char* name;
        int row;
        int column; // byte spoiled in the read-back, -1 none
        std::uint8_t value;
        bool matches;
    } cases[] = {
        {"full row as sent", 0, -1, 0, true},
        {"full row, last byte off", 0, 15, 0x80, false},
        {"full row, first byte off", 3, 0, 0x80, false},
        {"empty row, only its first byte was sent", 4, 9, 0x33, true},
        {"empty row, first byte not 0xFF", 4, 0, 0xFE, false},
        {"settings row with 0xFF first travels whole", 99, 7, 0x80, false},
        {"tuning row", 103, 0, 0x28, false},
    };
    for (const auto& c : cases) {
        auto back = rowOf(c.row);
        if (c.column >= 0)
            back[static_cast<std::size_t>(c.column)] = c.value;
        EXPECT_EQ(readBackMatches(c.row, written, back), c.matches) << c.name;
    }
}

} // namespace
} // namespace rv47::clone
