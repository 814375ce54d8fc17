#include "model/document.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document_history.h"
#include "model/numbers.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/tones.h"

#include <algorithm>

namespace rv47 {

void takeSnapshot(AppState& state) {
    state.savedImage = state.image;
}

bool isModified(const AppState& state) {
    return state.image != state.savedImage;
}

RadioImage committedImage(const AppState& state) {
    AppState scratch = state;
    commitEdits(scratch);
    return scratch.image;
}

bool hasUnsavedChanges(const AppState& state) {
    return isModified(state) || committedImage(state) != state.savedImage;
}

std::string buildCaption(AppState& state) {
    std::string& name = state.fileName;
    if (!name.empty() && name.back() == '\\')
        name.pop_back();
    const int lang = state.languageIndex;
    const std::string band =
        " [" + shortestDecimal(state.bandLow) + " - " + shortestDecimal(state.bandHigh) + " MHz]";
    state.statusBandText = band;
    const std::string origin =
        state.fromRadio && name == kUntitled ? text(FixedText::CaptionFromRadio, lang) : "";
    state.caption = text(FixedText::ModelName, lang) + text(FixedText::CaptionProgramWord, lang) +
                    band + "  [" + text(FixedText::CaptionFileLabel, lang) + name + origin + "]";
    return state.caption;
}

void becomeReadDocument(AppState& state) {
    if (state.fileName != kUntitled) {
        // The folder part of the name, by either separator.
        const std::size_t slash = state.fileName.find_last_of("/\\");
        state.proposedFolder =
            slash == std::string::npos ? std::string() : state.fileName.substr(0, slash);
    }
    state.fileName = std::string(kUntitled);
    state.fromRadio = true;
    buildCaption(state);
}

void leaveReadDocument(AppState& state) {
    state.fromRadio = false;
}

void loadImage(AppState& state) {
    if (!loadBandLimits(state))
        storeBandLimits(state); // the band in force, so a save or a write never carries the bad one
    // The count is applied before the channels are decoded, so that the
    // count list's click finds the grid in shape and re-encodes nothing.
    int count = state.image.settings().channelCount();
    if (count == 0)
        count = std::clamp(state.gridRows, kMinGridRows, kMaxGridRows) - 1;
    else if (count > layout::kChannelRows)
        count = decodeSettingByte(3, static_cast<std::uint8_t>(count)) + 1;
    state.image.settings().set(Setting::ChannelCount, static_cast<std::uint8_t>(count));
    state.gridRows = count + 1;
    if (state.gridRows != state.previousGridRows || state.channels.rows() != state.gridRows) {
        applyChannelCount(state);
        state.previousGridRows = state.gridRows;
    }
    loadChannels(state);
    loadSettings(state);
    buildCaption(state);
}

void startupState(AppState& state, const AppSettings& settings) {
    state.bandLow = settings.bandLow;
    state.bandHigh = settings.bandHigh;
    state.languageIndex = settings.languageIndex;
    state.portNumber = settings.portNumber;
    state.gridRows = std::clamp<int>(settings.gridRows, kMinGridRows, kMaxGridRows);

    state.toneTexts = makeToneTexts(state.languageIndex);
    state.previousGridRows = state.gridRows;
    state.gridColumns = kGridCols;
    state.fileName = std::string(kUntitled);

    applyChannelCount(state);
    state.image.settings().set(Setting::ChannelCount,
                               static_cast<std::uint8_t>(state.channelCount()));
    // The band in force belongs in the image from the start, or a save or a
    // write right away would carry band 0 - 0.
    storeBandLimits(state);
    setImageDefaults(state);
    startHistory(state);
}

} // namespace rv47
