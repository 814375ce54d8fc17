#pragma once

// The File commands as the main window runs them: New with its question,
// Open with the unsaved-changes question, Save and Save As with their file
// dialogs, and the messages of a refused file or a failed write. Questions
// and file dialogs go through the prompt seam; the document operations are
// the core's.
//
//   New     : TransferFocus, CommitEdits, NewDocument
//   Open    : TransferFocus, OpenDataFile          (no CommitEdits)
//   Save    : TransferFocus, CommitEdits, SaveDataFile
//   Save As : TransferFocus, CommitEdits, SaveDataFileAs
//
// The window runs TransferFocus and CommitEdits; the flows below start after them.

#include <QString>

#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace rv47 {

struct AppState;
class Prompts;

/// What the File commands need from the main window.
struct FileCommandHost {
    AppState& state;
    Prompts& prompts;
    /// Owner of the boxes and dialogs.
    QWidget* window = nullptr;
    /// Commits an open in-place editor of the grid (TransferFocus).
    std::function<void()> transferFocus;
    /// The window shows the state as it now stands: grid shape and cells, the
    /// settings panel, and the title as last built (State.Caption).
    std::function<void()> showState;
};

/// "All data will be cleared." (OK/Cancel, Cancel the default): OK resets the
/// image to the new-document values, redecodes the grid and the panel. The
/// file name and the title stay. True when the image was reset.
bool NewDocument(FileCommandHost& host);

/// The Open command: the unsaved-changes question when the image differs from
/// its snapshot (Yes saves first and goes on whatever the save did), the Open
/// dialog, then the file's image becomes the document and its path the
/// document's name. A refused file changes nothing. True when a file was loaded.
bool OpenDataFile(FileCommandHost& host);

/// Save: asks for a name only while the document is "Untitled", then writes.
/// True when the file was written.
bool SaveDataFile(FileCommandHost& host);

/// Save As: always asks for a name (starting from the current one), then writes.
bool SaveDataFileAs(FileCommandHost& host);

/// Writes the image to CurrentFileName; a failure shows the system's error text.
bool writeCurrentFile(FileCommandHost& host);

/// A file name as the program keeps it (UTF-8) and as the file system takes it.
std::string documentName(const QString& path);
std::filesystem::path documentPath(const std::string& name);

} // namespace rv47
