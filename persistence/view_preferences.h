#pragma once

// How the user likes the window to look, beside the five preferences of the
// document: whether the grid shows its hidden columns (stored when changed),
// and the window's size (stored at exit, after the five values).

#include "persistence/preferences.h"

namespace rv47 {

/// "ShowAllColumns" under the preferences' key path: "1" on, anything else
/// (or nothing stored) off.
bool readShowAllColumns(const KeyValueStore& store);
void writeShowAllColumns(KeyValueStore& store, bool on);

/// The main window's size when it was last closed (its normal size, and
/// whether it was maximised); 0 x 0 when none was stored or it cannot be read.
struct WindowSize {
    int width = 0;
    int height = 0;
    bool maximized = false;
};

/// "WindowSize" under the preferences' key path: "1280x800", with " max"
/// after it for a maximised window.
WindowSize readWindowSize(const KeyValueStore& store);
void writeWindowSize(KeyValueStore& store, const WindowSize& size);

} // namespace rv47
