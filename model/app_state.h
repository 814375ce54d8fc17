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
    RadioImage Image;      // the document
    RadioImage SavedImage; // the image as of the last snapshot

    std::vector<std::string> ToneCodeList; // 261 texts, built once at start

    int GridRows = 17; // channel count + 1, 2..100
    int GridCols = 11;
    int PreviousRows = 17; // GridRows as last applied to the grid
    int EditRow = 1;
    int EditColumn = 1;

    int LanguageIndex = 1; // 0 English, 1 Chinese

    double BandLow = 400.0; // MHz
    double BandHigh = 480.0;
    int BandChoice = 3;     // position last chosen in the band selector
    int PrevBandChoice = 3; // the band position in force
    bool SettingsLoaded = false;

    std::uint8_t PortNumber = 1;
    std::string CurrentFileName = "Untitled";
    bool FromRadio = false;     // an untitled document that a read made
    std::string ProposedFolder; // where its first Save starts: the folder of the file before
    std::string AppFolder;

    ChannelTable Channels{17};     // the grid's texts, row 0 the header
    SettingsPanel Panel;           // the settings panel's selections
    NumberFormat UserNumberFormat; // from the system locale; frequency texts use it

    std::string Caption;        // main window title, as last built by BuildCaption
    std::string StatusFreqText; // status panel 1, as last built by BuildCaption

    UndoStack History; // the document's steps, for undo and redo
};

} // namespace rv47
