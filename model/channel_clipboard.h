#pragma once

// Channels on the clipboard, in two forms:
//
//  - the program's own form (kChannelMimeType), exact to the bit, so a paste
//    into another window or another run gives the very same channels:
//
//        "RV47CH" 0x01 n | n x ( 16 record bytes | flags )     flags bit 0 empty,
//                                                              bit 1 scan-skipped
//
//  - text, one line per channel, tab-separated, after a header line of the
//    grid's column titles in the current language, for a spreadsheet.
//
// A paste of text takes tab-, semicolon- or comma-separated lines whose
// columns are recognised by a header line in either language, or without a
// header by position (the grid's order, with or without the channel
// number). Every value goes through the rules its cell applies to typing:
// the key filters, the tone normalisation, the band check. A row with a value
// no typing could produce is refused and named; the others are pasted. The
// text splits as a spreadsheet writes it (model/delimited_text.h).

#include "model/channel_table.h"
#include "model/row_operations.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv47 {

struct AppState;

inline constexpr std::string_view kChannelMimeType = "application/x-rv47-channels";

/// The program's own form of channels.
std::string encodeChannelBlock(const std::vector<ChannelSlot>& slots);
/// The channels of an own-form block; nullopt for anything not exactly one.
std::optional<std::vector<ChannelSlot>> decodeChannelBlock(std::string_view block);

/// Header line and one line per grid row (1..), tab-separated, "\n" after each.
std::string channelsAsText(const ChannelTable& table, const std::vector<int>& gridRows,
                           int languageIndex);

/// One line of pasted text, its fields by grid column (nullopt: not given).
struct PastedLine {
    int line = 0; ///< 1-based line of the text
    std::array<std::optional<std::string>, kGridCols> fields;
};

/// The pasted text as lines of fields; blank lines and the header left out.
struct PastedText {
    bool header = false;
    bool hasRxColumn = false;
    std::vector<PastedLine> lines;
};

/// Splits text into lines and fields and recognises the columns.
PastedText parseChannelText(std::string_view text);

/// The pasted text as it lies, for a paste on a cell: its non-blank lines as
/// fields in their order, split as parseChannelText splits them; header says
/// whether the first line names the grid's columns.
struct PastedCells {
    bool header = false;
    std::vector<std::vector<std::string>> rows;
};
PastedCells splitPastedCells(std::string_view text);

/// True when the frequency editor's keys, typed one after the other into an
/// empty editor, give this text (the transmit cell also takes an offset).
bool typeableFrequency(std::string_view text, bool transmitCell);

/// What typing a value into a tone or option cell stores, looked up once for
/// a whole paste.
class PasteRules {
public:
    explicit PasteRules(const AppState& state);

    /// Column c of a new channel (3..10).
    const std::string& defaultCell(int c) const { return defaults_[static_cast<std::size_t>(c)]; }

    /// A tone text as the tone editor would commit it: the no-tone entry of
    /// either list as chosen, anything else typed key by key (every other list
    /// entry can be typed and comes out the same); nullopt for a refused key.
    std::optional<std::string> tone(std::string_view value) const;

    /// An option text as chosen from its list: the entry at the same place in
    /// the current language; nullopt when it is no entry of either language.
    std::optional<std::string> option(int column, std::string_view value) const;

private:
    struct Entries {
        std::vector<std::string> shown;                   // current language
        std::array<std::vector<std::string>, 2> folded{}; // both languages, as compared
    };
    int lang_;
    std::array<std::string, kGridCols> defaults_{};
    std::string noTone_;
    std::array<std::string, 2> noToneTexts_{};
    std::array<Entries, col::kScramblerNo - col::kPower + 1> entries_{};
};

/// A pasted line as the cells of a grid row (columns 1..10), or why not.
struct CheckedRow {
    int line = 0;
    bool usable = false;
    std::string problem; ///< in the language of the check, e.g. Rx Freq "14x.5"
    std::array<std::string, kGridCols> cells; ///< column 0 unused
};

struct CheckedPaste {
    std::vector<CheckedRow> rows;
    bool outOfRange = false; ///< a frequency lay outside the band (corrected, as typed)
};

/// Checks every line as typing its values into an empty row would: the
/// frequencies through the frequency editor's keys and checkFrequency (no warning
/// is shown; outOfRange says whether one is due), the tones through the tone
/// editor's keys and normalisation or as a list entry, the options as an entry
/// of their list in either language.
CheckedPaste checkPastedText(const AppState& state, const PastedText& text);

/// The text paste into the document: row i of the paste goes to channel index
/// at + i while that is below limit (and 99); unusable rows leave their
/// channel as it was. A pasted channel starts from an empty record, so nothing
/// of what it replaces survives in it. The grid rows are written and encoded.
/// Returns the channel indexes written.
std::vector<int> applyPastedRows(AppState& state, const CheckedPaste& paste, int at, int limit);

/// The one message that names the rows not pasted, "" when there are none.
/// at is the channel index the first row went to.
std::string pasteProblemText(const CheckedPaste& paste, int at, int languageIndex);

/// The channel count := count (1..99), as choosing it in the panel does,
/// except that the working channel stays when it is still within the count.
void raiseChannelCount(AppState& state, int count);

} // namespace rv47
