/*
 * Rearranges channels in the image as whole slots, each a 16-byte record together with its bits in
 * the two channel maps, so the flags travel with the record. Operations read slots into values
 * through readSlot, reorder them and put them back through writeSlot. Selections are first
 * normalised to ascending, unique indices, which the loops rely on. Delete, insert and move stay
 * within the first count channels, while copy, clear, sort and paste may reach all 99.
 */
#include "model/row_operations.h"

#include "model/channel.h"

#include <algorithm>
#include <cstddef>

namespace rv47 {

namespace {

constexpr std::uint8_t kAbsent = 0xFF;

bool validIndex(int k) {
    return k >= 0 && k < layout::kChannelRows;
}

int clampCount(int count) {
    return std::clamp(count, 0, layout::kChannelRows);
}

FrequencyBytes rxBytes(const ChannelSlot& slot) {
    return ConstChannelRecord(std::span<const std::uint8_t, kRowSize>(slot.record)).rxFrequency();
}

} // namespace

ChannelSlot emptySlot() {
    ChannelSlot s;
    s.record.fill(kAbsent);
    return s;
}

// A slot not flagged empty still counts as empty when its receive frequency does not decode;
// rxUnits relies on this before it dereferences the result.
bool isEmptySlot(const ChannelSlot& slot) {
    if (slot.empty)
        return true;
    return !decodeFrequency(rxBytes(slot));
}

// An index outside 0..98 yields an empty slot here and is ignored by writeSlot, so neither raises
// the image's range error.
ChannelSlot readSlot(const RadioImage& image, int k) {
    if (!validIndex(k))
        return emptySlot();
    ChannelSlot s;
    const auto record = image.channel(k).bytes();
    std::copy(record.begin(), record.end(), s.record.begin());
    s.empty = image.emptyMap().test(k);
    s.skipped = image.scanSkipMap().test(k);
    return s;
}

void writeSlot(RadioImage& image, int k, const ChannelSlot& slot) {
    if (!validIndex(k))
        return;
    std::copy(slot.record.begin(), slot.record.end(), image.channel(k).bytes().begin());
    image.emptyMap().set(k, slot.empty);
    image.scanSkipMap().set(k, slot.skipped);
}

// Sorting must come before unique, which drops only adjacent duplicates: {4, 1, 4, 120} with count
// 99 becomes {1, 4}.
ChannelSelection normalisedSelection(ChannelSelection selection, int count) {
    const int n = clampCount(count);
    std::erase_if(selection, [n](int k) { return k < 0 || k >= n; });
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    return selection;
}

// Slots come out in channel order, whatever the order of the selection.
std::vector<ChannelSlot> copyChannels(const RadioImage& image, const ChannelSelection& selection) {
    std::vector<ChannelSlot> out;
    for (int k : normalisedSelection(selection, layout::kChannelRows))
        out.push_back(readSlot(image, k));
    return out;
}

void clearChannelSlots(RadioImage& image, const ChannelSelection& selection) {
    const ChannelSlot empty = emptySlot();
    for (int k : normalisedSelection(selection, layout::kChannelRows))
        writeSlot(image, k, empty);
}

void deleteChannels(RadioImage& image, const ChannelSelection& selection, int count) {
    const int n = clampCount(count);
    const ChannelSelection gone = normalisedSelection(selection, n);
    if (gone.empty())
        return;
    // The survivors are collected before anything is written, then padded with empty slots:
    // deleting {1, 3} of 5 leaves old 0, 2, 4 and two empties. Rows from n on are untouched.
    std::vector<ChannelSlot> kept;
    for (int k = 0; k < n; ++k)
        if (!std::binary_search(gone.begin(), gone.end(), k))
            kept.push_back(readSlot(image, k));
    kept.resize(static_cast<std::size_t>(n), emptySlot());
    for (int k = 0; k < n; ++k)
        writeSlot(image, k, kept[static_cast<std::size_t>(k)]);
}

// Counts the used channels among the last n below count: with count 10 and n 3, rows 7..9.
int channelsPushedOut(const RadioImage& image, int n, int count) {
    const int c = clampCount(count);
    int used = 0;
    for (int k = std::max(c - std::max(n, 0), 0); k < c; ++k)
        used += isEmptySlot(readSlot(image, k)) ? 0 : 1;
    return used;
}

void insertEmptyChannels(RadioImage& image, int at, int n, int count) {
    const int c = clampCount(count);
    if (at < 0 || at >= c || n <= 0)
        return;
    n = std::min(n, c - at);
    // Runs from the bottom so that each source is read before it is overwritten: with c 6, at 2
    // and n 2, row 5 takes 3 and row 4 takes 2, then 2 and 3 are emptied.
    for (int k = c - 1; k >= at + n; --k)
        writeSlot(image, k, readSlot(image, k - n));
    for (int k = at; k < at + n; ++k)
        writeSlot(image, k, emptySlot());
}

ChannelSelection moveChannelsUp(RadioImage& image, const ChannelSelection& selection, int count) {
    ChannelSelection sel = normalisedSelection(selection, count);
    // With the topmost selected channel already at row 0, nothing moves, not even the rest of the
    // selection.
    if (sel.empty() || sel.front() == 0)
        return sel;
    // Top to bottom: each selected channel swaps with the unselected one
    // above it, so a block moves as a block.
    for (int& k : sel) {
        const ChannelSlot above = readSlot(image, k - 1);
        writeSlot(image, k - 1, readSlot(image, k));
        writeSlot(image, k, above);
        --k;
    }
    return sel;
}

ChannelSelection moveChannelsDown(RadioImage& image, const ChannelSelection& selection, int count) {
    ChannelSelection sel = normalisedSelection(selection, count);
    if (sel.empty() || sel.back() >= clampCount(count) - 1)
        return sel;
    // Bottom to top, the mirror of moving up: for {2, 3}, 3 swaps with 4, then 2 with 3. Ascending
    // order would carry channel 2 on to row 4.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        const int k = *it;
        const ChannelSlot below = readSlot(image, k + 1);
        writeSlot(image, k + 1, readSlot(image, k));
        writeSlot(image, k, below);
        *it = k + 1;
    }
    return sel;
}

// Sort key: -1 for an empty slot, otherwise the decoded frequency divided by 10, so values
// differing only in the last digit compare equal.
long long rxUnits(const ChannelSlot& slot) {
    if (isEmptySlot(slot))
        return -1;
    return *decodeFrequency(rxBytes(slot)) / 10;
}

// Sorts only among the selected rows; the rows between them keep their channels. Equal keys keep
// their relative order.
void sortChannelsByRx(RadioImage& image, const ChannelSelection& selection) {
    const ChannelSelection places = normalisedSelection(selection, layout::kChannelRows);
    std::vector<ChannelSlot> slots = copyChannels(image, places);
    std::stable_sort(slots.begin(), slots.end(), [](const ChannelSlot& a, const ChannelSlot& b) {
        const long long x = rxUnits(a);
        const long long y = rxUnits(b);
        // Exactly one of the two is empty here; without this test its -1 would sort first.
        if ((x < 0) != (y < 0))
            return y < 0; // empty ones last
        return x < y;
    });
    for (std::size_t i = 0; i < places.size(); ++i)
        writeSlot(image, places[i], slots[i]);
}

int pasteChannels(RadioImage& image, int at, const std::vector<ChannelSlot>& slots) {
    if (at < 0)
        return 0;
    int written = 0;
    for (const ChannelSlot& s : slots) {
        // Stops at the last row: four slots pasted at 97 write two, and 2 is returned.
        if (!validIndex(at + written))
            break;
        writeSlot(image, at + written, s);
        ++written;
    }
    return written;
}

} // namespace rv47
