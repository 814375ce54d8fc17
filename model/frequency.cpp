#include "model/frequency.h"

#include "model/app_state.h"
#include "model/strings.h"

#include <cmath>
#include <cstdio>

namespace rv47 {

namespace {

constexpr std::uint8_t kAbsent = 0xFF;
constexpr double kUnitsPerMHz = 100000.0; // 10 Hz units
constexpr double k5kHz = 500.0;
constexpr double k6k25Hz = 625.0;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string freqText(double mhz, const NumberFormat& format) {
    return fixedDecimals(mhz, 5, format.decimalPoint);
}

// A band reaching past the hard limits (band bytes from a damaged image)
// must not carry a frequency past them either.
double withinHardLimits(double mhz) {
    if (!(mhz >= kHardLowMHz))
        return kHardLowMHz;
    return mhz > kHardHighMHz ? kHardHighMHz : mhz;
}

} // namespace

std::string decodeFreqBytes(const FrequencyBytes& bytes, const NumberFormat& format) {
    for (std::uint8_t b : bytes)
        if (b == kAbsent)
            return {};
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", bytes[3], bytes[2], bytes[1], bytes[0]);
    // The digits read as a decimal number; a nibble above 9 (never written
    // by the program) ends the number there.
    long n = 0;
    for (int i = 0; i < 8 && isDigit(hex[i]); ++i)
        n = n * 10 + (hex[i] - '0');
    char frac[8];
    std::snprintf(frac, sizeof frac, "%05ld", n % 100000);
    return std::to_string(n / 100000) + format.decimalPoint + frac;
}

bool encodeFreqBytes(std::string_view text, FrequencyBytes& bytes) {
    if (text.size() != 9)
        return false;
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8})
        if (!isDigit(text[static_cast<std::size_t>(i)]))
            return false;
    auto dig = [&](int i) { return text[static_cast<std::size_t>(i)] - '0'; };
    // The fourth character is the separator, whatever the number format.
    bytes[3] = static_cast<std::uint8_t>(16 * dig(0) + dig(1));
    bytes[2] = static_cast<std::uint8_t>(16 * dig(2) + dig(4));
    bytes[1] = static_cast<std::uint8_t>(16 * dig(5) + dig(6));
    bytes[0] = static_cast<std::uint8_t>(16 * dig(7) + dig(8));
    return true;
}

std::string DecodeFreq(const AppState& state, Side side, int k) {
    if (k < 0 || k >= layout::kChannelRows)
        return {};
    return decodeFreqBytes(state.Image.channel(k).frequency(side), state.UserNumberFormat);
}

void EncodeFreq(AppState& state, Side side, int k, std::string_view text) {
    if (k < 0 || k >= layout::kChannelRows)
        return;
    FrequencyBytes bytes{kAbsent, kAbsent, kAbsent, kAbsent};
    // A text of another form can only be a stored frequency below 100 MHz or
    // from 1000 MHz up, shown as decoded: its bytes stay as they are.
    if (!text.empty() && !encodeFreqBytes(text, bytes))
        return;
    state.Image.channel(k).setFrequency(side, bytes);
}

double Snap(double mhz) {
    const double x = mhz * kUnitsPerMHz;
    const double d = roundHalfEven(x);
    const double f = std::floor(d / k5kHz) * k5kHz;
    const double h = std::floor(d / k6k25Hz) * k6k25Hz;
    const double units = std::fabs(x - h) < std::fabs(x - f) ? h : f;
    // Exact to 10 Hz: the double nearest the five-decimal text.
    return units / kUnitsPerMHz;
}

CheckedFreq CheckFreq(const AppState& state, std::string_view text) {
    double v = 0.0;
    const std::size_t comma = text.find(',');
    if (state.UserNumberFormat.decimalPoint == '.' && comma != std::string_view::npos &&
        text.find(',', comma + 1) == std::string_view::npos &&
        text.find('.') == std::string_view::npos) {
        // A single "," where "." is the point can only be meant as the point:
        // no frequency in MHz needs a thousands separator.
        std::string point(text);
        point[comma] = '.';
        v = leadingNumber(point, '.');
    } else if (comma != std::string_view::npos) {
        const auto parsed = parseUserNumber(text, state.UserNumberFormat);
        if (!parsed)
            return {freqText(withinHardLimits(state.BandLow), state.UserNumberFormat), false};
        v = *parsed;
    } else {
        v = leadingNumber(text, '.');
    }

    bool outOfRange = false;
    if (v > state.BandHigh) {
        outOfRange = true;
        v = v > kHardHighMHz ? kHardHighMHz : Snap(v);
    } else if (v >= state.BandLow) {
        v = Snap(v);
    } else {
        outOfRange = true;
        v = v < kHardLowMHz ? kHardLowMHz : Snap(v);
    }
    return {freqText(withinHardLimits(v), state.UserNumberFormat), outOfRange};
}

CheckedFreq setChannelRx(AppState& state, int row, std::string_view text) {
    ChannelTable& t = state.Channels;
    if (row < 1 || row >= t.rows())
        return {};
    if (text.empty()) {
        for (int c = col::kRxFreq; c < kGridCols; ++c)
            t.setCell(row, c, {});
        return {};
    }
    // A channel is new when its receive cell was empty; a receive-only one
    // (no transmit frequency, no encode tone) is not, and keeps its cells.
    const bool newChannel = t.cell(row, col::kRxFreq).empty();
    CheckedFreq checked = CheckFreq(state, text);
    const std::string& freq = checked.text;
    t.setCell(row, col::kRxFreq, freq);
    if (!newChannel)
        return checked;
    const int lang = state.LanguageIndex;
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
    ChannelTable& t = state.Channels;
    if (row < 1 || row >= t.rows())
        return {};
    if (text.empty()) {
        t.setCell(row, col::kTxFreq, {});
        t.setCell(row, col::kEncTone, {});
        return {};
    }
    CheckedFreq checked = CheckFreq(state, text);
    t.setCell(row, col::kTxFreq, checked.text);
    if (t.cell(row, col::kEncTone).empty())
        t.setCell(row, col::kEncTone, resString(str::kNoTone, state.LanguageIndex));
    return checked;
}

} // namespace rv47
