/*
 * Moves channels to and from the clipboard, as a binary block of slots or as delimited text.
 * Pasted text passes through three stages: parseChannelText assigns fields to grid columns,
 * checkPastedText turns each line into complete cells or a reason for refusal, and applyPastedRows
 * writes the usable rows into the state. A row's position in the checked paste decides its
 * channel, so refused rows stay in the list, and pasteProblemText must be given the same start
 * index as applyPastedRows. raiseChannelCount stands apart and changes the panel's channel count
 * through the settings code.
 */
#include "model/channel_clipboard.h"

#include "model/app_state.h"
#include "model/delimited_text.h"
#include "model/frequency.h"
#include "model/numbers.h"
#include "model/option_columns.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "model/tone_input.h"
#include "model/tx_offset.h"

#include <algorithm>
#include <cstddef>

namespace rv47 {

namespace {

// Seven characters, the last one being 0x01; the slot count follows at index 7 and the slots start
// at index 8.
constexpr std::string_view kBlockMagic = "RV47CH\x01";
// The record bytes and one flags byte. With 16 record bytes, a block of two channels is 8 + 2 * 17
// = 42 bytes long.
constexpr std::size_t kSlotBytes = kRowSize + 1;
constexpr std::uint8_t kFlagEmpty = 0x01;
constexpr std::uint8_t kFlagSkipped = 0x02;
constexpr std::size_t kMaxFrequencyLength = 9; // the frequency editor's limit
constexpr int kListedProblems = 20;            // refused rows named one by one

// ---- Text helpers -----------------------------------------------------------

bool isValueBlank(char c) {
    return isBlank(c, kBlanksAndLineEnds);
}

bool isBlankText(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isValueBlank);
}

std::string trimmedValue(std::string_view s) {
    // A no-break space (U+00A0), as web pages and spreadsheets put around values.
    constexpr std::string_view kNbsp = "\xC2\xA0";
    std::string_view t = trimmed(s, kBlanksAndLineEnds);
    // In UTF-8 this space takes two bytes, so it is removed as a pair; the blank test above looks
    // at one character at a time.
    while (t.starts_with(kNbsp))
        t.remove_prefix(kNbsp.size());
    while (t.ends_with(kNbsp))
        t.remove_suffix(kNbsp.size());
    return std::string(t);
}

// Trimmed, inner blanks collapsed, ASCII letters in lower case: how a title
// or an option text is compared.
std::string folded(std::string_view s) {
    std::string out;
    // A blank is only remembered here and written when another character follows, so runs shrink
    // to one space and none is left at the end: "Rx   Freq" becomes "rx freq".
    bool blank = false;
    for (char c : trimmedValue(s)) {
        if (isValueBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += asciiLower(c);
    }
    return out;
}

bool allBlank(const std::vector<std::string>& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& f) { return isBlankText(f); });
}

// The column titles of both languages as compared, with their columns; the
// tone columns also by their short word ("Dec", "编码").
std::vector<std::pair<std::string, int>> knownTitles() {
    std::vector<std::pair<std::string, int>> titles;
    for (int lang : {0, 1}) {
        for (int c = 0; c < kGridCols; ++c)
            titles.emplace_back(folded(gridHeaderText(c, lang)), c);
        titles.emplace_back(folded(resString(str::kGridDecode, lang)), col::kDecTone);
        titles.emplace_back(folded(resString(str::kGridEncode, lang)), col::kEncTone);
    }
    return titles;
}

// The column a header title names, or -1.
int columnOfTitle(std::string_view title, const std::vector<std::pair<std::string, int>>& known) {
    const std::string t = folded(title);
    // A blank field is turned away before the search, so it cannot match a known title that folds
    // to nothing.
    if (t.empty())
        return -1;
    for (const auto& [name, column] : known)
        if (t == name)
            return column;
    return -1;
}

// A whole channel number 1..99: a first field that holds one is the CH. column.
bool isChannelNumber(std::string_view field) {
    const std::string t = trimmedValue(field);
    // At most two characters, all digits: this keeps std::stoi from throwing below. "7" and "07"
    // pass, "0", "100" and "145.5" do not.
    if (t.empty() || t.size() > 2)
        return false;
    if (!allDigits(t))
        return false;
    const int n = std::stoi(t);
    return n >= 1 && n <= 99;
}

// ---- Checking values as typing them would ------------------------------------

// The band check of checkFrequency; the warning is due once for the whole paste.
class FreqChecker {
public:
    explicit FreqChecker(const AppState& state) : state_(state) {}

    std::string check(std::string_view text) {
        CheckedFreq checked = checkFrequency(state_, text);
        outOfRange_ = outOfRange_ || checked.outOfRange;
        return std::move(checked.text);
    }
    bool outOfRange() const { return outOfRange_; }

private:
    const AppState& state_;
    bool outOfRange_ = false;
};

std::string badValue(int column, std::string_view value, int lang) {
    return fillIn(text(FixedText::PasteBadValue, lang),
                  {gridHeaderText(column, lang), std::string(value)});
}

// Builds the row in layers: first the cells of a new channel, then each value given in the line on
// top. The first value that fails ends the check, so a row names one problem at most.
CheckedRow checkLine(const AppState& state, const PasteRules& rules, const PastedLine& line,
                     FreqChecker& freq) {
    const int lang = state.languageIndex;
    CheckedRow row;
    row.line = line.line;
    // Keeps apart a column that is not given (nullopt) and one given but blank (""). For the
    // transmit frequency this matters: not given means the same as receive, blank means receive
    // only.
    auto given = [&](int column) -> std::optional<std::string> {
        const auto& f = line.fields[static_cast<std::size_t>(column)];
        if (!f)
            return std::nullopt;
        return trimmedValue(*f);
    };
    // Returns a copy of the row as it stands, perhaps with some cells already filled. Those cells
    // mean nothing while usable is false.
    auto refuse = [&](int column, std::string_view value) {
        row.usable = false;
        row.problem = badValue(column, value, lang);
        return row;
    };
    auto& cells = row.cells;

    const std::string rx = given(col::kRxFreq).value_or("");
    if (rx.empty()) { // typing an empty receive frequency empties the channel
        row.usable = true;
        return row;
    }
    if (!typeableFrequency(rx, false))
        return refuse(col::kRxFreq, rx);
    // A new channel, as setChannelRx makes one in an empty row.
    const std::string rxText = freq.check(rx);
    cells[col::kRxFreq] = rxText;
    cells[col::kTxFreq] = rxText;
    for (int c = col::kDecTone; c < kGridCols; ++c)
        cells[static_cast<std::size_t>(c)] = rules.defaultCell(c);

    if (const auto tx = given(col::kTxFreq)) {
        if (tx->empty()) { // receive only: no transmit frequency, no encode tone
            cells[col::kTxFreq].clear();
            cells[col::kEncTone].clear();
        } else {
            if (!typeableFrequency(*tx, true))
                return refuse(col::kTxFreq, *tx);
            std::string typed = *tx;
            // The offset is applied to rxText, the receive frequency as the check returned it, not
            // to the pasted text. The sum then goes through the band check like a typed frequency.
            if (isTxOffset(typed)) {
                const auto sum = txOffsetSum(rxText, typed, state.numberFormat);
                if (!sum)
                    return refuse(col::kTxFreq, *tx);
                typed = *sum;
            }
            cells[col::kTxFreq] = freq.check(typed);
        }
    }
    for (int column : {col::kDecTone, col::kEncTone}) {
        const auto tone = given(column);
        if (!tone || tone->empty() || cells[static_cast<std::size_t>(column)].empty())
            continue; // default, or the encode tone of a receive-only channel
        const auto entered = rules.tone(*tone);
        if (!entered)
            return refuse(column, *tone);
        cells[static_cast<std::size_t>(column)] = *entered;
    }
    // Relies on the option columns lying next to each other from kPower to kScramblerNo, as the
    // entries_ array in PasteRules does. A blank option keeps the default.
    for (int column = col::kPower; column <= col::kScramblerNo; ++column) {
        const auto option = given(column);
        if (!option || option->empty())
            continue;
        const auto chosen = rules.option(column, *option);
        if (!chosen)
            return refuse(column, *option);
        cells[static_cast<std::size_t>(column)] = *chosen;
    }
    row.usable = true;
    return row;
}

} // namespace

// ---- Values as typing them would store them -------------------------------------

bool typeableFrequency(std::string_view text, bool transmitCell) {
    // The keys are tried one by one against the text accepted so far, because whether a key is
    // allowed may depend on it. Empty text passes, so callers deal with it beforehand.
    if (text.size() > kMaxFrequencyLength)
        return false;
    std::string typed;
    for (char c : text) {
        if (!acceptFrequencyKeyAt(c, transmitCell, typed, typed.empty()))
            return false;
        typed += c;
    }
    return true;
}

// Gets the defaults by letting setChannelRx fill row 1 of a scratch state, so they follow that
// function and the real state stays untouched. The band's lower limit merely serves as a frequency
// to enter: the loop starts at kDecTone, so neither frequency cell is copied.
PasteRules::PasteRules(const AppState& state) : lang_(state.languageIndex) {
    // A new channel's cells as setChannelRx fills an empty row.
    AppState probe;
    probe.languageIndex = lang_;
    probe.bandLow = state.bandLow;
    probe.bandHigh = state.bandHigh;
    probe.channels.resize(2);
    setChannelRx(probe, 1, fixedDecimals(state.bandLow, 5));
    for (int c = col::kDecTone; c < kGridCols; ++c)
        defaults_[static_cast<std::size_t>(c)] = probe.channels.cell(1, c);
    noTone_ = resString(str::kNoTone, lang_);
    noToneTexts_ = {resString(str::kNoTone, 0), resString(str::kNoTone, 1)};
    for (int c = col::kPower; c <= col::kScramblerNo; ++c) {
        Entries& e = entries_[static_cast<std::size_t>(c - col::kPower)];
        // shown and both folded lists must keep the same order, since option() uses a position
        // found in one as an index into the other.
        e.shown = optionColumnEntries(c, lang_);
        for (int l : {0, 1})
            for (const std::string& entry : optionColumnEntries(c, l))
                e.folded[static_cast<std::size_t>(l)].push_back(folded(entry));
    }
}

// Replays the tone editor. The no-tone texts are compared exactly and first, because they are
// chosen from the list and not typed. For the rest, the first accepted key replaces the selected
// content and later ones are appended; acceptToneKey may hand back a different character from the
// one given, so its result is what gets stored.
std::optional<std::string> PasteRules::tone(std::string_view value) const {
    if (value == noToneTexts_[0] || value == noToneTexts_[1])
        return noTone_;
    std::string typed;
    bool allSelected = true;
    for (char c : value) {
        const std::optional<char> accepted = acceptToneKey(c, typed, allSelected);
        if (!accepted)
            return std::nullopt;
        if (allSelected)
            typed.clear();
        typed += *accepted;
        allSelected = false;
    }
    return normaliseToneText(typed, lang_);
}

// The column must lie between kPower and kScramblerNo, or the index into entries_ is out of range.
// A match at position 1 in either language returns shown[1], which translates the text into the
// current language.
std::optional<std::string> PasteRules::option(int column, std::string_view value) const {
    const std::string v = folded(value);
    if (column == col::kScramblerNo && v == "0")
        return std::string("0"); // shown for a number the list does not offer
    const Entries& e = entries_[static_cast<std::size_t>(column - col::kPower)];
    for (const auto& language : e.folded)
        for (std::size_t i = 0; i < language.size() && i < e.shown.size(); ++i)
            if (v == language[i])
                return e.shown[i];
    return std::nullopt;
}

// ---- Own form -------------------------------------------------------------------

std::string encodeChannelBlock(const std::vector<ChannelSlot>& slots) {
    // Slots beyond the number of channel rows are dropped. No slots at all give a block with count
    // 0, which decodeChannelBlock refuses.
    const std::size_t n = std::min<std::size_t>(slots.size(), layout::kChannelRows);
    std::string out(kBlockMagic);
    out += static_cast<char>(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::uint8_t b : slots[i].record)
            out += static_cast<char>(b);
        out += static_cast<char>((slots[i].empty ? kFlagEmpty : 0) |
                                 (slots[i].skipped ? kFlagSkipped : 0));
    }
    return out;
}

std::optional<std::vector<ChannelSlot>> decodeChannelBlock(std::string_view block) {
    // The length test guarantees that the count byte is there before it is read.
    if (!block.starts_with(kBlockMagic) || block.size() < kBlockMagic.size() + 1)
        return std::nullopt;
    // Read as unsigned, so a byte of 200 counts as 200 and fails the limit below, even where char
    // is signed.
    const auto n = static_cast<unsigned char>(block[kBlockMagic.size()]);
    const std::string_view body = block.substr(kBlockMagic.size() + 1);
    // The length must match the count exactly. This makes every slot read in the loop lie within
    // the body and refuses cut or extended blocks.
    if (n == 0 || n > layout::kChannelRows || body.size() != n * kSlotBytes)
        return std::nullopt;
    std::vector<ChannelSlot> slots(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view s = body.substr(i * kSlotBytes, kSlotBytes);
        for (std::size_t b = 0; b < kRowSize; ++b)
            slots[i].record[b] = static_cast<std::uint8_t>(s[b]);
        const auto flags = static_cast<std::uint8_t>(s[kRowSize]);
        // An unknown flag bit refuses the whole block, not just its slot.
        if (flags & ~(kFlagEmpty | kFlagSkipped))
            return std::nullopt;
        slots[i].empty = flags & kFlagEmpty;
        slots[i].skipped = flags & kFlagSkipped;
    }
    return slots;
}

// ---- Text -----------------------------------------------------------------------

std::string channelsAsText(const ChannelTable& table, const std::vector<int>& gridRows,
                           int languageIndex) {
    std::string out;
    for (int c = 0; c < kGridCols; ++c) {
        if (c > 0)
            out += '\t';
        out += gridHeaderText(c, languageIndex);
    }
    out += '\n';
    for (int row : gridRows) {
        for (int c = 0; c < kGridCols; ++c) {
            if (c > 0)
                out += '\t';
            out += c == col::kNumber ? std::to_string(row) : table.cell(row, c);
        }
        out += '\n';
    }
    return out;
}

namespace {

// The text without a byte order mark, and its separator: the first line's
// tab, else its ";", else its ",".
char pastedSeparator(std::string_view& text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
    if (first.find('\t') != std::string_view::npos)
        return '\t';
    if (first.find(';') != std::string_view::npos)
        return ';';
    if (first.find(',') != std::string_view::npos)
        return ',';
    return '\t';
}

} // namespace

PastedText parseChannelText(std::string_view text) {
    const char sep = pastedSeparator(text);

    PastedText out;
    std::vector<int> columnOf; // field position -> grid column, -1 for none
    bool mapped = false;
    std::vector<TextRecord> records = splitDelimitedText(text, sep).records;
    out.lines.reserve(records.size());
    for (auto& [fields, line] : records) {
        if (allBlank(fields))
            continue;
        // The first line that is not blank settles the columns for the whole text, either as
        // titles or by position.
        if (!mapped) {
            mapped = true;
            const auto known = knownTitles();
            std::vector<int> titles;
            for (const std::string& f : fields) {
                const int c = columnOfTitle(f, known);
                // When a title occurs twice the first one keeps the column and the later field is
                // ignored, so no column is filled from two fields.
                titles.push_back(std::find(titles.begin(), titles.end(), c) == titles.end() ? c
                                                                                            : -1);
            }
            // One known title is enough to make the line a header; unknown titles beside it stay
            // at -1 and their fields are skipped.
            if (std::any_of(titles.begin(), titles.end(), [](int c) { return c >= 0; })) {
                out.header = true;
                columnOf = titles;
                continue;
            }
            // By position: the grid's order, from the channel number when the
            // first field holds one, else from the receive frequency.
            const int start = isChannelNumber(fields.front()) ? col::kNumber : col::kRxFreq;
            for (int c = start; c < kGridCols; ++c)
                columnOf.push_back(c);
        }
        PastedLine pasted;
        pasted.line = line;
        // Fields beyond the known columns are dropped, and columns beyond a short line stay
        // nullopt, meaning not given.
        for (std::size_t i = 0; i < fields.size() && i < columnOf.size(); ++i) {
            if (columnOf[i] >= 0)
                pasted.fields[static_cast<std::size_t>(columnOf[i])] = std::move(fields[i]);
        }
        out.lines.push_back(std::move(pasted));
    }
    // By position the receive column is always included, so this is false for a header without
    // that title or for a text of blank lines.
    out.hasRxColumn = std::find(columnOf.begin(), columnOf.end(), col::kRxFreq) != columnOf.end();
    return out;
}

PastedCells splitPastedCells(std::string_view text) {
    PastedCells out;
    out.header = parseChannelText(text).header;
    // parseChannelText worked on its own copy of the view, so the byte order mark has to be
    // removed here once more.
    const char sep = pastedSeparator(text);
    SplitText split = splitDelimitedText(text, sep);
    for (TextRecord& record : split.records) {
        std::vector<std::string>& fields = record.fields;
        if (allBlank(fields))
            continue;
        for (std::string& f : fields)
            f = trimmedValue(f);
        out.rows.push_back(std::move(fields));
    }
    // Both functions skip blank lines by the same test, so the first row here is the very line
    // that was recognised as the header.
    if (out.header && !out.rows.empty())
        out.rows.erase(out.rows.begin());
    return out;
}

// Adds exactly one row per line, usable or not, because later steps work out the channel from the
// row's position. The rules and the frequency checker are made once and shared by all lines.
CheckedPaste checkPastedText(const AppState& state, const PastedText& text) {
    CheckedPaste out;
    FreqChecker freq(state);
    const PasteRules rules(state);
    for (const PastedLine& line : text.lines) {
        if (out.rows.size() >= static_cast<std::size_t>(layout::kChannelRows)) {
            // Never a channel for it, wherever the paste starts: not checked.
            CheckedRow row;
            row.line = line.line;
            out.rows.push_back(std::move(row));
            continue;
        }
        if (!text.hasRxColumn) {
            CheckedRow row;
            row.line = line.line;
            // The parameter named text hides the function of that name, hence the full
            // qualification.
            row.problem = ::rv47::text(FixedText::PasteNoRxColumn, state.languageIndex);
            out.rows.push_back(std::move(row));
            continue;
        }
        out.rows.push_back(checkLine(state, rules, line, freq));
    }
    out.outOfRange = freq.outOfRange();
    return out;
}

std::vector<int> applyPastedRows(AppState& state, const CheckedPaste& paste, int at, int limit) {
    std::vector<int> written;
    // Grid row 0 is no channel, so the table holds one channel less than it has rows, and channel
    // index k lives in grid row k + 1.
    const int end = std::min({limit, layout::kChannelRows, state.channels.rows() - 1});
    for (std::size_t i = 0; i < paste.rows.size(); ++i) {
        const int k = at + static_cast<int>(i);
        if (k < 0 || k >= end)
            break;
        const CheckedRow& row = paste.rows[i];
        // A refused row still uses up its place. Starting at index 4 with three rows, the second
        // refused, indexes 4 and 6 are written and 5 stays.
        if (!row.usable)
            continue;
        // The record is emptied before the new cells are encoded into it, so kept bits of the old
        // channel do not carry over. storeChannels has to come after the loop, once the cells are
        // in place.
        writeSlot(state.image, k, emptySlot());
        for (int c = col::kRxFreq; c < kGridCols; ++c)
            state.channels.setCell(k + 1, c, row.cells[static_cast<std::size_t>(c)]);
        written.push_back(k);
    }
    storeChannels(state);
    return written;
}

std::string pasteProblemText(const CheckedPaste& paste, int at, int languageIndex) {
    const int lang = languageIndex;
    std::string lines;
    int listed = 0;
    int unlisted = 0;
    int firstPast = 0; // text lines of the rows past channel 99
    int lastPast = 0;
    for (std::size_t i = 0; i < paste.rows.size(); ++i) {
        const CheckedRow& row = paste.rows[i];
        const int channel = at + static_cast<int>(i) + 1;
        // Tested before usable, so rows past the last channel are reported as a range of lines
        // whatever they contain. Starting at index 97, three rows go to channels 98, 99 and 100,
        // and the third is reported.
        if (channel > layout::kChannelRows) {
            // Text lines count from 1, so 0 can stand for "none yet".
            firstPast = firstPast ? firstPast : row.line;
            lastPast = row.line;
        } else if (!row.usable) {
            // With 23 refused rows, 20 are named and the closing line gives the number 3.
            if (listed == kListedProblems) {
                ++unlisted;
                continue;
            }
            ++listed;
            lines +=
                "\n" + fillIn(text(FixedText::PasteBadRow, lang),
                              {std::to_string(row.line), std::to_string(channel), row.problem});
        }
    }
    if (unlisted > 0)
        lines += "\n" + fillIn(text(FixedText::PasteMoreBadRows, lang), {std::to_string(unlisted)});
    if (firstPast == lastPast && firstPast > 0)
        lines +=
            "\n" + fillIn(text(FixedText::PastePastLastChannel, lang), {std::to_string(firstPast)});
    else if (firstPast > 0)
        lines += "\n" + fillIn(text(FixedText::PastePastLastChannels, lang),
                               {std::to_string(firstPast), std::to_string(lastPast)});
    if (lines.empty())
        return {};
    return text(FixedText::PasteBadRows, lang) + lines;
}

void raiseChannelCount(AppState& state, int count) {
    count = std::clamp(count, 1, layout::kChannelRows);
    // Read before chooseSetting runs, as choosing a count may move the working channel.
    const int working = state.panel.combos[kWorkingChannelCombo];
    state.panel.combos[kChannelCountCombo] = count - 1;
    chooseSetting(state, kChannelCountCombo);
    // The combo index counts from 0: with a count of 20, index 19 is put back and index 20 is not.
    // This comes before storeSettings so that the restored channel is the one stored.
    if (working >= 0 && working < count)
        state.panel.combos[kWorkingChannelCombo] = working;
    storeSettings(state);
}

} // namespace rv47
