/*
 * Lists the backups of one folder in a table and lets the user open one, compare one with the
 * document or change the retention. The dialog neither opens nor stores anything itself: it calls
 * the two functions it was given and leaves the chosen path to be read after it is accepted. The
 * list is read once, on construction, and a table row is also the index into it. The free
 * functions further down tie the dialog to the document and the preferences; a comparison sets a
 * file's image against the committed image of the document.
 */
#include "ui/main/backups_dialog.h"

#include "model/app_state.h"
#include "model/document.h"
#include "model/image_diff.h"
#include "model/strings.h"
#include "persistence/data_file.h"
#include "persistence/safety_settings.h"
#include "ui/backup_commands.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/transfer/diff_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rv47 {

namespace {

QString fixed(FixedText t, int lang) {
    return qs(text(t, lang));
}

// Upper limits of the two spin boxes. A stored value beyond them is clamped by setValue, and as
// the signals are connected later, the clamped value is not reported back.
constexpr int kMaxKeepCount = 100000;
constexpr int kMaxKeepDays = 36500;

} // namespace

BackupsDialog::BackupsDialog(const std::filesystem::path& folder, const BackupRetention& retention,
                             int lang, std::function<void(const std::filesystem::path&)> compare,
                             std::function<void(const BackupRetention&)> retentionChanged,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      backups_(listBackups(folder)), compare_(std::move(compare)),
      retentionChanged_(std::move(retentionChanged)) {
    setObjectName(QStringLiteral("BackupsDialog"));
    setModal(true);
    setWindowTitle(fixed(FixedText::BackupsTitle, lang));
    // The order of the next steps matters: addButtons connects to the table's selection signal, so
    // the table must exist by then, and selectBackup switches the buttons, so they must exist
    // before it.
    auto* layout = new QVBoxLayout(this);
    addFolderLabel(layout, folder, lang);
    addBackupTable(layout, lang);
    addRetention(layout, retention, lang);
    addButtons(layout, lang);

    if (!backups_.empty())
        selectBackup(0);
    // Needed for an empty list, where no row is selected and Open and Compare must be off.
    updateButtons();
    resize(720, 420);
}

void BackupsDialog::addFolderLabel(QVBoxLayout* layout, const std::filesystem::path& folder,
                                   int lang) {
    folderLabel = new QLabel(fixed(FixedText::BackupsFolderLabel, lang) + QLatin1Char(' ') +
                                 QString::fromStdString(folder.string()),
                             this);
    folderLabel->setObjectName(QStringLiteral("lblFolder"));
    folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(folderLabel);
}

// Rows follow backups_ one to one and sorting is not switched on, so a row number can be used as
// an index into it.
void BackupsDialog::addBackupTable(QVBoxLayout* layout, int lang) {
    backupTable = new QTableWidget(static_cast<int>(backups_.size()), 4, this);
    backupTable->setObjectName(QStringLiteral("tblBackups"));
    backupTable->setHorizontalHeaderLabels({fixed(FixedText::BackupsColumnDate, lang),
                                            fixed(FixedText::BackupsColumnBand, lang),
                                            fixed(FixedText::BackupsColumnChannels, lang),
                                            fixed(FixedText::BackupsColumnFirst, lang)});
    backupTable->verticalHeader()->hide();
    backupTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    backupTable->setSelectionMode(QAbstractItemView::SingleSelection);
    backupTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < static_cast<int>(backups_.size()); ++row)
        fillBackupRow(row, lang);
    // Comes after the rows are filled, since the widths are measured from their contents.
    backupTable->resizeColumnsToContents();
    backupTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(backupTable, 1);
}

// Reads the data file itself to fill its row. A file that is refused still gets a row, with the
// band taken from its name, a question mark for the count and the incorrect-file text in place of
// the channels.
void BackupsDialog::fillBackupRow(int row, int lang) {
    const BackupEntry& e = backups_[static_cast<std::size_t>(row)];
    const DataFileContent content = readDataFile(e.path);
    QString band = QString::fromStdString(e.name.band);
    QString count = QStringLiteral("?");
    QString first = qs(resString(str::kIncorrectFileType, lang));
    if (content.status == DataFileStatus::Ok) {
        const BackupSummary s = summarizeImage(content.image);
        band = qs(s.bandText);
        count = QString::number(s.channelCount);
        QStringList f;
        for (const std::string& c : s.firstChannels)
            f << qs(c);
        first = f.join(QStringLiteral("  "));
    }
    const QString cells[] = {qs(e.name.stamp), band, count, first};
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setToolTip(QString::fromStdString(e.path.string()));
        if (c == 2)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        backupTable->setItem(row, c, item);
    }
}

void BackupsDialog::addRetention(QVBoxLayout* layout, const BackupRetention& retention, int lang) {
    auto* keep = new QHBoxLayout;
    keep->addWidget(new QLabel(fixed(FixedText::BackupsKeepCountLabel, lang), this));
    spnKeepCount = new QSpinBox(this);
    spnKeepCount->setObjectName(QStringLiteral("spnKeepCount"));
    // The count cannot go below 1, while the days can go down to 0.
    spnKeepCount->setRange(1, kMaxKeepCount);
    spnKeepCount->setValue(retention.keepCount);
    keep->addWidget(spnKeepCount);
    keep->addWidget(new QLabel(fixed(FixedText::BackupsKeepCountSuffix, lang), this));
    spnKeepDays = new QSpinBox(this);
    spnKeepDays->setObjectName(QStringLiteral("spnKeepDays"));
    spnKeepDays->setRange(0, kMaxKeepDays);
    spnKeepDays->setValue(retention.keepDays);
    keep->addWidget(spnKeepDays);
    keep->addWidget(new QLabel(fixed(FixedText::BackupsKeepDaysSuffix, lang), this));
    keep->addStretch(1);
    layout->addLayout(keep);
    // Passes both values together whichever box changed, in the order count, days. It runs at each
    // change, not when the dialog closes, so Close does not take a new retention back.
    auto retentionEdited = [this] {
        if (retentionChanged_)
            retentionChanged_({spnKeepCount->value(), spnKeepDays->value()});
    };
    connect(spnKeepCount, &QSpinBox::valueChanged, this, retentionEdited);
    connect(spnKeepDays, &QSpinBox::valueChanged, this, retentionEdited);
}

void BackupsDialog::addButtons(QVBoxLayout* layout, int lang) {
    auto* buttons = new QDialogButtonBox(this);
    openButton =
        buttons->addButton(fixed(FixedText::BackupsOpenButton, lang), QDialogButtonBox::AcceptRole);
    openButton->setObjectName(QStringLiteral("cmdOpen"));
    compareButton = buttons->addButton(fixed(FixedText::BackupsCompareButton, lang),
                                       QDialogButtonBox::ActionRole);
    compareButton->setObjectName(QStringLiteral("cmdCompare"));
    closeButton =
        buttons->addButton(fixed(FixedText::ButtonClose, lang), QDialogButtonBox::RejectRole);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    // Enter closes the list unless another button has the focus, so Enter on the table does not
    // open a backup.
    closeButton->setDefault(true);
    layout->addWidget(buttons);

    connect(openButton, &QPushButton::clicked, this, [this] {
        const int row = selectedRow();
        if (row < 0)
            return;
        // Set before accept, so that the path is there once the dialog's run has ended. Leaving by
        // reject keeps it empty.
        chosen_ = backups_[static_cast<std::size_t>(row)].path;
        accept();
    });
    // Leaves the dialog open, so several backups can be compared in turn.
    connect(compareButton, &QPushButton::clicked, this, [this] {
        const int row = selectedRow();
        if (row >= 0 && compare_)
            compare_(backups_[static_cast<std::size_t>(row)].path);
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(backupTable, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
}

// selectedRows reports rows selected across their full width, which SelectRows provides for;
// single selection leaves at most one, and -1 stands for none.
int BackupsDialog::selectedRow() const {
    const auto rows = backupTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void BackupsDialog::selectBackup(int row) {
    backupTable->selectRow(row);
    updateButtons();
}

void BackupsDialog::updateButtons() {
    const bool any = selectedRow() >= 0;
    openButton->setEnabled(any);
    compareButton->setEnabled(any);
}

// ---- The commands that show it ---------------------------------------------

bool compareWithFile(FileCommandHost& host, const std::filesystem::path& path) {
    // Comes before the document's image is taken below, so a change it makes is part of the
    // comparison. An empty function is skipped.
    if (host.transferFocus)
        host.transferFocus();
    const DataFileContent content = readDataFile(path);
    if (content.status != DataFileStatus::Ok) {
        ShowDataFileRefusal(host, content.status);
        return false;
    }
    const int lang = host.state.languageIndex;
    // The file's image goes first and the document's second, the same order as the two names given
    // to showComparison.
    const ImageDiff diff =
        diffImages(content.image, committedImage(host.state), lang, host.state.numberFormat);
    showComparison(host.prompts, host.window, diff, lang,
                   QString::fromStdString(path.filename().string()),
                   qs(text(FixedText::DocumentWord, lang)));
    return true;
}

bool compareWithChosenFile(FileCommandHost& host) {
    if (host.transferFocus)
        host.transferFocus();
    FileDialogRequest request;
    request.filter = qs(text(FixedText::FileFilter, host.state.languageIndex));
    const std::filesystem::path folder = backupFolder();
    // With an error code is_directory returns false instead of throwing, and the request then goes
    // out without a starting folder.
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_directory(folder, ec))
        request.initialName = QString::fromStdString(folder.string()) + QLatin1Char('/');
    request.askBeforeOverwrite = false;
    const auto chosen = host.prompts.chooseOpenFile(host.window, request);
    if (!chosen)
        return false;
    return compareWithFile(host, documentPath(documentName(*chosen)));
}

void showBackupList(FileCommandHost& host, KeyValueStore& preferences) {
    if (host.transferFocus)
        host.transferFocus();
    // Must live as long as the dialog, because the second lambda writes into it. The full settings
    // are stored with just the retention replaced, so the others keep the values read here.
    SafetySettings settings = readSafetySettings(preferences);
    BackupsDialog dialog(
        backupFolder(), settings.retention, host.state.languageIndex,
        [&host](const std::filesystem::path& path) { compareWithFile(host, path); },
        [&preferences, &settings](const BackupRetention& retention) {
            settings.retention = retention;
            writeSafetySettings(preferences, settings);
        },
        host.window);
    // A retention changed in the list is already stored at this point, however the dialog was
    // closed.
    if (host.prompts.runDialog(dialog) == QDialog::Accepted && !dialog.chosen().empty())
        openAsUntitled(host, dialog.chosen());
}

} // namespace rv47
