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

void TakeSnapshot(AppState& state) {
    state.SavedImage = state.Image;
}

bool IsModified(const AppState& state) {
    return state.Image != state.SavedImage;
}

RadioImage committedImage(const AppState& state) {
    AppState scratch = state;
    CommitEdits(scratch);
    return scratch.Image;
}

bool HasUnsavedChanges(const AppState& state) {
    return IsModified(state) || committedImage(state) != state.SavedImage;
}

std::string BuildCaption(AppState& state) {
    std::string& name = state.CurrentFileName;
    if (!name.empty() && name.back() == '\\')
        name.pop_back();
    const int lang = state.LanguageIndex;
    const std::string band =
        " [" + shortestDecimal(state.BandLow) + " - " + shortestDecimal(state.BandHigh) + " MHz]";
    state.StatusFreqText = band;
    const std::string origin =
        state.FromRadio && name == kUntitled ? text(FixedText::CaptionFromRadio, lang) : "";
    state.Caption = text(FixedText::ModelName, lang) + text(FixedText::CaptionProgramWord, lang) +
                    band + "  [" + text(FixedText::CaptionFileLabel, lang) + name + origin + "]";
    return state.Caption;
}

void becomeReadDocument(AppState& state) {
    if (state.CurrentFileName != kUntitled) {
        // The folder part of the name, by either separator.
        const std::size_t slash = state.CurrentFileName.find_last_of("/\\");
        state.ProposedFolder =
            slash == std::string::npos ? std::string() : state.CurrentFileName.substr(0, slash);
    }
    state.CurrentFileName = std::string(kUntitled);
    state.FromRadio = true;
    BuildCaption(state);
}

void leaveReadDocument(AppState& state) {
    state.FromRadio = false;
}

void RefreshFromImage(AppState& state) {
    if (!LoadBandLimits(state))
        StoreBandLimits(state); // the band in force, so a save or a write never carries the bad one
    // The count is applied before the channels are decoded, so that the
    // count list's click finds the grid in shape and re-encodes nothing.
    int count = state.Image.settings().channelCount();
    if (count == 0)
        count = std::clamp(state.GridRows, kMinGridRows, kMaxGridRows) - 1;
    else if (count > layout::kChannelRows)
        count = decodeSettingByte(3, static_cast<std::uint8_t>(count)) + 1;
    state.Image.settings().set(Setting::ChannelCount, static_cast<std::uint8_t>(count));
    state.GridRows = count + 1;
    if (state.GridRows != state.PreviousRows || state.Channels.rows() != state.GridRows) {
        RefreshChannelOP(state);
        state.PreviousRows = state.GridRows;
    }
    RefreshChData(state);
    RefreshData(state);
    BuildCaption(state);
}

void startupState(AppState& state, const AppSettings& settings) {
    state.BandLow = settings.BandLow;
    state.BandHigh = settings.BandHigh;
    state.LanguageIndex = settings.LanguageIndex;
    state.PortNumber = settings.PortNumber;
    state.GridRows = std::clamp<int>(settings.GridRows, kMinGridRows, kMaxGridRows);

    state.ToneCodeList = MakeToneCodeList(state.LanguageIndex);
    state.PreviousRows = state.GridRows;
    state.GridCols = kGridCols;
    state.CurrentFileName = std::string(kUntitled);

    RefreshChannelOP(state);
    state.Image.settings().set(Setting::ChannelCount,
                               static_cast<std::uint8_t>(state.GridRows - 1));
    // The band in force belongs in the image from the start, or a save or a
    // write right away would carry band 0 - 0.
    StoreBandLimits(state);
    SetImageDefaults(state);
    startHistory(state);
}

} // namespace rv47
