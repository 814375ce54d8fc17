#include "ui/file_commands.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/strings.h"
#include "persistence/data_file.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"

#include <QFile>

namespace rv47 {

namespace {

void run(const std::function<void()>& hook) {
    if (hook)
        hook();
}

FileDialogRequest fileDialog(const AppState& state, QString initialName, bool askBeforeOverwrite) {
    FileDialogRequest request;
    request.filter = qs(text(FixedText::FileFilter, state.LanguageIndex));
    request.initialName = std::move(initialName);
    request.askBeforeOverwrite = askBeforeOverwrite;
    return request;
}

void showMessage(FileCommandHost& host, const std::string& message, const std::string& title,
                 PromptIcon icon) {
    PromptMessage box;
    box.text = qs(message);
    box.title = qs(title);
    box.icon = icon;
    box.buttons = PromptButtons::Ok;
    host.prompts.ask(host.window, box);
}

} // namespace

std::string documentName(const QString& path) {
    return path.toStdString();
}

std::filesystem::path documentPath(const std::string& name) {
    // The program keeps names as UTF-8; the file system takes its own encoding.
    return std::filesystem::path(QFile::encodeName(qs(name)).toStdString());
}

bool NewDocument(FileCommandHost& host) {
    AppState& state = host.state;
    PromptMessage question;
    question.text = qs(resString(str::kAllDataCleared, state.LanguageIndex));
    question.title = qs(resString(str::kAlert, state.LanguageIndex));
    question.icon = PromptIcon::Warning;
    question.buttons = PromptButtons::OkCancel;
    question.defaultButton = PromptAnswer::Cancel;
    if (host.prompts.ask(host.window, question) != PromptAnswer::Ok)
        return false;
    SetImageDefaults(state);
    RefreshChData(state);
    RefreshData(state);
    run(host.showState);
    return true;
}

bool writeCurrentFile(FileCommandHost& host) {
    AppState& state = host.state;
    const WriteResult result = WriteDataFile(documentPath(state.CurrentFileName), state.Image);
    if (!result.ok)
        showMessage(host, result.error, text(FixedText::ModelName, state.LanguageIndex),
                    PromptIcon::Warning);
    return result.ok;
}

bool SaveDataFile(FileCommandHost& host) {
    run(host.transferFocus);
    AppState& state = host.state;
    if (state.CurrentFileName == kUntitled) {
        const auto chosen = host.prompts.chooseSaveFile(
            host.window,
            fileDialog(state, qs(text(FixedText::FileInitialName, state.LanguageIndex)), true));
        if (!chosen)
            return false;
        state.CurrentFileName = documentName(*chosen);
    }
    return writeCurrentFile(host);
}

bool SaveDataFileAs(FileCommandHost& host) {
    run(host.transferFocus);
    AppState& state = host.state;
    const auto chosen = host.prompts.chooseSaveFile(
        host.window, fileDialog(state, qs(state.CurrentFileName), true));
    if (!chosen)
        return false;
    state.CurrentFileName = documentName(*chosen);
    return writeCurrentFile(host);
}

bool OpenDataFile(FileCommandHost& host) {
    AppState& state = host.state;
    if (IsModified(state)) {
        PromptMessage question;
        question.text = qs(resString(str::kFileModified, state.LanguageIndex));
        question.icon = PromptIcon::Warning;
        question.buttons = PromptButtons::YesNoCancel;
        question.defaultButton = PromptAnswer::Yes;
        switch (host.prompts.ask(host.window, question)) {
        case PromptAnswer::Yes:
            // The Open goes on whether the save was cancelled, failed or done.
            SaveDataFile(host);
            break;
        case PromptAnswer::No:
            break;
        default:
            return false;
        }
    }

    const auto chosen =
        host.prompts.chooseOpenFile(host.window, fileDialog(state, QString(), false));
    if (!chosen)
        return false;

    const DataFileStatus status = LoadDataFile(documentPath(documentName(*chosen)), state);
    if (status != DataFileStatus::Ok) {
        if (const auto message = DataFileReadMessage(status, state.LanguageIndex))
            showMessage(host, message->text, message->title, PromptIcon::Error);
        return false;
    }
    // The opened file is the document from now on: the title names it and a
    // later Save writes back to it.
    state.CurrentFileName = documentName(*chosen);
    BuildCaption(state);
    run(host.showState);
    return true;
}

} // namespace rv47
