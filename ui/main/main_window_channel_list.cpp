// The main window's channel-list commands: CSV import and export, printing,
// the print preview and the PDF export (their File menu entries are rows of
// the window's action table).

#include "ui/main/main_window.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/strings.h"
#include "model/undo_stack.h"
#include "persistence/data_file.h"
#include "ui/csv_commands.h"
#include "ui/file_commands.h"
#include "ui/main/edit_commands.h"
#include "ui/main/print_channel_list.h"
#include "ui/main/row_selection.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"

#include <QDate>
#include <QPrinter>
#include <QTableView>

namespace rv47 {

namespace {

// The last two callbacks stay empty, whereas fileHost() passes commitEdits() and updateRecovery()
// there. The lambdas hold the window by reference, so a host must not outlive it.
FileCommandHost channelListHost(MainWindow& window) {
    return {window.state(),
            window.prompts(),
            &window,
            [&window] { window.commitOpenEditor(); },
            [&window] { window.showState(); },
            {},
            {}};
}

} // namespace

int MainWindow::importFirstRow() {
    // Chosen channel rows say where the list goes; 0: none chosen, the file's
    // Locations decide.
    const RowSelection& rows = editCommands().rowSelection();
    return rows.rowsChosen() ? rows.rows().front() : 0;
}

// Walks the grid's logical column numbers, so the result ascends and skips the hidden ones: with
// column 2 hidden it starts 0, 1, 3. The printout looks up headers and cells by these same
// numbers, which keeps them aligned.
std::vector<int> MainWindow::shownColumns() const {
    std::vector<int> columns;
    for (int c = 0; c < kGridCols; ++c)
        if (!channelGrid->isColumnHidden(c))
            columns.push_back(c);
    return columns;
}

void MainWindow::importCsv() {
    commitOpenEditor();
    FileCommandHost host = channelListHost(*this);
    // An import that returns false records no step, so undo has nothing to take back.
    if (importCsvFile(host, importFirstRow()))
        recordEdit({StepKind::ImportCsv}); // the whole import is one step
}

void MainWindow::exportCsv() {
    commitOpenEditor();
    FileCommandHost host = channelListHost(*this);
    exportCsvFile(host);
}

void MainWindow::printChannelList() {
    // Must come before the printout is built: channelListPrintout() copies the cell texts at once,
    // and later changes to the state do not reach the paper.
    commitOpenEditor();
    const ChannelListPrintout printout =
        channelListPrintout(state_, shownColumns(), QDate::currentDate());
    // The lambda owns a copy of the printout, so it stays valid however late or often it is
    // called, and repeated calls paint the same rows and date.
    prompts_.printWithDialog(
        this, [printout](QPrinter& printer) { paintChannelList(printer, printout); });
}

void MainWindow::previewChannelList() {
    commitOpenEditor();
    showPrintPreview();
}

// Also reached from printCommit(). It does not commit the open editor itself, so callers do that
// first.
void MainWindow::showPrintPreview() {
    const ChannelListPrintout printout =
        channelListPrintout(state_, shownColumns(), QDate::currentDate());
    prompts_.showPrintPreview(
        this, qs(text(FixedText::PrintPreviewTitle, state_.languageIndex)),
        [printout](QPrinter& printer) { paintChannelList(printer, printout); });
}

void MainWindow::exportPdf() {
    commitOpenEditor();
    const int lang = state_.languageIndex;
    FileDialogRequest request;
    request.filter = qs(text(FixedText::PdfFileFilter, lang));
    request.initialName = documentNameWithSuffix(state_.fileName, QStringLiteral("pdf"));
    request.defaultSuffix = QStringLiteral("pdf");
    const auto chosen = prompts_.chooseSaveFile(this, request);
    if (!chosen)
        return;
    // Built only once a name is chosen, and completely in memory, so a cancelled dialog costs no
    // layout and the write below starts with the finished document.
    const QByteArray pdf =
        channelListPdf(channelListPrintout(state_, shownColumns(), QDate::currentDate()));
    const std::vector<std::uint8_t> bytes(pdf.begin(), pdf.end());
    const WriteResult written = replaceFileContent(documentPath(documentName(*chosen)), bytes);
    if (!written.ok) {
        PromptMessage message;
        message.text = qs(saveFailureText(ss(*chosen), written, lang));
        message.title = qs(text(FixedText::ModelName, lang));
        message.icon = PromptIcon::Warning;
        prompts_.ask(this, message);
    }
}

} // namespace rv47
