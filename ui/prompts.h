#pragma once

// The one seam through which every window asks the user something: message
// boxes and file dialogs. The program uses QtPrompts; tests answer through a
// scripted implementation, so no test ever blocks on a real modal dialog.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QMessageBox;
class QPrinter;
class QWidget;

namespace rv47 {

enum class PromptIcon { None, Information, Question, Warning, Error };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

struct PromptMessage {
    QString text;
    QString title;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    PromptAnswer defaultButton = PromptAnswer::Ok; // Cancel where a question says so
    QString yesCaption{}; // instead of "Yes" when the answers need their own words
    QString noCaption{};  // instead of "No"
};

struct FileDialogRequest {
    QString filter = QStringLiteral("tw Files (*.tw)"); // shows files ending in .tw
    QString initialName;                                // "" for Open, "Untitled.tw", ...
    bool askBeforeOverwrite = true;                     // Save dialogs only
    QString defaultSuffix = QStringLiteral("tw");       // Save dialogs: added to a bare name
};

/// Paints a document on the printer it is given, page by page.
using PrintDocument = std::function<void(QPrinter&)>;

class Prompts {
public:
    virtual ~Prompts() = default;

    /// Shows a message box and returns the button pressed (Cancel when closed otherwise).
    virtual PromptAnswer ask(QWidget* parent, const PromptMessage& message) = 0;

    /// Open dialog; nullopt when the user cancels. The file must exist.
    virtual std::optional<QString> chooseOpenFile(QWidget* parent,
                                                  const FileDialogRequest& request) = 0;

    /// Save dialog; nullopt when the user cancels.
    virtual std::optional<QString> chooseSaveFile(QWidget* parent,
                                                  const FileDialogRequest& request) = 0;

    /// Runs one of the program's own modal dialogs (built and filled by the
    /// caller) and returns its result, QDialog::Accepted or Rejected.
    virtual int runDialog(QDialog& dialog);
    /// Print preview of a document, from which the user may print it. A seam
    /// without printers shows nothing.
    virtual void showPrintPreview(QWidget* parent, const QString& title,
                                  const PrintDocument& document);

    /// The print dialog; OK prints the document. False when the user cancels
    /// (and from a seam without printers).
    virtual bool printWithDialog(QWidget* parent, const PrintDocument& document);
};

/// The message box QtPrompts shows, built but not yet shown: its buttons read
/// in Qt's language in force. A box without a title is titled with the model
/// name (the desktop would show the program's name there anyway), and every
/// box is wide enough for its title beside the window's buttons.
std::unique_ptr<QMessageBox> buildMessageBox(QWidget* parent, const PromptMessage& message);

/// The answer a button of such a box stands for (Cancel for any other).
PromptAnswer answerOfButton(int standardButton);

/// Real message boxes and file dialogs.
class QtPrompts : public Prompts {
public:
    PromptAnswer ask(QWidget* parent, const PromptMessage& message) override;
    std::optional<QString> chooseOpenFile(QWidget* parent,
                                          const FileDialogRequest& request) override;
    std::optional<QString> chooseSaveFile(QWidget* parent,
                                          const FileDialogRequest& request) override;
    void showPrintPreview(QWidget* parent, const QString& title,
                          const PrintDocument& document) override;
    bool printWithDialog(QWidget* parent, const PrintDocument& document) override;
};

} // namespace rv47
