#pragma once

// The option columns of the channel grid (5..10) as one table: which bits of
// a channel record a column shows, the texts of their values in the order
// the column's editor lists them, and what a text the table does not name
// does to the bits. Decoding, encoding and the editor's entry list all read
// the table, so a value and its text are written down once.

#include "model/radio_image.h"
#include "model/strings.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rv47 {

class ChannelTable;

/// One value of a column's bit field and its text.
struct OptionChoice {
    int value;
    TextId text;
};

/// A grid column showing a bit field of the option byte (offset 12).
struct OptionColumn {
    int column;
    OptionBits bits;
    std::span<const OptionChoice> choices; ///< in the editor's list order
    int shownForOther;                 ///< a stored value no choice names shows this value's text
    std::optional<int> storedForOther; ///< a text no choice names stores this; none: bits kept
    bool mirroredInScanSkip;           ///< the channel's ScanSkipMap bit holds the inverse
};

/// Columns 5..9, in column order.
std::span<const OptionColumn> optionColumns();

/// The scrambler number column (10): bits 0-3 of offset 13, shown as 0 above
/// this, offered by its editor as "1".."kScramblerEntries".
inline constexpr int kMaxShownScramblerNo = 7;
inline constexpr int kScramblerEntries = 8;

/// Entries the option editor offers for columns 5..10, in list order; empty otherwise.
std::vector<std::string> optionColumnEntries(int column, int languageIndex);

/// Texts of columns 5..10 of grid row `row` := the option fields of a record.
void decodeOptionColumns(ChannelTable& table, int row, ConstChannelRecord record,
                         int languageIndex);

/// Columns 5..10 of grid row `row` into the record of channel index k (and its
/// ScanSkipMap bit); a text the current language does not know leaves its
/// bits as they are, except where the table says otherwise.
void encodeOptionColumns(const ChannelTable& table, int row, ChannelRecord record,
                         ChannelMap scanSkip, int k, int languageIndex);

} // namespace rv47
