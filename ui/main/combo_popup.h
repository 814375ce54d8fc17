#pragma once

// Drop-down lists that open as a list of a few entries with a scroll bar,
// the channel count's 99 entries and the 261 tones included. Some styles
// (Fusion among them) open a list as a menu as tall as the screen and ignore
// the number of visible entries; these combos answer as plain lists do.

class QComboBox;

namespace rv47 {

/// Entries a list shows at once.
inline constexpr int kPopupEntries = 20;

/// Makes the combo's list show at most kPopupEntries entries at a time.
void limitPopup(QComboBox& combo);

} // namespace rv47
