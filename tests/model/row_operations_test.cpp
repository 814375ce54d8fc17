/*
 * Runs the channel row operations on a whole radio image and compares the result with a model made
 * of plain id lists. slotOf turns an id into a channel, imageOf turns a list of ids into a full
 * image, and each table case pairs an operation with the list it should leave behind. Because
 * complete images are compared, a stray write to a settings byte, a map bit or a row outside the
 * operation also fails the test. The undo tests replay the same operations through an UndoStack
 * and check that undo and redo give back exact images.
 */
#include "model/row_operations.h"

#include "model/undo_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace rv47 {
namespace {

// Rows 0 to 11 take part in deleting, inserting and moving, which are given this count as their
// limit. Clearing, sorting and pasting take no count and work on the rows they are given.
constexpr int kCount = 12; // channels in use in the fixture

// A channel that can be told from every other by each of its bytes and bits:
// receive frequency 140 + id MHz (BCD), the rest of the record made of id,
// and map bits that differ between neighbours. Id 0 stands for an empty channel.
ChannelSlot slotOf(int id) {
    // Using emptySlot() here means a row that an operation empties must hold exactly the same
    // bytes and map bits as a 0 in the model, not merely count as empty.
    if (id == 0)
        return emptySlot();
    ChannelSlot s;
    const int mhz = 140 + id; // 141..239, three BCD digits
    // The frequency is stored low byte first. For id 5 the value is 145 MHz, so byte 3 becomes
    // 0x14 and byte 2 becomes 0x50; bytes 6 and 7 repeat the same digits.
    s.record = {0x00,
                0x00,
                static_cast<std::uint8_t>((mhz % 10) << 4),
                static_cast<std::uint8_t>(((mhz / 100) << 4) | (mhz / 10 % 10)),
                0x00,
                0x50,
                static_cast<std::uint8_t>((mhz % 10) << 4),
                static_cast<std::uint8_t>(((mhz / 100) << 4) | (mhz / 10 % 10)),
                static_cast<std::uint8_t>(id),
                0x03,
                static_cast<std::uint8_t>(0x10 + id),
                0x28,
                static_cast<std::uint8_t>(0x80 | (id & 0x7F)),
                static_cast<std::uint8_t>(0xF0 | (id & 0x0F)),
                static_cast<std::uint8_t>(0xA0 + id),
                static_cast<std::uint8_t>(0x5A ^ id)};
    s.empty = false;
    // Ids 3, 6 and 9 carry the skip mark, so an operation that moves a record but leaves its map
    // bit behind gives a different image.
    s.skipped = (id % 3) == 0;
    return s;
}

// Channels as a list of ids: the independent model of what the operations do.
using Ids = std::vector<int>;

// The fixture: settings, tuning and spare rows full of marks, every map byte
// with its spare bits set, channels 1..kCount holding ids (0 = empty) and the
// channels above the count holding ids 200+ (never touched by an operation).
RadioImage imageOf(const Ids& ids) {
    RadioImage image;
    // The step of 7 is odd, so the pattern repeats only after 256 bytes and neighbouring rows
    // differ. Bytes copied to a wrong row outside the channels therefore show up.
    for (std::size_t a = 0; a < kImageSize; ++a)
        image.at(a) = static_cast<std::uint8_t>(a * 7 + 3);
    for (int k = 0; k < layout::kChannelRows; ++k) {
        // The list may be longer than kCount. PasteOverwrites expects 13 ids, so row 12 holds 31
        // there, where the fixture would otherwise put 20 + 12 = 32.
        const int id = k < static_cast<int>(ids.size()) ? ids[static_cast<std::size_t>(k)]
                                                        : 20 + k; // above the count
        writeSlot(image, k, slotOf(id));
    }
    return image;
}

// Must stay above kOperations: two cases copy this list during static initialisation, which within
// one source file follows the order of definition.
const Ids kStart = {5, 3, 0, 9, 1, 7, 0, 4, 8, 2, 6, 0};

TEST(ChannelSlot, TravelsWithItsMapBits) {
    RadioImage image;
    image.fill(0x00);
    ChannelSlot s = slotOf(4);
    s.empty = true;
    s.skipped = false;
    // Index 98 falls in map byte 98 / 8 = 12 at bit 98 % 8 = 2, which gives the mask 0x04 expected
    // below. The slot has a full record and yet an empty mark, so the two must be written
    // independently.
    writeSlot(image, 98, s); // channel 99: bit 2 of the last map bytes
    EXPECT_EQ(image.at(layout::kEmptyMap + 12), 0x04);
    EXPECT_EQ(image.at(layout::kScanSkipMap + 12), 0x00);
    for (int c = 0; c < kRowSize; ++c)
        EXPECT_EQ(image.at(98, c), s.record[static_cast<std::size_t>(c)]);
    EXPECT_EQ(readSlot(image, 98), s);
    // Nothing else of the image moved.
    image.at(layout::kEmptyMap + 12) = 0;
    for (int c = 0; c < kRowSize; ++c)
        image.at(98, c) = 0;
    EXPECT_EQ(image, RadioImage());
}

// Either sign is enough on its own: the map bit with a good frequency, or a frequency byte of 0xFF
// with the bit clear.
TEST(ChannelSlot, EmptyByMapOrByAbsentReceiveFrequency) {
    EXPECT_TRUE(isEmptySlot(emptySlot()));
    ChannelSlot s = slotOf(1);
    EXPECT_FALSE(isEmptySlot(s));
    s.record[2] = 0xFF;
    EXPECT_TRUE(isEmptySlot(s));
    s = slotOf(1);
    s.empty = true;
    EXPECT_TRUE(isEmptySlot(s));
}

// The name becomes part of the generated test name, so it must be unique and made of letters and
// digits only. The run function changes the image in place, and expected lists the ids from row 0
// on.
struct OperationCase {
    const char* name;
    std::function<void(RadioImage&)> run;
    Ids expected;
};

class RowOperation : public ::testing::TestWithParam<OperationCase> {};

TEST_P(RowOperation, GivesTheIndependentlyComputedImage) {
    RadioImage image = imageOf(kStart);
    GetParam().run(image);
    EXPECT_EQ(image, imageOf(GetParam().expected));
}

// Indexes are 0-based: channel 1 is index 0.
const OperationCase kOperations[] = {
    {"ClearKeepsPlaces",
     [](RadioImage& i) {
         // Rows 1 and 3 (ids 3 and 9) become empty while the others stay where they are, unlike
         // the delete cases, which close the gaps.
         clearChannelSlots(i, {1, 3});
     },
     {5, 0, 0, 0, 1, 7, 0, 4, 8, 2, 6, 0}},
    {"DeleteMovesTheRestUp",
     [](RadioImage& i) {
         deleteChannels(i, {1, 3}, kCount);
     },
     {5, 0, 1, 7, 0, 4, 8, 2, 6, 0, 0, 0}},
    {"DeleteUnsortedWithRepeats",
     [](RadioImage& i) {
         // The repeated 0 must count once. Deleting row by row without removing repeats would also
         // take id 3, which moves into row 0 after the first deletion.
         deleteChannels(i, {11, 0, 0}, kCount);
     },
     {3, 0, 9, 1, 7, 0, 4, 8, 2, 6, 0, 0}},
    {"DeleteIgnoresChannelsAboveTheCount",
     [](RadioImage& i) {
         // Index 40 lies beyond the 12 rows in use, so only row 2 goes and one empty row is added
         // at the end; row 40 keeps its channel.
         deleteChannels(i, {2, 40}, kCount);
     },
     {5, 3, 9, 1, 7, 0, 4, 8, 2, 6, 0, 0}},
    {"InsertPushesDownWithinTheCount",
     [](RadioImage& i) { insertEmptyChannels(i, 2, 2, kCount); },
     {5, 3, 0, 0, 0, 9, 1, 7, 0, 4, 8, 2}},
    {"InsertNearTheEndTakesWhatFits",
     [](RadioImage& i) { insertEmptyChannels(i, 10, 3, kCount); },
     {5, 3, 0, 9, 1, 7, 0, 4, 8, 2, 0, 0}},
    {"MoveUpABlockAndASingle",
     [](RadioImage& i) {
         // Rows 3 and 4 move as a block over the empty row 2, and row 7 changes places with row 6
         // on its own.
         moveChannelsUp(i, {3, 4, 7}, kCount);
     },
     {5, 3, 9, 1, 0, 7, 4, 0, 8, 2, 6, 0}},
    {"MoveUpFromTheTopDoesNothing",
     [](RadioImage& i) {
         // One selected row at the top stops the whole move, so row 5 stays put too and the
         // selection keeps its shape.
         moveChannelsUp(i, {0, 5}, kCount);
     },
     kStart},
    {"MoveDownABlock",
     [](RadioImage& i) {
         moveChannelsDown(i, {8, 9}, kCount);
     },
     {5, 3, 0, 9, 1, 7, 0, 4, 6, 8, 2, 0}},
    {"MoveDownFromTheLastDoesNothing",
     [](RadioImage& i) {
         moveChannelsDown(i, {2, 11}, kCount);
     },
     kStart},
    {"SortAllEmptyLastStable",
     [](RadioImage& i) {
         sortChannelsByRx(i, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
     },
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}},
    {"SortASelectionAmongItsPlaces",
     [](RadioImage& i) {
         // The selected ids 5, 0, 9, 1 are sorted to 1, 5, 9, 0 and put back into rows 0, 2, 3 and
         // 4. Row 1 was not selected and keeps id 3.
         sortChannelsByRx(i, {0, 2, 3, 4});
     },
     {1, 3, 5, 9, 0, 7, 0, 4, 8, 2, 6, 0}},
    {"PasteOverwrites",
     [](RadioImage& i) {
         // The third slot lands in row 12, past kCount: pasting is not held to the channels in
         // use.
         pasteChannels(i, 10, {slotOf(30), emptySlot(), slotOf(31)});
     },
     {5, 3, 0, 9, 1, 7, 0, 4, 8, 2, 30, 0, 31}},
};

INSTANTIATE_TEST_SUITE_P(Table, RowOperation, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// Id 1 has the lowest frequency of the three, 141 MHz, so sorting by frequency alone would put it
// first. The empty bit has to outrank it.
TEST(RowOperations, SortPutsAChannelWithOnlyAnEmptyMapBitLast) {
    RadioImage image = imageOf({5, 3});
    ChannelSlot hidden = slotOf(1); // a valid frequency, but marked empty
    hidden.empty = true;
    writeSlot(image, 2, hidden);
    sortChannelsByRx(image, {0, 1, 2});
    EXPECT_EQ(readSlot(image, 0), slotOf(3));
    EXPECT_EQ(readSlot(image, 1), slotOf(5));
    EXPECT_EQ(readSlot(image, 2), hidden); // kept whole, bits and all
}

// Starting at index 97 only rows 97 and 98 exist, so two of the three slots are written and the
// return value says so.
TEST(RowOperations, PasteStopsAtChannel99) {
    RadioImage image = imageOf(kStart);
    EXPECT_EQ(pasteChannels(image, 97, {slotOf(1), slotOf(2), slotOf(3)}), 2);
    EXPECT_EQ(readSlot(image, 98), slotOf(2));
}

TEST(RowOperations, ChannelsPushedOutCountsTheUsedOnesAtTheEnd) {
    const RadioImage image = imageOf(kStart); // ... 2, 6, 0
    EXPECT_EQ(channelsPushedOut(image, 1, kCount), 0);
    EXPECT_EQ(channelsPushedOut(image, 2, kCount), 1);
    EXPECT_EQ(channelsPushedOut(image, 3, kCount), 2);
}

// The result is the sorted list of new positions, ready to be passed to the next call, as the
// second line does. A move that cannot happen returns the selection as it was.
TEST(RowOperations, MoveReturnsTheSelectionWhereItWent) {
    RadioImage image = imageOf(kStart);
    EXPECT_EQ(moveChannelsUp(image, {4, 3}, kCount), (ChannelSelection{2, 3}));
    EXPECT_EQ(moveChannelsDown(image, {2, 3}, kCount), (ChannelSelection{3, 4}));
    EXPECT_EQ(moveChannelsDown(image, {11}, kCount), (ChannelSelection{11}));
}

// ---- Undo over the operations --------------------------------------------------

using Operation = std::function<void(RadioImage&)>;

TEST(RowOperationsUndo, UndoingEveryStepGivesBackTheStartingBytes) {
    const RadioImage start = imageOf(kStart);
    RadioImage image = start;
    UndoStack history;
    history.reset(image);
    std::vector<RadioImage> after;
    // The operations run one after another on the same image, so they start from other contents
    // than in the table test. Some change nothing; record then returns false and no image is
    // expected for them.
    for (const OperationCase& op : kOperations) {
        op.run(image);
        if (history.record(image, {StepKind::Sort}))
            after.push_back(image);
    }
    // Guards against a hollow pass: with hardly any recorded steps the redo loop below would check
    // next to nothing.
    ASSERT_GT(after.size(), 5u);
    // Redo all the way again after undoing all: the same images in order.
    while (const RadioImage* back = history.undo())
        image = *back;
    EXPECT_EQ(image, start);
    for (const RadioImage& expected : after) {
        const RadioImage* forward = history.redo();
        ASSERT_NE(forward, nullptr);
        EXPECT_EQ(*forward, expected);
    }
    EXPECT_FALSE(history.canRedo());
}

TEST(RowOperationsUndo, SeededRandomOperationsAndUndosKeepEveryImageExact) {
    // The fixed seed makes a failing step repeatable with the same standard library. The
    // distribution's mapping is left to the implementation, so another library may run a different
    // sequence.
    std::mt19937 random(20240615);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Gives one to four indexes, unsorted and possibly repeated, so the operations get untidy
    // selections as well.
    auto selection = [&] {
        ChannelSelection s;
        const int n = pick(1, 4);
        for (int i = 0; i < n; ++i)
            s.push_back(pick(0, kCount - 1));
        return s;
    };
    // The last kind flips bits in one byte anywhere in the image, settings and maps included, so
    // the history is also tested on changes that no row operation makes.
    const std::vector<Operation> kinds = {
        [&](RadioImage& i) { clearChannelSlots(i, selection()); },
        [&](RadioImage& i) { deleteChannels(i, selection(), kCount); },
        [&](RadioImage& i) { insertEmptyChannels(i, pick(0, kCount - 1), pick(1, 3), kCount); },
        [&](RadioImage& i) { moveChannelsUp(i, selection(), kCount); },
        [&](RadioImage& i) { moveChannelsDown(i, selection(), kCount); },
        [&](RadioImage& i) { sortChannelsByRx(i, selection()); },
        [&](RadioImage& i) {
            pasteChannels(i, pick(0, 98), {slotOf(pick(0, 99)), slotOf(pick(0, 99))});
        },
        [&](RadioImage& i) { i.at(static_cast<std::size_t>(pick(0, 1791))) ^= 0x5A; },
    };

    const RadioImage start = imageOf(kStart);
    RadioImage image = start;
    UndoStack history;
    history.reset(image);
    // The reference: every state in order and where the document stands.
    std::vector<RadioImage> states = {start};
    std::size_t at = 0;
    for (int step = 0; step < 400; ++step) {
        const int action = pick(0, 9);
        // Of the ten values, 0 to 5 run an operation, 6 to 8 undo and 9 redoes. Undoing more often
        // than redoing leaves steps ahead for later operations to discard.
        if (action < 6) {
            kinds[static_cast<std::size_t>(pick(0, static_cast<int>(kinds.size()) - 1))](image);
            if (history.record(image, {StepKind::Paste, step})) {
                // A new step drops the states that could still be redone. With five states and at
                // = 2, three are kept, the new one is added, and at becomes 3 with nothing left to
                // redo.
                states.resize(at + 1);
                states.push_back(image);
                ++at;
            }
        } else if (action < 9) {
            // At the starting state undo returns null, so at is not lowered below zero, where the
            // unsigned value would wrap round.
            if (const RadioImage* back = history.undo()) {
                image = *back;
                --at;
            }
        } else if (const RadioImage* forward = history.redo()) {
            image = *forward;
            ++at;
        }
        ASSERT_EQ(image, states[at]) << "step " << step;
        ASSERT_EQ(history.undoCount(), at);
        ASSERT_EQ(history.redoCount(), states.size() - at - 1);
    }
    while (const RadioImage* back = history.undo())
        image = *back;
    EXPECT_EQ(image, start);
}

} // namespace
} // namespace rv47
