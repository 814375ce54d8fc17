#pragma once

// The five values the program remembers between runs, with their defaults.
// Where they are stored is the preferences' business; the start sequence of
// the document only reads them.

#include <cstdint>

namespace rv47 {

struct AppSettings {
    double bandLow = 400.0;         ///< "Model-FreqL"
    double bandHigh = 480.0;        ///< "Model-FreqH"
    std::uint8_t languageIndex = 1; ///< "Language" (written "language"); 0 or 1
    std::uint8_t portNumber = 1;    ///< "gbPort"; 1..255
    std::uint8_t gridRows = 17;     ///< "gbRows"; 2..100
    int channelCount() const { return gridRows - 1; }

    bool operator==(const AppSettings&) const = default;
};

} // namespace rv47
