#pragma once

// Answers the program's questions from a script and records what was asked.
// A question with no scripted answer gets its default button and is flagged,
// so a test notices a question it did not expect.

#include "ui/prompts.h"

#include <QDialog>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace rv47::test {

class ScriptedPrompts : public Prompts {
public:
    std::deque<PromptAnswer> answers;
    std::deque<std::optional<QString>> files; // nullopt = the user cancels
    std::vector<PromptMessage> asked;
    std::vector<FileDialogRequest> fileRequests;
    /// Each answers one dialog: looks at it, may change its controls, and
    /// returns its result. A dialog without one is rejected and flagged.
    std::deque<std::function<int(QDialog&)>> dialogs;
    std::vector<QString> dialogsShown;  // their object names
    std::vector<QString> previews;      // titles of the print previews shown
    std::vector<PrintDocument> printed; // documents of previews and print dialogs
    bool acceptPrintDialog = false;     // the print dialog's answer
    int printDialogs = 0;
    int unexpected = 0;
    /// Runs while a question is open, to look at the windows behind it.
    std::function<void(const PromptMessage&)> whileAsking;

    PromptAnswer ask(QWidget*, const PromptMessage& message) override {
        asked.push_back(message);
        if (whileAsking)
            whileAsking(message);
        if (answers.empty()) {
            ++unexpected;
            return message.defaultButton;
        }
        PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> chooseOpenFile(QWidget*, const FileDialogRequest& r) override {
        return nextFile(r);
    }
    std::optional<QString> chooseSaveFile(QWidget*, const FileDialogRequest& r) override {
        return nextFile(r);
    }

    int runDialog(QDialog& dialog) override {
        dialogsShown.push_back(dialog.objectName());
        if (dialogs.empty()) {
            ++unexpected;
            return QDialog::Rejected;
        }
        auto answer = std::move(dialogs.front());
        dialogs.pop_front();
        return answer(dialog);
    }
    void showPrintPreview(QWidget*, const QString& title, const PrintDocument& document) override {
        previews.push_back(title);
        printed.push_back(document);
    }
    bool printWithDialog(QWidget*, const PrintDocument& document) override {
        ++printDialogs;
        if (acceptPrintDialog)
            printed.push_back(document);
        return acceptPrintDialog;
    }

private:
    std::optional<QString> nextFile(const FileDialogRequest& r) {
        fileRequests.push_back(r);
        if (files.empty()) {
            ++unexpected;
            return std::nullopt;
        }
        std::optional<QString> f;
        f.swap(files.front());
        files.pop_front();
        return f;
    }
};

} // namespace rv47::test
