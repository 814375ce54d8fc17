// The image's views must stay checked in a release build, where assert is
// gone: this file builds as one whatever the build type.
#ifndef NDEBUG
#define NDEBUG
#endif

#include "model/radio_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace rv47 {
namespace {

// An image whose byte at address a holds a & 0xFF, so a view that reads the
// wrong place reads a visibly wrong value.
RadioImage numberedImage() {
    RadioImage image;
    // Only the low byte of the address fits, so the pattern repeats after 256 bytes: 0x130 and
    // 0x630 both hold 0x30.
    for (std::size_t a = 0; a < kImageSize; ++a)
        image.bytes()[a] = static_cast<std::uint8_t>(a & 0xFF);
    return image;
}

// The expected values name the places the views must read. The settings row starts at 0x630, so
// Volume, its first byte, reads 0x30.
TEST(RadioImageViews, ReadTheirFieldsAtTheirAddresses) {
    const RadioImage image = numberedImage();
    // Channel 3 (index 2) is row 2: addresses 0x20..0x2F.
    const ConstChannelRecord ch = image.channel(2);
    EXPECT_EQ(ch.rxFrequency(), (FrequencyBytes{0x20, 0x21, 0x22, 0x23}));
    EXPECT_EQ(ch.txFrequency(), (FrequencyBytes{0x24, 0x25, 0x26, 0x27}));
    EXPECT_EQ(ch.rxTone(), 0x2928); // low byte first
    EXPECT_EQ(ch.txTone(), 0x2B2A);
    EXPECT_EQ(ch.options(), 0x2C);
    // 0x2C is 0010 1100 in binary: bits 0-1 give 0, bits 2-3 give 3, bit 4 gives 0 and bit 5 gives
    // 1.
    EXPECT_EQ(ch.option(option::kBusyLockout), 0);
    EXPECT_EQ(ch.option(option::kSignalling), 3);
    EXPECT_EQ(ch.option(option::kWide), 0);
    EXPECT_EQ(ch.option(option::kHighPower), 1);
    // The stored byte is 0x2D, but the number takes just its low four bits.
    EXPECT_EQ(ch.scramblerNumber(), 0x0D);

    EXPECT_EQ(image.settings().get(Setting::Volume), 0x30);
    EXPECT_EQ(image.settings().channelCount(), 0x32);
    EXPECT_EQ(image.settings().get(Setting::BatterySave), 0x39);
    EXPECT_EQ(image.identRow().lowerLimit(), (BandLimitBytes{0x66, 0x67}));
    EXPECT_EQ(image.identRow().upperLimit(), (BandLimitBytes{0x68, 0x69}));
    EXPECT_EQ(image.identRow().channelCountCopy(), 0x6F);
    EXPECT_EQ(image.tuning().marker(), 0x70);
    EXPECT_EQ(image.tuning().squelch(0), 0x71);
    // The 37 squelch values run from 0x671 to 0x695, and the 37 noise values follow directly,
    // ending at 0x6BA.
    EXPECT_EQ(image.tuning().squelch(36), 0x95);
    EXPECT_EQ(image.tuning().noise(0), 0x96);
    EXPECT_EQ(image.tuning().noise(36), 0xBA);
}

// The expected image is built from plain addresses, without the views, and compared as a whole, so
// a write that spills into another byte fails the test.
TEST(RadioImageViews, WritesTouchOnlyTheirBytes) {
    RadioImage image;
    image.fill(0xFF);
    // The view refers to the image and holds no copy of the row: what is set through ch must
    // appear in image.
    ChannelRecord ch = image.channel(98);
    ch.setFrequency(Side::Tx, {0x00, 0x25, 0x01, 0x40});
    ch.setTone(Side::Rx, 0x0375);
    ch.setOption(option::kBusyLockout, 2);
    ch.setOption(option::kWide, 0);
    ch.setScramblerNumber(5);
    image.settings().set(Setting::Squelch, 9);
    image.identRow().setModelText("QP-V47");
    image.identRow().setLowerLimit({0x13, 0x60});
    image.tuning().setNoise(36, 0x50);

    RadioImage expected;
    expected.fill(0xFF);
    // Row 98 starts at 98 * 16, which is 0x620.
    const std::size_t r = RadioImage::address(98, 0);
    expected.bytes()[r + 4] = 0x00;
    expected.bytes()[r + 5] = 0x25;
    expected.bytes()[r + 6] = 0x01;
    expected.bytes()[r + 7] = 0x40;
    expected.bytes()[r + 8] = 0x75;
    expected.bytes()[r + 9] = 0x03;
    expected.bytes()[r + 12] = 0xEE; // bits 0-1 := 2, bit 4 cleared, bit 7 kept
    expected.bytes()[r + 13] = 0xF5; // bits 4-7 kept
    expected.bytes()[0x637] = 9;
    // The six characters are stored without a terminating zero, since the lower band limit begins
    // right after them at 0x666.
    for (std::size_t i = 0; i < 6; ++i)
        expected.bytes()[0x660 + i] = static_cast<std::uint8_t>("QP-V47"[i]);
    expected.bytes()[0x666] = 0x13;
    expected.bytes()[0x667] = 0x60;
    expected.bytes()[0x6BA] = 0x50;
    EXPECT_EQ(image, expected);
}

// A channel index k is bit k % 8 of byte k / 8 in its map. Index 9 is bit 1 of byte 1, which gives
// 0x02 at 0x641. The exact values also rely on a new image holding zeros.
TEST(ChannelMapView, TestAndSetEachChannelBit) {
    RadioImage image;
    ChannelMap empty = image.emptyMap();
    empty.set(0);
    empty.set(9);
    empty.set(98); // the last channel: bit 2 of the 13th byte
    EXPECT_EQ(image.at(0x640), 0x01);
    EXPECT_EQ(image.at(0x641), 0x02);
    EXPECT_EQ(image.at(0x64C), 0x04);
    // A view fetched again must see the bits written through the earlier one.
    EXPECT_TRUE(image.emptyMap().test(98));
    EXPECT_FALSE(image.emptyMap().test(97));
    empty.reset(9);
    EXPECT_EQ(image.at(0x641), 0x00);
    // The two maps are different rows.
    image.scanSkipMap().set(3);
    EXPECT_EQ(image.at(0x650), 0x08);
    EXPECT_FALSE(image.emptyMap().test(3));
}

struct OutOfRange {
    const char* what;
    std::function<void(RadioImage&)> access;
};

// The cases step just past a limit: rows run from 0 to 111 and columns from 0 to 15. For an option
// the limit comes from its width, so the one-bit kWide refuses 2. A model text shorter than its
// six bytes is refused as well.
TEST(RadioImageChecks, AnAccessPastAFieldThrowsEvenWithoutAsserts) {
    const OutOfRange cases[] = {
        {"row 112", [](RadioImage& i) { i.row(kRowCount); }},
        {"row -1", [](RadioImage& i) { i.row(-1); }},
        {"column 16", [](RadioImage& i) { i.at(0, kRowSize); }},
        {"column -1", [](RadioImage& i) { i.at(5, -1); }},
        {"address 1792", [](RadioImage& i) { i.at(kImageSize); }},
        {"address of column 16", [](RadioImage&) { RadioImage::address(3, 16); }},
        {"channel 99", [](RadioImage& i) { i.channel(layout::kChannelRows); }},
        {"channel -1", [](RadioImage& i) { i.channel(-1); }},
        {"empty map bit 99", [](RadioImage& i) { i.emptyMap().test(99); }},
        {"scan-skip map bit -1", [](RadioImage& i) { i.scanSkipMap().set(-1); }},
        {"tuning segment 37", [](RadioImage& i) { i.tuning().squelch(37); }},
        {"tuning segment -1", [](RadioImage& i) { i.tuning().setNoise(-1, 0); }},
        {"setting past the row's ten", [](RadioImage& i) { i.settings().get(Setting{10}); }},
        {"option value too wide", [](RadioImage& i) { i.channel(0).setOption(option::kWide, 2); }},
        {"scrambler number 16", [](RadioImage& i) { i.channel(0).setScramblerNumber(16); }},
        {"model text of five", [](RadioImage& i) { i.identRow().setModelText("QP-V4"); }},
    };
    for (const OutOfRange& c : cases) {
        RadioImage image;
        const RadioImage before = image;
        EXPECT_THROW(c.access(image), ImageRangeError) << c.what;
        // A setter has to check its arguments before it writes, so that a rejected call leaves the
        // image as it was.
        EXPECT_EQ(image, before) << c.what << ": nothing may be written";
    }
}

TEST(RadioImageChecks, TheMessageNamesTheIndexAndItsRange) {
    RadioImage image;
    try {
        image.channel(99);
        // FAIL returns from the test, so a call that does not throw is reported here instead of
        // passing unnoticed.
        FAIL() << "no exception";
    } catch (const ImageRangeError& e) {
        // The message gives the last usable index, 98, and not the count of 99 channels.
        EXPECT_EQ(std::string(e.what()), "radio image: channel 99 is outside 0..98");
    }
}

} // namespace
} // namespace rv47
