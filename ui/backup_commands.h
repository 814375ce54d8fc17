#pragma once

// File > Backups... and File > Compare With...: the automatic backups listed,
// one opened as an untitled document, and the document compared by meaning
// with a backup or any data file. The document itself is never changed by a
// comparison.

#include "model/radio_image.h"
#include "ui/file_commands.h"

#include <filesystem>

namespace rv47 {

class KeyValueStore;

/// The backup folder the program uses ($XDG_DATA_HOME/rv47/backups).
std::filesystem::path backupFolder();

/// Shows how the document differs from the data file at path; a file that
/// cannot be read or is refused says so. False when nothing was compared.
bool CompareWithFile(FileCommandHost& host, const std::filesystem::path& path);

/// File > Compare With...: the Open dialog, starting in the backup folder.
bool CompareWithChosenFile(FileCommandHost& host);

/// A data file's image becomes an untitled document, after the question
/// about unsaved changes (SaveChangesFirst). True when it was opened.
bool OpenAsUntitled(FileCommandHost& host, const std::filesystem::path& path);

/// Keeps an image read from a radio (or held by it before a write) in the
/// backup folder with the retention of preferences; a backup that cannot be
/// written is reported in a warning box. True when it was kept.
bool KeepBackup(Prompts& prompts, QWidget* owner, int languageIndex, const RadioImage& image,
                KeyValueStore& preferences);

/// File > Backups...: the list; its retention is stored in preferences.
void ShowBackups(FileCommandHost& host, KeyValueStore& preferences);

} // namespace rv47
