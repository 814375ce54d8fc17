#pragma once

// The option columns of the channel grid (5..10) as one table: which field
// of a Channel a column shows, the texts of their values in the order
// the column's editor lists them, and what a text the table does not name
// does to the bits. Decoding, encoding and the editor's entry list all read
// the table, so a value and its text are written down once.

#include "model/channel.h"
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

/// A grid column showing an option field of a channel.
struct OptionColumn {
    int column;
    int (*value)(const Channel&);
    void (*setValue)(Channel&, int);
    std::span<const OptionChoice> choices; ///< in the editor's list order
    int shownForOther;                 ///< a stored value no choice names shows this value's text
    std::optional<int> storedForOther; ///< a text no choice names stores this; none: value kept
    bool mirroredInScanSkip;           ///< the channel's ScanSkipMap bit holds the inverse
};

/// Columns 5..9, in column order.
std::span<const OptionColumn> optionColumns();

/// The scrambler number column (10): bits 0-3 of offset 13, offered by its
/// editor as "1".."kScramblerEntries" and shown as such; a number above that
/// shows as 0, and a 0 committed over it keeps it, so no edit of the row loses it.
inline constexpr int kScramblerEntries = 8;

/// Entries the option editor offers for columns 5..10, in list order; empty otherwise.
std::vector<std::string> optionColumnEntries(int column, int languageIndex);

/// Texts of columns 5..10 of grid row `row` := the option fields of a channel.
void decodeOptionColumns(ChannelTable& table, int row, const Channel& channel, int languageIndex);

/// Columns 5..10 of grid row `row` into the option fields of a channel; a text
/// the current language does not know leaves its field as it is, except where
/// the table says otherwise. Returns whether the scan add column named a
/// value (the channel's ScanSkipMap bit then follows it).
bool encodeOptionColumns(const ChannelTable& table, int row, Channel& channel, int languageIndex);

} // namespace rv47
