/*
 * Ties the undo history to the live state. Controls are encoded into the image, the image is
 * recorded together with the band in force, and undo or redo puts a recorded image back and
 * decodes it. The band travels beside the image because the image's own band bytes may be
 * unusable.
 */
#include "model/document_history.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/frequency.h"
#include "model/settings.h"

namespace rv47 {

namespace {

bool usableBand(double low, double high) {
    return low >= kHardLowMHz && high <= kHardHighMHz && low < high;
}

BandInForce bandOf(const AppState& state) {
    return {state.bandLow, state.bandHigh};
}

// A null image means there is no such step, and the state is left untouched.
bool restore(AppState& state, const RadioImage* image) {
    if (!image)
        return false;
    state.image = *image;
    loadImage(state);
    // Band bytes that name no band (an image from before any band was
    // chosen holds zeros there): the band that was in force with it.
    const BandInForce band = state.history.currentBand();
    if (!usableBand(state.bandLow, state.bandHigh) && usableBand(band.low, band.high)) {
        state.bandLow = band.low;
        state.bandHigh = band.high;
        loadSettings(state);
        // The caption names the band, so it is built again after the change.
        buildCaption(state);
    }
    return true;
}

} // namespace

void startHistory(AppState& state) {
    state.history.reset(state.image, bandOf(state));
}

void encodeControls(AppState& state) {
    storeChannels(state);
    storeSettings(state);
}

bool recordEdit(AppState& state, const StepLabel& label) {
    // The edit must reach the image first, or record would be given an image without it.
    encodeControls(state);
    return state.history.record(state.image, label, bandOf(state));
}

bool recordImageChange(AppState& state, const StepLabel& label) {
    return state.history.record(state.image, label, bandOf(state));
}

void amendHistory(AppState& state) {
    state.history.amend(state.image, bandOf(state));
}

bool undoStep(AppState& state) {
    return restore(state, state.history.undo());
}

bool redoStep(AppState& state) {
    return restore(state, state.history.redo());
}

} // namespace rv47
