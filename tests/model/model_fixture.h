#pragma once

// A main-window state as it stands after start, in a chosen language, and
// the band choice run as the main window runs it, answering as told.

#include "model/app_state.h"
#include "model/document.h"
#include "model/settings.h"
#include "started_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>

namespace rv47::test {

/// What the window was asked for, and its answer to the band question.
struct WindowAnswers {
    int bandQuestions = 0;
    int customRange = 0;
    bool answerBandChange = true;
};

/// A choice in the band selector: the core's first half, the question or the
/// custom range dialog (left cancelled) as the window runs them.
inline void chooseBand(AppState& s, int position, WindowAnswers& window) {
    s.panel.bandSelector = position;
    switch (selectBand(s)) {
    case BandStep::NeedsConfirmation:
        ++window.bandQuestions;
        finishBandChange(s, window.answerBandChange);
        break;
    case BandStep::NeedsCustomRange:
        ++window.customRange;
        break;
    case BandStep::Done:
        break;
    }
}

/// Writes a 16-byte channel record for channel index k and marks it used
/// (EmptyMap bit cleared) and, if scanned, clears its ScanSkipMap bit.
inline void putChannel(AppState& s, int k, std::initializer_list<std::uint8_t> record,
                       bool scanned = false) {
    ASSERT_EQ(record.size(), 16u);
    int c = 0;
    for (std::uint8_t b : record)
        s.image.at(k, c++) = b;
    s.image.at(layout::kEmptyMap + static_cast<std::size_t>(k / 8)) &=
        static_cast<std::uint8_t>(~(1u << (k % 8)));
    std::uint8_t& skip = s.image.at(layout::kScanSkipMap + static_cast<std::size_t>(k / 8));
    if (scanned)
        skip &= static_cast<std::uint8_t>(~(1u << (k % 8)));
    else
        skip |= static_cast<std::uint8_t>(1u << (k % 8));
}

inline std::array<std::uint8_t, 16> rowBytes(const AppState& s, int r) {
    std::array<std::uint8_t, 16> out{};
    for (int c = 0; c < 16; ++c)
        out[static_cast<std::size_t>(c)] = s.image.at(r, c);
    return out;
}

} // namespace rv47::test
