/*
 * Turns an offset typed in the transmit cell into a full frequency text. The key filter admits a
 * sign only as the first character, isTxOffset() recognises the text by that sign, and
 * txOffsetSum() adds the offset to the receive frequency.
 */
#include "model/tx_offset.h"

#include "model/tone_input.h"

namespace rv47 {

namespace {

constexpr double kUnitsPerMHz = 100000.0; // 10 Hz units

} // namespace

bool isTxOffset(std::string_view typed) {
    return !typed.empty() && (typed.front() == '+' || typed.front() == '-');
}

std::optional<std::string> txOffsetSum(std::string_view rxText, std::string_view typed,
                                       const NumberFormat& format) {
    if (!isTxOffset(typed) || rxText.empty())
        return std::nullopt;
    std::string magnitude(typed.substr(1));
    for (char& c : magnitude)
        if (c == ',')
            c = '.';
    // A sign alone passes isTxOffset() and is turned away here.
    if (!startsWithNumber(magnitude))
        return std::nullopt;
    const double offset = leadingNumber(magnitude) * (typed.front() == '-' ? -1.0 : 1.0);
    const double rx = leadingNumber(rxText, format.decimalPoint);
    // In whole 10 Hz units, so 145.5 + 0.6 is 146.1 exactly.
    const double units = roundHalfEven(rx * kUnitsPerMHz) + roundHalfEven(offset * kUnitsPerMHz);
    // 145.5 with "-0,6" gives 14550000 - 60000 = 14490000 units, written as 144.90000.
    return fixedDecimals(units / kUnitsPerMHz, 5);
}

bool acceptFrequencyKeyAt(char key, bool transmitCell, std::string_view text, bool allSelected) {
    if (key == '+' || key == '-')
        return transmitCell && (text.empty() || allSelected);
    return acceptFrequencyKey(key);
}

} // namespace rv47
