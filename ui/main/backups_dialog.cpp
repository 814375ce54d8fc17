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
    auto* layout = new QVBoxLayout(this);
    addFolderLabel(layout, folder, lang);
    addBackupTable(layout, lang);
    addRetention(layout, retention, lang);
    addButtons(layout, lang);

    if (!backups_.empty())
        selectBackup(0);
    updateButtons();
    resize(720, 420);
}

void BackupsDialog::addFolderLabel(QVBoxLayout* layout, const std::filesystem::path& folder,
                                   int lang) {
    lblFolder = new QLabel(fixed(FixedText::BackupsFolderLabel, lang) + QLatin1Char(' ') +
                               QString::fromStdString(folder.string()),
                           this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblFolder);
}

void BackupsDialog::addBackupTable(QVBoxLayout* layout, int lang) {
    tblBackups = new QTableWidget(static_cast<int>(backups_.size()), 4, this);
    tblBackups->setObjectName(QStringLiteral("tblBackups"));
    tblBackups->setHorizontalHeaderLabels({fixed(FixedText::BackupsColumnDate, lang),
                                           fixed(FixedText::BackupsColumnBand, lang),
                                           fixed(FixedText::BackupsColumnChannels, lang),
                                           fixed(FixedText::BackupsColumnFirst, lang)});
    tblBackups->verticalHeader()->hide();
    tblBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    tblBackups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < static_cast<int>(backups_.size()); ++row)
        fillBackupRow(row, lang);
    tblBackups->resizeColumnsToContents();
    tblBackups->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(tblBackups, 1);
}

void BackupsDialog::fillBackupRow(int row, int lang) {
    const BackupEntry& e = backups_[static_cast<std::size_t>(row)];
    const DataFileContent content = ReadDataFile(e.path);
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
        tblBackups->setItem(row, c, item);
    }
}

void BackupsDialog::addRetention(QVBoxLayout* layout, const BackupRetention& retention, int lang) {
    auto* keep = new QHBoxLayout;
    keep->addWidget(new QLabel(fixed(FixedText::BackupsKeepCountLabel, lang), this));
    spnKeepCount = new QSpinBox(this);
    spnKeepCount->setObjectName(QStringLiteral("spnKeepCount"));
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
    auto retentionEdited = [this] {
        if (retentionChanged_)
            retentionChanged_({spnKeepCount->value(), spnKeepDays->value()});
    };
    connect(spnKeepCount, &QSpinBox::valueChanged, this, retentionEdited);
    connect(spnKeepDays, &QSpinBox::valueChanged, this, retentionEdited);
}

void BackupsDialog::addButtons(QVBoxLayout* layout, int lang) {
    auto* buttons = new QDialogButtonBox(this);
    cmdOpen =
        buttons->addButton(fixed(FixedText::BackupsOpenButton, lang), QDialogButtonBox::AcceptRole);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdCompare = buttons->addButton(fixed(FixedText::BackupsCompareButton, lang),
                                    QDialogButtonBox::ActionRole);
    cmdCompare->setObjectName(QStringLiteral("cmdCompare"));
    cmdClose =
        buttons->addButton(fixed(FixedText::ButtonClose, lang), QDialogButtonBox::RejectRole);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    layout->addWidget(buttons);

    connect(cmdOpen, &QPushButton::clicked, this, [this] {
        const int row = selectedRow();
        if (row < 0)
            return;
        chosen_ = backups_[static_cast<std::size_t>(row)].path;
        accept();
    });
    connect(cmdCompare, &QPushButton::clicked, this, [this] {
        const int row = selectedRow();
        if (row >= 0 && compare_)
            compare_(backups_[static_cast<std::size_t>(row)].path);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(tblBackups, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
}

int BackupsDialog::selectedRow() const {
    const auto rows = tblBackups->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void BackupsDialog::selectBackup(int row) {
    tblBackups->selectRow(row);
    updateButtons();
}

void BackupsDialog::updateButtons() {
    const bool any = selectedRow() >= 0;
    cmdOpen->setEnabled(any);
    cmdCompare->setEnabled(any);
}

// ---- The commands that show it ---------------------------------------------

bool CompareWithFile(FileCommandHost& host, const std::filesystem::path& path) {
    if (host.transferFocus)
        host.transferFocus();
    const DataFileContent content = ReadDataFile(path);
    if (content.status != DataFileStatus::Ok) {
        ShowDataFileRefusal(host, content.status);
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
    if (host.transferFocus)
        host.transferFocus();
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

void ShowBackups(FileCommandHost& host, KeyValueStore& preferences) {
    if (host.transferFocus)
        host.transferFocus();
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
