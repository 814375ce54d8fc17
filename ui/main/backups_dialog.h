#pragma once

// File > Backups...: the automatic backups, newest first, with their date,
// band, channel count and first channels; one can be opened as an untitled
// document or compared with the document. The retention is set here too.

#include "persistence/backups.h"
#include "ui/file_commands.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;

namespace rv47 {

class KeyValueStore;

class BackupsDialog final : public QDialog {
    Q_OBJECT
public:
    /// compare shows the comparison of a backup with the document, on top of
    /// this dialog; retentionChanged stores a new retention.
    BackupsDialog(const std::filesystem::path& folder, const BackupRetention& retention,
                  int languageIndex, std::function<void(const std::filesystem::path&)> compare,
                  std::function<void(const BackupRetention&)> retentionChanged,
                  QWidget* parent = nullptr);

    QLabel* folderLabel = nullptr;
    QTableWidget* backupTable = nullptr;
    QSpinBox* spnKeepCount = nullptr;
    QSpinBox* spnKeepDays = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* compareButton = nullptr;
    QPushButton* closeButton = nullptr;

    /// The backups listed, in the rows' order.
    const std::vector<BackupEntry>& backups() const { return backups_; }
    /// Selects a row (tests and the keyboard).
    void selectBackup(int row);
    /// The backup to open once the dialog has been accepted with Open.
    std::filesystem::path chosen() const { return chosen_; }

private:
    void addFolderLabel(QVBoxLayout* layout, const std::filesystem::path& folder,
                        int languageIndex);
    void addBackupTable(QVBoxLayout* layout, int languageIndex);
    void fillBackupRow(int row, int languageIndex);
    void addRetention(QVBoxLayout* layout, const BackupRetention& retention, int languageIndex);
    void addButtons(QVBoxLayout* layout, int languageIndex);
    int selectedRow() const;
    void updateButtons();

    std::vector<BackupEntry> backups_;
    std::function<void(const std::filesystem::path&)> compare_;
    std::function<void(const BackupRetention&)> retentionChanged_;
    std::filesystem::path chosen_;
};

/// Shows how the document differs from the data file at path; a file that
/// cannot be read or is refused says so. False when nothing was compared.
/// The document itself is never changed by a comparison.
bool compareWithFile(FileCommandHost& host, const std::filesystem::path& path);

/// File > Compare With...: the Open dialog, starting in the backup folder.
bool compareWithChosenFile(FileCommandHost& host);

/// File > Backups...: the list; its retention is stored in preferences.
void showBackupList(FileCommandHost& host, KeyValueStore& preferences);

} // namespace rv47
