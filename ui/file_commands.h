#pragma once

// The File commands as the main window runs them: New with its question,
// Open and Exit with the unsaved-changes question, Save and Save As with
// their file dialogs, and the messages of a refused file or a failed write.
// Questions and file dialogs go through the prompt seam; the document
// operations are the core's.
//
//   New     : commitOpenEditor, commitEdits, newDocument
//   Open    : commitOpenEditor, openDataFile          (no commitEdits)
//   Save    : commitOpenEditor, commitEdits, saveDataFile
//   Save As : commitOpenEditor, commitEdits, saveDataFileAs
//   Exit    : commitOpenEditor, confirmClose
//
// The window runs commitOpenEditor and commitEdits; the flows below start after them.
//
// Nothing typed is lost without a question: New, Open and Exit ask while the
// document (grid and panel included) differs from its snapshot, and a save
// that fails or is cancelled there cancels the command. The snapshot is taken
// only once a save has written the file.

#include <QString>

#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace rv47 {

struct AppState;
struct WriteResult;
class Prompts;

/// What the File commands need from the main window.
struct FileCommandHost {
    AppState& state;
    Prompts& prompts;
    /// Owner of the boxes and dialogs.
    QWidget* window = nullptr;
    /// Commits an open in-place editor of the grid (commitOpenEditor).
    std::function<void()> transferFocus;
    /// The window shows the state as it now stands: grid shape and cells, the
    /// settings panel, and the title as last built (State.caption).
    std::function<void()> showState;
    /// Grid and panel into the image (commitEdits) and shown; empty: the
    /// core's commitEdits alone.
    std::function<void()> commitEdits;
    /// A save has just written the document to fileName.
    std::function<void()> documentSaved;
};

/// The unsaved-changes question ("File has been modified, save it now?",
/// Yes/No/Cancel) when the document differs from its snapshot: Yes commits
/// and saves. True when the command that asked may go on: nothing unsaved,
/// No, or Yes and the save succeeded.
bool saveChangesFirst(FileCommandHost& host);

/// Exit: saveChangesFirst. True when the window may close.
bool confirmClose(FileCommandHost& host);

/// saveChangesFirst, then "All data will be cleared." (OK/Cancel, Cancel the
/// default): OK resets the image to the new-document values with the band in
/// force, redecodes the grid and the panel. The file name and the title stay.
/// True when the image was reset.
bool newDocument(FileCommandHost& host);

/// The Open command: saveChangesFirst (a save that fails or is cancelled
/// ends the Open), the Open dialog, then the file's image becomes the
/// document and its path the document's name. A refused file changes
/// nothing. True when a file was loaded.
bool openDataFile(FileCommandHost& host);

/// The name a first Save proposes: "Untitled.tw", in the folder of the file
/// that was open before a read made the document.
QString untitledProposal(const AppState& state);

/// Save: asks for a name only while the document is "Untitled", then writes.
/// True when the file was written; only then do the snapshot, the new name
/// and the rebuilt title follow.
bool saveDataFile(FileCommandHost& host);

/// Save As: always asks for a name (starting from the current one), then writes.
bool saveDataFileAs(FileCommandHost& host);

/// Writes the image to the file name; on success the name becomes the
/// document's, the snapshot is taken and the title rebuilt. A failure says
/// which file was not saved and why, and changes nothing.
bool writeDocument(FileCommandHost& host, const std::string& name);

/// The failure message of a save: which file, and why (the system's text, or
/// our own where the system has none).
std::string saveFailureText(const std::string& name, const WriteResult& result, int languageIndex);

/// A file name as the program keeps it (UTF-8) and as the file system takes it.
std::string documentName(const QString& path);
std::filesystem::path documentPath(const std::string& name);

} // namespace rv47
