#pragma once

// Two memory images compared by what they mean to the user: the band, the
// settings of the panel, and per channel the grid's texts. Both images are
// decoded by the same codecs that fill the main window, so every text is the
// one the grid or the panel shows. Bytes that differ without changing any of
// those texts (tuning values, bytes the program does not interpret) are only
// counted.

#include "model/numbers.h"
#include "model/radio_image.h"

#include <string>
#include <vector>

namespace rv47 {

/// One text that changes: the label it has in the window, before and after.
/// An empty text means there is none (a channel added or cleared).
struct TextChange {
    int column = -1; ///< grid column of a channel field; -1 for a panel setting
    std::string name;
    std::string before;
    std::string after;

    bool operator==(const TextChange&) const = default;
};

enum class ChannelChangeKind {
    Changed, ///< used in both, some fields differ
    Added,   ///< empty or not shown before, used after
    Cleared, ///< used before, empty or not shown after
};

struct ChannelChange {
    int channel = 0; ///< 1..99
    ChannelChangeKind kind = ChannelChangeKind::Changed;
    /// Added or cleared only because the channel count moved past it: its
    /// record is the same in both images.
    bool byChannelCount = false;
    /// The fields that differ, in grid column order (hidden columns too).
    std::vector<TextChange> fields;

    bool operator==(const ChannelChange&) const = default;
};

struct ImageDiff {
    std::vector<TextChange> band;     ///< at most one: "Frequency" with "400 - 480 MHz" texts
    std::vector<TextChange> settings; ///< the panel's combos, then its check boxes
    std::vector<ChannelChange> channels;
    /// Bytes that differ but are not part of any change above.
    int otherBytes = 0;
    /// Rows holding those bytes, ascending.
    std::vector<int> otherRows;

    bool same() const {
        return band.empty() && settings.empty() && channels.empty() && otherBytes == 0;
    }
};

/// How `before` becomes `after`, with texts in the given language and
/// frequencies in the given number format. Every byte of the two images is
/// looked at; channels count as shown up to each image's channel count.
ImageDiff diffImages(const RadioImage& before, const RadioImage& after, int languageIndex,
                     const NumberFormat& format = {});

/// The difference as lines for a person: the band, the settings, one line per
/// channel, the count of other bytes. Empty when there is no difference.
std::vector<std::string> diffLines(const ImageDiff& diff, int languageIndex);

/// One channel's line: "CH. 3: Rx Freq 400.12500 → 400.25000, ...".
std::string channelLine(const ChannelChange& change, int languageIndex);

/// "Squelch Level: 5 → 3".
std::string settingLine(const TextChange& change, int languageIndex);

/// Rows of the image named by what they hold, for a person: "CH. 5, the
/// settings, the tuning values" (each name once, in row order).
std::string rowNames(const std::vector<int>& rows, int languageIndex);

/// The line of the other bytes ("3 other bytes (service values) change"),
/// "" when there are none.
std::string otherBytesLine(const ImageDiff& diff, int languageIndex);

} // namespace rv47
