/*
 * Turns two memory images into the window states they would produce and compares the texts of
 * those states instead of raw bytes. diffImages runs in two passes that share one bit mask. The
 * first compares band, settings and channels, and marks the bits behind each reported change. The
 * second walks the whole image and counts the bytes that still differ outside the mask, so marking
 * has to be finished before it starts. The line functions then turn the resulting ImageDiff into
 * text and never go back to the images.
 */
#include "model/image_diff.h"

#include "model/app_settings.h"
#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/text_format.h"

#include <algorithm>
#include <array>
#include <memory>

namespace rv47 {

namespace {

// The main window's state after opening a file that holds the image.
std::unique_ptr<AppState> decoded(const RadioImage& image, int lang, const NumberFormat& format) {
    // loadImage is handed nothing but the state, so the language, number format and image must be
    // in place before it runs. A language index other than 1 decodes as 0.
    auto s = std::make_unique<AppState>();
    AppSettings settings;
    settings.languageIndex = static_cast<std::uint8_t>(lang == 1 ? 1 : 0);
    startupState(*s, settings);
    s->numberFormat = format;
    s->image = image;
    takeSnapshot(*s);
    loadImage(*s);
    return s;
}

// Channels the window shows for a state: 1..gridRows-1.
int shownChannels(const AppState& s) {
    // The count comes from the image and may exceed the table; clamping keeps the row loops within
    // it.
    return std::clamp(s.channelCount(), 0, layout::kChannelRows);
}

// The count is tested first, so the cell is read only for a shown row. A channel beyond its
// image's count is unused even if its record holds a frequency.
bool channelUsed(const AppState& s, int channel) {
    return channel <= shownChannels(s) && !s.channels.cell(channel, col::kRxFreq).empty();
}

std::string bandText(const AppState& s) {
    return shortestDecimal(s.bandLow) + " - " + shortestDecimal(s.bandHigh) + " MHz";
}

std::string checkText(bool ticked, int lang) {
    return ticked ? text(FixedText::DiffSettingOn, lang) : resString(str::kOff, lang);
}

// Which bits of each byte a reported change accounts for.
class Explained {
public:
    // The array has no initializer of its own; without the fill the mask would start with
    // indeterminate bits.
    Explained() { bits_.fill(0); }
    void byte(std::size_t address) { bits_[address] = 0xFF; }
    void row(int r) {
        for (int c = 0; c < kRowSize; ++c)
            byte(RadioImage::address(r, c));
    }
    // The maps hold one bit per channel, lowest bit first: k = 10 marks bit 2 (0x04) of the map's
    // second byte. Neighbouring channels in that byte stay unexplained.
    void mapBit(std::size_t map, int k) {
        bits_[map + static_cast<std::size_t>(k / 8)] |= static_cast<std::uint8_t>(1u << (k % 8));
    }
    std::uint8_t at(std::size_t address) const { return bits_[address]; }

private:
    // One mask byte per image byte; a set bit means a reported change covers it.
    std::array<std::uint8_t, kImageSize> bits_;
};

// Compares the stored form, not the texts: the record's bytes and the channel's bit in both maps.
// k counts from 0.
bool sameRecord(const RadioImage& a, const RadioImage& b, int k) {
    const auto ra = a.channel(k).bytes();
    const auto rb = b.channel(k).bytes();
    return std::equal(ra.begin(), ra.end(), rb.begin()) &&
           a.emptyMap().test(k) == b.emptyMap().test(k) &&
           a.scanSkipMap().test(k) == b.scanSkipMap().test(k);
}

} // namespace

ImageDiff diffImages(const RadioImage& before, const RadioImage& after, int lang,
                     const NumberFormat& format) {
    // Both sides get the same language and number format, so a difference in text can only come
    // from the images.
    const auto a = decoded(before, lang, format);
    const auto b = decoded(after, lang, format);
    ImageDiff diff;
    Explained explained;

    if (bandText(*a) != bandText(*b)) {
        diff.band.push_back({-1, resString(str::kFrequency, lang), bandText(*a), bandText(*b)});
        for (const std::size_t limit : {layout::kBandLow, layout::kBandHigh})
            for (std::size_t i = 0; i < layout::kBandLimitSize; ++i)
                explained.byte(limit + i);
    }

    // Compares the shown texts. Two stored values with the same text report nothing here and mark
    // nothing, so their byte is left to the scan at the end.
    for (const SettingComboInfo& combo : settingCombos()) {
        const std::string was = settingComboText(*a, combo.index);
        const std::string is = settingComboText(*b, combo.index);
        if (was == is)
            continue;
        diff.settings.push_back({-1, settingComboLabel(combo.index, lang), was, is});
        explained.byte(layout::settingAddress(combo.byte));
        // The channel count is stored twice; marking the copy keeps one change from also appearing
        // as another byte.
        if (combo.byte == Setting::ChannelCount)
            explained.byte(layout::kChannelCountCopy);
    }
    for (const SettingCheckInfo& check : settingChecks()) {
        const auto i = static_cast<std::size_t>(check.index);
        if (a->panel.checks[i] == b->panel.checks[i])
            continue;
        diff.settings.push_back({-1, settingCheckLabel(check.index, lang),
                                 checkText(a->panel.checks[i], lang),
                                 checkText(b->panel.checks[i], lang)});
        explained.byte(layout::settingAddress(check.byte));
    }

    // Goes up to the larger count so that channels shown in just one image are visited. With
    // counts 16 and 32, used channels 17 to 32 come out as added.
    const int channels = std::max(shownChannels(*a), shownChannels(*b));
    for (int ch = 1; ch <= channels; ++ch) {
        const bool wasUsed = channelUsed(*a, ch);
        const bool isUsed = channelUsed(*b, ch);
        if (!wasUsed && !isUsed)
            continue;
        ChannelChange change;
        change.channel = ch;
        change.kind = wasUsed && isUsed ? ChannelChangeKind::Changed
                      : isUsed          ? ChannelChangeKind::Added
                                        : ChannelChangeKind::Cleared;
        for (int c = col::kRxFreq; c < kGridCols; ++c) {
            // An unused side counts as empty text whatever its cell holds, so an added or cleared
            // channel lists just the columns with text on its used side.
            const std::string was = wasUsed ? a->channels.cell(ch, c) : std::string();
            const std::string is = isUsed ? b->channels.cell(ch, c) : std::string();
            if (was != is)
                change.fields.push_back({c, gridHeaderText(c, lang), was, is});
        }
        // Nothing visible changed, so nothing is marked and any differing bytes of the record are
        // counted below.
        if (change.fields.empty())
            continue;
        const int k = ch - 1;
        change.byChannelCount =
            change.kind != ChannelChangeKind::Changed && sameRecord(before, after, k);
        // When only the channel count moved, the record and its map bits are equal and need no
        // marking. Otherwise the whole row is marked, including bytes that have no text in the
        // grid.
        if (!change.byChannelCount) {
            explained.row(k);
            explained.mapBit(layout::kEmptyMap, k);
            explained.mapBit(layout::kScanSkipMap, k);
        }
        diff.channels.push_back(std::move(change));
    }

    for (std::size_t addr = 0; addr < kImageSize; ++addr) {
        // The XOR leaves the differing bits and the mask removes the explained ones: 0x06 with
        // 0x04 explained leaves 0x02. A byte counts once, however many bits remain.
        const auto differs = static_cast<std::uint8_t>(before.at(addr) ^ after.at(addr));
        if ((differs & ~explained.at(addr)) == 0)
            continue;
        ++diff.otherBytes;
        const int row = static_cast<int>(addr / kRowSize);
        // Addresses ascend, so checking the last entry is enough to keep the rows sorted and free
        // of duplicates.
        if (diff.otherRows.empty() || diff.otherRows.back() != row)
            diff.otherRows.push_back(row);
    }
    return diff;
}

std::string settingLine(const TextChange& change, int lang) {
    return change.name + text(FixedText::DiffColon, lang) + change.before +
           text(FixedText::DiffArrow, lang) + change.after;
}

// Builds the channel label, a phrase for the kind of change, a colon, then the fields joined by
// the separator. byChannelCount picks the shown/hidden wording over added/cleared, because the
// record itself did not change.
std::string channelLine(const ChannelChange& change, int lang) {
    std::string line = resString(str::kGridChannel, lang) + " " + std::to_string(change.channel);
    const std::string separator = text(FixedText::DiffFieldSeparator, lang);
    switch (change.kind) {
    case ChannelChangeKind::Changed:
        break;
    case ChannelChangeKind::Added:
        line += " " + text(change.byChannelCount ? FixedText::DiffChannelShown
                                                 : FixedText::DiffChannelAdded,
                           lang);
        break;
    case ChannelChangeKind::Cleared:
        line += " " + text(change.byChannelCount ? FixedText::DiffChannelHidden
                                                 : FixedText::DiffChannelCleared,
                           lang);
        break;
    }
    line += text(FixedText::DiffColon, lang);
    bool first = true;
    for (const TextChange& f : change.fields) {
        // A cleared channel is named by its receive frequency alone.
        if (change.kind == ChannelChangeKind::Cleared && f.column != col::kRxFreq)
            continue;
        if (!first)
            line += separator;
        first = false;
        line += f.name + " ";
        switch (change.kind) {
        case ChannelChangeKind::Changed: {
            // A value emptied (or filled) says so rather than ending the line.
            auto shown = [lang](const std::string& t) {
                return t.empty() ? text(FixedText::DiffEmpty, lang) : t;
            };
            line += shown(f.before) + text(FixedText::DiffArrow, lang) + shown(f.after);
            break;
        }
        // The side before is empty for an added channel, so the new value stands alone without an
        // arrow.
        case ChannelChangeKind::Added:
            line += f.after;
            break;
        case ChannelChangeKind::Cleared:
            line += f.before;
            break;
        }
    }
    return line;
}

std::string otherBytesLine(const ImageDiff& diff, int lang) {
    if (diff.otherBytes == 0)
        return {};
    if (diff.otherBytes == 1)
        return text(FixedText::DiffOtherByte, lang);
    return fillIn(text(FixedText::DiffOtherBytes, lang), {std::to_string(diff.otherBytes)});
}

// Each part that ImageDiff::same tests gives at least one line when it is not empty, so an empty
// result and same() agree.
std::vector<std::string> diffLines(const ImageDiff& diff, int lang) {
    std::vector<std::string> lines;
    for (const TextChange& c : diff.band)
        lines.push_back(settingLine(c, lang));
    for (const TextChange& c : diff.settings)
        lines.push_back(settingLine(c, lang));
    for (const ChannelChange& c : diff.channels)
        lines.push_back(channelLine(c, lang));
    // Without this test an empty line would be added, since otherBytesLine returns "" for a count
    // of 0.
    if (diff.otherBytes > 0)
        lines.push_back(otherBytesLine(diff, lang));
    return lines;
}

// Image rows count from 0 and channels from 1, so row 4 is named as channel 5. Names follow the
// order of the rows passed in; nothing is sorted here.
std::string rowNames(const std::vector<int>& rows, int lang) {
    std::vector<std::string> names;
    for (const int row : rows) {
        std::string name;
        if (row >= 0 && row < layout::kChannelRows)
            name = resString(str::kGridChannel, lang) + " " + std::to_string(row + 1);
        else if (row == layout::kSettingsRow)
            name = text(FixedText::RowSettings, lang);
        else if (row == layout::kEmptyMapRow)
            name = text(FixedText::RowUsedChannels, lang);
        else if (row == layout::kScanSkipMapRow)
            name = text(FixedText::RowScanList, lang);
        else if (row == layout::kIdentRow)
            name = text(FixedText::RowModelAndBand, lang);
        else if (row >= layout::kTuningFirstRow && row <= layout::kTuningLastRow)
            name = text(FixedText::RowTuning, lang);
        else
            name = text(FixedText::RowSpare, lang);
        // Searches all earlier names, not just the last, because rows with the same name need not
        // be adjacent.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty())
            out += text(FixedText::DiffFieldSeparator, lang);
        out += name;
    }
    return out;
}

} // namespace rv47
