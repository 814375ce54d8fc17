/*
 * Puts the program's questions, file choices and printing on screen as modal Qt dialogs. A message
 * is translated into Qt's buttons and icon, built into a box, run, and the pressed button
 * translated back into an answer. Building the box and reading its result are separate functions,
 * so another Prompts class can show the same box and drive it itself. File choosers give a path,
 * or nothing when the user backs out. Printing hands a printer to the caller's document function,
 * which does the drawing.
 */
#include "ui/prompts.h"

#include "model/strings.h"
#include "ui/twips.h"
#include <QDialog>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSpacerItem>

namespace rv47 {

namespace {

// The way back is answerOfButton; an answer added here needs its case there too, or it comes back
// as Cancel.
QMessageBox::StandardButton toStandard(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    case PromptAnswer::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons toStandard(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toStandard(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::None:
        return QMessageBox::NoIcon;
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Qt's file dialogs want "tw Files (*.tw)"; accept the "name|pattern" form too.
QString qtFilter(const QString& filter) {
    // "tw Files|*.tw" becomes "tw Files (*.tw)", and "tw Files (*.tw)|*.tw" keeps just its first
    // part, which already names the pattern. Text with no bar, or with more than one, passes
    // unchanged.
    const auto parts = filter.split(QLatin1Char('|'));
    if (parts.size() == 2)
        return parts[0].contains(QLatin1Char('(')) ? parts[0] : parts[0] + " (" + parts[1] + ")";
    return filter;
}

// A short message makes a narrow box, whose title the desktop then cuts
// ("成功读完！" showed "R…"): room for the title and the title bar's buttons.
constexpr int kMinimumBoxWidth = 3000; // twips
constexpr int kTitleBarButtons = 1800; // twips: the window icon and three buttons

} // namespace

int Prompts::runDialog(QDialog& dialog) {
    return dialog.exec();
}

// The box is returned without being run, so the caller can attach timers or handlers first. The
// caller owns it despite the parent: deleting it also takes it off the parent's list of children.
std::unique_ptr<QMessageBox> buildMessageBox(QWidget* parent, const PromptMessage& message) {
    const QString title = message.title.isEmpty()
                              ? QString::fromStdString(text(FixedText::ModelName, 0))
                              : message.title;
    auto box = std::make_unique<QMessageBox>(toStandard(message.icon), title, message.text,
                                             toStandard(message.buttons), parent);
    box->setDefaultButton(toStandard(message.defaultButton));
    // button() gives null when the box has no such button. A caption changes only the text; the
    // button stays the standard Yes or No, so answerOfButton still recognises it.
    if (QAbstractButton* yes = box->button(QMessageBox::Yes); yes && !message.yesCaption.isEmpty())
        yes->setText(message.yesCaption);
    if (QAbstractButton* no = box->button(QMessageBox::No); no && !message.noCaption.isEmpty())
        no->setText(message.noCaption);

    // The window system draws the real title, so its width is estimated with the font Qt uses for
    // its own subwindow title bars.
    const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
    // If a pixel is 15 twips, the minimum is 200 pixels and the title bar's share 120, so a title
    // wider than 80 pixels begins to widen the box.
    const int width = std::max(twips(kMinimumBoxWidth),
                               titleFont.horizontalAdvance(title) + twips(kTitleBarButtons));
    // QMessageBox sizes itself from its layout's minimum width: a strut in a
    // row of its own widens the box without moving its parts.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        // rowCount() is the first row after the existing ones, and the strut spans every column so
        // that no single one takes the whole width. It has no height, and the layout owns it from
        // here on.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

// Takes the number QMessageBox::exec() returns. Whatever is not listed, including no button at
// all, counts as Cancel, so an unclear result never becomes consent.
PromptAnswer answerOfButton(int standardButton) {
    switch (standardButton) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Retry:
        return PromptAnswer::Retry;
    default:
        return PromptAnswer::Cancel;
    }
}

PromptAnswer QtPrompts::ask(QWidget* parent, const PromptMessage& message) {
    const std::unique_ptr<QMessageBox> box = buildMessageBox(parent, message);
    return answerOfButton(box->exec());
}

std::optional<QString> QtPrompts::chooseOpenFile(QWidget* parent,
                                                 const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // One file, and it must exist; the dialog does not accept a mistyped name.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilter(qtFilter(request.filter));
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    // Cancelling and accepting with nothing selected both give no path, so a returned value always
    // comes from a selected file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QString> QtPrompts::chooseSaveFile(QWidget* parent,
                                                 const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The name may be new, unlike when opening.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qtFilter(request.filter));
    // Added only when the typed name has no suffix: with "tw", "shop" becomes "shop.tw".
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Qt's option is the negative of the request's flag. When asking is on, the dialog puts the
    // question itself before it closes, so the caller receives a name already confirmed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.askBeforeOverwrite);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

// By default nothing is shown or printed, so a Prompts class that has no use for printing need not
// override these two.
void Prompts::showPrintPreview(QWidget*, const QString&, const PrintDocument&) {}

bool Prompts::printWithDialog(QWidget*, const PrintDocument&) {
    return false;
}

void QtPrompts::showPrintPreview(QWidget* parent, const QString& title,
                                 const PrintDocument& document) {
    // Declared before the dialog, which keeps a pointer to it, so that it is destroyed after the
    // dialog.
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    // The preview asks again whenever its pages must be redrawn, for instance after a change of
    // paper orientation, so document may run several times and has to draw everything from the
    // start each time. Capturing it by reference works because exec() does not return until the
    // preview is closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter* target) { document(*target); });
    // Big enough to read a page without scrolling first.
    dialog.resize(900, 1000);
    dialog.exec();
}

bool QtPrompts::printWithDialog(QWidget* parent, const PrintDocument& document) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Runs after the dialog is accepted, when the printer carries the user's choices. True means
    // the document was handed over for printing, false that the user cancelled.
    document(printer);
    return true;
}

} // namespace rv47
