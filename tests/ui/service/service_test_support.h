#pragma once

// A state for the service windows' tests: an image in which every byte
// differs from its neighbours, so a stray write anywhere shows.

#include "model/app_state.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace rv47::test {

inline void fillPattern(RadioImage& image) {
    for (std::size_t a = 0; a < kImageSize; ++a)
        image.at(a) = static_cast<std::uint8_t>(a * 7 + 3);
}

/// Addresses at which two images differ.
inline std::vector<std::size_t> changedAddresses(const RadioImage& before,
                                                 const RadioImage& after) {
    std::vector<std::size_t> result;
    for (std::size_t a = 0; a < kImageSize; ++a)
        if (before.at(a) != after.at(a))
            result.push_back(a);
    return result;
}

/// Shows a window without a modal loop and makes it the active one, so that
/// focus changes deliver their events.
inline void showActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace rv47::test
