#include "ui/service/freq_range_rules.h"

#include "model/numbers.h"

#include <algorithm>

namespace rv47 {

std::string correctRangeBox(std::string_view text) {
    const double v = leadingNumber(text);
    if (v < freqrange::kLowest)
        return std::to_string(freqrange::kLowest);
    if (v > freqrange::kHighest)
        return std::to_string(freqrange::kHighest);
    return std::string(text);
}

int rangeBoxValue(std::string_view text) {
    // Validated boxes hold at most three digits; the clamp only keeps the cast defined.
    return static_cast<int>(std::clamp(roundHalfEven(leadingNumber(text)), -1000.0, 1000.0));
}

bool rangeSpanAccepted(int lower, int upper) {
    const int span = upper - lower;
    return span > 0 && span <= freqrange::kMaxSpan;
}

} // namespace rv47
