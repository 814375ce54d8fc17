/*
 * Runs New, Open, Save and Save As around one document state, with their questions and file
 * dialogs. New, Open and closing pass through saveChangesFirst, which may itself run a save; both
 * saves end in writeDocument, where the document takes its new name and snapshot once the file is
 * written. Each flow that changes the document finishes the state and the caption before it calls
 * showState. A false result tells the caller that the command was cancelled or failed.
 */
#include "ui/file_commands.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/text_format.h"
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

// The save dialogs pass true for askBeforeOverwrite, the Open dialog false, since it only reads
// the chosen file.
FileDialogRequest fileDialog(const AppState& state, QString initialName, bool askBeforeOverwrite) {
    FileDialogRequest request;
    request.filter = qs(text(FixedText::FileFilter, state.languageIndex));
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

bool saveChangesFirst(FileCommandHost& host) {
    AppState& state = host.state;
    if (!hasUnsavedChanges(state))
        return true;
    PromptMessage question;
    question.text = qs(resString(str::kFileModified, state.languageIndex));
    question.icon = PromptIcon::Warning;
    question.buttons = PromptButtons::YesNoCancel;
    question.defaultButton = PromptAnswer::Yes;
    switch (host.prompts.ask(host.window, question)) {
    case PromptAnswer::Yes:
        // What the grid and the panel hold goes into the file too.
        if (host.commitEdits)
            host.commitEdits();
        else
            commitEdits(state);
        // An untitled document still asks for a name here; cancelling that dialog, or a failed
        // write, returns false and so stops the New, Open or Exit that asked.
        return saveDataFile(host);
    // No discards nothing by itself: the edits stay until the caller replaces the document, so a
    // Cancel in a later dialog still keeps them.
    case PromptAnswer::No:
        return true;
    // Cancel and any other answer stop the command.
    default:
        return false;
    }
}

bool confirmClose(FileCommandHost& host) {
    return saveChangesFirst(host);
}

bool newDocument(FileCommandHost& host) {
    AppState& state = host.state;
    if (!saveChangesFirst(host))
        return false;
    PromptMessage question;
    question.text = qs(resString(str::kAllDataCleared, state.languageIndex));
    question.title = qs(resString(str::kAlert, state.languageIndex));
    question.icon = PromptIcon::Warning;
    question.buttons = PromptButtons::OkCancel;
    question.defaultButton = PromptAnswer::Cancel;
    if (host.prompts.ask(host.window, question) != PromptAnswer::Ok)
        return false;
    // leaveReadDocument must come before buildCaption, or the title would be built while the state
    // still counts as read from a radio. fileName is not assigned in this function.
    if (state.fromRadio) { // the title stops saying so
        leaveReadDocument(state);
        buildCaption(state);
    }
    // The band in force goes into the new image, whatever bytes the old one had.
    storeBandLimits(state);
    // The image has to be complete before loadChannels and loadSettings decode the grid and the
    // panel from it; showState then shows the result.
    setImageDefaults(state);
    loadChannels(state);
    loadSettings(state);
    run(host.showState);
    return true;
}

std::string saveFailureText(const std::string& name, const WriteResult& result, int lang) {
    std::string reason;
    // There is no default case: a new WriteRefusal value needs its own, or reason stays empty and
    // the message ends after the file name. LinkLoop adds the full stop to its reason itself; the
    // last group takes the reason as it comes.
    switch (result.refusal) {
    case WriteRefusal::NotRegular:
        reason = text(FixedText::SaveRefusedNotRegular, lang);
        break;
    case WriteRefusal::BrokenLink:
        reason = text(FixedText::SaveRefusedBrokenLink, lang);
        break;
    case WriteRefusal::LinkLoop:
        reason = writeFailureReason(result, lang) + text(FixedText::FullStop, lang);
        break;
    case WriteRefusal::None:
    case WriteRefusal::Folder:
    case WriteRefusal::ReadOnly:
        reason = writeFailureReason(result, lang); // the system's, in the language in force
        break;
    }
    // The name stands on its own line under the intro, and a blank line sets the reason apart from
    // it.
    return text(FixedText::SaveFailedIntro, lang) + "\n" + visibleText(name) + "\n\n" + reason;
}

bool writeDocument(FileCommandHost& host, const std::string& name) {
    AppState& state = host.state;
    // Writes state.image as it stands, so edits in the grid and the panel must have been committed
    // to it before.
    const WriteResult result = writeDataFile(documentPath(name), state.image);
    if (!result.ok) {
        showMessage(host, saveFailureText(name, result, state.languageIndex),
                    text(FixedText::ModelName, state.languageIndex), PromptIcon::Warning);
        return false;
    }
    // Only now is the file the document: its name, its snapshot, its title.
    state.fileName = name;
    leaveReadDocument(state);
    takeSnapshot(state);
    buildCaption(state);
    run(host.showState);
    // Runs last, so that the hook finds the new name, snapshot and caption in place.
    run(host.documentSaved);
    return true;
}

// With the proposed folder "/data" and the initial name "Untitled.tw" this gives
// "/data/Untitled.tw"; without a folder, the bare name.
QString untitledProposal(const AppState& state) {
    const QString name = qs(text(FixedText::FileInitialName, state.languageIndex));
    if (state.proposedFolder.empty())
        return name;
    return qs(state.proposedFolder) + QLatin1Char('/') + name;
}

bool saveDataFile(FileCommandHost& host) {
    run(host.transferFocus);
    AppState& state = host.state;
    // A working copy: state.fileName changes only in writeDocument after a successful write, so an
    // untitled document whose save fails is still untitled and asks for a name again next time.
    std::string name = state.fileName;
    if (name == kUntitled) {
        const auto chosen = host.prompts.chooseSaveFile(
            host.window, fileDialog(state, untitledProposal(state), true));
        if (!chosen)
            return false;
        name = documentName(*chosen);
    }
    return writeDocument(host, name);
}

bool saveDataFileAs(FileCommandHost& host) {
    run(host.transferFocus);
    AppState& state = host.state;
    const QString initial =
        state.fileName == kUntitled ? untitledProposal(state) : qs(state.fileName);
    const auto chosen = host.prompts.chooseSaveFile(host.window, fileDialog(state, initial, true));
    if (!chosen)
        return false;
    // The document keeps its old name if this write fails, and a later Save still goes to the old
    // file.
    return writeDocument(host, documentName(*chosen));
}

bool openDataFile(FileCommandHost& host) {
    AppState& state = host.state;
    // Edits still in the grid or the panel count: the question looks at what
    // a commit would store, without committing.
    if (!saveChangesFirst(host))
        return false;

    const auto chosen =
        host.prompts.chooseOpenFile(host.window, fileDialog(state, QString(), false));
    if (!chosen)
        return false;

    // Loads straight into the state, so the unsaved-changes question has to be settled before this
    // call. The name and the caption follow only when the status is Ok.
    const DataFileStatus status = loadDataFile(documentPath(documentName(*chosen)), state);
    if (status != DataFileStatus::Ok) {
        if (const auto message = dataFileReadMessage(status, state.languageIndex))
            showMessage(host, message->text, message->title, PromptIcon::Error);
        return false;
    }
    // The opened file is the document from now on: the title names it and a
    // later Save writes back to it.
    state.fileName = documentName(*chosen);
    leaveReadDocument(state);
    buildCaption(state);
    run(host.showState);
    return true;
}

} // namespace rv47
