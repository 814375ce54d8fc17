#pragma once

// File > Import CSV... and File > Export CSV...: channel lists in the generic
// CSV of CHIRP, with their file dialogs and messages on the prompt seam. The
// rules are the core's (persistence/chirp_csv.h).
//
//   Import : commitOpenEditor, file dialog, read and check every row, the
//            question when channels lie outside the band (Import them / Leave
//            them out / Cancel), the channel-count question when the list
//            does not fit, the rows into the grid, one message with what was
//            done, moved, left out and refused
//   Export : commitOpenEditor, the grid encoded into a copy of the image (the
//            document and its snapshot stay as they are), file dialog, the
//            file written the safe way, one message with what was left out

#include "ui/file_commands.h"

namespace rv47 {

/// Imports a channel list into the grid: from grid row chosenFirstRow on in
/// file order, or (0: no rows chosen) each row at its Location where the
/// file's Locations allow. True when channels were imported.
bool importCsvFile(FileCommandHost& host, int chosenFirstRow);

/// Exports the used channels of the grid. True when a file was written.
bool exportCsvFile(FileCommandHost& host);

/// The document's name with another extension ("radio.tw" -> "radio.csv"),
/// the start of a save dialog.
QString documentNameWithSuffix(const std::string& documentName, const QString& suffix);

} // namespace rv47
