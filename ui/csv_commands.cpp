/*
 * Moves channel lists between the grid and CSV files, with the dialogs and questions on the way.
 * An import is collected in a CsvImport, placed, cut down and sized by the user's answers, and
 * reaches the grid only in applyCsvImport near the end. An export encodes a copy of the state and
 * asks for a file name only when there is something to write. Both run transferFocus first, so
 * that the value in an open cell editor counts.
 */
#include "ui/csv_commands.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/strings.h"
#include "persistence/chirp_csv.h"
#include "persistence/data_file.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"

#include <QDir>
#include <QFileInfo>

namespace rv47 {

namespace {

// Refused rows listed in the message before "... and N more".
constexpr std::size_t kListedRefusals = 30;

void run(const std::function<void()>& hook) {
    if (hook)
        hook();
}

// The defaults make a plain message with OK, whose answer can be ignored; a question passes its
// own buttons and default and uses the result.
PromptAnswer show(FileCommandHost& host, const std::string& message, const std::string& title,
                  PromptIcon icon, PromptButtons buttons = PromptButtons::Ok,
                  PromptAnswer defaultButton = PromptAnswer::Ok) {
    PromptMessage box;
    box.text = qs(message);
    box.title = qs(title);
    box.icon = icon;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    return host.prompts.ask(host.window, box);
}

FileDialogRequest csvDialog(const AppState& state, QString initialName) {
    FileDialogRequest request;
    request.filter = qs(text(FixedText::CsvFileFilter, state.languageIndex));
    request.initialName = std::move(initialName);
    request.defaultSuffix = QStringLiteral("csv");
    return request;
}

std::string modelTitle(const AppState& state) {
    return text(FixedText::ModelName, state.languageIndex);
}

} // namespace

QString documentNameWithSuffix(const std::string& documentName, const QString& suffix) {
    // "/data/radio.v2.tw" with "csv" gives "/data/radio.v2.csv": only the last extension is
    // replaced. For ".tw" the complete base name is empty, so the whole file name is kept and the
    // result is ".tw.csv". A name without a folder has the path "." and comes back without one.
    const QFileInfo info(qs(documentName));
    const QString base =
        info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString name = base + QLatin1Char('.') + suffix;
    return info.path() == QLatin1String(".") ? name : info.dir().filePath(name);
}

bool importCsvFile(FileCommandHost& host, int chosenFirstRow) {
    run(host.transferFocus);
    AppState& state = host.state;
    const int lang = state.languageIndex;
    const auto chosen = host.prompts.chooseOpenFile(host.window, csvDialog(state, QString()));
    if (!chosen)
        return false;

    const CsvFileText file = readCsvFile(documentPath(documentName(*chosen)));
    if (!file.ok) {
        show(host, csvFileErrorText(ss(*chosen), file, lang), modelTitle(state),
             PromptIcon::Warning);
        return false;
    }
    CsvImport import = readChirpCsv(file.text, state);
    if (!import.isChannelList) {
        show(host, csvNotChannelListText(lang), modelTitle(state), PromptIcon::Error);
        return false;
    }
    // Placement comes before the questions, because the channel-count question below reads
    // import.placement and import.firstRow.
    placeCsvChannels(import, chosenFirstRow);

    // Before anything changes: channels outside the band are the user's choice.
    if (import.outOfBand > 0) {
        PromptMessage question;
        question.text = qs(csvOutOfBandQuestion(import, lang));
        question.title = qs(resString(str::kCaution, lang));
        question.icon = PromptIcon::Question;
        question.buttons = PromptButtons::YesNoCancel;
        question.defaultButton = PromptAnswer::No;
        question.yesCaption = qs(csvKeepOutsideBandButton(lang));
        question.noCaption = qs(csvLeaveOutOutsideBandButton(lang));
        // Yes keeps the import as it is, No takes the channels outside the band out of it, and any
        // other answer ends the command before the channel count or the rows change. No is the
        // default button.
        const PromptAnswer answer = host.prompts.ask(host.window, question);
        if (answer == PromptAnswer::No)
            leaveOutOutsideBand(import);
        else if (answer != PromptAnswer::Yes)
            return false;
    }

    const int shown = state.channelCount();
    // The need is worked out after the band question, from the list as that answer left it. With
    // 50 rows shown and 64 needed the user is asked: Yes raises the count to 64, No goes on with
    // 50, anything else cancels. With 50 needed there is no question. The count is raised before
    // applyCsvImport, so that the rows find the grid at its final size.
    const int needed = csvChannelCountNeeded(import);
    if (needed > shown) {
        const std::string question =
            import.placement == CsvPlacement::AtLocation
                ? csvRaiseCountAtLocationQuestion(shown, needed, lang)
                : csvRaiseCountQuestion(static_cast<int>(import.channels.size()), import.firstRow,
                                        shown, needed, lang);
        const PromptAnswer answer = show(host, question, modelTitle(state), PromptIcon::Question,
                                         PromptButtons::YesNoCancel, PromptAnswer::Yes);
        if (answer == PromptAnswer::Yes)
            setChannelCount(state, needed);
        else if (answer != PromptAnswer::No)
            return false;
    }

    applyCsvImport(state, import);
    run(host.showState);

    show(host, csvImportSummary(import, lang, kListedRefusals), modelTitle(state),
         import.refused.empty() ? PromptIcon::Information : PromptIcon::Warning);
    // False does not always mean cancelled: when no row was written, the summary has still been
    // shown.
    return import.written > 0;
}

bool exportCsvFile(FileCommandHost& host) {
    run(host.transferFocus);
    const AppState& state = host.state;
    const int lang = state.languageIndex;

    // What the grid shows, encoded as a commit would, without touching the
    // document: no snapshot is taken, so unsaved edits still count as such.
    AppState committed = state;
    storeChannels(committed);
    const CsvExport exported = writeChirpCsv(committed.image, committed.channelCount());
    // Checked before the dialog, so nobody picks a file name for an empty list.
    if (exported.channels == 0) {
        show(host, text(FixedText::CsvNoChannels, lang), modelTitle(state),
             PromptIcon::Information);
        return false;
    }

    const auto chosen = host.prompts.chooseSaveFile(
        host.window,
        csvDialog(state, documentNameWithSuffix(state.fileName, QStringLiteral("csv"))));
    if (!chosen)
        return false;
    const std::vector<std::uint8_t> bytes(exported.text.begin(), exported.text.end());
    // A failed write is reported with the full chosen path, a successful one with the file name
    // alone.
    const WriteResult written = replaceFileContent(documentPath(documentName(*chosen)), bytes);
    if (!written.ok) {
        show(host, saveFailureText(ss(*chosen), written, lang), modelTitle(state),
             PromptIcon::Warning);
        return false;
    }
    show(host, csvExportSummary(exported, ss(QFileInfo(*chosen).fileName()), lang),
         modelTitle(state), PromptIcon::Information);
    return true;
}

} // namespace rv47
