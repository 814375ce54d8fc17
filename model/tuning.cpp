/*
 * Turns a frequency band into the columns of a tuning grid and moves the grid's values between
 * text and image bytes. tuningLayout() decides which segment each column shows, tuningIndex()
 * gives that segment's place in the buffer, and nextTuningCell() walks the shown columns. The
 * buffer is a detached copy, so edits reach the image only through writeTuningBuffer(). The last
 * functions handle text and cursor moves for the band limits.
 */
#include "model/tuning.h"

#include "model/numbers.h"
#include "model/strings.h"

#include <algorithm>

namespace rv47 {

namespace {

// Band limits come unchecked from files, the radio and the preferences; keep
// the whole-number arithmetic far away from overflow.
int wholeMHz(double mhz) {
    const double r = roundHalfEven(mhz);
    // The negated comparison also catches NaN, whose conversion to int would be undefined.
    if (!(r > -100000.0))
        return -100000;
    if (r > 100000.0)
        return 100000;
    return static_cast<int>(r);
}

bool hasTuningBytes(int segment) {
    return segment >= 0 && segment < layout::kTuningSegments;
}

} // namespace

std::optional<int> TuningLayout::firstShownColumn() const {
    for (int c = 1; c <= tuning::kMaxColumns; ++c)
        if (shown(c))
            return c;
    return std::nullopt;
}

std::optional<int> TuningLayout::lastShownColumn() const {
    for (int c = tuning::kMaxColumns; c >= 1; --c)
        if (shown(c))
            return c;
    return std::nullopt;
}

TuningLayout tuningLayout(double bandLow, double bandHigh) {
    TuningLayout result;
    const int low = wholeMHz(bandLow);
    const int high = wholeMHz(bandHigh);
    // 400 to 480 gives segment 40 - 13 = 27 and 48 - 40 + 1 = 9 columns of 1222 twips. Reversed
    // limits can give a count of zero or less; the width then stays 0 and no division takes place.
    result.firstSegment = low / 10 - 13;
    result.columnCount = std::min(high / 10 - low / 10 + 1, tuning::kMaxColumns);
    if (result.columnCount > 0)
        result.columnWidthTwips =
            wholeMHz(static_cast<double>(tuning::kGridWidthTwips - tuning::kLabelWidthTwips) /
                     result.columnCount);

    // Walk up from the lower limit one segment per column; the first column
    // starts at the limit itself, the others at a segment's lower edge.
    double d = bandLow;
    const int lowerEdge = (low / 10) * 10;
    for (int c = 1; c <= tuning::kMaxColumns; ++c) {
        const int edge = (wholeMHz(d) / 10) * 10;
        const int segment = result.firstSegment + c - 1;
        // A band may reach past the segments that have bytes, so both tests are needed. For 136.5
        // to 174, column 1 starts at 136.5 with edge 130 and header number 135, column 5 starts at
        // 170, and column 6 at 180 stays hidden.
        if (!(d < lowerEdge || d > bandHigh) && hasTuningBytes(segment)) {
            result.segment[c] = segment;
            result.header[c] = std::to_string(edge + 5) + text(FixedText::TuneSegmentSuffix, 0);
        }
        d = edge + 10;
    }
    return result;
}

// Segment 27 is at 28 in row 1 and at 65 in row 2; the segment is not checked here.
int tuningIndex(int gridRow, int segment) {
    return (gridRow == tuning::kNoiseRow ? tuning::kNoiseIndex : tuning::kSquelchIndex) + segment;
}

TuningBuffer readTuningBuffer(const RadioImage& image) {
    TuningBuffer buffer{};
    const auto block = image.tuning().bytes();
    std::copy(block.begin(), block.end(), buffer.begin());
    return buffer;
}

void writeTuningBuffer(RadioImage& image, const TuningBuffer& buffer) {
    std::copy(buffer.begin(), buffer.end(), image.tuning().bytes().begin());
}

// A typed digit replaces the selection, so even a full text can take one.
bool tuningDigitAccepted(int textLength, bool hasSelection) {
    return textLength < tuning::kMaxDigits || hasSelection;
}

TuningCommit commitTuningText(std::string_view editorText) {
    const double v = std::clamp(roundHalfEven(leadingNumber(editorText)), 0.0,
                                static_cast<double>(tuning::kMaxValue));
    if (v == 0.0)
        return {"0", true};
    return {shortestDecimal(v), false};
}

// Rounds and clamps as commitTuningText() does, so the byte agrees with the committed text.
std::uint8_t tuningCellValue(std::string_view cellText) {
    const double v = std::clamp(roundHalfEven(leadingNumber(cellText)), 0.0,
                                static_cast<double>(tuning::kMaxValue));
    return static_cast<std::uint8_t>(v);
}

GridCell nextTuningCell(GridCell current, const TuningLayout& layout) {
    const auto first = layout.firstShownColumn();
    const auto last = layout.lastShownColumn();
    if (!first)
        return current;
    if (current.column < *last) {
        int c = current.column + 1;
        // Needs no bounds check: *last is shown and lies to the right of current.
        while (!layout.shown(c))
            ++c;
        return {current.row, c};
    }
    if (current.row == tuning::kSquelchRow)
        return {tuning::kNoiseRow, *first};
    return current;
}

std::string commitBandLimitText(std::string_view editorText, std::string_view rememberedText,
                                int gridRow) {
    // Tested before rounding, so a remembered 136.5 survives an untouched editor.
    if (editorText == rememberedText || editorText.empty())
        return std::string(rememberedText);
    double v = roundHalfEven(leadingNumber(editorText));
    if (gridRow == 1)
        v = std::clamp(v, static_cast<double>(bandlimits::kMinLimit),
                       static_cast<double>(bandlimits::kMaxLimit));
    return shortestDecimal(v);
}

bool bandLimitsInOrder(std::string_view lowerText, std::string_view upperText) {
    return leadingNumber(lowerText) < leadingNumber(upperText);
}

GridCell nextBandLimitCell(GridCell current, int lastRow) {
    if (current.column == 1)
        return {current.row, 2};
    if (current.row < lastRow)
        return {current.row + 1, 1};
    return {1, 1};
}

} // namespace rv47
