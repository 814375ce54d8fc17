#pragma once

// Undo and redo of the document. Every change is recorded as the image it
// leaves: an edit in the grid or the panel is encoded into the image at once
// (without a snapshot, so the document counts as modified), a change that
// works on the image itself (a read, a service window, a row operation) is
// taken as it stands. Undo puts the image of the step before back and decodes
// it again; the modified state follows, as it compares the image with the
// snapshot.

#include "model/undo_stack.h"

namespace rv47 {

struct AppState;

/// The history starts again from the image as it stands (start, New, Open).
void startHistory(AppState& state);

/// The grid and the panel into the image (storeChannels, storeSettings); no
/// snapshot, no working-channel repair.
void encodeControls(AppState& state);

/// An edit in the grid or the panel: encodeControls, then a step if the image
/// changed. True when a step was recorded.
bool recordEdit(AppState& state, const StepLabel& label);

/// A change made on the image itself: a step if it differs from the last.
bool recordImageChange(AppState& state, const StepLabel& label);

/// The image as the program left it (a commit's repair, the bytes marked
/// for a write) belongs to the current step.
void amendHistory(AppState& state);

/// One step back or forward: the image of that step, decoded into the grid,
/// the panel, the band and the caption. False when there is no such step.
bool undoStep(AppState& state);
bool redoStep(AppState& state);

} // namespace rv47
