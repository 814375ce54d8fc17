#pragma once

// How the user likes the window to look, beside the five preferences of the
// document: whether the grid shows its hidden columns. Stored when changed,
// not at exit, so the five values keep their own writing order.

#include "persistence/preferences.h"

namespace rv47 {

/// "ShowAllColumns" under the preferences' key path: "1" on, anything else
/// (or nothing stored) off.
bool readShowAllColumns(const KeyValueStore& store);
void writeShowAllColumns(KeyValueStore& store, bool on);

} // namespace rv47
