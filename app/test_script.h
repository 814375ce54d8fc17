#pragma once

// A way for the program's own end-to-end tests to drive the real program
// without a person at the keyboard. It is used only when the environment
// variable RV47_TEST_SCRIPT names a script file; nobody else ever sees it.
//
// The script has one command per line:
//   answer Yes|No|Cancel|Ok|Retry   the answer to the next question asked
//   file PATH | file -              the answer to the next file dialog (- cancels)
//   type TEXT                       keys typed where the keyboard is ("\r" is Enter)
//   key Return|Escape|Up|Down|Left|Right|Tab
//   menu NAME                       triggers the menu item of that object name
//   wait MS                         lets the program run for a while
// Answers and file names are queued at start (a question may come before the
// window shows); the other commands run in order once the window is up.
// Every question and file dialog is written to standard output, one line
// each ("question: <text>", "file dialog: <initial name>").

#include "ui/prompts.h"

#include <QString>

#include <deque>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace rv47 {

class MainWindow;

struct ScriptStep {
    std::string command;
    std::string argument;
};

/// The script's lines; false when the file cannot be read.
bool readTestScript(const QString& file, std::vector<ScriptStep>& steps);

/// Answers from the script, every question logged on standard output.
class ScriptedAnswers final : public Prompts {
public:
    explicit ScriptedAnswers(const std::vector<ScriptStep>& steps);
    PromptAnswer ask(QWidget* parent, const PromptMessage& message) override;
    std::optional<QString> chooseOpenFile(QWidget* parent,
                                          const FileDialogRequest& request) override;
    std::optional<QString> chooseSaveFile(QWidget* parent,
                                          const FileDialogRequest& request) override;

private:
    std::optional<QString> nextFile(const FileDialogRequest& request);
    std::deque<PromptAnswer> answers_;
    std::deque<std::optional<QString>> files_;
};

/// Runs the script's actions on the window, one after the other.
void runTestScript(MainWindow& window, const std::vector<ScriptStep>& steps);

} // namespace rv47
