/*
 * Translates a channel's option fields to grid texts and back through one table, kColumns, whose
 * entries carry the getter, setter, choices and fallbacks of a column. Decoding looks up the text
 * for a value, and encoding looks up the value for a text, so a new choice is added in one place.
 * The scrambler number is handled apart from the table because its cell holds a plain number.
 */
#include "model/option_columns.h"

#include "model/channel_table.h"
#include "model/numbers.h"

#include <array>

namespace rv47 {

namespace {

// The order here is the order in which optionColumnEntries lists the texts; it is independent of
// the stored values, so High (1) precedes Low (0).
constexpr std::array<OptionChoice, 2> kPower = {{{1, str::kHigh}, {0, str::kLow}}};
constexpr std::array<OptionChoice, 2> kBandwidth = {{{1, str::kWide}, {0, str::kNarrow}}};
constexpr std::array<OptionChoice, 3> kBusyLockout = {
    {{0, str::kOff}, {1, str::kCarrier}, {2, FixedText::BclQtDqt}}};
constexpr std::array<OptionChoice, 2> kScanAdd = {{{0, str::kNo}, {1, str::kYes}}};
constexpr std::array<OptionChoice, 3> kSignalling = {
    {{0, str::kOff}, {1, str::kScrambler}, {2, str::kCompander}}};

// Busy lockout and signalling have no text for value 3: it shows as "Off",
// and a text of neither language stores 0.
constexpr std::array<OptionColumn, 5> kColumns = {{
    {col::kPower, [](const Channel& c) { return c.highPower ? 1 : 0; },
     [](Channel& c, int v) { c.highPower = v != 0; }, kPower, 0, std::nullopt, false},
    {col::kBandwidth, [](const Channel& c) { return c.wide ? 1 : 0; },
     [](Channel& c, int v) { c.wide = v != 0; }, kBandwidth, 0, std::nullopt, false},
    {col::kBcl, [](const Channel& c) { return c.busyLockout; },
     [](Channel& c, int v) { c.busyLockout = v; }, kBusyLockout, 0, 0, false},
    {col::kScanAdd, [](const Channel& c) { return c.scanAdd ? 1 : 0; },
     [](Channel& c, int v) { c.scanAdd = v != 0; }, kScanAdd, 0, std::nullopt, true},
    {col::kOption, [](const Channel& c) { return c.signalling; },
     [](Channel& c, int v) { c.signalling = v; }, kSignalling, 0, 0, false},
}};

// Gives nullptr for a column outside the table, the scrambler number included.
const OptionColumn* columnInfo(int column) {
    for (const OptionColumn& c : kColumns)
        if (c.column == column)
            return &c;
    return nullptr;
}

// An empty result means that no choice has this value; decodeOptionColumns relies on that to fall
// back to shownForOther.
std::string choiceText(const OptionColumn& c, int value, int lang) {
    for (const OptionChoice& choice : c.choices)
        if (choice.value == value)
            return textOf(choice.text, lang);
    return {};
}

} // namespace

std::span<const OptionColumn> optionColumns() {
    return kColumns;
}

std::vector<std::string> optionColumnEntries(int column, int languageIndex) {
    std::vector<std::string> entries;
    // Entries start at 1, so 0 is never offered even though a cell can show it.
    if (column == col::kScramblerNo) {
        for (int n = 1; n <= kScramblerEntries; ++n)
            entries.push_back(std::to_string(n));
    } else if (const OptionColumn* c = columnInfo(column)) {
        for (const OptionChoice& choice : c->choices)
            entries.push_back(textOf(choice.text, languageIndex));
    }
    return entries;
}

void decodeOptionColumns(ChannelTable& table, int row, const Channel& channel, int languageIndex) {
    for (const OptionColumn& c : kColumns) {
        std::string shown = choiceText(c, c.value(channel), languageIndex);
        if (shown.empty())
            shown = choiceText(c, c.shownForOther, languageIndex);
        table.setCell(row, c.column, std::move(shown));
    }
    const int n = channel.scrambler;
    // A stored number above kScramblerEntries is shown as 0; encodeOptionColumns recognises that
    // case and keeps the stored number.
    table.setCell(row, col::kScramblerNo, std::to_string(n <= kScramblerEntries ? n : 0));
}

// Updates an existing channel, so fields whose cell gives no value keep their content. Cells must
// match a text of languageIndex exactly. Returns true when a column mirrored in the scan skip map,
// here scan add, received a value.
bool encodeOptionColumns(const ChannelTable& table, int row, Channel& channel, int languageIndex) {
    bool scanGiven = false;
    for (const OptionColumn& c : kColumns) {
        const std::string& cell = table.cell(row, c.column);
        // Starts with the fallback for an unknown text: busy lockout and signalling store 0, while
        // the other columns have none and are skipped.
        std::optional<int> value = c.storedForOther;
        for (const OptionChoice& choice : c.choices) {
            if (cell == textOf(choice.text, languageIndex)) {
                value = choice.value;
                break;
            }
        }
        if (!value)
            continue;
        c.setValue(channel, *value);
        scanGiven = scanGiven || c.mirroredInScanSkip;
    }

    // The scrambler number as the cell gives it; a cell without a number
    // 0..15 keeps the stored one, and so does the 0 that a number the editor
    // does not offer shows as (the editor never offers 0).
    const std::string& number = table.cell(row, col::kScramblerNo);
    if (startsWithNumber(number)) {
        // Rounded, then range-checked while still a double, so a huge number never reaches the
        // cast to int. "6.5" gives 6 and "7.5" gives 8.
        const double n = roundHalfEven(leadingNumber(number));
        // Reads the old scrambler number, so this must come before the assignment. A 0 is stored
        // only when the old number was one the editor offers or already 0.
        const bool shownForUnoffered = n == 0 && channel.scrambler > kScramblerEntries;
        if (n >= 0 && n <= layout::kScramblerNoMask && !shownForUnoffered)
            channel.scrambler = static_cast<int>(n);
    }
    return scanGiven;
}

} // namespace rv47
