/*
 * Converts frequencies between cell texts, Hz values and record bytes, and applies edited
 * frequencies to the channel table. Typed text goes through checkFrequency, which reads it
 * leniently, snaps it to a channel step and formats it; setChannelRx and setChannelTx then write
 * that text to the table. On the way to the image, frequencyFromText accepts only the fixed
 * nine-character form, and a text it rejects leaves the stored value alone.
 */
#include "model/frequency.h"

#include "model/app_state.h"
#include "model/strings.h"
#include "model/text_format.h"

#include <cmath>
#include <cstdio>

namespace rv47 {

namespace {

constexpr double kUnitsPerMHz = 100000.0; // 10 Hz units
// Channel steps counted in 10 Hz units: 500 x 10 Hz is 5 kHz, 625 x 10 Hz is 6.25 kHz.
constexpr double k5kHz = 500.0;
constexpr double k6k25Hz = 625.0;

std::string freqText(double mhz, const NumberFormat& format) {
    return fixedDecimals(mhz, 5, format.decimalPoint);
}

// A band reaching past the hard limits (band bytes from a damaged image)
// must not carry a frequency past them either.
double withinHardLimits(double mhz) {
    // Written as a negated >= so that a NaN also ends at the low limit.
    if (!(mhz >= kHardLowMHz))
        return kHardLowMHz;
    return mhz > kHardHighMHz ? kHardHighMHz : mhz;
}

} // namespace

// Returns true when hz was set or, for an empty text, reset; false means hz still holds what the
// caller passed in, so callers preload it with the stored value.
bool frequencyFromCell(std::string_view text, std::optional<long long>& hz) {
    if (text.empty()) {
        hz.reset();
        return true;
    }
    // A text of another form can only be a stored frequency below 100 MHz or
    // from 1000 MHz up, shown as decoded: the value stays as it is.
    const std::optional<long long> typed = frequencyFromText(text);
    if (typed)
        hz = typed;
    return typed.has_value();
}

std::string frequencyText(long long hz, const NumberFormat& format) {
    const long long units = hz / 10;
    char frac[8];
    // The padding keeps leading zeros: 145006250 Hz is 14500625 units, which gives 145 and
    // "00625", not "625". Digits below 10 Hz were dropped by the division.
    std::snprintf(frac, sizeof frac, "%05lld", units % 100000);
    return std::to_string(units / 100000) + format.decimalPoint + frac;
}

std::optional<long long> shownFrequencyHz(std::string_view text, const NumberFormat& format) {
    const std::size_t point = text.find(format.decimalPoint);
    // Six characters from the point on are the point and exactly five decimals. Unlike
    // frequencyFromText, this wants the format's own decimal point and takes one to four whole
    // digits, so "45.50000" is read as 45500000 Hz.
    if (point == std::string_view::npos || point == 0 || text.size() - point != 6)
        return std::nullopt;
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = text.substr(point + 1);
    if (!allDigits(whole) || !allDigits(decimals) || whole.size() > 4)
        return std::nullopt;
    long long units = 0;
    for (char c : std::string(whole) + std::string(decimals))
        units = units * 10 + (c - '0');
    return units * 10;
}

std::optional<long long> frequencyFromText(std::string_view text) {
    // Three digits, a separator and five decimals: "145.50000" becomes 14550000 units, then
    // 145500000 Hz. Shorter or longer texts are refused, not padded or cut.
    if (text.size() != 9)
        return std::nullopt;
    long long units = 0;
    // The fourth character is the separator, whatever the number format.
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8}) {
        const char c = text[static_cast<std::size_t>(i)];
        if (!isDigit(c))
            return std::nullopt;
        units = units * 10 + (c - '0');
    }
    return units * 10;
}

std::string decodeFreqBytes(const FrequencyBytes& bytes, const NumberFormat& format) {
    const std::optional<long long> hz = decodeFrequency(bytes);
    return hz ? frequencyText(*hz, format) : std::string();
}

// When the text is refused, bytes keep their content and the result is false.
bool encodeFreqBytes(std::string_view text, FrequencyBytes& bytes) {
    const std::optional<long long> hz = frequencyFromText(text);
    if (hz)
        bytes = encodeFrequency(*hz);
    return hz.has_value();
}

std::string frequencyCellText(const AppState& state, Side side, int k) {
    if (k < 0 || k >= layout::kChannelRows)
        return {};
    return decodeFreqBytes(state.image.channel(k).frequency(side), state.numberFormat);
}

void storeFrequencyText(AppState& state, Side side, int k, std::string_view text) {
    if (k < 0 || k >= layout::kChannelRows)
        return;
    // The record is not put back after encoding, so this relies on ChannelRecord being a view of
    // the image's bytes.
    ChannelRecord record = state.image.channel(k);
    std::optional<long long> hz = decodeFrequency(record.frequency(side));
    // A refused text skips the write altogether; an empty one stores the absence of a frequency.
    if (frequencyFromCell(text, hz))
        encodeFrequency(record, side, hz);
}

double Snap(double mhz) {
    const double x = mhz * kUnitsPerMHz;
    // Rounded before the floors, because a product that lands just under a multiple would
    // otherwise fall a whole step.
    const double d = roundHalfEven(x);
    const double f = std::floor(d / k5kHz) * k5kHz;
    const double h = std::floor(d / k6k25Hz) * k6k25Hz;
    // Both candidates are rounded down, and the one closer to the input wins, the 5 kHz one on a
    // tie. For 145.008 MHz, x is 14500800, f is 14500500 and h is 14500625, so the result is
    // 145.00625.
    const double units = std::fabs(x - h) < std::fabs(x - f) ? h : f;
    // Exact to 10 Hz: the double nearest the five-decimal text.
    return units / kUnitsPerMHz;
}

CheckedFreq checkFrequency(const AppState& state, std::string_view text) {
    double v = 0.0;
    const std::size_t comma = text.find(',');
    if (state.numberFormat.decimalPoint == '.' && comma != std::string_view::npos &&
        text.find(',', comma + 1) == std::string_view::npos &&
        text.find('.') == std::string_view::npos) {
        // A single "," where "." is the point can only be meant as the point:
        // no frequency in MHz needs a thousands separator.
        std::string point(text);
        point[comma] = '.';
        v = leadingNumber(point, '.');
    } else if (comma != std::string_view::npos) {
        // Any other text with a comma is read by the user's number format. If that fails, the low
        // end of the band is returned without the out-of-range mark.
        const auto parsed = parseUserNumber(text, state.numberFormat);
        if (!parsed)
            return {freqText(withinHardLimits(state.bandLow), state.numberFormat), false};
        v = *parsed;
    } else {
        v = leadingNumber(text, '.');
    }

    bool outOfRange = false;
    // Leaving the band only sets the mark; the value is pulled back at the hard limits alone. With
    // a band of 400 to 480, 485 stays 485.00000 and is reported as out of range.
    if (v > state.bandHigh) {
        outOfRange = true;
        v = v > kHardHighMHz ? kHardHighMHz : Snap(v);
    } else if (v >= state.bandLow) {
        v = Snap(v);
    } else {
        outOfRange = true;
        v = v < kHardLowMHz ? kHardLowMHz : Snap(v);
    }
    // Limited once more because Snap rounds down and could slip below the low hard limit.
    return {freqText(withinHardLimits(v), state.numberFormat), outOfRange};
}

CheckedFreq setChannelRx(AppState& state, int row, std::string_view text) {
    ChannelTable& t = state.channels;
    if (row < 1 || row >= t.rows())
        return {};
    if (text.empty()) {
        // Without a receive frequency there is no channel, so every column but the number is
        // emptied.
        for (int c = col::kRxFreq; c < kGridCols; ++c)
            t.setCell(row, c, {});
        return {};
    }
    // A channel is new when its receive cell was empty; a receive-only one
    // (no transmit frequency, no encode tone) is not, and keeps its cells.
    const bool newChannel = t.cell(row, col::kRxFreq).empty();
    CheckedFreq checked = checkFrequency(state, text);
    const std::string& freq = checked.text;
    // Fills the cell that newChannel was read from, so that test has to come before this line.
    t.setCell(row, col::kRxFreq, freq);
    if (!newChannel)
        return checked;
    const int lang = state.languageIndex;
    // A new channel starts by transmitting on its receive frequency, without tones and with
    // default options in the current language.
    t.setCell(row, col::kTxFreq, freq);
    t.setCell(row, col::kDecTone, resString(str::kNoTone, lang));
    t.setCell(row, col::kEncTone, resString(str::kNoTone, lang));
    t.setCell(row, col::kPower, resString(str::kHigh, lang));
    t.setCell(row, col::kBandwidth, resString(str::kWide, lang));
    t.setCell(row, col::kBcl, resString(str::kOff, lang));
    t.setCell(row, col::kScanAdd, resString(str::kNo, lang));
    t.setCell(row, col::kOption, resString(str::kOff, lang));
    t.setCell(row, col::kScramblerNo, "1");
    return checked;
}

CheckedFreq setChannelTx(AppState& state, int row, std::string_view text) {
    ChannelTable& t = state.channels;
    if (row < 1 || row >= t.rows())
        return {};
    if (text.empty()) {
        t.setCell(row, col::kTxFreq, {});
        // The encode tone goes with the transmit frequency; a receive-only channel has neither.
        t.setCell(row, col::kEncTone, {});
        return {};
    }
    CheckedFreq checked = checkFrequency(state, text);
    t.setCell(row, col::kTxFreq, checked.text);
    // Only an empty tone gets the default, so changing an existing transmit frequency keeps the
    // chosen tone.
    if (t.cell(row, col::kEncTone).empty())
        t.setCell(row, col::kEncTone, resString(str::kNoTone, state.languageIndex));
    return checked;
}

} // namespace rv47
