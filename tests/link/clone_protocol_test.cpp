// Message bytes, the row orders and the reply rules of the clone protocol.

#include "link/clone_protocol.h"
#include "link/port_list.h"

#include <gtest/gtest.h>

namespace rv47::clone {
namespace {

// Row 107 is at 107 * 16 = 1712 = 0x06B0, so its bytes are 0x06 and 0xB0. Row 16 is the first one
// that needs the high byte.
TEST(CloneProtocol, AddressBytesAreRowTimesSixteenHighByteFirst) {
    const struct {
        int row;
        std::uint8_t hi, lo;
    } cases[] = {{0, 0x00, 0x00},  {1, 0x00, 0x10},  {15, 0x00, 0xF0}, {16, 0x01, 0x00},
                 {98, 0x06, 0x20}, {99, 0x06, 0x30}, {107, 0x06, 0xB0}};
    for (const auto& c : cases) {
        const auto a = addressBytes(c.row);
        EXPECT_EQ(a[0], c.hi) << c.row;
        EXPECT_EQ(a[1], c.lo) << c.row;
    }
}

// The mask keeps the filler below 0x80, so the three 0xFF bytes set afterwards are the only ones
// in the image and each of them tests one rule of the write form.
RadioImage imageWithRows() {
    RadioImage image;
    for (std::size_t a = 0; a < kImageSize; ++a)
        image.at(a) = static_cast<std::uint8_t>(a & 0x7F);
    image.at(2, 0) = 0xFF;  // channel 3 empty
    image.at(99, 0) = 0xFF; // settings row starting with 0xFF
    image.at(5, 3) = 0xFF;  // a 0xFF that is not in column 0
    return image;
}

// Builds the expected 20 bytes without writeMessage: command, address, length 0x10 and the 16
// bytes of the row. Only the address comes from the code under test, and that has its own test
// above.
Bytes fullWrite(int row, const RadioImage& image) {
    auto [hi, lo] = addressBytes(row);
    Bytes b{0x57, hi, lo, 0x10};
    for (int c = 0; c < kRowSize; ++c)
        b.push_back(image.at(row, c));
    return b;
}

struct MessageCase {
    const char* name;
    // The lambdas in the list of cases capture nothing, which lets them convert to this plain
    // function pointer.
    Bytes (*build)(const RadioImage&);
    Bytes bytes; // empty: the full write of row `row`
    int row = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a case instead of the
// raw bytes of the struct.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, AreTheseBytes) {
    const auto& c = GetParam();
    const RadioImage image = imageWithRows();
    EXPECT_EQ(c.build(image), c.bytes.empty() ? fullWrite(c.row, image) : c.bytes);
}

const Bytes kHs{'Q', 'P', '-', 'R', 'V', '4', '7'};

INSTANTIATE_TEST_SUITE_P(
    Protocol, Messages,
    ::testing::Values(
        MessageCase{"Handshake", [](const RadioImage&) { return handshakeMessage(); }, kHs},
        MessageCase{
            "IdentRequest", [](const RadioImage&) { return identRequestMessage(); }, {0x02}},
        MessageCase{"Ack", [](const RadioImage&) { return ackMessage(); }, {0x06}},
        MessageCase{"EndMark", [](const RadioImage&) { return endMarkMessage(); }, {0x45}},
        MessageCase{
            "ReadRow0", [](const RadioImage&) { return readRequest(0); }, {0x52, 0x00, 0x00, 0x10}},
        MessageCase{"ReadRow107",
                    [](const RadioImage&) { return readRequest(107); },
                    {0x52, 0x06, 0xB0, 0x10}},
        // An empty channel row is read whole all the same.
        MessageCase{"ReadEmptyRow",
                    [](const RadioImage&) { return readRequest(2); },
                    {0x52, 0x00, 0x20, 0x10}},
        MessageCase{"WriteEmptyChannel",
                    [](const RadioImage& i) { return writeMessage(2, i); },
                    {0x57, 0x00, 0x20, 0x01, 0xFF}},
        MessageCase{"WriteRow0", [](const RadioImage& i) { return writeMessage(0, i); }, {}, 0},
        MessageCase{
            "WriteFFInColumn3Only", [](const RadioImage& i) { return writeMessage(5, i); }, {}, 5},
        MessageCase{"WriteSettingsRowWhole",
                    [](const RadioImage& i) { return writeMessage(99, i); },
                    {},
                    99},
        MessageCase{
            "WriteRow107", [](const RadioImage& i) { return writeMessage(107, i); }, {}, 107}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CloneProtocol, ByteTimeIsElevenBitsAtNineThousandSixHundred) {
    // 11 bits at 9600 per second take 1,145,833.3 ns, cut to whole nanoseconds. Twenty bytes take
    // about 22,916.7 microseconds, which the cast cuts to 22,916.
    EXPECT_EQ(kByteTime.count(), 1145833);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(lineTime(20)).count(), 22916);
}

// Here every row starts with 0xFF, so only the row number can decide the form: five bytes for rows
// 0 to 98, twenty from row 99 on.
TEST(CloneProtocol, ShortWriteOnlyForChannelRows) {
    RadioImage image;
    image.fill(0xFF);
    for (int row = 0; row <= kLastTransferRow; ++row) {
        const Bytes m = writeMessage(row, image);
        EXPECT_EQ(m.size(), row < 99 ? 5u : 20u) << row;
    }
}

TEST(CloneProtocol, AckIsExactlyOneByte06) {
    EXPECT_TRUE(isAck(Bytes{0x06}));
    EXPECT_FALSE(isAck(Bytes{0x15}));
    EXPECT_FALSE(isAck(Bytes{0x06, 0x06}));
    EXPECT_FALSE(isAck(Bytes{}));
}

TEST(CloneProtocol, IdentChannelCountAboveNinetyNineReadsSixteen) {
    const struct {
        std::uint8_t byte15;
        int channels;
    } cases[] = {{0, 0}, {1, 1}, {5, 5}, {99, 99}, {100, 16}, {150, 16}, {255, 16}};
    for (const auto& c : cases) {
        // The filler 0x33 is 51, a usable count that no case expects, so taking the count from any
        // byte but the last would show.
        Bytes reply(16, 0x33);
        reply[15] = c.byte15;
        EXPECT_EQ(identChannelCount(reply), c.channels) << int(c.byte15);
    }
}

TEST(CloneProtocol, OrdersJumpFromTheLastChannelToRowNinetyNine) {
    const std::vector<int> fixed = {99, 100, 101, 102, 103, 104, 105, 106, 107};
    std::vector<int> five = {0, 1, 2, 3, 4};
    auto expect = five;
    expect.insert(expect.end(), fixed.begin(), fixed.end());
    EXPECT_EQ(readOrder(5), expect);
    EXPECT_EQ(writeOrder(5), expect);
    // Zero channels means different things by direction: a read of 0 takes all 108 rows, a write
    // of 0 sends only the nine fixed ones. A read of 99 comes to 99 + 9 = 108 as well.
    EXPECT_EQ(readOrder(0).size(), 108u);
    EXPECT_EQ(readOrder(99).size(), 108u);
    EXPECT_EQ(writeOrder(0), fixed);
}

TEST(PortText, NumberIsTheDigitsAfterTheFirstThreeCharacters) {
    const struct {
        const char* text;
        std::optional<int> number;
    } cases[] = {{"COM1", 1},
                 {"COM12", 12},
                 {"com12", 12},
                 {"XYZ7", 7},
                 {"COM33  /dev/ttyUSB0 (CH340)", 33},
                 {"COM0", 0},
                 {"COM255", 255},
                 {"COM256", std::nullopt},
                 {"COM", std::nullopt},
                 {"", std::nullopt},
                 {"COMx3", std::nullopt},
                 {"COM 3", std::nullopt}};
    // The fourth character must be a digit, which fails "COMx3" and "COM 3", while text after the
    // digits is ignored, as in the COM33 case. 255 is the highest number accepted.
    for (const auto& c : cases)
        EXPECT_EQ(portNumberFromText(c.text), c.number) << c.text;
    EXPECT_EQ(portName(7), "COM7");
}

} // namespace
} // namespace rv47::clone
