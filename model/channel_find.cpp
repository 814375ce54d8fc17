#include "model/channel_find.h"

#include "model/channel_table.h"
#include "model/frequency.h"
#include "model/text_format.h"
#include "model/tone_input.h"

#include <cmath>
#include <string>

namespace rv47 {

namespace {

constexpr double kSameFrequency = 0.000005; // half of the 10 Hz step, in MHz
constexpr double kHzPerMHz = 1e6;
constexpr double kHighestCtcss = 260.0;

// Trimmed, "," read as ".", ASCII letters in upper case.
std::string normalised(std::string_view s) {
    std::string out;
    for (char c : trimmed(s, " "))
        out += c == ',' ? '.' : asciiUpper(c);
    return out;
}

bool isNumberStart(char c) {
    return isDigit(c) || c == '.';
}

} // namespace

bool channelMatches(const ChannelTable& table, int row, std::string_view query,
                    const NumberFormat& format, int languageIndex) {
    const std::string q = normalised(query);
    if (q.empty())
        return false;
    for (int c : {col::kRxFreq, col::kTxFreq, col::kDecTone, col::kEncTone}) {
        const std::string& raw = table.cell(row, c);
        if (raw.empty())
            continue;
        const std::string cell = normalised(raw);
        if (cell.starts_with(q))
            return true;
        const bool frequency = c == col::kRxFreq || c == col::kTxFreq;
        if (frequency && isNumberStart(q.front())) {
            const std::optional<long long> hz = shownFrequencyHz(raw, format);
            if (hz &&
                std::fabs(static_cast<double>(*hz) / kHzPerMHz - leadingNumber(q)) < kSameFrequency)
                return true;
        }
        // A tone as the editor would store it: "67" is 67.0, "D23" is D023N
        // (a frequency is no tone, though the editor would clamp it to one).
        const bool tone =
            q.front() == 'D' || (isNumberStart(q.front()) && leadingNumber(q) <= kHighestCtcss);
        if (!frequency && tone && normaliseToneText(q, languageIndex) == raw)
            return true;
    }
    return false;
}

int findChannel(const ChannelTable& table, std::string_view query, int after,
                const NumberFormat& format, int languageIndex) {
    const int rows = table.rows() - 1;
    if (rows < 1)
        return 0;
    if (after < 1 || after > rows)
        after = rows; // from the top
    for (int i = 1; i <= rows; ++i) {
        const int row = (after - 1 + i) % rows + 1;
        if (channelMatches(table, row, query, format, languageIndex))
            return row;
    }
    return 0;
}

} // namespace rv47
