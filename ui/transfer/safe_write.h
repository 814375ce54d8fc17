#pragma once

// Write To Radio as the window runs it, with nothing the user could not have
// seen coming:
//
//   the write question (1880/1882)
//   -> the radio is read into an image of its own (the document untouched)
//   -> that image is kept as a backup
//   -> what the write changes, by meaning: Write or Cancel (can be turned off)
//   -> the write, which reads its rows back before the end mark (can be
//      turned off), in one transfer
//
// Every question comes before the write's handshake; nothing asks while rows
// are on their way.

#include "link/clone_transfer.h"
#include "ui/transfer/transfer_window.h"

class QWidget;

namespace rv47 {

class KeyValueStore;
class Prompts;

/// The write command after commitEdits. The settings of safe writing come
/// from preferences, and the dialog's "show the changes" box goes back
/// there. Running when nothing was written (a question answered Cancel, the
/// read before the write did not complete: then its outcome).
CloneTransfer::Outcome safeWriteToRadio(AppState& state, Prompts& prompts,
                                        TransferWindowHooks hooks, QWidget* owner,
                                        KeyValueStore& preferences);

} // namespace rv47
