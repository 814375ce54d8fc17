#pragma once

// The automatic backups: where they are kept, one kept after a read or
// before a write, one opened as an untitled document. The Backups and
// Compare With windows that use them are in main/backups_dialog.h.

#include "model/radio_image.h"
#include "persistence/data_file.h"
#include "ui/file_commands.h"

#include <filesystem>

namespace rv47 {

class KeyValueStore;

/// The backup folder the program uses ($XDG_DATA_HOME/rv47/backups).
std::filesystem::path backupFolder();

/// "Incorrect File Type." or the reader's own message for a data file
/// that could not be used.
void ShowDataFileRefusal(FileCommandHost& host, DataFileStatus status);

/// A data file's image becomes an untitled document, after the question
/// about unsaved changes (saveChangesFirst). True when it was opened.
bool openAsUntitled(FileCommandHost& host, const std::filesystem::path& path);

/// Keeps an image read from a radio (or held by it before a write) in the
/// backup folder with the retention of preferences; a backup that cannot be
/// written is reported in a warning box. True when it was kept.
bool keepBackup(Prompts& prompts, QWidget* owner, int languageIndex, const RadioImage& image,
                KeyValueStore& preferences);

} // namespace rv47
