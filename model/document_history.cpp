/*
 * Hands the image and the band in force to State.History as one step, and rebuilds the grid, panel
 * and caption from the image it gives back. Only recordEdit encodes the controls first; the other
 * recorders take the image as it stands.
 */
#include "model/document_history.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/frequency.h"
#include "model/settings.h"

namespace rv47 {

namespace {

// Both hard limits are themselves allowed; a band of 0 - 0 fails at the low one.
bool usableBand(double low, double high) {
    return low >= kHardLowMHz && high <= kHardHighMHz && low < high;
}

BandInForce bandOf(const AppState& state) {
    return {state.BandLow, state.BandHigh};
}

bool restore(AppState& state, const RadioImage* image) {
    if (!image)
        return false;
    // A copy, because RefreshFromImage may correct the count and band bytes in state.Image.
    state.Image = *image;
    RefreshFromImage(state);
    // Band bytes that name no band (an image from before any band was
    // chosen holds zeros there): the band that was in force with it.
    const BandInForce band = state.History.currentBand();
    if (!usableBand(state.BandLow, state.BandHigh) && usableBand(band.low, band.high)) {
        state.BandLow = band.low;
        state.BandHigh = band.high;
        // Panel and caption were built with the unusable band, so both are built again.
        RefreshData(state);
        BuildCaption(state);
    }
    return true;
}

} // namespace

void startHistory(AppState& state) {
    state.History.reset(state.Image, bandOf(state));
}

void encodeControls(AppState& state) {
    StoreChData(state);
    StoreData(state);
}

bool recordEdit(AppState& state, const StepLabel& label) {
    encodeControls(state);
    return state.History.record(state.Image, label, bandOf(state));
}

bool recordImageChange(AppState& state, const StepLabel& label) {
    return state.History.record(state.Image, label, bandOf(state));
}

void amendHistory(AppState& state) {
    state.History.amend(state.Image, bandOf(state));
}

bool undoStep(AppState& state) {
    return restore(state, state.History.undo());
}

bool redoStep(AppState& state) {
    return restore(state, state.History.redo());
}

} // namespace rv47
