/*
 * Opens a stored data file as an untitled document and keeps new images in the backup folder, with
 * a box for the user when either fails. Opening reads the file into a local copy, then asks about
 * unsaved changes, and only then replaces the document, so a refused file is reported before that
 * question comes up. Keeping works on the image it is given and does not touch the document.
 */
#include "ui/backup_commands.h"

#include "model/app_state.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "persistence/backups.h"
#include "persistence/data_file.h"
#include "persistence/safety_settings.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"

#include <ctime>
#include <memory>

namespace rv47 {

namespace {

// Hooks may be left empty; calling an empty std::function would throw std::bad_function_call.
void run(const std::function<void()>& hook) {
    if (hook)
        hook();
}

} // namespace

void ShowDataFileRefusal(FileCommandHost& host, DataFileStatus status) {
    const auto message = dataFileReadMessage(status, host.state.languageIndex);
    PromptMessage box;
    box.text = message ? qs(message->text)
                       : qs(resString(str::kIncorrectFileType, host.state.languageIndex));
    box.title = message ? qs(message->title) : qs(text(FixedText::ModelName, 0));
    box.icon = PromptIcon::Error;
    host.prompts.ask(host.window, box);
}

std::filesystem::path backupFolder() {
    return defaultBackupFolder();
}

bool openAsUntitled(FileCommandHost& host, const std::filesystem::path& path) {
    const DataFileContent content = readDataFile(path);
    if (content.status != DataFileStatus::Ok) {
        ShowDataFileRefusal(host, content.status);
        return false;
    }
    if (!saveChangesFirst(host))
        return false;
    AppState& state = host.state;
    applyDataFileImage(content.image, state);
    // A backup is not a file of the user's: a Save asks for a name.
    state.fileName = std::string(kUntitled);
    // The caption is built from the state, so the name and leaveReadDocument come first; showState
    // follows because the window shows the caption as last built.
    leaveReadDocument(state);
    buildCaption(state);
    run(host.showState);
    return true;
}

bool keepBackup(Prompts& prompts, QWidget* owner, int lang, const RadioImage& image,
                KeyValueStore& preferences) {
    const std::filesystem::path folder = backupFolder();
    const BackupResult kept =
        saveBackup(folder, image, readSafetySettings(preferences).retention, std::time(nullptr));
    // Success is silent. On failure the user sees the folder and the reason, and the caller gets
    // false to decide whether to go on.
    if (kept.ok)
        return true;
    PromptMessage box;
    box.text = qs(fillIn(text(FixedText::BackupFailed, lang), {folder.string(), kept.error}));
    box.title = qs(text(FixedText::ModelName, lang));
    box.icon = PromptIcon::Warning;
    prompts.ask(owner, box);
    return false;
}

} // namespace rv47
