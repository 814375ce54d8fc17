#pragma once

// The five values the program remembers between runs, with their defaults.
// Where they are stored is the preferences' business; the start sequence of
// the document only reads them.

#include <cstdint>

namespace rv47 {

struct AppSettings {
    double BandLow = 400.0;         ///< "Model-FreqL"
    double BandHigh = 480.0;        ///< "Model-FreqH"
    std::uint8_t LanguageIndex = 1; ///< "Language" (written "language"); 0 or 1
    std::uint8_t PortNumber = 1;    ///< "gbPort"; 1..255
    std::uint8_t GridRows = 17;     ///< "gbRows"; 2..100

    bool operator==(const AppSettings&) const = default;
};

} // namespace rv47
