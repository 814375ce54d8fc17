#pragma once

// Automatic backups: every image read from a radio, and the image a radio
// held just before a write, kept as a data file in one folder, named by the
// local date and time and the band the image holds:
//
//   $XDG_DATA_HOME/rv47/backups/2026-12-18_181530_400-480.tw
//   $XDG_DATA_HOME/rv47/backups/2026-12-18_181530_400-480_2.tw  (same second)
//
// Kept: the newest keepCount files or those of the last keepDays days,
// whichever keeps more. Only files named like a backup are ever removed.

#include "model/numbers.h"
#include "model/radio_image.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv47 {

struct BackupRetention {
    int keepCount = 200;
    int keepDays = 365;

    bool operator==(const BackupRetention&) const = default;
};

/// $XDG_DATA_HOME/rv47/backups, or ~/.local/share/rv47/backups when
/// XDG_DATA_HOME is unset or not an absolute path. Empty when neither
/// XDG_DATA_HOME nor HOME gives a folder.
std::filesystem::path defaultBackupFolder();

/// The band part of a backup's name: "400-480", "136.5-174".
std::string backupBandText(const RadioImage& image);

/// "2026-12-18_181530_400-480.tw" for a local time; sequence 2 and up adds "_2".
std::string backupFileName(std::time_t when, std::string_view band, int sequence = 1);

/// What a backup's name says.
struct BackupName {
    std::time_t time = 0; ///< the local time in the name
    std::string stamp;    ///< "2026-12-18 18:15:30"
    std::string band;     ///< "400-480"
    int sequence = 1;
};
/// nullopt for any name that is not exactly a backup's.
std::optional<BackupName> parseBackupName(std::string_view fileName);

struct BackupEntry {
    std::filesystem::path path;
    BackupName name;
};

/// The backups in a folder, newest first. A missing folder has none.
std::vector<BackupEntry> listBackups(const std::filesystem::path& folder);

/// What the backup list shows of an image: the channel count and the
/// receive frequencies of its first used channels, as the grid shows them.
struct BackupSummary {
    int channelCount = 0;
    std::vector<std::string> firstChannels;
    std::string bandText; ///< "400 - 480 MHz"
};
BackupSummary summarizeImage(const RadioImage& image, const NumberFormat& format = {},
                             std::size_t firstCount = 3);

/// The backups that retention removes from a list (newest first).
std::vector<std::filesystem::path> backupsToPrune(const std::vector<BackupEntry>& newestFirst,
                                                  const BackupRetention& retention,
                                                  std::time_t now);

struct BackupResult {
    bool ok = false;
    std::filesystem::path path; ///< the backup written
    std::string error;          ///< the system's text when ok is false
};

/// Saves the image as a new backup (creating the folder, never replacing a
/// backup) through the safe data-file write, then applies the retention.
BackupResult saveBackup(const std::filesystem::path& folder, const RadioImage& image,
                        const BackupRetention& retention, std::time_t now);

/// Removes what retention does not keep, never `spare`; returns how many were removed.
int pruneBackups(const std::filesystem::path& folder, const BackupRetention& retention,
                 std::time_t now, const std::filesystem::path& spare = {});

} // namespace rv47
