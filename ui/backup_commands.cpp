#include "ui/backup_commands.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/image_diff.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "persistence/backups.h"
#include "persistence/data_file.h"
#include "persistence/safety_settings.h"
#include "ui/main/backups_dialog.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/transfer/diff_dialog.h"

#include <ctime>
#include <memory>

namespace rv47 {

namespace {

void run(const std::function<void()>& hook) {
    if (hook)
        hook();
}

void showRefusal(FileCommandHost& host, DataFileStatus status) {
    const auto message = DataFileReadMessage(status, host.state.LanguageIndex);
    PromptMessage box;
    box.text = message ? qs(message->text)
                       : qs(resString(str::kIncorrectFileType, host.state.LanguageIndex));
    box.title = message ? qs(message->title) : qs(text(FixedText::ModelName, 0));
    box.icon = PromptIcon::Error;
    host.prompts.ask(host.window, box);
}

} // namespace

std::filesystem::path backupFolder() {
    return defaultBackupFolder();
}

bool CompareWithFile(FileCommandHost& host, const std::filesystem::path& path) {
    run(host.transferFocus);
    const DataFileContent content = ReadDataFile(path);
    if (content.status != DataFileStatus::Ok) {
        showRefusal(host, content.status);
        return false;
    }
    const int lang = host.state.LanguageIndex;
    const ImageDiff diff =
        diffImages(content.image, committedImage(host.state), lang, host.state.UserNumberFormat);
    showComparison(host.prompts, host.window, diff, lang,
                   QString::fromStdString(path.filename().string()),
                   qs(text(FixedText::DocumentWord, lang)));
    return true;
}

bool CompareWithChosenFile(FileCommandHost& host) {
    run(host.transferFocus);
    FileDialogRequest request;
    request.filter = qs(text(FixedText::FileFilter, host.state.LanguageIndex));
    const std::filesystem::path folder = backupFolder();
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_directory(folder, ec))
        request.initialName = QString::fromStdString(folder.string()) + QLatin1Char('/');
    request.askBeforeOverwrite = false;
    const auto chosen = host.prompts.chooseOpenFile(host.window, request);
    if (!chosen)
        return false;
    return CompareWithFile(host, documentPath(documentName(*chosen)));
}

bool OpenAsUntitled(FileCommandHost& host, const std::filesystem::path& path) {
    const DataFileContent content = ReadDataFile(path);
    if (content.status != DataFileStatus::Ok) {
        showRefusal(host, content.status);
        return false;
    }
    if (!SaveChangesFirst(host))
        return false;
    AppState& state = host.state;
    ApplyDataFileImage(content.image, state);
    // A backup is not a file of the user's: a Save asks for a name.
    state.CurrentFileName = std::string(kUntitled);
    leaveReadDocument(state);
    BuildCaption(state);
    run(host.showState);
    return true;
}

bool KeepBackup(Prompts& prompts, QWidget* owner, int lang, const RadioImage& image,
                KeyValueStore& preferences) {
    const std::filesystem::path folder = backupFolder();
    const BackupResult kept =
        saveBackup(folder, image, readSafetySettings(preferences).retention, std::time(nullptr));
    if (kept.ok)
        return true;
    PromptMessage box;
    box.text = qs(fillIn(text(FixedText::BackupFailed, lang), {folder.string(), kept.error}));
    box.title = qs(text(FixedText::ModelName, lang));
    box.icon = PromptIcon::Warning;
    prompts.ask(owner, box);
    return false;
}

void ShowBackups(FileCommandHost& host, KeyValueStore& preferences) {
    run(host.transferFocus);
    SafetySettings settings = readSafetySettings(preferences);
    BackupsDialog dialog(
        backupFolder(), settings.retention, host.state.LanguageIndex,
        [&host](const std::filesystem::path& path) { CompareWithFile(host, path); },
        [&preferences, &settings](const BackupRetention& retention) {
            settings.retention = retention;
            writeSafetySettings(preferences, settings);
        },
        host.window);
    if (host.prompts.runDialog(dialog) == QDialog::Accepted && !dialog.chosen().empty())
        OpenAsUntitled(host, dialog.chosen());
}

} // namespace rv47
