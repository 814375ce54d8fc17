#pragma once

// The module-wide state that the main window owns for the whole run and
// lends, by reference, to the windows it opens. The core never calls back
// into a window: where a rule needs a question or a dialog, its function
// says so in its result and the window asks.

#include "model/channel_table.h"
#include "model/numbers.h"
#include "model/radio_image.h"
#include "model/settings.h"
#include "model/undo_stack.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rv47 {

struct AppState {
    RadioImage image;      // the document
    RadioImage savedImage; // the image as of the last snapshot

    std::vector<std::string> toneTexts; // 261 texts, built once at start

    int gridRows = 17; // channel count + 1, 2..100

    int channelCount() const { return gridRows - 1; }
    int gridColumns = 11;
    int previousGridRows = 17; // gridRows as last applied to the grid
    int editRow = 1;
    int editColumn = 1;

    int languageIndex = 1; // 0 English, 1 Chinese

    double bandLow = 400.0; // MHz
    double bandHigh = 480.0;
    int bandChoice = 3;  // position last chosen in the band selector
    int bandInForce = 3; // the band position in force
    bool settingsLoaded = false;

    std::uint8_t portNumber = 1;
    std::string fileName = "Untitled";
    bool fromRadio = false;     // an untitled document that a read made
    std::string proposedFolder; // where its first Save starts: the folder of the file before
    std::string appFolder;

    ChannelTable channels{17}; // the grid's texts, row 0 the header
    SettingsPanel panel;       // the settings panel's selections
    NumberFormat numberFormat; // from the system locale; frequency texts use it

    std::string caption;        // main window title, as last built by buildCaption
    std::string statusBandText; // status panel 1, as last built by buildCaption

    UndoStack history; // the document's steps, for undo and redo
};

} // namespace rv47
