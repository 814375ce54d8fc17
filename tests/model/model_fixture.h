#pragma once

// A main-window state as it stands after start, in a chosen language, with
// hooks that count their calls and answer the band question as told.

#include "model/app_state.h"
#include "model/document.h"
#include "started_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>

namespace rv47::test {

struct HookLog {
    int outOfRange = 0;
    int bandQuestions = 0;
    int customRange = 0;
    int editorCommits = 0;
    bool answerBandChange = true;
};

inline void attachHooks(AppState& s, HookLog& log) {
    s.Hooks.frequencyOutOfRange = [&log] { ++log.outOfRange; };
    s.Hooks.confirmBandChange = [&log] {
        ++log.bandQuestions;
        return log.answerBandChange;
    };
    s.Hooks.openCustomRange = [&log] { ++log.customRange; };
    s.Hooks.commitOpenEditors = [&log] { ++log.editorCommits; };
}

/// Writes a 16-byte channel record for channel index k and marks it used
/// (EmptyMap bit cleared) and, if scanned, clears its ScanSkipMap bit.
inline void putChannel(AppState& s, int k, std::initializer_list<std::uint8_t> record,
                       bool scanned = false) {
    ASSERT_EQ(record.size(), 16u);
    int c = 0;
    for (std::uint8_t b : record)
        s.Image.at(k, c++) = b;
    s.Image.at(layout::kEmptyMap + static_cast<std::size_t>(k / 8)) &=
        static_cast<std::uint8_t>(~(1u << (k % 8)));
    std::uint8_t& skip = s.Image.at(layout::kScanSkipMap + static_cast<std::size_t>(k / 8));
    if (scanned)
        skip &= static_cast<std::uint8_t>(~(1u << (k % 8)));
    else
        skip |= static_cast<std::uint8_t>(1u << (k % 8));
}

inline std::array<std::uint8_t, 16> rowBytes(const AppState& s, int r) {
    std::array<std::uint8_t, 16> out{};
    for (int c = 0; c < 16; ++c)
        out[static_cast<std::size_t>(c)] = s.Image.at(r, c);
    return out;
}

} // namespace rv47::test
