#pragma once

// The main window's state as it stands after start: preferences applied,
// image set to its defaults, grid and panel decoded from it (as refreshWindow
// does), window title built.

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/settings.h"
#include "persistence/preferences.h"

#include <cstdint>

namespace rv47::test {

inline AppState startedState(int languageIndex, int gridRows = 17) {
    AppState s;
    AppSettings prefs;
    prefs.languageIndex = static_cast<std::uint8_t>(languageIndex);
    prefs.gridRows = static_cast<std::uint8_t>(gridRows);
    startupState(s, prefs);
    loadChannels(s);
    loadSettings(s);
    buildCaption(s);
    return s;
}

} // namespace rv47::test
