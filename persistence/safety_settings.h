#pragma once

// The settings of safe writing, remembered beside the five preferences under
// their own key path "Safety": verify after a write, show what a write
// changes before it starts, and how many backups are kept.

#include "persistence/backups.h"

#include <string_view>

namespace rv47 {

class KeyValueStore;

inline constexpr std::string_view kSafetyKeyPath = "Safety";

struct SafetySettings {
    bool verifyAfterWrite = true;
    bool showChangesBeforeWrite = true;
    BackupRetention retention;

    bool operator==(const SafetySettings&) const = default;
};

/// Missing or unreadable values take their defaults; counts outside
/// 1..100000 and days outside 0..36500 too.
SafetySettings readSafetySettings(const KeyValueStore& store);
/// Writes every value; false when the store refused one.
bool writeSafetySettings(KeyValueStore& store, const SafetySettings& settings);

} // namespace rv47
